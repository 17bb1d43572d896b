/*
 * Serves the public pages under /web/: a home page, one World Top Ten table per served edition,
 * the club ranking, member pages, statistics, member photos and the embedded static files. Answer
 * splits the target, reads the query and picks a language from ?lang= or Accept-Language, then
 * hands each page builder to KeptPage. KeptPage caches rendered pages by page and language and
 * reuses one while every data domain it uses keeps its generation stamp and, for member pages,
 * while the photo file stamp is unchanged. Builders read the database through one lease each and
 * wrap their content in Layout; Made tags the body with a hash so that a matching If-None-Match
 * gets 304. Static files are loaded once at construction under content-hashed names, and photos
 * have their own cache by nick; both caches sit behind shared mutexes and are emptied whole when
 * full.
 */
#include "web_pages.h"

#include "ascii.h"

#include "core/account_field_check.h"
#include "core/countries.h"
#include "core/cp1251.h"
#include "core/statistics.h"
#include "form.h"
#include "html.h"
#include "passwords.h"
#include "services.h"
#include "web_assets.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zentiro {

using namespace web;

namespace {

// The World Top Ten editions the pages show: those the server serves, the game's own table and
// its mobile edition's by their names, any other by its number.
struct Edition {
    // Always within 0..INT32_MAX, because ServedEditions passes over any id outside that range.
    std::int32_t gid;
    // Slot 0 holds the English name and slot 1 the other language, matching the index that Name
    // and ServedEditions both compute.
    std::string name[2]; // by Lang
    // Plain asset name, resolved to its versioned path by Image when a page is drawn.
    const char* icon;
    const std::string& Name(Lang lang) const { return name[lang == Lang::En ? 0 : 1]; }
};

// Keeps the configured order, drops repeats and ids that do not fit int32. For example, served
// {GameId, 7, 7, -3} gives two editions: the desktop one and one named by the Edition word
// followed by " 7".
std::vector<Edition> ServedEditions(const std::vector<std::int64_t>& served) {
    std::vector<Edition> editions;
    for (const std::int64_t gid : served) {
        // Linear search is enough for a handful of served ids; only the first occurrence of an id
        // is kept.
        const bool seen = std::any_of(editions.begin(), editions.end(),
                                      [&](const Edition& e) { return e.gid == gid; });
        if (seen || gid < 0 || gid > std::numeric_limits<std::int32_t>::max())
            continue;
        // Only the two ids named here get their own words; every other id is labelled by its
        // number.
        const WebWord* known = gid == GameId          ? &words::Desktop
                               : gid == AndroidGameId ? &words::Mobile
                                                      : nullptr;
        // Every edition starts with the Windows icon; only the Android id swaps it below.
        Edition edition{static_cast<std::int32_t>(gid), {}, "Windows.png"};
        for (const Lang lang : {Lang::En, Lang::Ru})
            edition.name[lang == Lang::En ? 0 : 1] =
                known ? std::string((*known)[lang])
                      : std::string(words::Edition[lang]) + " " + std::to_string(gid);
        if (gid == AndroidGameId)
            edition.icon = "Android.png";
        editions.push_back(std::move(edition));
    }
    // The fallback cannot recurse again: GameId is not negative and fits int32, so the second call
    // returns one edition, keeping Impl::editions non-empty for front().
    if (editions.empty()) // the option takes at least one; an embedding program might not
        return ServedEditions({GameId});
    return editions;
}

// Page cache size at which KeptPage drops every kept page before adding one more.
constexpr std::size_t kPageLimit = 4096;
// Photo cache count limit; PhotoOf empties the cache on reaching it.
constexpr std::size_t kPhotoLimit = 256;
// Total photo bytes kept (32 MiB); a photo that would go past it empties the cache first.
constexpr std::size_t kPhotoBytes = 32 * 1024 * 1024;

// The pages run no scripts and post no forms, so both are denied outright; only same-origin files
// such as the stylesheet and pictures load.
constexpr const char* kSecurityPolicy =
    "default-src 'self'; script-src 'none'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";
// One year (31,536,000 seconds); only used for addresses that carry a content hash, whose bytes
// never change.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";

// Builds a bit mask with bit i set for the domain with index i; Uses({Members, Ratings}) sets two
// bits, which Fresh then tests against the DataDomain stamps.
constexpr std::uint32_t Uses(std::initializer_list<DataDomain> domains) {
    std::uint32_t mask = 0;
    for (const DataDomain domain : domains)
        mask |= 1u << static_cast<std::size_t>(domain);
    return mask;
}

// --- small pieces ------------------------------------------------------------------------------

// Every "%" followed by two hex digits; anything else is not an address of ours.
std::optional<std::string> StrictPercentDecode(std::string_view text) {
    // Returns nullopt for a "%" without two hex digits after it. For example "a%20b" decodes to "a
    // b", while "a%2" or "a%zz" is refused whole.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The two digits must lie inside the text, so a "%" in the last or next to last position
        // fails.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Decoded bytes may be any value, including NUL or non-UTF-8; later checks such as NickOf
        // decide if they are acceptable.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Bytes outside the unreserved set as %XX: a nick stays one query value whatever it holds.
std::string PercentEncode(std::string_view bytes) {
    // Upper-case hex, one "%XX" per byte.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits and "-_.~" pass as they are; a space becomes "%20" and each byte of a
        // multi-byte UTF-8 character is encoded on its own.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// The first 16 hex characters of the SHA-256 digest, that is 64 bits, used as ETag and as a
// version in names and photo addresses.
std::string Hash(std::string_view bytes) {
    return Sha256Hex(bytes).substr(0, 16);
}

// Entity tags are sent in double quotes, and TagMatches compares against the quoted form.
std::string Quoted(const std::string& tag) {
    return "\"" + tag + "\"";
}

// If-None-Match holds the tag (weak comparison, as the header asks for).
bool TagMatches(std::string_view header, std::string_view quotedTag) {
    // Splits the header at commas, trims spaces and tabs, and drops a "W/" prefix before
    // comparing. With header W/"abc", "def" and tag "def" in quotes, the second item matches; "*"
    // matches any tag.
    while (!header.empty()) {
        const auto comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        if (item.substr(0, 2) == "W/")
            item.remove_prefix(2);
        if (item == quotedTag || item == "*")
            return true;
    }
    return false;
}

// Groups digits in threes from the right: 1234567 gives "1,234,567" in English and the same digits
// with no-break spaces otherwise; 999 gets no separator.
std::string Count(std::int64_t value, Lang lang) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    const std::string_view separator = lang == Lang::En ? "," : "\xC2\xA0"; // no-break space
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the end.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// Three decimals, as the game shows a rating.
std::string RatingText(double rating, Lang lang) {
    // Rounds to thousandths first, then splits. For -1.5 this gives -1500: whole part Count(-1)
    // "-1", decimals "500", so "-1.500" (or "-1,500" in Russian).
    const auto thousandths = static_cast<std::int64_t>(std::nearbyint(rating * 1000));
    char decimals[8];
    std::snprintf(decimals, sizeof decimals, "%03d",
                  static_cast<int>((thousandths < 0 ? -thousandths : thousandths) % 1000));
    std::string whole = Count(thousandths / 1000, lang);
    // Division truncates toward zero, so -0.25 gives whole 0 and would lose its sign; this puts
    // the "-" back, producing "-0.250".
    if (thousandths < 0 && thousandths > -1000)
        whole = "-" + whole;
    return whole + (lang == Lang::En ? "." : ",") + decimals;
}

// dd.mm.yyyy, as the club writes dates.
std::string DateText(std::int64_t unixSeconds) {
    // Formats in UTC, so the date does not depend on the server's zone; 0 gives "01.01.1970".
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y", &utc);
    return text;
}

// The member's photo file as it stands now: any change shows in one of these.
struct PhotoStamp {
    // A missing file or one that is not a regular file is the all-default stamp, so two missing
    // checks compare equal.
    bool exists = false;
    std::int64_t size = 0;
    // Seconds times one billion plus the nanosecond part, from st_mtim.
    std::int64_t modified = 0; // nanoseconds
    // Replacing the file by a rename changes the inode even when size and time stay the same.
    std::int64_t inode = 0;
    friend bool operator==(const PhotoStamp&, const PhotoStamp&) = default;
};

// --- requests ----------------------------------------------------------------------------------

struct Query {
    // Set only from "lang=en" or "lang=ru"; absent means the language comes from the
    // Accept-Language header.
    std::optional<Lang> lang;
    std::optional<std::string> nick; // UTF-8 as sent
    std::optional<std::string> version;
};

// name=value pairs split at "&"; unknown names are passed over, a known name twice or a value
// that is not ours makes the query unreadable.
std::optional<Query> ReadQuery(std::string_view text) {
    // For example "lang=ru&x=%41&nick=ab" gives Ru and nick "ab"; "lang=en&lang=en", "lang=de" or
    // "nick=%G1" give nullopt; "&&" entries are skipped, and an entry without "=" has an empty
    // value.
    Query query;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view entry = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (entry.empty())
            continue;
        const auto eq = entry.find('=');
        // Both halves are decoded before the name is looked at, so a malformed unknown parameter
        // still makes the whole query unreadable.
        const auto name = StrictPercentDecode(entry.substr(0, eq));
        const auto value = StrictPercentDecode(eq == std::string_view::npos ? std::string_view()
                                                                            : entry.substr(eq + 1));
        if (!name || !value)
            return std::nullopt;
        std::optional<std::string>* slot = nullptr;
        if (*name == "lang") {
            // A repeated lang is refused even when it repeats the same value.
            if (query.lang || (*value != "en" && *value != "ru"))
                return std::nullopt;
            query.lang = *value == "en" ? Lang::En : Lang::Ru;
            continue;
        }
        if (*name == "nick")
            slot = &query.nick;
        else if (*name == "v")
            slot = &query.version;
        if (!slot)
            continue;
        // A second nick or v is refused, so one address cannot name two members or versions.
        if (*slot)
            return std::nullopt;
        *slot = *value;
    }
    return query;
}

// A nick named in an address: UTF-8, as the club would have accepted it.
std::optional<std::string> NickOf(const std::optional<std::string>& utf8) {
    // Converts the UTF-8 from the address to CP1251 strictly, then requires the account field
    // check to report ftLatin for a nick; anything else is treated as no nick. The result is
    // CP1251, the form the database lookups use.
    if (!utf8)
        return std::nullopt;
    const auto nick = StrictUtf8ToCp1251(*utf8);
    if (!nick || CheckAccountField(*nick, afNick) != ftLatin)
        return std::nullopt;
    return nick;
}

// --- data --------------------------------------------------------------------------------------

struct WorldRow {
    // Score, nick and the other fields as stored for one entry of an edition's table.
    std::int64_t score = 0;
    std::string nick, country, city, sex, version;
};

// One club member with their rating, as listed in the club table.
struct ClubRow {
    std::string nick, city, country, sex;
    double rating = 0;
};

// One row of the statistics table for an edition; all zero and empty when no row exists.
struct Counters {
    std::int64_t starts = 0, uniques = 0, likes = 0, games = 0;
    std::string lastLike, lastLikeDate;
    // Game counts per score range, x1 to x11, drawn by Chart and MiniChart.
    std::array<std::int64_t, 11> ranges{};
};

// Highest score first; equal scores keep insertion order through id, so the order stays the same
// between reads.
std::vector<WorldRow> ReadWorldTopTen(Connection& conn, std::int32_t gid) {
    auto stmt = conn.Prepare("SELECT score, nick, country, city, sex, version FROM wtt_entries "
                             "WHERE gid = ? ORDER BY score DESC, id LIMIT 10");
    stmt.Bind(1, static_cast<std::int64_t>(gid));
    std::vector<WorldRow> rows;
    while (stmt.Step())
        rows.push_back(
            {stmt.Int(0), stmt.Text(1), stmt.Text(2), stmt.Text(3), stmt.Text(4), stmt.Text(5)});
    return rows;
}

// Total entries ever counted for the edition; COALESCE gives 0 when no rows exist, so Step always
// yields a row.
std::int64_t ReadWorldCount(Connection& conn, std::int32_t gid) {
    auto stmt =
        conn.Prepare("SELECT COALESCE(SUM(entries), 0) FROM wtt_score_counts WHERE gid = ?");
    stmt.Bind(1, static_cast<std::int64_t>(gid));
    stmt.Step();
    return stmt.Int(0);
}

// Only records with at least one game (kon > 0) under this game's prefix; equal ratings are
// ordered by rated_seq and then member_id.
std::vector<ClubRow> ReadClubTopTen(Connection& conn) {
    auto stmt = conn.Prepare("SELECT m.nick, m.city, m.country2, m.sex, g.rating FROM "
                             "game_records g JOIN members m ON m.id = g.member_id WHERE "
                             "g.prefix = ? AND g.kon > 0 ORDER BY g.rating DESC, g.rated_seq, "
                             "g.member_id LIMIT 10");
    stmt.Bind(1, GameFieldPrefix);
    std::vector<ClubRow> rows;
    while (stmt.Step())
        rows.push_back({stmt.Text(0), stmt.Text(1), stmt.Text(2), stmt.Text(3), stmt.Real(4)});
    return rows;
}

// Every member counts, rated or not.
std::int64_t ReadMemberCount(Connection& conn) {
    auto stmt = conn.Prepare("SELECT COUNT(*) FROM members");
    stmt.Step();
    return stmt.Int(0);
}

// A missing statistics row leaves the zeroed defaults rather than failing.
Counters ReadCounters(Connection& conn, std::int32_t gid) {
    auto stmt = conn.Prepare("SELECT starts, uniques, likes, games, last_like, last_like_date, "
                             "x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11 FROM statistics "
                             "WHERE gid = ?");
    stmt.Bind(1, static_cast<std::int64_t>(gid));
    Counters counters;
    if (!stmt.Step())
        return counters;
    counters.starts = stmt.Int(0);
    counters.uniques = stmt.Int(1);
    counters.likes = stmt.Int(2);
    counters.games = stmt.Int(3);
    counters.lastLike = stmt.Text(4);
    counters.lastLikeDate = stmt.Text(5);
    // Columns 6 to 16 are x1 to x11 in order.
    for (int i = 0; i < 11; ++i)
        counters.ranges[static_cast<std::size_t>(i)] = stmt.Int(6 + i);
    return counters;
}

// Everything the member page shows, from the member row, the optional profile row and the optional
// game record.
struct MemberData {
    std::string nick, city, country, sex;
    std::int64_t since = 0;
    // Split from the "~"-separated fields text: index 0 and 1 are the two name parts, and the
    // page's profile list reads fields 2, 5, 7, 8 and 10 to 13.
    std::array<std::string, 14> profile; // wire order
    std::int64_t kon = 0, best = 0, place = 0;
    double rating = 0;
};

// Returns nullopt only when no member has exactly this nick; missing profile or game data leaves
// empty fields and zero counts, with place 0.
std::optional<MemberData> ReadMember(Connection& conn, const std::string& nick) {
    MemberData member;
    std::int64_t id = 0;
    {
        auto stmt = conn.Prepare("SELECT m.id, m.city, m.country2, m.sex, m.created_at, "
                                 "p.fields FROM members m LEFT JOIN profiles p ON "
                                 "p.member_id = m.id WHERE m.nick = ?");
        stmt.Bind(1, nick);
        // An unknown nick answers here, before the game record query.
        if (!stmt.Step())
            return std::nullopt;
        id = stmt.Int(0);
        member.nick = nick;
        member.city = stmt.Text(1);
        member.country = stmt.Text(2);
        member.sex = stmt.Text(3);
        member.since = stmt.Int(4);
        if (!stmt.IsNull(5)) {
            const std::string fields = stmt.Text(5);
            // For "a~~b" this fills profile[0] "a", profile[1] "" and profile[2] "b"; fields after
            // the fourteenth are read past and dropped, and missing ones stay empty.
            std::size_t field = 0, start = 0;
            for (;;) {
                const auto tilde = fields.find('~', start);
                if (field < member.profile.size())
                    member.profile[field++] = fields.substr(start, tilde - start);
                if (tilde == std::string::npos)
                    break;
                start = tilde + 1;
            }
        }
    }
    {
        auto stmt = conn.Prepare(
            "SELECT kon, best, rating FROM game_records WHERE member_id = ? AND prefix = ?");
        // Bind returns the statement, so the two binds chain.
        stmt.Bind(1, id).Bind(2, GameFieldPrefix);
        if (stmt.Step()) {
            member.kon = stmt.Int(0);
            member.best = stmt.Int(1);
            member.rating = stmt.Real(2);
        }
    }
    // Unrated members keep place 0, which the page shows as a dash.
    if (member.kon > 0) {
        // As the club counts a place: one more than the members rated higher.
        auto stmt = conn.Prepare("SELECT COUNT(*) FROM game_records WHERE prefix = ? AND "
                                 "kon > 0 AND rating > ?");
        stmt.Bind(1, GameFieldPrefix).Bind(2, member.rating);
        stmt.Step();
        // Members with equal ratings share a place: with ratings 5, 4 and 4, both 4s count one
        // higher and get place 2.
        member.place = 1 + stmt.Int(0);
    }
    return member;
}

// --- pictures ----------------------------------------------------------------------------------

struct Asset {
    // Content type chosen by TypeOf from the source name's extension.
    std::string type;
    std::string body;
    // The content hash in quotes, sent as ETag.
    std::string tag;  // quoted
    std::string path; // /web/static/name.hash.ext
};

// Only .css, .png and .jpg get specific types; any other extension, or none, is served as
// application/octet-stream.
std::string TypeOf(std::string_view name) {
    const auto dot = name.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (ext == "css")
        return "text/css; charset=utf-8";
    if (ext == "png")
        return "image/png";
    if (ext == "jpg")
        return "image/jpeg";
    return "application/octet-stream";
}

// Inserts the first 10 hash characters before the last extension: "Earth48.png" with hash
// "0123456789abcdef" gives "Earth48.0123456789.png".
std::string VersionedName(std::string_view name, const std::string& hash) {
    const auto dot = name.rfind('.');
    return std::string(name.substr(0, dot)) + "." + hash.substr(0, 10) +
           std::string(name.substr(dot));
}

// Flag strips: 14 x 12 per entry in table order, shown twice as large.
std::string FlagRules(const std::unordered_map<std::string, std::string>& paths) {
    // Index continent - 1, so continent 1 uses the first strip and 6 the last.
    static constexpr const char* kStrips[6] = {"ILEuro.png", "ILAsia.png", "ILNAme.png",
                                               "ILSAme.png", "ILOcea.png", "ILAfri.png"};
    std::string css = "\n/* Flags: one strip per continent, entries in table order. */\n";
    for (int continent = 1; continent <= 6; ++continent) {
        // Each strip is scaled to 28 pixels per entry and 24 pixels high; a continent of 50
        // entries gets background-size 1400px 24px.
        css += ".flag.fc" + std::to_string(continent) + "{background-image:url(" +
               paths.at(kStrips[continent - 1]) +
               ");background-size:" + std::to_string(28 * CountryCount(continent)) + "px 24px}\n";
    }
    // One set of position rules serves every continent, so it must reach the longest strip.
    int widest = 0;
    for (int continent = 1; continent <= 6; ++continent)
        widest = std::max(widest, CountryCount(continent));
    // Entry n is shifted left by 28n pixels: fe3 gets background-position -84px 0.
    for (int entry = 0; entry < widest; ++entry)
        css += ".flag.fe" + std::to_string(entry) + "{background-position:-" +
               std::to_string(28 * entry) + "px 0}\n";
    return css;
}

} // namespace

// --- the pages ---------------------------------------------------------------------------------

struct WebPages::Impl {
    // Must outlive Impl; it supplies options, the database, photos and generation stamps.
    Services& services;
    const std::vector<Edition> editions;                     // never empty
    // Filled only in the constructor and read without a lock afterwards; the key is the versioned
    // name a request asks for under /web/static/.
    std::unordered_map<std::string, Asset> assets;           // by versioned file name
    // Plain file name to its full /web/static/ address, used by pages and by the stylesheet
    // rewrite.
    std::unordered_map<std::string, std::string> assetPaths; // by source name

