// Grabs every window of the game in both languages against the reference server, so that a
// change meant to keep the look can be checked picture by picture:
//   ZENTIRO_WINDOW_SHOTS=DIR build/tests/e2e/e2e_tests --gtest_filter='WindowShots.*'
// then compare two folders with tools/checks/compare_shots.py. Without the variable it only
// checks that every window could be grabbed.
#include "reference_server.h"

#include "club/account_window.h"
#include "club/profile_window.h"
#include "club/stat_window.h"
#include "club/world_top_ten_entry.h"
#include "club/world_top_ten_view.h"
#include "core/random.h"
#include "core/rating.h"
#include "game/champions_window.h"
#include "game/main_window.h"
#include "game/name_window.h"
#include "game/start_up.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/pacing.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "ui/about_window.h"
#include "ui/language_switch.h"
#include "ui/notice_window.h"
#include "ui/options_window.h"
#include "ui/words.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>

namespace {

// Both tests share Save, which counts each grab and writes a PNG named after the window and the
// current lang only when ZENTIRO_WINDOW_SHOTS names a folder.
class WindowShots : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        folder = qEnvironmentVariable("ZENTIRO_WINDOW_SHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
    }

    // Resets process-wide settings the tests change (scripted modals, language index, program
    // folder, random script) before the server stops, so later tests start from the defaults.
    void TearDown() override {
        Modal::SetScripted(true);
        SetLanguageIndex(0);
        SetProgramFolder(QString());
        Rng::ClearScript();
        ReferenceServer::TearDown();
    }

    // Five rounds of event processing with short waits let the shown window lay out and paint
    // before it is grabbed.
    void Settle(QWidget* w) {
        w->show();
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }

