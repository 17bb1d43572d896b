// The public pages in a real browser: zentiro-server filled by the game's own requests, every
// page loaded by headless Chromium (driven over its DevTools pipe) at a desktop and a phone
// width, checked through the DOM and the console, and photographed.
//
// ZENTIRO_WEB_SHOTS=FOLDER writes the screenshots there (the README's come from docs/web);
// otherwise they go to web-shots/ in the build folder.
#include "server_fixture.h"
#include "support/server_process.h"

#include "core/club.h"
#include "core/statistics.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

// Passed to posix_spawn so that Chromium inherits this process's environment.
extern char** environ;

namespace zentiro::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Walks the PATH folders in order and returns the first executable named chromium. It returns an
// empty string when there is none, which makes the test skip; empty PATH entries are passed over
// instead of being read as the working folder.
std::string FindChromium() {
    if (const char* path = std::getenv("PATH")) {
        std::stringstream folders(path);
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / "chromium";
            if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
    }
    return {};
}

// Makes a new folder under the system temp folder with a random suffix, so that concurrent runs
// get separate Chromium profiles and logs; the caller removes it.
std::filesystem::path ScratchFolder(const char* what) {
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zentiro-" + std::string(what) + "-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Chromium over --remote-debugging-pipe: it reads requests on descriptor 3 and writes answers
// and events on descriptor 4, each message one JSON text ended by a NUL byte.
class Browser {
public:
    // Runs Stop so that the browser and both pipes are gone even when an ASSERT leaves the test
    // early.
    ~Browser() { Stop(); }

    // Spawns Chromium with its debugging pipe, opens and attaches to a tab of its own, then
    // enables the event domains. It returns false at the first failed step; Error() and Log() then
    // tell why.
    bool Start(const std::string& binary, const std::filesystem::path& profile) {
        // A write to a pipe whose reader is gone must make Send fail with an error, not end the
        // test process with a signal.
        signal(SIGPIPE, SIG_IGN);
        log_ = profile / "chromium.log";
        int toBrowser[2], fromBrowser[2];
        if (pipe2(toBrowser, O_CLOEXEC) != 0 || pipe2(fromBrowser, O_CLOEXEC) != 0)
            return false;
        // Above 4, so that placing them on 3 and 4 in the child is always a real copy.
        const int childIn = fcntl(toBrowser[0], F_DUPFD_CLOEXEC, 10);
        const int childOut = fcntl(fromBrowser[1], F_DUPFD_CLOEXEC, 10);
        // The child gets these ends through the duplicates, so the originals close here.
        close(toBrowser[0]);
        close(fromBrowser[1]);
        std::vector<std::string> args = {binary,
                                         "--headless",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--disable-quic",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--hide-scrollbars",
                                         "--user-data-dir=" + (profile / "profile").string(),
                                         "--remote-debugging-pipe",
                                         "about:blank"};
        // posix_spawn needs a null-terminated array of char pointers into args, which stays alive
        // for the whole call.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 onto 3 and 4 in the child clears close-on-exec on the copies, while the duplicates
        // themselves still close at exec.
        posix_spawn_file_actions_adddup2(&actions, childIn, 3);
        posix_spawn_file_actions_adddup2(&actions, childOut, 4);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // stdout and then stderr go to chromium.log, which Log() reads back when starting fails.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // A group of its own: whatever it starts ends with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        // On a spawn failure pid_ is -1, so Stop sends no signals, but the pipe ends below are
        // still kept for Stop to close.
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // The parent's copies of the child's ends must close, or a read from fromBrowser_ would
        // never see end-of-file once the browser exits.
        close(childIn);
        close(childOut);
        toBrowser_ = toBrowser[1];
        fromBrowser_ = fromBrowser[0];
        if (pid_ <= 0)
            return false;
        // One tab of our own, its messages flattened into this pipe.
        const auto target = Call("Target.createTarget", {{"url", "about:blank"}}, false);
        if (!target)
            return false;
        const auto attached = Call("Target.attachToTarget",
                                   {{"targetId", (*target)["targetId"]}, {"flatten", true}}, false);
        if (!attached)
            return false;
        // Every later Call with toTab true carries this session id, so its command reaches this
        // tab.
        session_ = (*attached)["sessionId"].toString();
        for (const char* domain :
             {"Page.enable", "Runtime.enable", "Log.enable", "Audits.enable"}) {
            // Events arrive only from enabled domains, and Note relies on Page events for loads
            // and on the other three for complaints.
            if (!Call(domain))
                return false;
        }
        return true;
    }

    // Asks the browser to close, polls for up to five seconds, then kills its process group. It
    // can be called twice, because pid_ and both descriptors are reset to -1.
    void Stop() {
        if (pid_ > 0) {
            Send("Browser.close", {}, false);
            const auto until = Clock::now() + 5s;
            int status = 0;
            while (waitpid(pid_, &status, WNOHANG) == 0) {
                if (Clock::now() > until) {
                    // A negative pid signals the whole process group set up at spawn time.
                    kill(-pid_, SIGKILL);
                    waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(20ms);
            }
            kill(-pid_, SIGKILL); // helpers that outlived it
            pid_ = -1;
        }
        for (int* fd : {&toBrowser_, &fromBrowser_}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
    }

    // The browser's stdout and stderr, for failure messages.
    std::string Log() const {
        std::ifstream in(log_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The result of a command, or nothing (error answer, broken pipe, time-out); on the tab
    // unless toTab is false.
    std::optional<QJsonObject> Call(const QString& method, const QJsonObject& params = {},
                                    bool toTab = true) {
        // Ids start at 1, so the -1 of a failed Send never matches an answer.
        const int id = Send(method, params, toTab);
        if (id < 0)
            return std::nullopt;
        const auto until = Clock::now() + 20s;
        // Messages with other ids, events included, are passed over here, but Next has already
        // handed them to Note.
        while (auto message = Next(until)) {
            if ((*message)["id"].toInt(-1) != id)
                continue;
            if (message->contains("error")) {
                // The error object is kept as JSON text for Error().
                error_ = QJsonDocument((*message)["error"].toObject()).toJson().toStdString();
                return std::nullopt;
            }
            return (*message)["result"].toObject();
        }
        error_ = "no answer to " + method.toStdString();
        return std::nullopt;
    }

    // Loads the address and waits for its load event; the navigation's error text otherwise.
    std::string Load(const std::string& url) {
        // A load event counted before this navigation must not end the wait; only a rise of loads_
        // above this count does.
        const int before = loads_;
        const auto navigated = Call("Page.navigate", {{"url", QString::fromStdString(url)}});
        if (!navigated)
            return error_;
        // A navigation that fails is reported inside the result, not as an error answer.
        if (navigated->contains("errorText"))
            return (*navigated)["errorText"].toString().toStdString();
        const auto until = Clock::now() + 20s;
        while (loads_ == before) {
            if (!Next(until))
                return "no load event";
        }
        return {};
    }

    // A JSON-able value of the page's own script context.
    QJsonValue Evaluate(const QString& expression) {
        // returnByValue makes the result a plain JSON value. A thrown expression gives Undefined,
        // which the callers' toObject, toString and toInt turn into empty or default values.
        const auto result =
            Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
        if (!result || result->contains("exceptionDetails"))
            return QJsonValue::Undefined;
        return (*result)["result"].toObject()["value"];
    }

    void Resize(int width, int height, bool phone) {
        // The phone case also sets a device scale factor of 2 and mobile emulation; width and
        // height are the viewport size.
        Call("Emulation.setDeviceMetricsOverride", {{"width", width},
                                                    {"height", height},
                                                    {"deviceScaleFactor", phone ? 2 : 1},
                                                    {"mobile", phone}});
    }

    // JPEG: a fraction of the time and size of PNG, and plenty for a look at the page.
    QByteArray Screenshot() {
        // JPEG quality 82. A failed capture gives an empty array, which the size check in the test
        // catches.
        const auto shot = Call("Page.captureScreenshot", {{"format", "jpeg"}, {"quality", 82}});
        return shot ? QByteArray::fromBase64((*shot)["data"].toString().toLatin1()) : QByteArray();
    }

    // Console calls, uncaught exceptions, log entries and DevTools issues since the last take.
    std::vector<QJsonObject> TakeComplaints() {
        // Let what the last page reported arrive.
        const auto until = Clock::now() + 50ms;
        // Drains every message arriving within 50 ms; Note files the complaints among them, and
        // the list is then handed over and emptied.
        while (Next(until)) {
        }
        return std::exchange(complaints_, {});
    }

    const std::string& Error() const { return error_; }

private:
    // Frames one compact JSON command ended by a NUL and repeats write until every byte has gone.
    // It returns the command's id, or -1 if the pipe breaks.
    int Send(const QString& method, const QJsonObject& params, bool toTab) {
        QJsonObject message{{"id", ++nextId_}, {"method", method}, {"params", params}};
        if (toTab)
            message["sessionId"] = session_;
        QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
        bytes.append('\0');
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = write(toBrowser_, bytes.constData() + sent,
                                    static_cast<std::size_t>(bytes.size() - sent));
            if (n <= 0)
                return -1;
            sent += n;
        }
        return nextId_;
    }

    // The next message, events noted on the way.
    std::optional<QJsonObject> Next(Clock::time_point until) {
        // A message already whole in buffer_ is returned before anything more is read, because one
        // read can hold several messages or only part of one.
        for (;;) {
            const auto end = buffer_.find('\0');
            if (end != std::string::npos) {
                // A text that fails to parse gives an empty object, whose id reads as -1 and so
                // matches no call.
                const QJsonObject message =
                    QJsonDocument::fromJson(QByteArray(buffer_.data(), static_cast<qsizetype>(end)))
                        .object();
                buffer_.erase(0, end + 1);
                Note(message);
                return message;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd ready{fromBrowser_, POLLIN, 0};
            // A poll time-out or interruption goes round again, where the deadline check ends the
            // loop.
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[65536];
            const ssize_t n = read(fromBrowser_, chunk, sizeof chunk);
            // End-of-file or a read error means the browser is gone.
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // loads_ counts Page.loadEventFired for Load; the four complaint event kinds are queued for
    // TakeComplaints.
    void Note(const QJsonObject& message) {
        const QString method = message["method"].toString();
        if (method == "Page.loadEventFired")
            ++loads_;
        if (method == "Runtime.consoleAPICalled" || method == "Runtime.exceptionThrown" ||
            method == "Log.entryAdded" || method == "Audits.issueAdded")
            complaints_.push_back(message);
    }

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::filesystem::path log_;
    // Bytes read but not yet split at a NUL into messages.
    std::string buffer_;
    // The last command id sent; each Send raises it first.
    int nextId_ = 0;
    // Load events seen so far, compared by Load before and after navigating.
    int loads_ = 0;
    QString session_;
    // Complaint events since the last TakeComplaints.
    std::vector<QJsonObject> complaints_;
    std::string error_;
};

// One compact JSON line per complaint, for failure messages.
std::string Describe(const std::vector<QJsonObject>& complaints) {
    std::string text;
    for (const QJsonObject& complaint : complaints)
        text += QJsonDocument(complaint).toJson(QJsonDocument::Compact).toStdString() + "\n";
    return text;
}

// Creates an account whose password, secret1, the later profile save reuses. Its ASSERT only
// leaves this helper, which is why the test checks HasFatalFailure after Fill.
void Create(GameClient& client, const std::string& nick, const std::string& city,
            const std::string& sex, const std::string& country, const std::string& shortName) {
    TZarnUser user;
    user.Nick = nick;
    user.Pw = "secret1";
    user.City = city;
    user.Country1 = shortName;
    user.Country2 = country;
    user.Sex = sex;
    user.EMail = "player@mail.ru";
    user.DateR = "15.12.2026";
    user.R01 = user.R02 = user.R03 = "xxx";
    ASSERT_EQ(client.PostRawText("/club", CreateAccountFields(user)).body, "ok") << nick;
}

// A small club as the game builds one: accounts, rated games, a profile, World Top Ten
// entries of both editions and the statistics reports.
void Fill(int port, const std::filesystem::path& dataDir) {
    // One client makes every write, which is why the test lifts the server's write limits.
    GameClient client(port);
    const struct {
        const char* nick;
        const char* city; // Windows-1251
        const char* sex;
        const char* country;
        const char* shortName;
        int score;
    } members[] = {
        {"Aurora", "\xCA\xE0\xE7\xE0\xED\xFC", "W", "1-001", "Russia", 2480}, // Казань
        {"Boris", "Moscow", "M", "1-001", "Russia", 1730},
        {"Chen", "Beijing", "M", "2-010", "China", 1515},
        {"Dana", "Denver", "W", "3-034", "USA", 1290},
        {"Emil", "Berlin", "M", "1-016", "Germany", 940},
        {"Lucia", "Lima", "W", "4-010", "Peru", 655},
    };
    // Each member plays one rated game at its score; the result of PlayRatedGame is not checked
    // here.
    for (const auto& m : members) {
        Create(client, m.nick, m.city, m.sex, m.country, m.shortName);
        PlayRatedGame(client, m.nick, m.score);
    }
    // A second, lower rated game for Boris.
    PlayRatedGame(client, "Boris", 1410);

    TInfo14 info;
    info.Name1 = "Aurora";
    info.Name2 = "Lind";
    // Markup and script texts in the profile fields; the page checks later require them shown as
    // text, with none of window.zx, zy or zz ever set.
    info.About = "<script>window.zx=1</script>";
    info.WebSite = "https://example.org/aurora";
    info.OK = "javascript:window.zz=1";
    info.VK = "\"><img src=x onerror=window.zy=1>";
    info.Telegram = "@aurora";
    // Fifty W's with no break, which the value check later expects back whole.
    info.YouTube = std::string(50, 'W');
    ASSERT_EQ(client.PostRawText("/club", SaveInfoFields("Aurora", "secret1", info)).body, "ok");
    // A 200 by 250 photo for Boris in the data folder, read by the member-photo page and the
    // naturalWidth check.
    std::ofstream(dataDir / "photos" / "Boris.jpg", std::ios::binary) << EncodeJpeg(200, 250);

    const struct {
        const char* nick;
        const char* city;
        const char* country;
        const char* sex;
        int score;
    } entries[] = {
        {"Aurora", "Kazan", "1-001", "W", 2480},
        {"\xC8\xE3\xEE\xF0\xFC", "\xD1\xE0\xEC\xE0\xF0\xE0", "1-001", "M", 2105}, // Игорь, Самара
        {"Boris", "Moscow", "1-001", "M", 1730},
        {"Chen", "Beijing", "2-010", "M", 1515},
        {"Dana", "Denver", "3-034", "W", 1290},
        {"Mia", "Sydney", "5-002", "W", 1120},
        {"Emil", "Berlin", "1-016", "M", 940},
        {"Kofi", "Accra", "6-021", "M", 810},
        {"Lucia", "Lima", "4-010", "W", 655},
        {"Hiro", "Tokyo", "2-020", "M", 530},
        {"Nils", "Oslo", "1-035", "M", 415},
        {"Ola", "Warsaw", "1-036", "W", 240},
    };
    for (const auto& e : entries) {
        for (const char* gid : {"28", "128"}) {
            Fields fields = EntryFields(
                e.nick, std::string(gid) == "28" ? e.score : e.score / 2 + 77, gid, e.sex);
            // EntryFields fills in a city and a country of its own, and both are replaced with
            // this row's values.
            for (auto& [name, value] : fields) {
                if (name == "city")
                    value = e.city;
                if (name == "country")
                    value = e.country;
            }
            // Only the leading $ of the answer is checked, not the place it reports.
            ASSERT_EQ(client.PostRawText("/wtt", fields).body.front(), '$') << e.nick;
        }
    }

    // Forty startup reports, with every fourth one passing true as the second argument.
    for (int i = 0; i < 40; ++i)
        client.PostRawText("/stat", StatStartupFields(GameId, i % 4 == 0));
    // Twenty-five scores from 40 to 2480 to fill the score range counters.
    const int scores[] = {40,  85,  120, 150, 180, 210, 240, 260, 290,  310,  350,  380, 420,
                          460, 505, 560, 610, 655, 720, 810, 940, 1120, 1290, 1515, 2480};
    for (const int score : scores)
        client.PostRawText("/stat", StatScoreRangeFields(GameId, score));
    // Three likes, the last from Aurora.
    for (const char* nick : {"Boris", "Dana", "Aurora"})
        client.PostRawText("/stat", StatLikeFields(GameId, nick));
}

// What the DOM says about the page just loaded.
constexpr const char* kSummary = R"js((() => ({
    scripts: document.scripts.length,
    injected: typeof window.zx + typeof window.zy + typeof window.zz,
    handlers: document.querySelectorAll('[onerror],[onload],[onclick],[onmouseover]').length,
    foreignLinks: [...document.links].filter(a => !/^https?:$/.test(a.protocol)).length,
    brokenImages: [...document.images].filter(i => !i.complete || i.naturalWidth === 0)
        .map(i => i.src).join(' '),
    overflow: document.documentElement.scrollWidth - window.innerWidth,
    styled: getComputedStyle(document.body).maxWidth,
    lang: document.documentElement.lang,
    text: document.body.innerText,
    height: document.documentElement.scrollHeight
}))())js";

// Fills a club through the game's requests, then checks every public page at desktop and phone
// width for its text, markup, layout and console, and ends with the profile texts, the photo and
// the card grid.
TEST(WebBrowser, PagesReadRightRunNothingAndFitPhones) {
    const std::string chromium = FindChromium();
    if (chromium.empty())
        GTEST_SKIP() << "Chromium is not installed (Debian package chromium, which scripts/setup "
                        "installs): the browser test is skipped";

    // A SQLite store, so the test needs no database server.
    TestStore store(Backend::Sqlite);
    ServerProcess server;
    // The club is filled from one address, faster than its anonymous writes are allowed.
    std::vector<std::string> args = store.ServerArgs();
    // Each of these three limits is given 0.
    for (const char* option : {"--accounts", "--world-top-ten-entries", "--statistics-writes"}) {
        args.push_back(option);
        args.push_back("0");
    }
    ASSERT_TRUE(server.Start(args)) << server.Errors();
    Fill(server.Port(), store.DataDir());
    // Create's ASSERTs only leave their helper, so the test ends here once Fill has failed.
    if (HasFatalFailure())
        return;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

    // The Chromium profile and log go in a scratch folder, removed at the end.
    const std::filesystem::path scratch = ScratchFolder("browser");
    std::filesystem::path shots = std::filesystem::path(ZENTIRO_BUILD_DIR) / "web-shots";
    if (const char* folder = std::getenv("ZENTIRO_WEB_SHOTS"))
        shots = folder;
    std::filesystem::create_directories(shots);

    Browser browser;
    // Chromium's own log is printed on failure, since start-up problems show there rather than in
    // Error().
    ASSERT_TRUE(browser.Start(chromium, scratch)) << browser.Error() << "\n" << browser.Log();

    // The watch works and the policy holds: an inline script and an inline style put into a
    // page are refused, and the console says so.
    browser.Resize(1280, 800, false);
    // The home page loads first, so that the policy check below has a page to work in.
    ASSERT_EQ(browser.Load(base + "/web/"), "");
    EXPECT_EQ(browser
                  .Evaluate("(() => { const s = document.createElement('script'); "
                            "s.textContent = 'window.zq = 1'; document.head.appendChild(s); "
                            "document.body.setAttribute('style', 'color: red'); "
                            "return typeof window.zq; })()")
                  .toString(),
              "undefined");
    // The refusals must show up as complaints naming the policy and both the script-src and
    // style-src-attr directives.
    const std::string refused = Describe(browser.TakeComplaints());
    EXPECT_NE(refused.find("Content Security Policy"), std::string::npos) << refused;
    EXPECT_NE(refused.find("script-src"), std::string::npos) << refused;
    EXPECT_NE(refused.find("style-src-attr"), std::string::npos) << refused;

    const struct {
        const char* name;
        std::string path;
        int status;
        QString shows; // in the page's text
        bool shot;     // photographed for the README
    } pages[] = {
        {"home", "/web/", 200, "Aurora", true},
        {"world-top-ten", "/web/wtt/28", 200, "Игорь", true},
        {"world-top-ten-mobile", "/web/wtt/128", 200, "Самара", false},
        {"club", "/web/club", 200, "Казань", true},
        {"member", "/web/member?nick=Aurora", 200, "<script>window.zx=1</script>", true},
        {"member-photo", "/web/member?nick=Boris", 200, "Moscow", false},
        {"statistics", "/web/stats", 200, "Number of starts", true},
        {"home-russian", "/web/?lang=ru", 200, "Членов клуба:", false},
        {"not-found", "/web/member?nick=Nobody", 404, "There is no club member with that nick!",
         false},
    };
    const struct {
        const char* name;
        int width;
        int height;
        bool phone;
    } screens[] = {{"desktop", 1280, 800, false}, {"phone", 390, 844, true}};

    // Every page at each width; the viewport is set again before each load because the screenshot
    // step below stretches it.
    for (const auto& screen : screens) {
        for (const auto& page : pages) {
            SCOPED_TRACE(std::string(page.name) + " on " + screen.name);
            browser.Resize(screen.width, screen.height, screen.phone);
            // An empty string means the page loaded; otherwise it is the navigation error.
            ASSERT_EQ(browser.Load(base + page.path), "");
            const QJsonObject dom = browser.Evaluate(kSummary).toObject();
            // An empty object means the evaluation failed or threw.
            ASSERT_FALSE(dom.isEmpty());
            // A missing count reads as -1 and fails the zero checks instead of passing them.
            EXPECT_EQ(dom["scripts"].toInt(-1), 0);
            EXPECT_EQ(dom["injected"].toString(), "undefinedundefinedundefined");
            EXPECT_EQ(dom["handlers"].toInt(-1), 0);
            EXPECT_EQ(dom["foreignLinks"].toInt(-1), 0);
            EXPECT_EQ(dom["brokenImages"].toString().toStdString(), "");
            // The default of 1 makes a missing overflow value fail.
            EXPECT_LE(dom["overflow"].toInt(1), 0) << "wider than the screen";
            // 1040px is the body max-width the stylesheet gives; any other value means the
            // stylesheet did not apply.
            EXPECT_EQ(dom["styled"].toString(), "1040px") << "stylesheet not applied";
            EXPECT_TRUE(dom["text"].toString().contains(page.shows))
                << dom["text"].toString().toStdString();

            // The page as the browser drew it, whole.
            if (page.shot) {
                // The viewport is stretched to the page's height, kept between 200 and 6000; a
                // 9000-pixel page is shot at 6000.
                const int height = std::min(dom["height"].toInt(screen.height), 6000);
                browser.Resize(screen.width, std::max(height, 200), screen.phone);
                const QByteArray shot = browser.Screenshot();
                // More than 1000 bytes, so an empty or failed capture is caught.
                EXPECT_GT(shot.size(), 1000);
                std::ofstream(shots / (std::string(page.name) + "-" + screen.name + ".jpg"),
                              std::ios::binary)
                    .write(shot.constData(), shot.size());
            }

            // Only the miss itself may show in the console, as the 404 it is.
            std::vector<QJsonObject> complaints = browser.TakeComplaints();
            // On the not-found page, network log entries mentioning 404 are expected and dropped;
            // any other complaint still fails.
            if (page.status == 404)
                std::erase_if(complaints, [](const QJsonObject& c) {
                    const QJsonObject entry = c["params"].toObject()["entry"].toObject();
                    return entry["source"].toString() == "network" &&
                           entry["text"].toString().contains("404");
                });
            EXPECT_TRUE(complaints.empty()) << Describe(complaints);
        }
    }

    // Texts that reached the DOM as text: the profile's script is shown, not run.
    ASSERT_EQ(browser.Load(base + "/web/member?nick=Aurora"), "");
    // Every profile value, joined by |, must come back exactly as saved.
    EXPECT_EQ(browser
                  .Evaluate("[...document.querySelectorAll('.profile-rows .value')]"
                            ".map(v => v.textContent).join('|')")
                  .toString()
                  .toStdString(),
              "<script>window.zx=1</script>|https://example.org/aurora|javascript:window.zz=1|"
              "\"><img src=x onerror=window.zy=1>|" +
                  std::string(50, 'W'));
    // The https site is the only link among the profile rows, and it carries nofollow noopener.
    EXPECT_EQ(browser
                  .Evaluate("[...document.querySelectorAll('.profile-rows a')]"
                            ".map(a => a.href + ' ' + a.rel).join('|')")
                  .toString(),
              "https://example.org/aurora nofollow noopener");
    // The Windows-1251 city saved for Aurora must read in the facts list as the text given here.
    EXPECT_EQ(browser
                  .Evaluate("document.querySelector('.facts-list').innerText.includes("
                            "'Казань')")
                  .toBool(),
              true);
    // The photo came through; the phone layout is one column.
    ASSERT_EQ(browser.Load(base + "/web/member?nick=Boris"), "");
    // 200 is the width of the photo that Fill wrote for Boris.
    EXPECT_EQ(browser.Evaluate("document.querySelector('.photo').naturalWidth").toInt(), 200);
    // One grid column for the cards at phone width, three at desktop width.
    browser.Resize(390, 844, true);
    ASSERT_EQ(browser.Load(base + "/web/"), "");
    EXPECT_EQ(browser
                  .Evaluate("getComputedStyle(document.querySelector('.cards'))"
                            ".gridTemplateColumns.split(' ').length")
                  .toInt(),
              1);
    browser.Resize(1280, 800, false);
    ASSERT_EQ(browser.Load(base + "/web/"), "");
    EXPECT_EQ(browser
                  .Evaluate("getComputedStyle(document.querySelector('.cards'))"
                            ".gridTemplateColumns.split(' ').length")
                  .toInt(),
              3);

    // The browser stops before the scratch folder is removed, so nothing still writes into its
    // profile; removal errors are ignored.
    browser.Stop();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

} // namespace
} // namespace zentiro::test