    struct Page {
        // 200 for pages, 400 or 404 for refusals.
        int status = 200;
        std::string body;
        std::string tag; // quoted; empty for refusals
    };
    struct Kept {
        std::shared_ptr<const Page> page;
        // The generation stamps current when the page was made, compared by Fresh against the
        // current ones.
        DataStamp stamp{};
        // Bit mask from Uses of the domains the page reads; 0 means only KeepsAnswers decides
        // freshness.
        std::uint32_t uses = 0;
        // Default for pages without a photo, so they match the empty stamp passed on each lookup.
        PhotoStamp photo;
    };
    std::shared_mutex pagesMutex;
    // Keyed by Key(page, ctx); guarded by pagesMutex, shared for lookups and exclusive for inserts
    // and clearing.
    std::unordered_map<std::string, Kept> pages;

    struct Photo {
        PhotoStamp stamp;
        // A stamp with null bytes is still kept, so an unusable photo file is not reread until it
        // changes.
        std::shared_ptr<const std::string> bytes; // null: not a valid photo
        std::string hash;
    };
    std::shared_mutex photosMutex;
    std::unordered_map<std::string, Photo> photos;
    // Sum of the sizes of kept photo bodies, guarded by photosMutex with photos.
    std::size_t photoBytes = 0;

    // What a page needs to know about the request it answers.
    struct Context {
        Lang lang = Lang::En;
        // Decides whether links carry lang= and whether the answer varies on Accept-Language.
        bool chosen = false; // asked for with ?lang=, so the links keep it
        // Used by Layout to build the two language switch links.
        std::string self;    // this page's address without the language
    };

