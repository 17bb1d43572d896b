// The start-up against a loopback server: the path list fetched once in the background and
// applied, and the first paint's steps in their order (news, start report, saved login).

#include "champions_install.h"

#include "core/cipher.h"
#include "files/settings_file.h"
#include "files/user_file.h"
#include "game/main_window.h"
#include "game/side_panel.h"
#include "game/start_up.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"
#include "ui/notice_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("game")));
        SetProgramFolder(root.filePath(QStringLiteral("game")));
        InstallChampions(ProgramFolder(), 500);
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
        server.Post("/club", [this](const httplib::Request&, httplib::Response& res) {
            Add("club");
            res.set_content("no", "text/html");
        });
        server.Start();
        Modal::SetWindowHandler([this](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window))
                Add("notice " + notice->Label1()->text().toStdString());
        });
    }
    void TearDown() override {
        ReleasePathList();
        Modal::SetWindowHandler(nullptr);
        SetProgramFolder(QString());
    }

    void Add(std::string entry) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(entry));
    }
    std::vector<std::string> Log() {
        std::lock_guard lock(mutex);
        return log;
    }

    void ReleasePathList() {
        if (!holdPathList)
            return;
        holdPathList = false;
        release.set_value();
    }

    // Starts the program as main does and runs the event loop until the first paint's steps
    // are done.
    void Start(StartUp& startUp) {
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
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> log;
};

TEST_F(StartUpTest, ThePathListArrivesOnceAndTheFirstPaintGoesOnInOrder) {
    pathList = "StatPath=" + Enciphered(server.Url("/stat"), kEndpointKey) +
               "#AccPath=" + Enciphered(server.Url("/club"), kClubKey) +
               "#WTGamesPatt=" + Enciphered(server.Url("/wtt"), kEndpointKey) +
               "#DownLoad_Link_Zentiro=http://files.example.org/z.apk#"
               "Google_Play_Link_Zentiro=http://store.example.org/z#"
               "NewsZentiro2.1=Y#Hello#Second line#http://news.example.org#x#";
    holdPathList = true;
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
