/*
 * Builds a ServerSettings from command-line arguments and an optional settings file.
 * ParseCommandLine sorts the arguments, reads the file named by --config through ReadSettingsFile,
 * and applies each file entry through ApplySetting. It then applies the command-line settings, so
 * they overwrite the file's. ApplySetting handles the server-level names itself and hands every
 * other name to ApplyLimit, which fills GuardOptions. Errors come back as a message in an optional
 * rather than an exception, and the first error stops parsing.
 */
#include "config.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>

namespace zentiro {

namespace {

namespace fs = std::filesystem;

// Succeeds only when the whole text is a base-10 integer that fits in long long; empty text, a
// leading '+' or space, or any trailing character fails.
bool ParseInt(std::string_view text, long long& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// Control characters and DEL become '?', so an echoed value cannot put line breaks or terminal
// escapes into a message; for example a\tb becomes "a?b" in quotes.
std::string Quoted(std::string_view value) {
    std::string text = "\"";
    for (const char c : value)
        text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    return text + "\"";
}

// For example: bad value for threads: "0" (expected a whole number from 1 to 1024).
std::string Bad(std::string_view name, std::string_view value, std::string_view expected) {
    return "bad value for " + std::string(name) + ": " + Quoted(value) + " (expected " +
           std::string(expected) + ")";
}

constexpr std::string_view kDuration = "a duration such as 90s, 15m, 1h or 30d";
constexpr std::string_view kAllowance = "BURST/INTERVAL such as 15/1m, or 0 for no limit";

// Settings a file may give several times; the command line's list replaces the file's.
bool Repeatable(std::string_view name) {
    return name == "trusted-proxy";
}

// Settings that name a file or folder: relative ones in a file are taken from its folder.
bool IsPath(std::string_view name, std::string_view value) {
    if (name == "data")
        return true;
    // For access-log, "-" and "none" are special values rather than paths, so they are never
    // rewritten against the file's folder.
    return name == "access-log" && value != "-" && value != "none";
}

// Sets known to false only when no name matches, so the caller can tell an unknown name from a bad
// value. The count, duration and allowance helpers write their target only after the value passes
// its checks.
std::optional<std::string> ApplyLimit(GuardOptions& guard, std::string_view name,
                                      std::string_view value, bool& known) {
    known = true;
    // The upper bound of 1000000000 keeps the number within int before the cast.
    auto count = [&](int& target, long long lowest) -> std::optional<std::string> {
        long long number = 0;
        if (!ParseInt(value, number) || number < lowest || number > 1000000000)
            return Bad(name, value,
                       "a whole number from " + std::to_string(lowest) + " to 1000000000");
        target = static_cast<int>(number);
        return std::nullopt;
    };
    // A duration that does not parse, or is zero or negative, is rejected.
    auto duration = [&](Milliseconds& target) -> std::optional<std::string> {
        const auto parsed = ParseDuration(value);
        if (!parsed || parsed->count() <= 0)
            return Bad(name, value, kDuration);
        target = *parsed;
        return std::nullopt;
    };
    // A lone "0" means no limit and is stored as burst 0 with interval 0. Otherwise "15/1m" gives
    // burst 15 and the interval ParseDuration reads from "1m". A value with no slash has no
    // interval and is rejected.
    auto allowance = [&](WriteAllowance& target) -> std::optional<std::string> {
        if (value == "0") {
            target = {0, Milliseconds(0)};
            return std::nullopt;
        }
        const auto slash = value.find('/');
        long long burst = 0;
        const auto interval =
            slash == std::string_view::npos ? std::nullopt : ParseDuration(value.substr(slash + 1));
        if (!interval || interval->count() <= 0 || !ParseInt(value.substr(0, slash), burst) ||
            burst < 1 || burst > 1000000)
            return Bad(name, value, kAllowance);
        target = {static_cast<int>(burst), *interval};
        return std::nullopt;
    };
    // Each address is stored as returned by CanonicalAddress, so the duplicate check compares
    // canonical forms. Repeated entries add to the list instead of replacing it.
    if (name == "trusted-proxy") {
        const auto address = CanonicalAddress(value);
        if (!address)
            return Bad(name, value, "a numeric IPv4 or IPv6 address");
        if (std::find(guard.trustedProxies.begin(), guard.trustedProxies.end(), *address) ==
            guard.trustedProxies.end())
            guard.trustedProxies.push_back(*address);
        return std::nullopt;
    }
    if (name == "behind-tls") {
        if (value == "yes" || value == "true" || value == "on" || value == "1")
            guard.behindTls = true;
        else if (value == "no" || value == "false" || value == "off" || value == "0")
            guard.behindTls = false;
        else
            return Bad(name, value, "yes or no");
        return std::nullopt;
    }
    // Replaces the whole list with a fresh one, built locally so that an error leaves the old list
    // in place. For "28,128" the first item ends at 2, then start becomes 3 and the next item runs
    // to the end, then start becomes 7 and the loop stops. The <= condition means an empty value
    // or a trailing comma yields an empty item, which fails ParseInt.
    if (name == "served-games") {
        std::vector<std::int64_t> games;
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t end = std::min(value.find(',', start), value.size());
            long long game = 0;
            if (!ParseInt(value.substr(start, end - start), game) || game < 1 || game > 999999)
                return Bad(name, value, "game numbers from 1 to 999999 such as 28,128");
            games.push_back(game);
            start = end + 1;
        }
        guard.servedGames = std::move(games);
        return std::nullopt;
    }
    // prizes-per-day is the only count that accepts 0.
    if (name == "prizes-per-day")
        return count(guard.prizesPerDay, 0);
    if (name == "login-failures-per-nick")
        return count(guard.failuresPerNick, 1);
    if (name == "login-failures-per-address")
        return count(guard.failuresPerAddress, 1);
    if (name == "login-failure-window")
        return duration(guard.failureWindow);
    if (name == "nick-lockout")
        return duration(guard.nickLockout);
    if (name == "longest-nick-lockout")
        return duration(guard.longestNickLockout);
    if (name == "address-lockout")
        return duration(guard.addressLockout);
    if (name == "sessions-per-member")
        return count(guard.sessionsPerMember, 1);
    if (name == "session-idle")
        return duration(guard.sessionIdle);
    if (name == "world-top-ten-entries")
        return allowance(guard.worldTopTenEntries);
    if (name == "accounts")
        return allowance(guard.accounts);
    if (name == "statistics-writes")
        return allowance(guard.statistics);
    if (name == "photo-login-window")
        return duration(guard.photoLoginWindow);
    if (name == "photo-max-size") {
        long long bytes = 0;
        // 64 * 1024 * 1024 is 67108864, the figure the message gives.
        if (!ParseInt(value, bytes) || bytes < 1 || bytes > 64 * 1024 * 1024)
            return Bad(name, value, "a size in bytes from 1 to 67108864");
        guard.photoBytes = static_cast<std::size_t>(bytes);
        return std::nullopt;
    }
    // No name matched; the caller reports this as an unknown setting.
    known = false;
    return std::nullopt;
}

// Besides spaces and tabs at both ends, a trailing '\r' is removed so that files with CRLF line
// endings read the same.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text, bool bareIsPort) {
    ListenAddress address;
    std::string_view portText;
    if (bareIsPort && text.find(':') == std::string_view::npos) {
        address.host = "127.0.0.1";
        portText = text;
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        std::string_view host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        else if (host.find(':') != std::string_view::npos)
            return std::nullopt; // an IPv6 address needs its brackets
        // Blanks, slashes and brackets left inside the host are refused.
        if (host.find_first_of(" \t/[]") != std::string_view::npos)
            return std::nullopt;
        address.host = std::string(host);
    }
    long long port = -1;
    if (!ParseInt(portText, port) || port < 0 || port > 65535)
        return std::nullopt;
    address.port = static_cast<int>(port);
    return address;
}

// Returns nullopt on success. Each value is checked before it is stored, so a rejected value
// leaves that field as it was. For both listen names the original text is stored, not the parsed
// host and port.
std::optional<std::string> ApplySetting(ServerSettings& settings, std::string_view name,
                                        std::string_view value) {
    if (name == "listen") {
        if (!ParseListenAddress(value))
            return Bad(name, value, "HOST:PORT such as 127.0.0.1:8028 or [::1]:8028");
        settings.listen = std::string(value);
        return std::nullopt;
    }
    if (name == "admin-listen") {
        // Only admin-listen accepts "none" or an empty value, which clears it, and only
        // admin-listen accepts a bare port.
        if (value == "none" || value.empty()) {
            settings.adminListen.clear();
            return std::nullopt;
        }
        if (!ParseListenAddress(value, true))
            return Bad(name, value, "HOST:PORT, a port on 127.0.0.1, or none");
        settings.adminListen = std::string(value);
        return std::nullopt;
    }
    if (name == "data") {
        if (value.empty())
            return Bad(name, value, "a folder");
        settings.service.dataDir = std::string(value);
        return std::nullopt;
    }
    if (name == "database") {
        // Never echoed: the address may hold a password.
        if (!value.empty() && !IsPostgresLocation(value))
            return "bad value for database: expected a postgresql:// URI, or nothing for "
                   "SQLite in the data folder";
        settings.service.database = std::string(value);
        return std::nullopt;
    }
    if (name == "threads") {
        long long threads = 0;
        if (!ParseInt(value, threads) || threads < 1 || threads > 1024)
            return Bad(name, value, "a whole number from 1 to 1024");
        settings.threads = static_cast<int>(threads);
        return std::nullopt;
    }
    if (name == "access-log") {
        if (value.empty())
            return Bad(name, value, "a file, - for standard error, or none");
        settings.accessLog = std::string(value);
        return std::nullopt;
    }
    // Every name not handled above goes to the guard options.
    bool known = false;
    auto reason = ApplyLimit(settings.service.guard, name, value, known);
    if (!known)
        return "unknown setting " + Quoted(name);
    return reason;
}

// Appends to settings without clearing it and stops at the first bad line. Blank lines and lines
// whose first non-blank character is '#' are skipped, but they still count toward the reported
// line numbers.
std::optional<std::string> ReadSettingsFile(const std::string& path,
                                            std::vector<FileSetting>& settings) {
    std::error_code ec;
    // A folder gets its own message. The error_code overload does not throw when the path is
    // missing; in that case the open below fails.
    if (fs::is_directory(path, ec))
        return "cannot read the configuration file " + path + ": it is a folder";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read the configuration file " + path;
    std::map<std::string, int> seen;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string line = Trimmed(text);
        if (line.empty() || line.front() == '#')
            continue;
        const auto where = path + ":" + std::to_string(number) + ": ";
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            return where + "expected name = value";
        // The line is split at the first '=', so a value may itself contain '='.
        FileSetting setting{Trimmed(std::string_view(line).substr(0, equals)),
                            Trimmed(std::string_view(line).substr(equals + 1)), number};
        if (setting.name.empty())
            return where + "expected name = value";
        if (setting.name == "config" || setting.name == "from")
            return where + setting.name + " is given on the command line only";
        // Every name except trusted-proxy may appear once; seen remembers the first line of each
        // name for the message.
        if (!Repeatable(setting.name)) {
            const auto [it, fresh] = seen.emplace(setting.name, number);
            if (!fresh)
                return where + setting.name + " is set twice (first on line " +
                       std::to_string(it->second) + ")";
        }
        // A relative data or access-log path is resolved against the absolute folder of the
        // settings file.
        if (IsPath(setting.name, setting.value) && !setting.value.empty() &&
            fs::path(setting.value).is_relative())
            setting.value = (fs::absolute(path).parent_path() / setting.value).string();
        settings.push_back(std::move(setting));
    }
    // bad() is set for a read failure, not for reaching the end of the file.
    if (in.bad())
        return "cannot read the configuration file " + path;
    return std::nullopt;
}