    // Every embedded file other than style.css is added first, so that assetPaths holds all
    // picture names before the stylesheet is rewritten and hashed.
    explicit Impl(Services& s)
        : services(s), editions(ServedEditions(s.Options().guard.servedGames)) {
        // style.css must be among the embedded files; the code below reads through this pointer
        // without a check.
        const EmbeddedFile* style = nullptr;
        for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
            const EmbeddedFile& file = kEmbeddedFiles[i];
            if (std::string_view(file.name) == "style.css") {
                style = &file;
                continue;
            }
            AddAsset(file.name, std::string(reinterpret_cast<const char*>(file.bytes), file.size));
        }
        // The stylesheet names pictures by their plain names; it gets their versioned ones.
        std::string css(reinterpret_cast<const char*>(style->bytes), style->size);
        // Each "url(name)" in the stylesheet becomes "url(/web/static/versioned name)", so the
        // stylesheet's own hash changes whenever a picture changes.
        for (const auto& [name, path] : assetPaths) {
            const std::string plain = "url(" + name + ")";
            // Searching on from the replacement point cannot find the new text again, since it
            // begins "url(/" rather than with a plain name.
            for (auto at = css.find(plain); at != std::string::npos; at = css.find(plain, at))
                css.replace(at, plain.size(), "url(" + path + ")");
        }
        // Needs the six continent strips among the embedded files; paths.at throws otherwise.
        css += FlagRules(assetPaths);
        // Added last, so its hash covers the rewritten text and flag rules.
        AddAsset("style.css", std::move(css));
    }

    // Registers one file under its hashed name; the same source name added twice keeps only the
    // latest path in assetPaths.
    void AddAsset(const std::string& name, std::string body) {
        const std::string hash = Hash(body);
        const std::string file = VersionedName(name, hash);
        assetPaths[name] = "/web/static/" + file;
        assets[file] = Asset{TypeOf(name), std::move(body), Quoted(hash), "/web/static/" + file};
    }

    // Throws std::out_of_range for a name that was never embedded.
    const std::string& AssetPath(const std::string& name) const { return assetPaths.at(name); }

    // --- answers ---

    static void Secure(HttpResponse& response) {
        // Added to every answer this class builds: redirects, pages, files and photos.
        response.headers.emplace_back("Content-Security-Policy", kSecurityPolicy);
        response.headers.emplace_back("X-Content-Type-Options", "nosniff");
        response.headers.emplace_back("Referrer-Policy", "no-referrer");
        response.headers.emplace_back("X-Frame-Options", "DENY");
    }

    // No body is set; the client follows the Location header, and no-cache keeps caches from
    // serving a redirect without checking.
    static HttpResponse Redirect(int status, std::string location) {
        HttpResponse response;
        response.status = status;
        response.contentType = "text/plain; charset=utf-8";
        response.headers.emplace_back("Location", std::move(location));
        response.headers.emplace_back("Cache-Control", "no-cache");
        Secure(response);
        return response;
    }

    // A body with its tag: a matching If-None-Match gets 304 and no body.
    static HttpResponse Tagged(const HttpRequest& request, int status, const std::string& type,
                               const std::string& body, const std::string& tag,
                               const char* cacheControl) {
        // A 304 keeps the ETag and Cache-Control headers but carries no body.
        HttpResponse response;
        response.status = status;
        response.contentType = type;
        if (!tag.empty()) {
            response.headers.emplace_back("ETag", tag);
            // Only successful answers are compared, so a 400 or 404 is never turned into 304;
            // refusals have no tag anyway.
            if (status == 200 && TagMatches(request.Header("If-None-Match"), tag))
                response.status = 304;
        }
        response.headers.emplace_back("Cache-Control", cacheControl);
        if (response.status != 304)
            response.body = body;
        Secure(response);
        return response;
    }

    // Pages are always revalidated (no-cache), so a changed page is seen on the next request while
    // an unchanged one costs only a 304.
    HttpResponse PageAnswer(const HttpRequest& request, const Context& ctx, const Page& page) {
        HttpResponse response = Tagged(request, page.status, "text/html; charset=utf-8", page.body,
                                       page.tag, "no-cache");
        response.headers.emplace_back("Content-Language", std::string(LangCode(ctx.lang)));
        // The language came from Accept-Language, so shared caches must keep one copy per header
        // value; with ?lang= the address alone decides it.
        if (!ctx.chosen)
            response.headers.emplace_back("Vary", "Accept-Language");
        return response;
    }

