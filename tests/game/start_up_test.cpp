// The start-up against a loopback server: the path list fetched once in the background and
// applied, and the first paint's steps in their order (news, start report, saved login); the
// network library loaded by that fetch, after the first frame.

#include "champions_install.h"

#include "core/cipher.h"
#include "files/settings_file.h"
#include "files/user_file.h"
#include "game/champions_window.h"
#include "game/main_window.h"
#include "game/name_window.h"
#include "game/side_panel.h"
#include "game/start_up.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "support/child_checks.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"
#include "ui/about_window.h"
#include "ui/language_switch.h"
#include "ui/notice_window.h"
#include "ui/options_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh temporary root whose "game" folder is the program folder, with a
// champions file installed. A loopback server logs every request in arrival order. The path list
// can be held back until released, and every notice shown is logged too.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("game")));
        SetProgramFolder(root.filePath(QStringLiteral("game")));
        InstallChampions(ProgramFolder(), 500);
        // This runs on the server's thread. When held, it blocks on the shared future for up to 20
        // seconds, then logs and answers the current pathList.
        server.Get("/paths.txt", [this](const httplib::Request&, httplib::Response& res) {
            if (holdPathList)
                released.wait_for(std::chrono::seconds(20));
            Add("path list");
            res.set_content(pathList, "text/plain");
        });
        server.Post("/stat", [this](const httplib::Request&, httplib::Response& res) {
            Add("statistics");
            res.set_content("$ok", "text/html");
        });
        // "no" is the club's refusal of a login.
        server.Post("/club", [this](const httplib::Request&, httplib::Response& res) {
            Add("club");
            res.set_content("no", "text/html");
        });
        server.Start();
        // Notices are logged with their text, so their place among the requests can be checked.
        Modal::SetWindowHandler([this](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window))
                Add("notice " + notice->Label1()->text().toStdString());
        });
    }
    // Releasing first unblocks a server thread that may still be waiting on the path list.
    void TearDown() override {
        ReleasePathList();
        Modal::SetWindowHandler(nullptr);
        SwitchLanguage(0); // as a settings file may have left it
        SetProgramFolder(QString());
    }

    // Server handlers and the test's thread both write here, so each access takes the mutex.
    void Add(std::string entry) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(entry));
    }
    // Returns a copy, so callers can compare it without holding the lock.
    std::vector<std::string> Log() {
        std::lock_guard lock(mutex);
        return log;
    }

    // The flag makes sure set_value runs at most once; a second call on the same promise would
    // throw std::future_error.
    void ReleasePathList() {
        if (!holdPathList)
            return;
        holdPathList = false;
        release.set_value();
    }

    // Starts the program as main does and runs the event loop until the first paint's steps
    // are done.
    void Start(StartUp& startUp) {
        // The added step is appended to the first paint's steps, so done turns true only once the
        // earlier steps have run. Events are processed in 50 ms slices for up to 20 seconds before
        // the assertion fails.
        bool done = false;
        startUp.MainWindow().AddFirstPaintStep([&done] { return done = true; });
        startUp.Show();
        const QDeadlineTimer deadline(20000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(done);
    }

    QTemporaryDir root;
    TestHttpServer server;
    std::string pathList;
    // The path list is answered only once released.
    bool holdPathList = false;
    std::promise<void> release;
    // A shared_future lets the server's handler wait on the release repeatedly without consuming
    // it.
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> log;
};