// --help or -h sets help, --version adds a "version" positional, and --behind-tls takes no value.
// Any argument not starting with "--", and "--" itself, is positional. Every other argument is
// "--name" followed by its value. usage is set for a missing value, a repeated --config, or an
// unknown option.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            CommandLine& command, bool& usage) {
    usage = false;
    std::string configFile;
    std::vector<std::pair<std::string, std::string>> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            command.help = true;
            continue;
        }
        if (arg == "--version") {
            command.positional.push_back("version");
            continue;
        }
        if (arg == "--behind-tls") {
            given.emplace_back("behind-tls", "yes");
            continue;
        }
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            command.positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            usage = true;
            return arg + " needs a value";
        }
        // The next argument is taken as the value even if it starts with "--".
        const std::string& value = args[++i];
        const std::string name = arg.substr(2);
        // --config may be given once; for --from the last one wins.
        if (name == "config") {
            if (!configFile.empty()) {
                usage = true;
                return "--config is given twice";
            }
            configFile = value;
        } else if (name == "from") {
            command.from = value;
        } else {
            given.emplace_back(name, value);
        }
    }
    // The file is applied before the command-line settings, so a name given in both ends with the
    // command-line value.
    ServerSettings& settings = command.settings;
    if (!configFile.empty()) {
        std::vector<FileSetting> file;
        if (auto reason = ReadSettingsFile(configFile, file))
            return reason;
        // When any trusted-proxy is on the command line, all the file's entries for it are
        // skipped, so the command-line list replaces the file's rather than merging with it.
        const bool proxiesGiven = std::any_of(given.begin(), given.end(), [](const auto& entry) {
            return entry.first == "trusted-proxy";
        });
        for (const FileSetting& setting : file) {
            if (proxiesGiven && setting.name == "trusted-proxy")
                continue;
            if (auto reason = ApplySetting(settings, setting.name, setting.value))
                return configFile + ":" + std::to_string(setting.line) + ": " + *reason;
        }
    }
    for (const auto& [name, value] : given) {
        if (auto reason = ApplySetting(settings, name, value)) {
            // An unknown name is recognised by the message prefix from ApplySetting; bad-value
            // messages start differently, so they never match.
            usage = reason->rfind("unknown setting", 0) == 0;
            return usage ? "unknown option --" + name : *reason;
        }
    }
    return std::nullopt;
}

} // namespace zentiro