    // A kept page while every kind of data it uses (and the member's photo) is as it was. make
    // returns a Page, or a page kept already (so that misses share one).
    template <typename Make>
    std::shared_ptr<const Page> KeptPage(const std::string& key, std::uint32_t uses,
                                         const PhotoStamp& photo, Make&& make) {
        // The stamp is taken before building, so a change during the build leaves the new page
        // stale and it is remade on the next request.
        const DataStamp now = services.Generations().Now();
        {
            std::shared_lock lock(pagesMutex);
            const auto it = pages.find(key);
            // A page is reused only when the data it uses is unchanged and the photo stamp equals
            // the one of this request.
            if (it != pages.end() && Fresh(it->second, now) && it->second.photo == photo)
                return it->second.page;
        }
        std::shared_ptr<const Page> page;
        // MemberPage may return a shared 404 page; it is stored under this key as it is rather
        // than copied.
        if constexpr (std::is_same_v<decltype(make()), std::shared_ptr<const Page>>)
            page = make();
        else
            page = std::make_shared<const Page>(make());
        std::unique_lock lock(pagesMutex);
        // At the limit the whole cache is dropped; pages still held by running requests stay alive
        // through their shared_ptr.
        if (pages.size() >= kPageLimit)
            pages.clear();
        // Two requests that miss at once both build, and the later insert replaces the earlier
        // one.
        pages.insert_or_assign(key, Kept{page, now, uses, photo});
        return page;
    }

    // Tests only the domains whose bits are set in kept.uses: a page using Statistics stays fresh
    // while only Members changes.
    bool Fresh(const Kept& kept, const DataStamp& now) const {
        for (std::size_t i = 0; i < kDataDomainCount; ++i) {
            if ((kept.uses >> i & 1u) && kept.stamp[i] != now[i])
                return false;
        }
        // Without other processes' notices nothing kept can be trusted.
        return services.KeepsAnswers();
    }

    // Page name, a 0x1F separator, the language code, and "!" when chosen: "club\x1Fen" and
    // "club\x1Fen!" are different entries because only the second carries lang= in its links.
    static std::string Key(std::string_view page, const Context& ctx) {
        std::string key(page);
        key += '\x1F';
        key += LangCode(ctx.lang);
        key += ctx.chosen ? "!" : "";
        return key;
    }

    // The tag is the quoted hash of the finished body, so identical bodies give identical tags
    // across rebuilds and restarts.
    Page Made(int status, std::string body) const {
        Page page;
        page.status = status;
        page.tag = Quoted(Hash(body));
        page.body = std::move(body);
        return page;
    }

    // --- photos ---

    PhotoStamp StampOf(const std::string& nick) const {
        // Looks at "<nick>.jpg" in the photo folder; any stat failure or non-regular file gives
        // the empty stamp.
        struct stat info {};
        const std::string file = (services.PhotoFolder() / (nick + ".jpg")).string();
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return {};
        return {true, static_cast<std::int64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                static_cast<std::int64_t>(info.st_ino)};
    }

    // The member's photo when the store holds a valid one.
    Photo PhotoOf(const std::string& nick, const PhotoStamp& stamp) {
        // A stamp with exists false means no photo at all, answered without touching the cache.
        if (!stamp.exists)
            return {};
        {
            std::shared_lock lock(photosMutex);
            const auto it = photos.find(nick);
            // The cached entry counts only while the file stamp is unchanged.
            if (it != photos.end() && it->second.stamp == stamp)
                return it->second;
        }
        // Loaded outside the lock; if the photo service returns nothing, the entry stays with null
        // bytes and an empty hash.
        Photo photo{stamp, nullptr, {}};
        if (auto bytes = services.Photo(nick)) {
            photo.hash = Hash(*bytes);
            photo.bytes = std::make_shared<const std::string>(std::move(*bytes));
        }
        std::unique_lock lock(photosMutex);
        const std::size_t size = photo.bytes ? photo.bytes->size() : 0;
        // Either the count limit or the byte total triggers a full clear before inserting.
        if (photos.size() >= kPhotoLimit || photoBytes + size > kPhotoBytes) {
            photos.clear();
            photoBytes = 0;
        }
        // When an entry for the nick is being replaced, its size leaves the total before the new
        // size is added.
        if (const auto it = photos.find(nick); it != photos.end() && it->second.bytes)
            photoBytes -= it->second.bytes->size();
        photos.insert_or_assign(nick, photo);
        photoBytes += size;
        return photo;
    }

    // --- page parts ---

    std::string Link(const Context& ctx, std::string_view path) const {
        // Adds "?lang=" or "&lang=" only when the language was chosen, and escapes the result for
        // use inside an attribute.
        std::string href(path);
        if (ctx.chosen) {
            href += path.find('?') == std::string_view::npos ? "?" : "&";
            href += "lang=";
            href += LangCode(ctx.lang);
        }
        return Escape(href, HtmlContext::Attribute);
    }

    // src comes from AssetPath, so only embedded names work; cls is inserted unescaped and callers
    // pass fixed class names.
    std::string Image(const std::string& name, int width, int height, std::string_view alt,
                      std::string_view cls = {}) const {
        std::string html = "<img src=\"" + AssetPath(name) + "\" width=\"" + std::to_string(width) +
                           "\" height=\"" + std::to_string(height) + "\" alt=\"" +
                           Escape(alt, HtmlContext::Attribute) + "\"";
        if (!cls.empty())
            html += " class=\"" + std::string(cls) + "\"";
        return html + ">";
    }

    // A code that fails ValidCountryCode falls back to continent 1 entry 0; otherwise the first
    // character is the continent digit and the text from the third character on is the entry
    // number.
    static std::string Flag(std::string_view code) {
        int continent = 1, entry = 0;
        if (ValidCountryCode(code)) {
            continent = code[0] - '0';
            entry = std::stoi(std::string(code.substr(2)));
        }
        const std::string name =
            Escape(CountryNames(continent, entry).name, HtmlContext::Attribute);
        return "<span class=\"flag fc" + std::to_string(continent) + " fe" + std::to_string(entry) +
               "\" role=\"img\" aria-label=\"" + name + "\" title=\"" + name + "\"></span>";
    }

    // Any value other than "M", including an empty one, gets the woman face.
    std::string Face(std::string_view sex, Lang lang) const {
        const bool man = sex == "M";
        return Image(man ? "FaceMan16.png" : "FaceWoman16.png", 16, 16,
                     (man ? words::Male : words::Female)[lang], "face");
    }

    // Places 1 to 3 get classes m1 to m3; later places get the plain medal class.
    static std::string Medal(std::int64_t place) {
        const std::string cls = place <= 3 ? " m" + std::to_string(place) : "";
        return "<span class=\"medal" + cls + "\">" + std::to_string(place) + "</span>";
    }

    // Nicks are stored as CP1251, so they are converted to UTF-8 before percent-encoding; NickOf
    // reverses both steps.
    std::string MemberPath(std::string_view nick) const {
        return "/web/member?nick=" + PercentEncode(Cp1251ToUtf8(nick));
    }

    enum class Section { None, Home, WorldTopTen, Club, Statistics };