// Notes whether libcurl is mapped as the first paint begins and once it is done.
class FirstPaintWatch : public QObject {
public:
    bool painted = false;
    // Both start true, so if no paint is ever seen the test's checks on them fail.
    bool mappedBefore = true;
    bool mappedAfter = true;

protected:
    // Only the first Paint event is examined; every event is passed on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            mappedBefore = !MappedCurl().empty();
            // Queued ahead of what the paint itself queues: the steps after the intro.
            QTimer::singleShot(0, this, [this] { mappedAfter = !MappedCurl().empty(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// The whole check runs inside EXPECT_EXIT in a child process. The threadsafe style re-executes the
// test binary, so the child starts without libcurl loaded. The Checks object gathers failures and
// exits with code 0 only if all hold. The log must show the path list and then statistics, and
// libcurl must be loaded only afterwards.
TEST_F(StartUpTest, TheNetworkLibraryIsLoadedByThePathListFetchAfterTheFirstFrame) {
    // The path list is a series of Key=value entries, each ended by '#'. The addresses are
    // enciphered with kEndpointKey, except AccPath, which uses kClubKey.
    pathList = "StatPath=" + Enciphered(server.Url("/stat"), kEndpointKey) +
               "#AccPath=" + Enciphered(server.Url("/club"), kClubKey) + "#";
    // In a process of its own: a library once loaded stays for the whole run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Checks check;
            check(MappedCurl().empty(), "libcurl is mapped at start");
            ProgramState program;
            ServiceSession session(program, Enciphered(server.Url("/paths.txt"), kEndpointKey));
            StartUp startUp(program, session);
            check(MappedCurl().empty(), "libcurl is mapped once the windows are made");
            FirstPaintWatch watch;
            startUp.MainWindow().installEventFilter(&watch);
            bool done = false;
            startUp.MainWindow().AddFirstPaintStep([&done] { return done = true; });
            startUp.Show();
            const QDeadlineTimer deadline(20000);
            while (!done && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            check(done, "the start-up did not finish");
            check(watch.painted, "the main window was not painted");
            check(!watch.mappedBefore, "libcurl is mapped before the first paint");
            check(!watch.mappedAfter, "libcurl is mapped by the first paint");
            check(Log() == std::vector<std::string>{"path list", "statistics"},
                  "the start-up's requests did not reach the server");
            check(!MappedCurl().empty(), "the requests did not map libcurl");
            check.Exit();
        },
        testing::ExitedWithCode(0), "");
}

// The path list is held, and the timer releases it only once an override cursor is set. This way
// the list arrives while the first paint is waiting for it. Afterwards the cursor must be restored
// and the links from the list applied to the panel.
TEST_F(StartUpTest, ThePathListArrivesOnceAndTheFirstPaintGoesOnInOrder) {
    pathList = "StatPath=" + Enciphered(server.Url("/stat"), kEndpointKey) +
               "#AccPath=" + Enciphered(server.Url("/club"), kClubKey) +
               "#WTGamesPatt=" + Enciphered(server.Url("/wtt"), kEndpointKey) +
               "#DownLoad_Link_Zentiro=http://files.example.org/z.apk#"
               "Google_Play_Link_Zentiro=http://store.example.org/z#"
               "NewsZentiro2.1=Y#Hello#Second line#http://news.example.org#x#";
    holdPathList = true;
    // A saved nick and encoded password make the start-up try the club login, which the server
    // refuses.
    ClubValues saved;
    saved.ClubUser.Nick = "Anna";
    saved.ClubUser.PwC = CipherEncode("secret1", kClubKey);
    ASSERT_TRUE(WriteUserFile(saved));

    ProgramState program;
    ServiceSession session(program, Enciphered(server.Url("/paths.txt"), kEndpointKey));
    {
        StartUp startUp(program, session);
        // The path list comes once the first paint waits for it, with the hourglass shown.
        QTimer waiting;
        QObject::connect(&waiting, &QTimer::timeout, [this] {
            if (QGuiApplication::overrideCursor())
                ReleasePathList();
        });
        waiting.start(10);
        Start(startUp);
        EXPECT_FALSE(QGuiApplication::overrideCursor());
        EXPECT_EQ(startUp.MainWindow().Panel().DownloadLink(), "http://files.example.org/z.apk");
        EXPECT_EQ(startUp.MainWindow().Panel().StoreLink(), "http://store.example.org/z");
    }
    // Fetched once: the news, the moved addresses and the World Top Ten read the held copy.
    EXPECT_EQ(Log(), (std::vector<std::string>{"path list", "notice Hello", "statistics", "club"}));
    EXPECT_EQ(session.StatAddress(), server.Url("/stat"));
    EXPECT_EQ(session.WorldTopTenAddress(), server.Url("/wtt"));
    EXPECT_TRUE(program.WorldTopTenOpen);
    EXPECT_EQ(program.FirstChampion.Name.trimmed(), "Player1");
    // The club refused the saved login; the first start was counted and written down.
    EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
    EXPECT_TRUE(program.Club.UserFileSaved);
    EXPECT_TRUE(ReadSettingsFile(ProgramFolder() + SettingsFileName).Registered);
}

// The path list URL is unreachable, so only the settings file's statistics address is used. No
// user file exists, so the club is not contacted. The settings were written as not registered and
// are read back as registered.
TEST_F(StartUpTest, WithoutThePathListTheSettingsAddressesServe) {
    Settings settings;
    settings.Registered = false;
    settings.StatAddress = Enciphered(server.Url("/stat"), kEndpointKey);
    WriteSettings(settings);

    ProgramState program;
    ServiceSession session(program, Enciphered(UnreachableUrl("/paths.txt"), kEndpointKey));
    {
        StartUp startUp(program, session);
        Start(startUp);
        EXPECT_EQ(startUp.MainWindow().Panel().DownloadLink(), QString());
    }
    EXPECT_EQ(Log(), std::vector<std::string>{"statistics"});
    EXPECT_EQ(session.StatAddress(), server.Url("/stat"));
    EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
    EXPECT_FALSE(program.Club.UserFileSaved);
    EXPECT_TRUE(ReadSettingsFile(ProgramFolder() + SettingsFileName).Registered);
}

// The champions, options and about windows do not exist after start-up. Each button clicked twice
// must show the same window, made once and parented to the main window.
TEST_F(StartUpTest, TheButtonsWindowsAreMadeWhenFirstOpenedAndKept) {
    Settings settings;
    settings.StatAddress = Enciphered(server.Url("/stat"), kEndpointKey);
    // The language is set to 1 only while the settings are written, then back to 0. The start-up
    // must take 1 from the file.
    SetLanguageIndex(1); // written with the settings
    WriteSettings(settings);
    SetLanguageIndex(0);
    ProgramState program;
    ServiceSession session(program, Enciphered(UnreachableUrl("/paths.txt"), kEndpointKey));
    StartUp startUp(program, session);
    Start(startUp);
    TForm1& form = startUp.MainWindow();
    EXPECT_TRUE(form.findChildren<TFormAbout*>().isEmpty());
    EXPECT_TRUE(form.findChildren<TFormOpt*>().isEmpty());
    EXPECT_TRUE(form.findChildren<TFormCh*>().isEmpty());
    EXPECT_TRUE(form.findChildren<TFormName*>().isEmpty());

    form.ImageZClick();
    // QPointer reads null if the window is deleted, which the ASSERT_TRUE on shown[0] catches.
    std::vector<QPointer<QWidget>> shown;
    int itemShown = -1;
    Modal::SetWindowHandler([&](QWidget* window) {
        shown.emplace_back(window);
        if (auto* options = qobject_cast<TFormOpt*>(window))
            itemShown = options->ItemIndex();
    });
    // Each entry pairs a button's click member function with the window class it must show.
    const struct {
        const char* name;
        void (TForm1::*click)();
        const QMetaObject& window;
    } buttons[] = {{"champions", &TForm1::Button2Click, TFormCh::staticMetaObject},
                   {"options", &TForm1::Button3Click, TFormOpt::staticMetaObject},
                   {"about", &TForm1::Button4Click, TFormAbout::staticMetaObject}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        shown.clear();
        ClearStartedSounds();
        (form.*b.click)();
        (form.*b.click)();
        ASSERT_EQ(shown.size(), 2u);
        ASSERT_TRUE(shown[0]);
        EXPECT_EQ(shown[0]->metaObject(), &b.window);
        EXPECT_EQ(shown[0], shown[1]); // made once, kept
        EXPECT_EQ(shown[0]->parentWidget(), &form);
        // One click sound a click: choosing the language's item at the making is silent.
        EXPECT_EQ(StartedSounds(), (QStringList{"WZv2", "WZv2"}));
    }
    // The options window shows the language the settings chose, which stays.
    EXPECT_EQ(itemShown, 1);
    EXPECT_EQ(LanguageIndex(), 1);
}

// With the champions file removed, an error must be the only modal entry and the main window must
// never be shown. The path list may still have been fetched, so the log is either empty or holds
// only that fetch.
TEST_F(StartUpTest, AMissingChampionsFileEndsTheStartUpAtOnce) {
    QFile::remove(ProgramFolder() + ChampionsFileName);
    pathList = "NewsZentiro2.1=Y#Hello#";
    ProgramState program;
    ServiceSession session(program, Enciphered(server.Url("/paths.txt"), kEndpointKey));
    Modal::ClearHistory();
    {
        StartUp startUp(program, session);
        startUp.Show();
        const QDeadlineTimer deadline(20000);
        // Waits for the first modal entry instead of a first-paint step, which never runs here.
        while (Modal::History().empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(startUp.MainWindow().isVisible());
    }
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].kind, "error");
    // Neither the news, the start report nor a login.
    const std::vector<std::string> log = Log();
    EXPECT_TRUE(log.empty() || log == std::vector<std::string>{"path list"});
}

} // namespace
