// Attacks on a server started as the README says, as a process of its own, and on the FTP
// photo upload, from loopback addresses only: each rule that keeps a public server honest,
// on SQLite and on PostgreSQL. Time-based rules run with short windows given as options.
#include "attack_support.h"
#include "support/server_process.h"

#include "core/answers.h"

#include <signal.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace zentiro::test {
namespace {

using namespace std::chrono_literals;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, so a
// missing access log fails the line-count check rather than throwing.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Keeps the permission bits together with the set-user-ID, set-group-ID and sticky bits through
// the 07777 mask. A failed stat gives 0, so a missing path fails any expected 0700 or 0600.
unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Each test starts its own server process over the fresh store that StoreTest provides. The test
// runs once per backend, through the instantiations at the end of the file.
class AttackTest : public StoreTest {
protected:
    // The uploader goes first, by destroying it. The server is stopped only if it still runs,
    // because some tests stop it themselves to restart it or to read its files.
    void TearDown() override {
        upload_.reset();
        if (server_.Running())
            server_.Stop(SIGTERM);
    }

    // Members made directly in the store before the server starts (cheap password hashes).
    void Members(std::initializer_list<const char*> nicks) {
        // Services works straight on the store's options, so these members exist before Serve
        // starts the process, and a failed join stops the test at once.
        Services services(store_->Options());
        for (const char* nick : nicks)
            ASSERT_EQ(services.Club(JoinRawText(AccountFields(nick)), "").body, "ok") << nick;
    }
    // zentiro-server --data DIR [--database URI], with these limits changed.
    void Serve(const std::vector<std::string>& limits = {}) {
        // The limits go after the store's own --data and --database arguments.
        std::vector<std::string> args = store_->ServerArgs();
        args.insert(args.end(), limits.begin(), limits.end());
        ASSERT_TRUE(server_.Start(args)) << server_.Errors();
    }
    // Assigning the new uploader destroys any earlier one, which is how a test swaps in an
    // uploader started with other options.
    void StartUpload(const std::vector<std::string>& extra = {}) {
        upload_ = std::make_unique<PhotoUpload>();
        ASSERT_TRUE(upload_->Start(*store_, extra));
    }
    // Each call gives a Player with no cookie yet, so two At calls with the same address are two
    // separate sessions.
    Player At(const std::string& from) const { return Player(server_.Port(), from); }
    // Runs the SQL directly against the store's database, not through the server.
    std::int64_t Query(const char* sql) const { return QueryNumber(store_->Location(), sql); }
    std::filesystem::path PhotoFile(const std::string& nick) const {
        return store_->DataDir() / "photos" / (nick + ".jpg");
    }
    // Nothing of an upload is left in the drop box.
    bool IncomingEmpty() const {
        // Only regular files count, so subfolders of the drop box do not make it look busy.
        for (const auto& entry :
             std::filesystem::directory_iterator(store_->DataDir() / "incoming"))
            if (entry.is_regular_file())
                return false;
        return true;
    }