    // title is inserted as given, so callers pass it already escaped; main is the page's own HTML.
    std::string Layout(const Context& ctx, std::string_view title, Section section,
                       const std::string& main) const {
        const Lang lang = ctx.lang;
        std::string html;
        html.reserve(main.size() + 4096);
        html += "<!DOCTYPE html>\n<html lang=\"";
        html += LangCode(lang);
        html += "\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<title>";
        html += title;
        // The home page's title is the product name itself, so the suffix is added only on other
        // pages.
        if (section != Section::Home) {
            html += " \xE2\x80\x94 "; // em dash
            html += Escape(words::ProductName[lang], HtmlContext::Text);
        }
        html += "</title>\n<link rel=\"stylesheet\" href=\"" + AssetPath("style.css") +
                "\">\n<link rel=\"icon\" type=\"image/png\" href=\"" + AssetPath("zentiro-32.png") +
                "\">\n</head>\n<body>\n<header class=\"top\">\n";
        html += "<a class=\"brand\" href=\"" + Link(ctx, "/web/") + "\">" +
                Image("zentiro-64.png", 56, 56, "", "emblem") +
                Image(lang == Lang::En ? "CapENG.png" : "CapRUS.png", 258, 38,
                      words::ProductName[lang], "caption") +
                "</a>\n<nav class=\"menu\" aria-label=\"" +
                Escape(words::Sections[lang], HtmlContext::Attribute) + "\">\n";
        // The menu's World Top Ten link always goes to the first served edition; editions is never
        // empty.
        const std::string firstEdition = "/web/wtt/" + std::to_string(editions.front().gid);
        const struct {
            Section section;
            const char* path;
            const WebWord* word;
            const char* icon;
        } items[] = {
            {Section::WorldTopTen, firstEdition.c_str(), &words::WorldTopTen, "Earth48.png"},
            {Section::Club, "/web/club", &words::ClubShort, "Account48.png"},
            {Section::Statistics, "/web/stats", &words::Statistics, "Stat48.png"},
        };
        // The entry matching section gets aria-current; Section::None and Section::Home mark none.
        for (const auto& item : items) {
            html += "<a href=\"" + Link(ctx, item.path) + "\"";
            if (item.section == section)
                html += " aria-current=\"page\"";
            html += ">" + Image(item.icon, 28, 28, "") + "<span>" +
                    Escape((*item.word)[lang], HtmlContext::Text) + "</span></a>\n";
        }
        html += "</nav>\n<nav class=\"lang\" aria-label=\"" +
                Escape(words::Language[lang], HtmlContext::Attribute) + "\">";
        // Both switch links always carry lang=, since following one is choosing a language.
        for (const Lang option : {Lang::En, Lang::Ru}) {
            const std::string code(LangCode(option));
            // ctx.self may already hold a query (a member's nick), so the separator is chosen the
            // same way as in Link.
            const std::string href =
                ctx.self + (ctx.self.find('?') == std::string::npos ? "?" : "&") + "lang=" + code;
            html += "<a href=\"" + Escape(href, HtmlContext::Attribute) + "\" hreflang=\"" + code +
                    "\" lang=\"" + code + "\"";
            if (option == lang)
                html += " aria-current=\"true\"";
            html += ">" + std::string(option == Lang::En ? "English" : "Русский") + "</a>";
        }
        html += "</nav>\n</header>\n<main>\n";
        html += main;
        html += "</main>\n<footer><p>";
        html += Escape(words::Footer[lang], HtmlContext::Text);
        html += "</p></footer>\n</body>\n</html>\n";
        return html;
    }

    // A ranking table's opening up to its first row: one column head per class and word.
    static std::string
    RankingHead(const char* kind, Lang lang,
                std::initializer_list<std::pair<const char*, const WebWord*>> columns) {
        // kind becomes a second class on the table, and each column class appears on its header
        // cell.
        std::string html = std::string("<table class=\"ranking ") + kind + "\">\n<thead><tr>";
        for (const auto& [cls, word] : columns) {
            html += "<th scope=\"col\" class=\"";
            html += cls;
            html += "\">";
            html += Escape((*word)[lang], HtmlContext::Text);
            html += "</th>";
        }
        return html + "</tr></thead>\n<tbody>\n";
    }

    // --- World Top Ten ---

    std::string EditionSwitch(const Context& ctx, std::int32_t gid) const {
        // Lists every served edition and marks the one whose id equals gid.
        std::string html = "<nav class=\"editions\" aria-label=\"" +
                           Escape(words::Edition[ctx.lang], HtmlContext::Attribute) + "\">";
        for (const Edition& edition : editions) {
            html += "<a href=\"" + Link(ctx, "/web/wtt/" + std::to_string(edition.gid)) + "\"";
            if (edition.gid == gid)
                html += " aria-current=\"page\"";
            html += '>';
            html += Image(edition.icon, 40, 40, "");
            html += "<span>";
            html += Escape(edition.Name(ctx.lang), HtmlContext::Text);
            html += "</span></a>";
        }
        return html + "</nav>\n";
    }

    // Both reads share one lease, so the rows and the total come from the same connection.
    Page WorldTopTenPage(const Context& ctx, std::int32_t gid) {
        std::vector<WorldRow> rows;
        std::int64_t count = 0;
        {
            Database::Lease conn = services.Store().Acquire();
            rows = ReadWorldTopTen(*conn, gid);
            count = ReadWorldCount(*conn, gid);
        }
        const Lang lang = ctx.lang;
        std::string main = "<section class=\"scroll\">\n<h1>" +
                           Escape(words::WorldTopTen[lang], HtmlContext::Text) + "</h1>\n" +
                           EditionSwitch(ctx, gid);
        // With no entries the table is left out entirely, but the total line below is still shown.
        if (rows.empty()) {
            main += "<p class=\"empty\">" + Escape(words::NoEntries[lang], HtmlContext::Text) +
                    "</p>\n";
        } else {
            main += RankingHead("world", lang,
                                {{"place", &words::Place},
                                 {"nick", &words::Nick},
                                 {"where", &words::City},
                                 {"score", &words::Score},
                                 {"version", &words::Version}});
            // Places are row positions 1 to 10; equal scores still get different places here.
            std::int64_t place = 0;
            for (const WorldRow& row : rows) {
                ++place;
                main += "<tr><td class=\"place\">" + Medal(place) + "</td><td class=\"nick\">" +
                        Face(row.sex, lang) + "<span>" + StoredHtml(row.nick, HtmlContext::Text) +
                        "</span></td><td class=\"where\">" + Flag(row.country) + "<span>" +
                        StoredHtml(row.city, HtmlContext::Text) +
                        "</span></td><td class=\"score\">" + Count(row.score, lang) +
                        "</td><td class=\"version\">" + StoredHtml(row.version, HtmlContext::Text) +
                        "</td></tr>\n";
            }
            main += "</tbody>\n</table>\n";
        }
        main += "<p class=\"total\">" + Escape(words::AllGames[lang], HtmlContext::Text) +
                " <strong>" + Count(count, lang) + "</strong></p>\n</section>\n";
        const std::string title = Escape(words::WorldTopTen[lang], HtmlContext::Text);
        return Made(200, Layout(ctx, title, Section::WorldTopTen, main));
    }

    // --- club ---

    std::string ClubTable(const Context& ctx, const std::vector<ClubRow>& rows) const {
        // Each nick links to its member page, keeping the chosen language through Link.
        const Lang lang = ctx.lang;
        std::string html = RankingHead("club", lang,
                                       {{"place", &words::Place},
                                        {"nick", &words::Nick},
                                        {"where", &words::City},
                                        {"score", &words::Rating}});
        std::int64_t place = 0;
        for (const ClubRow& row : rows) {
            ++place;
            html += "<tr><td class=\"place\">" + Medal(place) + "</td><td class=\"nick\">" +
                    Face(row.sex, lang) + "<a href=\"" + Link(ctx, MemberPath(row.nick)) + "\">" +
                    StoredHtml(row.nick, HtmlContext::Text) + "</a></td><td class=\"where\">" +
                    Flag(row.country) + "<span>" + StoredHtml(row.city, HtmlContext::Text) +
                    "</span></td><td class=\"score\">" + RatingText(row.rating, lang) +
                    "</td></tr>\n";
        }
        return html + "</tbody>\n</table>\n";
    }

    // The club page shows the top ten rated members and the total member count.
    Page ClubPage(const Context& ctx) {
        std::vector<ClubRow> rows;
        std::int64_t members = 0;
        {
            Database::Lease conn = services.Store().Acquire();
            rows = ReadClubTopTen(*conn);
            members = ReadMemberCount(*conn);
        }
        const Lang lang = ctx.lang;
        std::string main = "<section class=\"scroll\">\n<h1>" +
                           Escape(words::Club[lang], HtmlContext::Text) + "</h1>\n<h2>" +
                           Escape(words::Top10Rated[lang], HtmlContext::Text) + "</h2>\n";
        if (rows.empty())
            main += "<p class=\"empty\">" + Escape(words::NoRatedGames[lang], HtmlContext::Text) +
                    "</p>\n";
        else
            main += ClubTable(ctx, rows);
        main += "<p class=\"total\">" + Escape(words::ClubMembers[lang], HtmlContext::Text) +
                " <strong>" + Count(members, lang) + "</strong></p>\n</section>\n";
        return Made(200,
                    Layout(ctx, Escape(words::Club[lang], HtmlContext::Text), Section::Club, main));
    }

    // --- members ---