    // Animations are hidden: their frame depends on the moment of the grab.
    void Save(QWidget* w, const char* name) {
        Settle(w);
        // Only the players hidden here are shown again afterwards, so one that was already hidden
        // stays hidden.
        QList<GifPlayer*> shown;
        for (GifPlayer* gif : w->findChildren<GifPlayer*>())
            if (gif->isVisible()) {
                gif->hide();
                shown.append(gif);
            }
        const QImage image = w->grab().toImage();
        for (GifPlayer* gif : shown)
            gif->show();
        ASSERT_FALSE(image.isNull()) << name;
        // Counted whether or not a file is written, so the test can check the number of grabs
        // without the variable.
        ++grabbed;
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(folder + "/" + name + "-" + lang + ".png")) << name;
        }
    }

    // A club with World Top Ten rows, statistics and one member with a rated game and a
    // profile, logged in.
    void FillClub() {
        // The session is made after the path list and both addresses are set, so it reaches the
        // club, the World Top Ten and the statistics on this server.
        MoveClubHere();
        program.SettingsValues.WorldTopTenAddress = Enciphered(base + "/wtt", kEndpointKey);
        program.SettingsValues.StatAddress = Enciphered(base + "/stat", kEndpointKey);
        session = MakeSession(program);

        const char* nicks[] = {"Aurora", "Boris", "Celine", "Dmitri", "Elena",
                               "Farid",  "Greta", "Hiro",   "Ivan",   "Jana"};
        const char* codes[] = {"1-045", "2-032", "1-019", "1-001", "1-023",
                               "1-025", "3-034", "2-020", "1-046", "1-016"};
        for (int i = 0; i < 10; ++i) {
            // Ratings fall by 97 from 1500 for Aurora to 627 for Jana, with sex alternating M, W,
            // M, so the rows differ in both columns.
            WorldTopTenEntry entry{nicks[i], "Bern", codes[i], 1500 - 97 * i, i % 2 ? "W" : "M"};
            bool ok = false;
            session->WorldTopTenWrite(entry, ok);
        }
        // Three start reports, only the first marked as a first start, and one score range, so the
        // statistics window has counts to show.
        for (int i = 0; i < 3; ++i)
            session->StatStartup(i == 0);
        session->StatScoreRange(250);

        TZarnUser user;
        user.Nick = "Vasya";
        user.Pw = "secret1";
        user.City = "Moscow";
        user.Sex = std::string(1, 'M'); // a one-letter literal trips a false -Wrestrict of GCC 12
        user.Country1 = "Switzerland";
        user.Country2 = "1-045";
        user.EMail = "vasya@nomail.org";
        user.DateR = "15.12.2026";
        user.R01 = "xxx";
        user.R02 = "xxx";
        user.R03 = "xxx";
        ASSERT_EQ(session->ClubCreateAccount(user), CreateStatus::Created);
        ClubValues& club = program.Club;
        ASSERT_TRUE(session->ClubLogin(user.Nick, user.Pw, club.ClubUser));
        club.ClubUser.Pw = user.Pw;
        club.ClubState = ClubValues::LoggedIn;

        // One rated game of 250 points gives the member a rating and a best score to show.
        TZarnGame game;
        bool ok = false;
        session->ClubReadGameRecordLong(user.Nick, game, ok, user.Pw);
        game.Rating = RatingAfterNewGame(game.Kon, game.Rating);
        ++game.Kon;
        session->ClubSaveGameRecord(user.Nick, game, user.Pw);
        game.Rating = RatingAfterGameEnd(game.Kon, 250, game.Rating);
        game.Best = 250;
        session->ClubSaveGameRecord(user.Nick, game, user.Pw);

        TInfo14 info;
        info.Name1 = "Vasily";
        info.Name2 = "Petrov";
        info.About = "Puzzle fan";
        info.Telephone = "+7 495 000";
        info.EMailO = "vasya@nomail.org";
        info.WebSite = "vasya.example.org";
        info.Telegram = "@vasya";
        session->ClubSaveInfo(user.Nick, user.Pw, ok, info);
    }

    // Grabs 18 windows per call, the six account tabs and twelve other windows; the test expects
    // twice that over both languages.
    void GrabAll() {
        TFAcc1* account = new TFAcc1(program, *session);
        const char* tabs[] = {"account", "results", "topten", "zarns", "aboutme", "chairman"};
        for (int tab = 0; tab < 6; ++tab) {
            account->PageControl1()->setCurrentIndex(tab);
            Save(account, tabs[tab]);
        }
        // Back to the first tab so the next language's pass starts where this one did.
        account->PageControl1()->setCurrentIndex(0);
        account->close();
        // Deferred deletions are flushed so a window closed into deleteLater is gone before the
        // next is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto* profile = new TFAcc2(program, *session, nullptr);
        Save(profile, "profile");
        profile->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // These windows live on the stack and are destroyed at the end of the function.
        TFormServerRead view(program, *session);
        Save(&view, "worldtopten");
        TFormServerWrite entry(program, *session, 1234);
        Save(&entry, "worldtopten-entry");
        TFStat statistics(program, *session);
        Save(&statistics, "statistics");
        TFormCh champions;
        Save(&champions, "champions");
        Rng::Seed(20261215); // the site address shown is drawn at random
        TFormAbout about;
        Save(&about, "about");
        TFormOpt options(program);
        Save(&options, "options");
        TFormName name(program);
        Save(&name, "name");
        TFormLink notice(QStringLiteral("Zentiro"), W(WReallyStartNewGame),
                         QStringLiteral("http://127.0.0.1/site"));
        Save(&notice, "notice");

        {
            // The main window gets its own state and a session without a path list, apart from the
            // filled club.
            ProgramState mainProgram;
            ServiceSession mainSession(mainProgram);
            TForm1 form(mainProgram, mainSession);
            // Sent by hand so the window takes up the language switched to before it is shown.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(&form, &change);
            // The first paint starts the intro's animation; stopped at once, its first frame
            // is grabbed whatever the moment.
            form.show();
            // Waits up to five seconds for the intro timer to start; the test fails if it never
            // does.
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.Timer3()->isActive(); }, 5000));
            form.Timer3()->stop();
            Save(&form, "intro");
            form.ImageZClick();
            Rng::Seed(20261215);
            form.Button1Click();
            Save(&form, "game");
        }

        // A plain question box with the game's words, grabbed like the game's own windows.
        QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                        W(WGameOnRating) + "\n" + W(WReallyStartNewGame),
                        QMessageBox::Yes | QMessageBox::No);
        Save(&box, "question");
    }

    QString folder;
    QString lang;
    int grabbed = 0;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