    // The one server process for the test. Serve, Stop and Port all act on it, and a test may stop
    // it and call Serve again to restart it.
    ServerProcess server_;
    std::unique_ptr<PhotoUpload> upload_;
};

// --- Prizes: only for a rated game of the session, once, under one's own nick.

TEST_P(AttackTest, NoPrizeWithoutARatedGame) {
    // Mal is logged in but never plays a rated game, so every prize request below has no rated
    // game to stand on.
    Members({"Mal"});
    Serve();
    Player mal = At("127.0.0.2");
    ASSERT_TRUE(mal.Login("Mal"));
    for (int i = 0; i < 5; ++i) {
        // Any entry used to earn a prize; a new game number even gave place 1 every time.
        std::string place = "$";
        // The same score of 999999 entered again ranks just below the earlier equal entries: the
        // first pass expects "$1$" and the third expects "$3$".
        place += std::to_string(i + 1);
        place += '$';
        ASSERT_EQ(mal.Enter("Mal", 999999, "28"), place);
        // The first pass asks for 25 and the later passes ask for 10, so neither amount earns a
        // prize without a game.
        EXPECT_EQ(mal.AddZarns("Mal", i == 0 ? 25 : 10), "no");
    }
    // A game record with its start but no end is no rated game either.
    EXPECT_EQ(mal.RawText("/club", RatedStartFields("Mal")).body, "ok");
    // Game 128 has an empty list, so the entry takes place 1. Even with place 1 after a game
    // start, no prize is paid.
    EXPECT_EQ(mal.Enter("Mal", 999999, "128"), "$1$");
    EXPECT_EQ(mal.AddZarns("Mal", 25), "no");
    EXPECT_EQ(mal.ReadZarns("Mal"), "$0$");
}

TEST_P(AttackTest, OnePrizeForOneRatedGame) {
    Members({"Ann"});
    Serve();
    Player ann = At("127.0.0.2");
    ASSERT_TRUE(ann.Login("Ann"));
    // PlayRatedGame records a whole rated game for 4000 in this session, so the matching entry
    // below can earn exactly one prize.
    ASSERT_TRUE(ann.PlayRatedGame("Ann", 4000));
    ASSERT_EQ(ann.Enter("Ann", 4000), "$1$");
    EXPECT_EQ(ann.AddZarns("Ann", 25), "ok"); // the game's own prize
    EXPECT_EQ(ann.AddZarns("Ann", 25), "no");
    // The same score entered again takes place 2 and earns nothing, because the game's prize has
    // already been paid.
    ASSERT_EQ(ann.Enter("Ann", 4000), "$2$");
    EXPECT_EQ(ann.AddZarns("Ann", 10), "no"); // a second entry of the same game
    // An entry whose score is not the game's earns nothing.
    ASSERT_TRUE(ann.PlayRatedGame("Ann", 300));
    // The game scored 300 but the entry claims 5000. The entry still tops the list, yet the prize
    // is refused, and the balance stays at the first 25.
    ASSERT_EQ(ann.Enter("Ann", 5000), "$1$");
    EXPECT_EQ(ann.AddZarns("Ann", 25), "no");
    EXPECT_EQ(ann.ReadZarns("Ann"), "$25$");
    // The rated game belongs to the session it was played in.
    ASSERT_TRUE(ann.PlayRatedGame("Ann", 6000));
    // This is a second session for the same member from the same address. The rated game played in
    // Ann's first session gives this session no prize.
    Player other = At("127.0.0.2");
    ASSERT_TRUE(other.Login("Ann"));
    ASSERT_EQ(other.Enter("Ann", 6000), "$1$");
    EXPECT_EQ(other.AddZarns("Ann", 25), "no");
    EXPECT_EQ(other.ReadZarns("Ann"), "$25$");
}

TEST_P(AttackTest, NoPrizeForAnEntryUnderAnotherMembersNick) {
    Members({"Mal", "Bob", "Ann"});
    Serve();
    Player mal = At("127.0.0.2");
    ASSERT_TRUE(mal.Login("Mal"));
    ASSERT_TRUE(mal.PlayRatedGame("Mal", 3000));
    for (const char* nick : {"Bob", "bob"}) {
        // "Bob" takes place 1 and "bob" takes place 2 with the same 3000. Both are refused a
        // prize, so a nick that differs only in case still counts as another member's.
        ASSERT_EQ(mal.Enter(nick, 3000), std::string(nick) == "Bob" ? "$1$" : "$2$");
        EXPECT_EQ(mal.AddZarns("Mal", 25), "no") << nick;
        EXPECT_EQ(mal.AddZarns("Mal", 10), "no") << nick;
    }
    EXPECT_EQ(mal.ReadZarns("Mal"), "$0$");
    // A name that is no member's, such as the entry window's default, is the player's own.
    Player ann = At("127.0.0.3");
    ASSERT_TRUE(ann.Login("Ann"));
    ASSERT_TRUE(ann.PlayRatedGame("Ann", 9000));
    // "Incognito" is no member's nick, so the entry counts as Ann's own, and her prize of 25 is
    // paid.
    ASSERT_EQ(ann.Enter("Incognito", 9000), "$1$");
    EXPECT_EQ(ann.AddZarns("Ann", 25), "ok");
}

TEST_P(AttackTest, EntriesInGameNumbersNotServedAreRefused) {
    Serve();
    Player anyone = At("127.0.0.2");
    // Each of these game numbers is refused. The row count of zero after the loop shows that none
    // of them was stored.
    for (const char* gid : {"1", "29", "777", "999999"})
        EXPECT_EQ(anyone.Enter("Eve", 500, gid), "no") << gid;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM wtt_entries"), 0);
    // 28 and 128 are the numbers these tests use for accepted games.
    EXPECT_EQ(anyone.Enter("Eve", 500, "128"), "$1$");
    EXPECT_EQ(anyone.Enter("Eve", 500, "28"), "$1$");
}

TEST_P(AttackTest, PrizesPerDayAreCapped) {
    Members({"Ann"});
    // The limit is set to 2 prizes a day, so the third rated game's prize is refused.
    Serve({"--prizes-per-day", "2"});
    Player ann = At("127.0.0.2");
    ASSERT_TRUE(ann.Login("Ann"));
    for (int game = 0; game < 3; ++game) {
        // The scores 1000, 1001 and 1002 each top the list, so every entry takes place 1 and only
        // the daily cap decides. The balance ends at 2 × 25 = 50.
        ASSERT_TRUE(ann.PlayRatedGame("Ann", 1000 + game));
        ASSERT_EQ(ann.Enter("Ann", 1000 + game), "$1$");
        EXPECT_EQ(ann.AddZarns("Ann", 25), game < 2 ? "ok" : "no") << game;
    }
    EXPECT_EQ(ann.ReadZarns("Ann"), "$50$");
}

// --- Logins: throttled per nick and address, and per address.

TEST_P(AttackTest, GuessingLocksTheGuessersAddressNotTheOwner) {
    Members({"Bob"});
    Serve();
    // The guesser and the owner use different addresses, so the lock can be told apart from a lock
    // on the account itself.
    Player guesser = At("127.0.0.3");
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(guesser.Login("Bob", "guess" + std::to_string(i)));
    // After 12 wrong guesses, even the right password is refused from this address.
    EXPECT_FALSE(guesser.Login("Bob", "secret1"));
    // Every request that carries the password is refused from there, unheard.
    EXPECT_EQ(guesser.FieldList("/club", {"nick=Bob", "pw=secret1", "vextabest=0"}).body, "no");
    Player owner = At("127.0.0.2");
    // The owner's address was never locked, and a balance of 0 shows nothing was changed in Bob's
    // account.
    EXPECT_TRUE(owner.Login("Bob", "secret1"));
    EXPECT_EQ(owner.ReadZarns("Bob"), "$0$");
}

TEST_P(AttackTest, LockoutEndsAndDoublesOnRepeat) {
    Members({"Bob"});
    // Three failures lock the nick for 1s. A repeat lockout doubles to 2s, which is also the
    // longest allowed.
    Serve(
        {"--login-failures-per-nick", "3", "--nick-lockout", "1s", "--longest-nick-lockout", "2s"});
    Player guesser = At("127.0.0.3");
    for (int i = 0; i < 3; ++i)
        guesser.Login("Bob", "wrong" + std::to_string(i));
    EXPECT_FALSE(guesser.Login("Bob"));
    // Waiting 1.2s outlasts the first 1s lockout.
    std::this_thread::sleep_for(1200ms);
    for (int i = 0; i < 3; ++i)
        guesser.Login("Bob", "again" + std::to_string(i));
    // The second lockout is twice as long: still on after the first one's time.
    std::this_thread::sleep_for(1200ms);
    // The second lockout lasts 2s. At 1.2s it is still on; one more second makes 2.2s, and the
    // login at the next step succeeds.
    EXPECT_FALSE(guesser.Login("Bob"));
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(guesser.Login("Bob"));
}

TEST_P(AttackTest, GuessingAcrossNicksLocksTheAddress) {
    Members({"Bob", "Ann"});
    // Six failures from one address lock that address, whatever nicks were tried.
    Serve({"--login-failures-per-address", "6"});
    Player guesser = At("127.0.0.3");
    for (int i = 0; i < 6; ++i)
        guesser.Login("Nick" + std::to_string(i), "secret1");
    EXPECT_FALSE(guesser.Login("Ann"));
    EXPECT_FALSE(guesser.Login("Bob"));
    // A different loopback address is not locked and logs Ann in.
    EXPECT_TRUE(At("127.0.0.4").Login("Ann"));
}

TEST_P(AttackTest, AMissingNickTakesAsLongAsAWrongPassword) {
    Serve();
    // Made through the server: its hash has the server's own cost.
    ASSERT_EQ(At("127.0.0.2").RawText("/club", AccountFields("Bob")).body, "ok");
    Player prober = At("127.0.0.3");
    auto timed = [&](const char* nick) {
        const auto start = std::chrono::steady_clock::now();
        // Each sample times one whole failed login. The missing nick and the wrong password are
        // tried in turn, so both kinds see the same load on the server.
        EXPECT_FALSE(prober.Login(nick, "wrong12"));
        return std::chrono::steady_clock::now() - start;
    };
    std::vector<std::chrono::steady_clock::duration> wrong, missing;
    for (int i = 0; i < 4; ++i) {
        wrong.push_back(timed("Bob"));
        missing.push_back(timed("Nobody"));
    }
    // With four samples sorted, indexes 1 and 2 are the two middle ones.
    std::sort(wrong.begin(), wrong.end());
    std::sort(missing.begin(), missing.end());
    // Medians within a factor of two, where a missing nick used to answer 100 times faster.
    EXPECT_GT(missing[2] * 2, wrong[1]);
    EXPECT_GT(wrong[2] * 2, missing[1]);
}

// --- Sessions: a few per member, ending when idle.

TEST_P(AttackTest, EleventhLoginEndsTheFirstSession) {
    Members({"Bob"});
    Serve();
    std::vector<Player> logins;
    // All eleven logins come from one address with their own cookies, so only the per-member
    // session limit ends the first one.
    for (int i = 0; i < 11; ++i) {
        logins.push_back(At("127.0.0.2"));
        ASSERT_TRUE(logins.back().Login("Bob"));
    }
    // The oldest session has ended. The second and the newest still read the balance, and the
    // table holds 10 sessions.
    EXPECT_EQ(logins[0].ReadZarns("Bob"), "no");
    EXPECT_EQ(logins[1].ReadZarns("Bob"), "$0$");
    EXPECT_EQ(logins[10].ReadZarns("Bob"), "$0$");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM sessions"), 10);
    // Without --session-idle, the login cookie lasts 2592000 seconds, which is 30 days.
    EXPECT_NE(logins[10]
                  .FieldList("/club", {"nick=Bob", "pw=secret1", "label0=0"})
                  .Header("Set-Cookie")
                  .find("Max-Age=2592000"),
              std::string::npos);
}

TEST_P(AttackTest, IdleSessionsEnd) {
    Members({"Bob"});
    // --behind-tls is what adds Secure to the cookie, and the 1s idle time becomes Max-Age=1.
    Serve({"--session-idle", "1s", "--behind-tls"});
    Player idle = At("127.0.0.2");
    Player busy = At("127.0.0.2");
    const std::string cookie =
        idle.FieldList("/club", {"nick=Bob", "pw=secret1", "label0=0"}).Header("Set-Cookie");
    EXPECT_NE(cookie.find("; Max-Age=1;"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    ASSERT_TRUE(busy.Login("Bob"));
    // Five reads 300ms apart take about 1.5s. Each read keeps the busy session alive, while the
    // idle one goes unused for longer than 1s.
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(busy.ReadZarns("Bob"), "$0$") << i;
    }
    EXPECT_EQ(idle.ReadZarns("Bob"), "no");
}

// --- Anonymous writes: cut to a burst per address.

TEST_P(AttackTest, AnonymousWriteBurstsAreCutPerAddress) {
    // Each kind of write gets its own burst size: 3 entries, 2 accounts and 4 statistics writes an
    // hour per address.
    Serve({"--world-top-ten-entries", "3/1h", "--accounts", "2/1h", "--statistics-writes", "4/1h"});
    struct Kind {
        const char* what;
        const char* path;
        std::function<Fields(int)> body;
        int burst;
        const char* refusal;
    };
    // The accounts use a new nick on every request, so a refusal can only come from the burst
    // limit and not from a nick already taken.
    const Kind kinds[] = {
        {"entries", "/wtt", [](int i) { return EntryFields("Eve", 100 + i); }, 3, "no"},
        {"accounts", "/club", [](int i) { return AccountFields("Eve" + std::to_string(i)); }, 2,
         "no"},
        {"starts", "/stat",
         [](int) {
             // The statistics endpoint refuses with "$no#" rather than "no", which is why each
             // kind carries its own refusal text.
             return Fields{{"gid", "28"}, {"stat1", "1"}, {"stat2", "1"}};
         },
         4, "$no#"},
    };
    int address = 10;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        Player flood = At("127.0.0." + std::to_string(address++));
        int accepted = 0;
        // Sending six more requests than the burst shows that the cut holds and is not just late.
        for (int i = 0; i < kind.burst + 6; ++i) {
            // Any answer other than the refusal counts as accepted.
            const std::string answer = flood.RawText(kind.path, kind.body(i)).body;
            if (answer == kind.refusal)
                continue;
            ++accepted;
        }
        // After this, one request from a fresh address must still be accepted. For accounts that
        // request uses index 2 + 7 = 9, so the nick Eve9 is new.
        EXPECT_EQ(accepted, kind.burst);
        // Another address has its own allowance.
        EXPECT_NE(At("127.0.0." + std::to_string(address++))
                      .RawText(kind.path, kind.body(kind.burst + 7))
                      .body,
                  kind.refusal);
    }
    // Each total is the burst plus the one request from the other address: entries 3 + 1 = 4,
    // members 2 + 1 = 3, starts 4 + 1 = 5.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM wtt_entries"), 4);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM members"), 3);
    EXPECT_EQ(Query("SELECT starts FROM statistics WHERE gid = 28"), 5);
}

TEST_P(AttackTest, ForwardedAddressesCountOnlyFromTheTrustedProxy) {
    Serve({"--trusted-proxy", "127.0.0.1", "--statistics-writes", "2/1h"});
    auto start = [&](const std::string& from, const std::string& forwarded) {
        return RawRequest(server_.Port(), from, "POST", "/stat", "gid=28&stat1=1&stat2=0",
                          {{"X-Forwarded-For", forwarded}})
            .body;
    };
    // Through the proxy: each client its own allowance.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(start("127.0.0.1", "198.51.100.7"), "$ok#");
    // The third request for the same forwarded client goes over that client's allowance of two.
    EXPECT_EQ(start("127.0.0.1", "198.51.100.7"), "$no#");
    EXPECT_EQ(start("127.0.0.1", "203.0.113.9, 198.51.100.8"), "$ok#");
    // From anywhere else the header is the sender's word and counts for nothing.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(start("127.0.0.5", "198.51.100." + std::to_string(20 + i)), "$ok#");
    EXPECT_EQ(start("127.0.0.5", "198.51.100.30"), "$no#");
}

// --- The photo drop box.

class PhotoAttackTest : public AttackTest {
protected:
    void SetUp() override {
        AttackTest::SetUp();
        // The base setup may skip the test, for example when a backend is not available, and then
        // nothing is started.
        if (IsSkipped())
            return;
        Members({"Bob", "Mal"});
        Serve();
        StartUpload();
        ASSERT_TRUE(At("127.0.0.2").Login("Bob"));
        ASSERT_TRUE(At("127.0.0.3").Login("Mal"));
    }
};

TEST_P(PhotoAttackTest, OnlyTheMembersOwnPhotoFromTheirAddressIsTaken) {
    const std::string photo = EncodeJpeg(200, 250, 1);
    // Mal, logged in from elsewhere, stores over Bob's photo.
    EXPECT_FALSE(FtpStore(upload_->Port(), "127.0.0.3", "Bob.jpg", photo).ok);
    EXPECT_FALSE(std::filesystem::exists(PhotoFile("Bob")));
    EXPECT_EQ(RawRequest(server_.Port(), "127.0.0.3", "GET", "/photos/Bob.jpg").status, 404);

    // Bob's own upload, with bytes appended after the picture: served, re-encoded, same picture.
    const std::string padded = photo + std::string(4000, 'Z') + "<script>";
    const FtpOutcome own = FtpStore(upload_->Port(), "127.0.0.2", "Bob.jpg", padded);
    EXPECT_TRUE(own.ok);
    // 226 is the FTP reply for a completed transfer.
    EXPECT_EQ(own.reply, 226);
    const RawAnswer served = RawRequest(server_.Port(), "127.0.0.2", "GET", "/photos/Bob.jpg");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.Header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(served.body.find("ZZZZ"), std::string::npos);
    EXPECT_LT(served.body.size(), padded.size());
    EXPECT_EQ(DecodePixels(served.body), DecodePixels(photo));
    // The accepted upload has also been moved out of the drop box.
    EXPECT_TRUE(IncomingEmpty());
}

TEST_P(PhotoAttackTest, WhatIsNoPhotoIsNeitherServedNorKept) {
    const std::string photo = EncodeJpeg(200, 250, 2);
    std::string big = photo;
    // The picture is padded with 'x' up to 3 MiB, so it is a valid JPEG followed by trailing
    // bytes, refused for its size alone.
    big.resize(3 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
    };
    // The cases cover size, content, format, dimensions, a cut-off file, path forms and names.
    // Every one comes from Bob's own logged-in address.
    const Case cases[] = {
        {"3 MiB", "Bob.jpg", big},
        {"text", "Bob.jpg", "just some text, not a picture\n"},
        {"PNG", "Bob.jpg", PngBytes()},
        {"wrong size", "Bob.jpg", EncodeJpeg(201, 250)},
        {"cut", "Bob.jpg", photo.substr(0, photo.size() / 2)},
        {"dot dot", "../Bob.jpg", photo},
        {"dot dot inside", "x/../Bob.jpg", photo},
        {"dollar", "B$b.jpg", photo},
        {"not jpg", "Bob.php", photo},
        {"no member", "Nobody.jpg", photo},
        {"hidden", ".Bob.jpg", photo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FtpStore(upload_->Port(), "127.0.0.2", c.name, c.bytes).ok);
        // Each refusal must also leave nothing behind in the drop box.
        EXPECT_TRUE(IncomingEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(PhotoFile("Bob")));
    EXPECT_EQ(RawRequest(server_.Port(), "127.0.0.2", "GET", "/photos/Bob.jpg").status, 404);
    // At the end, the photos folder must hold no entry at all, not just no Bob.jpg.
    std::size_t stored = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(store_->DataDir() / "photos"))
        ++stored;
    EXPECT_EQ(stored, 0u);
}

TEST_P(PhotoAttackTest, StrayBytesBeforeTheScanAreDroppedByTheReEncoding) {
    const std::string photo = EncodeJpeg(200, 250, 3);
    const std::string stray = WithStrayBytesBeforeScan(photo);
    // Proves the helper really changed the bytes, so the test cannot pass on an unchanged file.
    ASSERT_NE(stray, photo);
    EXPECT_TRUE(FtpStore(upload_->Port(), "127.0.0.2", "Bob.jpg", stray).ok);
    const RawAnswer served = RawRequest(server_.Port(), "127.0.0.2", "GET", "/photos/Bob.jpg");
    ASSERT_EQ(served.status, 200);
    EXPECT_TRUE(ValidJpegPhoto(served.body)); // decodes without a warning now
    // The re-encoded file must still show the original picture's pixels.
    EXPECT_EQ(DecodePixels(served.body), DecodePixels(photo));
}

TEST_P(PhotoAttackTest, ALoginLongAgoDoesNotCount) {
    // Both processes are restarted with the same 500ms window. The uploader goes first, and Serve
    // reuses the stopped server_.
    upload_.reset();
    server_.Stop(SIGTERM);
    Serve({"--photo-login-window", "500ms"});
    StartUpload({"--photo-login-window", "500ms"});
    ASSERT_TRUE(At("127.0.0.2").Login("Bob"));
    // Waiting 700ms makes the setup's login and the fresh one just above older than the 500ms
    // window.
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(FtpStore(upload_->Port(), "127.0.0.2", "Bob.jpg", EncodeJpeg(200, 250)).ok);
    // A new login from the same address makes the next upload succeed.
    ASSERT_TRUE(At("127.0.0.2").Login("Bob"));
    EXPECT_TRUE(FtpStore(upload_->Port(), "127.0.0.2", "Bob.jpg", EncodeJpeg(200, 250)).ok);
}

// Raw FTP control connections from one address.
int ConnectFrom(int port, const std::string& from) {
    // Binding to the given loopback address before connecting makes the uploader see that address
    // as the peer.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // The 5s receive timeout makes Greeting return an empty string instead of blocking when
    // nothing arrives.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // If the bind or the connect fails, the socket is closed and -1 is returned.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string Greeting(int fd) {
    char buffer[512];
    // Reads only what one recv call delivers, up to 512 bytes. A timeout, a closed connection or a
    // bad descriptor gives an empty string, and then the three-character check fails.
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST_P(PhotoAttackTest, FewConnectionsPerAddressAndIdleOnesAreClosed) {
    upload_.reset();
    // Only the uploader is restarted, with a 1s idle timeout. The server from SetUp keeps running.
    StartUpload({"--idle-timeout", "1s"});
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(ConnectFrom(upload_->Port(), "127.0.0.7"));
        EXPECT_EQ(Greeting(held.back()).substr(0, 3), "220") << i;
    }
    const int fourth = ConnectFrom(upload_->Port(), "127.0.0.7");
    // The fourth connection from the same address is answered 421 and turned away.
    EXPECT_EQ(Greeting(fourth).substr(0, 3), "421");
    close(fourth);
    // Another address is served meanwhile.
    const int other = ConnectFrom(upload_->Port(), "127.0.0.8");
    EXPECT_EQ(Greeting(other).substr(0, 3), "220");
    close(other);
    // Silent connections are closed: the next thing read is the time-out, then the end.
    const auto start = std::chrono::steady_clock::now();
    // The first held connection has stayed silent past the 1s idle timeout. The next thing read
    // must be a 421, and it must come within 4s, well inside the 5s receive timeout.
    EXPECT_EQ(Greeting(held[0]).substr(0, 3), "421");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    for (const int fd : held)
        close(fd);
}

// --- Small things.

TEST_P(AttackTest, FilesAreTheServersAloneAndTheAccessLogKeepsNoSecrets) {
    Members({"Bob"});
    Serve();
    Player bob = At("127.0.0.2");
    ASSERT_TRUE(bob.Login("Bob"));
    // This failed login from a second client puts a refused-login line into the access log.
    EXPECT_FALSE(At("127.0.0.2").Login("Bob", "hunter22"));
    EXPECT_EQ(bob.ReadZarns("Bob"), "$0$");
    // The server is stopped before its files are inspected.
    server_.Stop(SIGTERM);
    EXPECT_EQ(Mode(store_->DataDir()), 0700u);
    EXPECT_EQ(Mode(store_->DataDir() / "photos"), 0700u);
    // Only SQLite keeps its database as a file in the data folder.
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(Mode(store_->DataDir() / "zentiro.db"), 0600u);
    }
    const std::filesystem::path log = store_->DataDir() / "access.log";
    EXPECT_EQ(Mode(log), 0600u);
    const std::string lines = ReadFile(log);
    // The log must hold three lines, one for each of the three requests above.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
    EXPECT_NE(lines.find(" 127.0.0.2 \"POST /club\" 200 "), std::string::npos) << lines;
    EXPECT_NE(lines.find("refused=wrong-password"), std::string::npos) << lines;
    // The session value is the part of the cookie after the first '='. Neither password nor this
    // value may appear anywhere in the log.
    const std::string cookie = bob.Cookie().substr(bob.Cookie().find('=') + 1);
    for (const std::string& secret : {std::string("secret1"), std::string("hunter22"), cookie})
        EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
}