    std::shared_ptr<const Page> MemberPage(const Context& ctx, const std::string& nick,
                                           const PhotoStamp& stamp) {
        // Returns a shared page because an unknown nick answers with the kept 404 page from
        // MissingPage.
        std::optional<MemberData> member;
        {
            Database::Lease conn = services.Store().Acquire();
            member = ReadMember(*conn, nick);
        }
        // Answering with the same 404 page as an invalid nick lets no one tell an unreadable nick
        // from a missing one.
        if (!member)
            return MissingPage(ctx, words::NoSuchMember);
        const Lang lang = ctx.lang;
        // Uses the stamp taken by Answer, so the photo shown agrees with the stamp the page is
        // kept under.
        const Photo photo = PhotoOf(nick, stamp);
        const std::string nickHtml = StoredHtml(member->nick, HtmlContext::Text);
        std::string main = "<section class=\"scroll member\">\n<div class=\"photo-box\">";
        // The photo address carries the hash as v, which PhotoAnswer honours with immutable
        // caching.
        if (photo.bytes) {
            main +=
                "<img class=\"photo\" src=\"" +
                Escape("/web/photo?nick=" + PercentEncode(Cp1251ToUtf8(nick)) + "&v=" + photo.hash,
                       HtmlContext::Attribute) +
                "\" width=\"200\" height=\"250\" alt=\"" +
                Escape(words::Photo[lang], HtmlContext::Attribute) + "\">";
        } else {
            // Without a usable photo a placeholder of the same 200 by 250 size is shown, chosen by
            // sex.
            main += Image(member->sex == "M" ? "GAcNoM.png" : "GAcNoF.png", 200, 250,
                          words::NoPhoto[lang], "photo");
        }
        main += "</div>\n<div class=\"facts\">\n<p class=\"kicker\">" +
                Escape(words::Member[lang], HtmlContext::Text) + "</p>\n<h1>" +
                Face(member->sex, lang) + "<span>" + nickHtml + "</span></h1>\n";
        const std::string& name1 = member->profile[0];
        const std::string& name2 = member->profile[1];
        // The names line is left out when both parts are empty; a space goes between them only
        // when both are present.
        if (!name1.empty() || !name2.empty()) {
            main += "<p class=\"names\">" + StoredHtml(name1, HtmlContext::Text) +
                    (name1.empty() || name2.empty() ? "" : " ") +
                    StoredHtml(name2, HtmlContext::Text) + "</p>\n";
        }
        auto fact = [&](const WebWord& label, const std::string& valueHtml) {
            main += "<div><dt>" + Escape(label[lang], HtmlContext::Text) + "</dt><dd>" + valueHtml +
                    "</dd></div>\n";
        };
        main += "<dl class=\"facts-list\">\n";
        // Same fallback as Flag, so the name beside the flag always matches the flag shown.
        const int continent = ValidCountryCode(member->country) ? member->country[0] - '0' : 1;
        const int entry =
            ValidCountryCode(member->country) ? std::stoi(member->country.substr(2)) : 0;
        fact(words::Country, Flag(member->country) + "<span>" +
                                 Escape(CountryNames(continent, entry).name, HtmlContext::Text) +
                                 "</span>");
        fact(words::City, StoredHtml(member->city, HtmlContext::Text));
        fact(words::Rating, RatingText(member->rating, lang));
        // Place 0 (unrated) shows an em dash instead of a number.
        fact(words::Place, member->place > 0 ? Count(member->place, lang) : "\xE2\x80\x94");
        fact(words::PlayedGames, Count(member->kon, lang));
        fact(words::BestScore, Count(member->best, lang));
        fact(words::MemberSince, DateText(member->since));
        main += "</dl>\n</div>\n";

        // Contact details (telephone, e-mail, messengers) stay within the game's club.
        const struct {
            // Index into MemberData::profile; fields not named in this table are never shown.
            std::size_t field;
            const char* icon;
            const WebWord* label;
            // When true, the value goes through StoredLink; otherwise it is escaped as text.
            bool link;
        } rows[] = {
            {2, "GAcAbout.png", &words::About, false},
            {5, "GAcWebSite.png", &words::WebSite, true},
            {7, "GAcOK.png", &words::OK, true},
            {8, "GAcVK.png", &words::VK, true},
            {10, "GAcFaceBook.png", &words::FaceBook, true},
            {11, "GAcTwitter.png", &words::Twitter, true},
            {12, "GAcInstagramm.png", &words::Instagramm, true},
            {13, "GAcYouTube.png", &words::YouTube, true},
        };
        std::string items;
        // Empty fields are skipped, and if all are empty a "no profile" note replaces the list.
        for (const auto& row : rows) {
            const std::string& text = member->profile[row.field];
            if (text.empty())
                continue;
            items += "<li>" + Image(row.icon, 32, 32, "") + "<span class=\"label\">" +
                     Escape((*row.label)[lang], HtmlContext::Text) +
                     "</span><span class=\"value\">" +
                     (row.link ? StoredLink(text) : StoredHtml(text, HtmlContext::Text)) +
                     "</span></li>\n";
        }
        main += "<section class=\"profile\">\n<h2>" +
                Escape(words::Profile[lang], HtmlContext::Text) + "</h2>\n";
        if (items.empty())
            main += "<p class=\"empty\">" + Escape(words::NoProfile[lang], HtmlContext::Text) +
                    "</p>\n";
        else
            main += "<ul class=\"profile-rows\">\n" + items + "</ul>\n";
        main += "</section>\n</section>\n";
        // The title is the escaped nick, and no menu entry is marked current.
        return std::make_shared<const Page>(Made(200, Layout(ctx, nickHtml, Section::None, main)));
    }

    // --- statistics ---

    static std::string Chart(const Counters& counters, Lang lang) {
        // Labels for the eleven ranges, in the order of Counters::ranges.
        static constexpr const char* kRanges[11] = {"0-99",    "100-199", "200-299", "300-399",
                                                    "400-499", "500-599", "600-699", "700-799",
                                                    "800-899", "900-999", ">=1000"};
        // Starts at 1 so that an all-zero chart divides by 1 and draws no bars.
        std::int64_t most = 1;
        for (const std::int64_t n : counters.ranges)
            most = std::max(most, n);
        constexpr int kRow = 26, kTop = 8, kLabel = 74, kBar = 250;
        // 8 pixels above and below plus eleven rows of 26: a viewBox height of 302.
        const int height = kTop * 2 + kRow * 11;
        std::string svg = "<svg class=\"chart\" viewBox=\"0 0 400 " + std::to_string(height) +
                          "\" role=\"img\" aria-labelledby=\"chart-title\">\n<title "
                          "id=\"chart-title\">" +
                          Escape(words::ResultsByScore[lang], HtmlContext::Text) +
                          "</title>\n<defs><linearGradient id=\"bar\" x1=\"0\" y1=\"0\" "
                          "x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#6f96ff\"/><stop "
                          "offset=\"1\" stop-color=\"#2258d4\"/></linearGradient></defs>\n";
        for (int i = 0; i < 11; ++i) {
            const std::int64_t n = counters.ranges[static_cast<std::size_t>(i)];
            const int y = kTop + kRow * i;
            // Scaled to the largest range: with most 400 and n 100, the bar is 100 * 250 / 400 =
            // 62 pixels wide.
            const int width = static_cast<int>(n * kBar / most);
            const std::string range = Escape(kRanges[i], HtmlContext::Text);
            svg += "<g class=\"" + std::string(i % 2 ? "odd" : "even") + "\"><title>" + range +
                   ": " + Count(n, lang) + " " + Escape(words::GamesWord[lang], HtmlContext::Text) +
                   "</title><rect class=\"band\" x=\"0\" y=\"" + std::to_string(y) +
                   "\" width=\"400\" height=\"" + std::to_string(kRow) +
                   "\"/><text class=\"range\" x=\"" + std::to_string(kLabel - 8) + "\" y=\"" +
                   std::to_string(y + 18) + "\">" + range + "</text>";
            // Empty ranges get no bar, only the label and the value text.
            if (width > 0)
                svg += "<rect class=\"bar\" fill=\"url(#bar)\" x=\"" + std::to_string(kLabel) +
                       "\" y=\"" + std::to_string(y + 4) + "\" width=\"" + std::to_string(width) +
                       "\" height=\"" + std::to_string(kRow - 8) + "\" rx=\"4\"/>";
            // The value sits 6 pixels after the bar's end, or right after the label area when the
            // bar is absent.
            svg += "<text class=\"value\" x=\"" + std::to_string(kLabel + width + 6) + "\" y=\"" +
                   std::to_string(y + 18) + "\">" + Count(n, lang) + "</text></g>\n";
        }
        return svg + "</svg>\n";
    }