TEST_F(WindowShots, EveryWindowInBothLanguages) {
    QTemporaryDir programFolder;
    // A fresh program folder with the champions file copied in, shared by both language passes.
    SetProgramFolder(programFolder.path());
    QFile::copy(QStringLiteral(ZENTIRO_CHAMPIONS_FILE), programFolder.filePath("Zentiro.clb"));
    SetInstantPace(true);
    // The club is filled once; only the language changes between the two passes.
    FillClub();
    for (std::uint8_t language : {0, 1}) {
        lang = language ? "ru" : "en";
        SwitchLanguage(language);
        // Set before each pass, so both passes grab with the same value.
        program.OpenedAtNewGame = true;
        GrabAll();
    }
    EXPECT_EQ(grabbed, 2 * 18);
}

// The windows of the main window's buttons as a player opens them, started as the program
// starts: whatever the start-up does to them before they are first opened shows here.
TEST_F(WindowShots, TheButtonsWindowsAsTheStartedGameOpensThem) {
    QTemporaryDir programFolder;
    SetProgramFolder(programFolder.path());
    QFile::copy(QStringLiteral(ZENTIRO_CHAMPIONS_FILE), programFolder.filePath("Zentiro.clb"));
    // Owner read and write, so the started program can write to the file whatever permissions the
    // copy kept.
    QFile::setPermissions(programFolder.filePath("Zentiro.clb"),
                          QFile::ReadOwner | QFile::WriteOwner);
    // The path list also carries the statistics and World Top Ten entries, as the started program
    // reads its addresses from it.
    WritePathList(EncipherEntry("StatPath", base + QStringLiteral("/stat")) + "\n" +
                  EncipherEntry("WTGamesPatt", base + QStringLiteral("/wtt")) + "\n");
    SetInstantPace(true);
    ProgramState started;
    ServiceSession startedSession(started, PathListAddress());
    StartUp startUp(started, startedSession);
    TForm1& form = startUp.MainWindow();
    bool done = false;
    // The first-paint step only marks that start-up has painted; the test waits up to 20 seconds
    // for it.
    form.AddFirstPaintStep([&done] { return done = true; });
    startUp.Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    form.ImageZClick();

    std::set<std::string> shots;
    const char* name = nullptr;
    // Every modal the buttons open is saved under the name set just before the click.
    Modal::SetWindowHandler([&](QWidget* window) {
        Save(window, name);
        shots.insert(std::string(name) + "-" + lang.toStdString());
        // The language is changed as a player changes it.
        if (auto* options = qobject_cast<TFormOpt*>(window); options && lang == "en")
            options->SetItemIndex(1);
    });
    // Options comes last in each round: choosing the second language there makes the next round
    // Russian, as a player would switch.
    for (const char* language : {"en", "ru"}) {
        lang = language;
        name = "champions-opened";
        form.Button2Click();
        Rng::Seed(20261215); // the site address shown is drawn at random
        name = "about-opened";
        form.Button4Click();
        name = "options-opened";
        form.Button3Click();
    }
    // Each window must be opened and grabbed once per language, six shots in all.
    EXPECT_EQ(shots, (std::set<std::string>{"champions-opened-en", "options-opened-en",
                                            "about-opened-en", "champions-opened-ru",
                                            "options-opened-ru", "about-opened-ru"}));
    form.close();
}

} // namespace