TEST_P(AttackTest, AdminCreditSaysWhatIsWrong) {
    Members({"Bob"});
    // Runs "admin credit" as a separate command over the same store, with the nick and the amount
    // last.
    auto credit = [&](const char* nick, const char* amount) {
        std::vector<std::string> args = {"admin", "credit"};
        const auto storeArgs = store_->ServerArgs();
        args.insert(args.end(), storeArgs.begin(), storeArgs.end());
        args.insert(args.end(), {nick, amount});
        return RunServerCommand(args);
    };
    const Finished negative = credit("Bob", "-5");
    EXPECT_NE(negative.code, 0);
    EXPECT_NE(negative.err.find("must be above 0"), std::string::npos) << negative.err;
    // A negative amount is reported as such, not as a missing member, even though Bob exists.
    EXPECT_EQ(negative.err.find("no member"), std::string::npos) << negative.err;
    const Finished missing = credit("Nobody", "5");
    EXPECT_NE(missing.err.find("no member Nobody"), std::string::npos) << missing.err;
    // 2147483648 is one past the largest 32-bit signed value.
    const Finished huge = credit("Bob", "2147483648");
    EXPECT_NE(huge.err.find("would exceed"), std::string::npos) << huge.err;
    // The failed credits changed nothing, so the first good credit of 5 leaves a balance of
    // exactly 5.
    EXPECT_EQ(credit("Bob", "5").out, "Bob: balance 5\n");
}

// Both suites run once per backend that AllBackends yields.
INSTANTIATE_TEST_SUITE_P(Backends, AttackTest, AllBackends(), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, PhotoAttackTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