    // The same counts as columns, small enough for a card of the main page.
    static std::string MiniChart(const Counters& counters, Lang lang) {
        // Same floor of 1 as Chart, so zero counts draw no columns.
        std::int64_t most = 1;
        for (const std::int64_t n : counters.ranges)
            most = std::max(most, n);
        constexpr int kColumn = 24, kBase = 80;
        std::string svg = "<svg class=\"mini-chart\" viewBox=\"0 0 260 98\" role=\"img\" "
                          "aria-label=\"" +
                          Escape(words::ResultsByScore[lang], HtmlContext::Attribute) +
                          "\">\n<defs><linearGradient id=\"mini-bar\" x1=\"0\" y1=\"0\" "
                          "x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#6f96ff\"/><stop "
                          "offset=\"1\" stop-color=\"#2258d4\"/></linearGradient></defs>\n";
        for (int i = 0; i < 11; ++i) {
            const std::int64_t n = counters.ranges[static_cast<std::size_t>(i)];
            // Columns reach at most 76 of the 80 pixels: with most 300 and n 150, height is 150 *
            // 76 / 300 = 38, drawn from y 42 down to the base.
            const int height = static_cast<int>(n * (kBase - 4) / most);
            // Range labels are built from the index: i 3 gives "300-399", and index 10 gives
            // ">=1000".
            const std::string range =
                i == 10 ? ">=1000" : std::to_string(i * 100) + "-" + std::to_string(i * 100 + 99);
            svg += "<g><title>" + Escape(range, HtmlContext::Text) + ": " + Count(n, lang) + " " +
                   Escape(words::GamesWord[lang], HtmlContext::Text) +
                   "</title><rect class=\"slot\" x=\"" + std::to_string(kColumn * i) +
                   "\" y=\"0\" width=\"" + std::to_string(kColumn - 4) + "\" height=\"" +
                   std::to_string(kBase) + "\" rx=\"3\"/>";
            if (height > 0)
                svg += "<rect class=\"bar\" fill=\"url(#mini-bar)\" x=\"" +
                       std::to_string(kColumn * i) + "\" y=\"" + std::to_string(kBase - height) +
                       "\" width=\"" + std::to_string(kColumn - 4) + "\" height=\"" +
                       std::to_string(height) + "\" rx=\"3\"/>";
            svg += "</g>\n";
        }
        return svg + "<text class=\"axis\" x=\"0\" y=\"96\">0</text><text class=\"axis "
                     "end\" x=\"260\" y=\"96\">&gt;=1000</text>\n</svg>\n";
    }

    // Always shows the GameId statistics row, whichever editions are served.
    Page StatisticsPage(const Context& ctx) {
        Counters counters;
        {
            Database::Lease conn = services.Store().Acquire();
            counters = ReadCounters(*conn, GameId);
        }
        const Lang lang = ctx.lang;
        std::string main = "<section class=\"scroll\">\n<h1>" +
                           Escape(words::Statistics[lang], HtmlContext::Text) +
                           "</h1>\n<dl class=\"counters\">\n";
        auto counter = [&](const char* cls, const WebWord& label, const std::string& valueHtml) {
            main += "<div class=\"" + std::string(cls) + "\"><dt>" +
                    Escape(label[lang], HtmlContext::Text) + "</dt><dd>" + valueHtml +
                    "</dd></div>\n";
        };
        counter("starts", words::NumberOfStarts, Count(counters.starts, lang));
        counter("starts", words::NumberOfUniqueStarts, Count(counters.uniques, lang));
        counter("likes", words::Likes, Count(counters.likes, lang));
        // An empty last like shows an em dash and no date.
        std::string last = counters.lastLike.empty()
                               ? std::string("\xE2\x80\x94")
                               : StoredHtml(counters.lastLike, HtmlContext::Text);
        // A date of "#" is treated as absent and not shown.
        if (!counters.lastLike.empty() && counters.lastLikeDate != "#")
            last += " <small>" + StoredHtml(counters.lastLikeDate, HtmlContext::Text) + "</small>";
        counter("likes", words::LastLike, last);
        counter("games", words::FinishedGames, Count(counters.games, lang));
        main += "</dl>\n<figure class=\"chart-box\">\n<figcaption>" +
                Escape(words::ResultsByScore[lang], HtmlContext::Text) + "</figcaption>\n" +
                Chart(counters, lang) + "</figure>\n</section>\n";
        return Made(200, Layout(ctx, Escape(words::Statistics[lang], HtmlContext::Text),
                                Section::Statistics, main));
    }

    // --- home ---

    // The first three of a ranking, for the cards of the main page.
    std::string Podium(const std::vector<std::string>& rows) const {
        // Rows are ready HTML, inserted as they are.
        std::string html = "<ol class=\"podium\">\n";
        for (const std::string& row : rows)
            html += "<li>" + row + "</li>\n";
        return html + "</ol>\n";
    }

    // All reads share one lease; summaries are filled in the order of editions, so summaries[i]
    // belongs to editions[i].
    Page HomePage(const Context& ctx) {
        struct EditionSummary {
            std::vector<WorldRow> rows;
            std::int64_t count = 0;
        };
        std::vector<EditionSummary> summaries;
        std::vector<ClubRow> club;
        std::int64_t members = 0;
        Counters counters;
        {
            Database::Lease conn = services.Store().Acquire();
            for (const Edition& edition : this->editions)
                summaries.push_back(
                    {ReadWorldTopTen(*conn, edition.gid), ReadWorldCount(*conn, edition.gid)});
            club = ReadClubTopTen(*conn);
            members = ReadMemberCount(*conn);
            counters = ReadCounters(*conn, GameId);
        }
        const Lang lang = ctx.lang;
        auto text = [&](const WebWord& word) { return Escape(word[lang], HtmlContext::Text); };
        std::string main = "<section class=\"intro\"><p>" + text(words::Intro) +
                           "</p></section>\n<div class=\"cards\">\n";

        main += "<section class=\"card scroll\">\n<h2>" + Image("Earth48.png", 48, 48, "") +
                "<span>" + text(words::WorldTopTen) + "</span></h2>\n";
        // Every served edition gets its own heading, up to three podium rows and its total count.
        for (std::size_t i = 0; i < editions.size(); ++i) {
            const Edition& edition = editions[i];
            main += "<h3>" + Image(edition.icon, 28, 28, "") + "<a href=\"" +
                    Link(ctx, "/web/wtt/" + std::to_string(edition.gid)) + "\">" +
                    Escape(edition.Name(lang), HtmlContext::Text) + "</a></h3>\n";
            std::vector<std::string> rows;
            for (const WorldRow& row : summaries[i].rows) {
                // Only the first three rows of each ranking make the podium; their medals are
                // numbered from the row count.
                if (rows.size() == 3)
                    break;
                rows.push_back(
                    Medal(static_cast<std::int64_t>(rows.size()) + 1) + Flag(row.country) +
                    "<span class=\"who\">" + StoredHtml(row.nick, HtmlContext::Text) +
                    "</span><span class=\"score\">" + Count(row.score, lang) + "</span>");
            }
            main += rows.empty() ? "<p class=\"muted\">" + text(words::NoEntries) + "</p>\n"
                                 : Podium(rows);
            main += "<p class=\"muted\">" + text(words::AllGames) + " " +
                    Count(summaries[i].count, lang) + "</p>\n";
        }
        main += "<p class=\"go\"><a class=\"more\" href=\"" +
                Link(ctx, "/web/wtt/" + std::to_string(editions.front().gid)) + "\">" +
                text(words::OpenTable) + "</a></p>\n</section>\n";

        main += "<section class=\"card scroll\">\n<h2>" + Image("Account48.png", 48, 48, "") +
                "<span>" + text(words::Club) + "</span></h2>\n";
        // With no rated games the club card skips the heading and podium but still shows the
        // member count.
        if (club.empty()) {
            main += "<p class=\"muted\">" + text(words::NoRatedGames) + "</p>\n";
        } else {
            main += "<h3>" + text(words::Top10Rated) + "</h3>\n";
            std::vector<std::string> rows;
            for (const ClubRow& row : club) {
                if (rows.size() == 3)
                    break;
                rows.push_back(
                    Medal(static_cast<std::int64_t>(rows.size()) + 1) + Flag(row.country) +
                    "<a class=\"who\" href=\"" + Link(ctx, MemberPath(row.nick)) + "\">" +
                    StoredHtml(row.nick, HtmlContext::Text) + "</a><span class=\"score\">" +
                    RatingText(row.rating, lang) + "</span>");
            }
            main += Podium(rows);
        }
        main += "<p class=\"muted\">" + text(words::ClubMembers) + " " + Count(members, lang) +
                "</p>\n<p class=\"go\"><a class=\"more\" href=\"" + Link(ctx, "/web/club") + "\">" +
                text(words::OpenClub) + "</a></p>\n</section>\n";

        main += "<section class=\"card scroll\">\n<h2>" + Image("Stat48.png", 48, 48, "") +
                "<span>" + text(words::Statistics) + "</span></h2>\n<p>" +
                text(words::NumberOfStarts) + ": <strong>" + Count(counters.starts, lang) +
                "</strong><br>" + text(words::Likes) + ": <strong>" + Count(counters.likes, lang) +
                "</strong><br>" + text(words::FinishedGames) + ": <strong>" +
                Count(counters.games, lang) + "</strong></p>\n" + MiniChart(counters, lang) +
                "<p class=\"go\"><a class=\"more\" href=\"" + Link(ctx, "/web/stats") + "\">" +
                text(words::OpenStatistics) + "</a></p>\n</section>\n</div>\n";
        // Section::Home keeps the title to the product name alone.
        return Made(200, Layout(ctx, text(words::ProductName), Section::Home, main));
    }

    // --- refusals ---

    // Names nothing of the request, so that every miss reads the same.
    Page NotFoundPage(Context ctx, const WebWord& text) const {
        // Taken by value so the language links can point home instead of at the missed address.
        ctx.self = "/web/";
        const Lang lang = ctx.lang;
        const std::string main =
            "<section class=\"scroll notice\">\n<h1>" +
            Escape(words::NotFound[lang], HtmlContext::Text) + "</h1>\n<p>" +
            Escape(text[lang], HtmlContext::Text) + "</p>\n<p><a href=\"" + Link(ctx, "/web/") +
            "\">" + Escape(words::BackHome[lang], HtmlContext::Text) + "</a></p>\n</section>\n";
        Page page = Made(404, Layout(ctx, Escape(words::NotFound[lang], HtmlContext::Text),
                                     Section::None, main));
        // The tag is cleared so a 404 never gets an ETag and is never answered with 304.
        page.tag.clear();
        return page;
    }

    // Same shape as NotFoundPage; its home link is written without Link, so it never carries
    // lang=.
    Page BadRequestPage(Context ctx) const {
        ctx.self = "/web/";
        const Lang lang = ctx.lang;
        const std::string main =
            "<section class=\"scroll notice\">\n<h1>" +
            Escape(words::BadRequest[lang], HtmlContext::Text) + "</h1>\n<p>" +
            Escape(words::BadRequestText[lang], HtmlContext::Text) + "</p>\n<p><a href=\"/web/\">" +
            Escape(words::BackHome[lang], HtmlContext::Text) + "</a></p>\n</section>\n";
        Page page = Made(400, Layout(ctx, Escape(words::BadRequest[lang], HtmlContext::Text),
                                     Section::None, main));
        // Cleared for the same reason as on the 404 page: refusals are not revalidated.
        page.tag.clear();
        return page;
    }

    // --- routing ---

    std::optional<HttpResponse> Answer(const HttpRequest& request) {
        // Returns nullopt for paths it does not handle, so another handler can answer them.
        std::string_view target = request.target;
        // The absolute form names a host first.
        if (!target.empty() && target.front() != '/') {
            const auto scheme = target.find("://");
            const auto slash =
                scheme == std::string_view::npos ? scheme : target.find('/', scheme + 3);
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
        }
        const auto mark = target.find('?');
        const std::string_view path = target.substr(0, mark);
        const std::string_view rawQuery =
            mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
        const bool webPath = path.substr(0, 5) == "/web/";
        // Only "/", "/web" and "/web/..." are answered here.
        if (path != "/" && path != "/web" && !webPath)
            return std::nullopt;

        // Parsed before routing, so an unreadable query gets a 400 even for static files and
        // photos.
        const auto query = ReadQuery(rawQuery);
        if (path == "/" || path == "/web") {
            std::string location = "/web/";
            if (query && query->lang)
                location += "?lang=" + std::string(LangCode(*query->lang));
            // "/" redirects with 302 and "/web" with 301, both to "/web/", keeping only a valid
            // lang.
            return Redirect(path == "/" ? 302 : 301, location);
        }

        Context ctx;
        ctx.chosen = query && query->lang.has_value();
        ctx.lang =
            ctx.chosen ? *query->lang : LanguageFromHeader(request.Header("Accept-Language"));
        if (!query) {
            ctx.self = "/web/";
            // The 400 page is kept with no domain bits and an empty photo stamp, so it is rebuilt
            // only when KeepsAnswers is false.
            return PageAnswer(request, ctx, *KeptPage(Key("400", ctx), 0, {}, [&] {
                                  return BadRequestPage(ctx);
                              }));
        }

        const std::string_view rest = path.substr(5);
        if (rest.substr(0, 7) == "static/") {
            // Only versioned names are found; "static/style.css" without its hash gets a 404.
            const auto it = assets.find(std::string(rest.substr(7)));
            if (it == assets.end())
                return NotFound(request, ctx);
            const Asset& asset = it->second;
            // Static files are served with immutable caching, since the hash in their name changes
            // with their bytes.
            return Tagged(request, 200, asset.type, asset.body, asset.tag, kImmutable);
        }
        if (rest == "photo")
            return PhotoAnswer(request, ctx, *query);

        // Set after the static and photo branches, so language links on pages return to the same
        // address.
        ctx.self = std::string(path);
        constexpr std::uint32_t kMemberUses =
            Uses({DataDomain::Members, DataDomain::Ratings, DataDomain::Profiles});
        // An empty rest is "/web/" itself, the home page, which reads four data domains.
        if (rest.empty())
            return PageAnswer(request, ctx,
                              *KeptPage(Key("home", ctx),
                                        Uses({DataDomain::Members, DataDomain::Ratings,
                                              DataDomain::WorldTopTen, DataDomain::Statistics}),
                                        {}, [&] { return HomePage(ctx); }));
        if (rest == "club")
            return PageAnswer(request, ctx,
                              *KeptPage(Key("club", ctx),
                                        Uses({DataDomain::Members, DataDomain::Ratings}), {},
                                        [&] { return ClubPage(ctx); }));
        if (rest == "stats")
            return PageAnswer(request, ctx,
                              *KeptPage(Key("stats", ctx), Uses({DataDomain::Statistics}), {},
                                        [&] { return StatisticsPage(ctx); }));
        // Only served editions have pages; "/web/wtt/" followed by any other number falls through
        // to the 404.
        for (const Edition& edition : editions) {
            if (rest == "wtt/" + std::to_string(edition.gid))
                return PageAnswer(request, ctx,
                                  *KeptPage(Key(rest, ctx), Uses({DataDomain::WorldTopTen}), {},
                                            [&] { return WorldTopTenPage(ctx, edition.gid); }));
        }
        if (rest == "member") {
            const auto nick = NickOf(query->nick);
            if (!nick)
                return NotFound(request, ctx, words::NoSuchMember);
            // self is rebuilt from the converted nick, so the language links carry the nick in one
            // encoded form.
            ctx.self = "/web/member?nick=" + PercentEncode(Cp1251ToUtf8(*nick));
            // A nick nobody has is kept like one that exists, so both answer alike.
            const PhotoStamp photo = StampOf(*nick);
            // The nick is part of the key and the photo stamp is compared, so a new photo remakes
            // the page even without a data change.
            return PageAnswer(request, ctx,
                              *KeptPage(Key("member\x1F" + *nick, ctx), kMemberUses, photo,
                                        [&] { return MemberPage(ctx, *nick, photo); }));
        }
        return NotFound(request, ctx);
    }

    // One kept 404 page per text and language.
    std::shared_ptr<const Page> MissingPage(const Context& ctx, const WebWord& text) {
        // Chooses the key by which word object was passed: NoSuchMember gets "404m", any other
        // text shares "404".
        const std::string key = &text == &words::NoSuchMember ? "404m" : "404";
        return KeptPage(Key(key, ctx), 0, {}, [&] { return NotFoundPage(ctx, text); });
    }

    // A miss answers with the kept 404 page through PageAnswer, so its headers are those of any
    // page.
    HttpResponse NotFound(const HttpRequest& request, const Context& ctx,
                          const WebWord& text = words::NotFoundText) {
        return PageAnswer(request, ctx, *MissingPage(ctx, text));
    }

    // A missing nick, a nick without a photo file, or a photo the service rejects all get the same
    // 404.
    HttpResponse PhotoAnswer(const HttpRequest& request, const Context& ctx, const Query& query) {
        const auto nick = NickOf(query.nick);
        if (!nick)
            return NotFound(request, ctx);
        const Photo photo = PhotoOf(*nick, StampOf(*nick));
        if (!photo.bytes)
            return NotFound(request, ctx);
        // Pages name the photo with its hash, so that address may be kept for good.
        const bool current = query.version && *query.version == photo.hash;
        // The ETag is the photo hash, so a revalidation with an unchanged photo gets 304 even when
        // v is absent or old.
        return Tagged(request, 200, "image/jpeg", *photo.bytes, Quoted(photo.hash),
                      current ? kImmutable : "no-cache");
    }
};

// Impl loads and hashes every embedded file here, so construction is the only costly step.
WebPages::WebPages(Services& services) : impl_(std::make_unique<Impl>(services)) {}

// Defined here, where Impl is complete, as the unique_ptr member requires.
WebPages::~WebPages() = default;

// Forwards to Impl::Answer; nullopt means the target is not a web page address.
std::optional<HttpResponse> WebPages::Answer(const HttpRequest& request) {
    return impl_->Answer(request);
}

} // namespace zentiro
