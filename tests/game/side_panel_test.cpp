/*
 * Tests SidePanel on a 700 x 420 window of picture boxes and two GIF players placed at fixed
 * positions. The fixture points the statistics and World Top Ten addresses at unreachable URLs and
 * builds the session and then the panel over the controls. It clears the modal, browser and sound
 * recorders so that each test reads only its own entries. Tests click the icons with QTest or call
 * the click handlers directly. They then check Modal::History, OpenedAddresses, StartedSounds and
 * the drawn pictures and hints.
 */
#include "game/side_panel.h"

#include "core/rules.h"

#include "online/service_session.h"

#include "build_settings.h"
#include "club/stat_window.h"
#include "core/cipher.h"
#include "core/random.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/file_system.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"
#include "ui/notice_window.h"
#include "ui/words.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The parent window owns the box, so Qt deletes it together with the fixture's window.
PictureBox* Box(QWidget* parent, int x, int y, int w, int h) {
    auto* box = new PictureBox(parent);
    box->setGeometry(x, y, w, h);
    return box;
}

class SidePanelTest : public ::testing::Test {
protected:
    // The controls must exist before the panel is built on them, and the session before the panel,
    // which takes it by reference.
    void SetUp() override {
        window.resize(700, 420);
        controls.ImName = Box(&window, 540, 190, 150, 50);
        controls.ImageWT = Box(&window, 10, 80, 48, 48);
        controls.ImageAn = Box(&window, 60, 80, 48, 48);
        controls.ImageSt = Box(&window, 110, 80, 48, 48);
        controls.ImAc = Box(&window, 10, 130, 48, 48);
        controls.ImageGP = Box(&window, 60, 130, 48, 48);
        controls.ImageHp = Box(&window, 110, 130, 48, 48);
        controls.RxGIFAn1 = new GifPlayer(&window);
        controls.RxGIFAn1->setGeometry(555, 246, 124, 169);
        controls.RxGIFAn2 = new GifPlayer(&window);
        controls.RxGIFAn2->setGeometry(545, 260, 143, 143);
        window.show();
        // Nothing listens at the statistics address.
        program.SettingsValues.StatAddress = Enciphered(UnreachableUrl("/stat"), kEndpointKey);
        program.SettingsValues.WorldTopTenAddress =
            Enciphered(UnreachableUrl("/wtt"), kEndpointKey);
        // The session is made only after both addresses are set in program.
        session = std::make_unique<ServiceSession>(program);
        panel = std::make_unique<SidePanel>(controls, program, *session);
        // These recorders are shared by all tests, so they are cleared last, after the panel is
        // built.
        Modal::ClearHistory();
        ClearOpenedAddresses();
        ClearStartedSounds();
    }
    // Resets the globals that later tests share: the modal window hook, any scripted random values
    // and the program folder.
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        Rng::ClearScript();
        SetProgramFolder(QString());
    }

    // The texts of the notices shown meanwhile.
    QStringList NoticesDuring(const std::function<void()>& action) {
        // The hook captures texts by reference, so it is removed before texts goes out of scope.
        QStringList texts;
        Modal::SetWindowHandler([&texts](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window))
                texts << notice->Label1()->text();
        });
        action();
        Modal::SetWindowHandler(nullptr);
        return texts;
    }

    // Members are destroyed in reverse order, so the panel and session go before the window
    // deletes the boxes they use.
    QWidget window;
    SidePanelControls controls;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    std::unique_ptr<SidePanel> panel;
};

// The result must be the largest font height at which the text still fits: height fits, and height
// + 1 is too wide. Twelve W's force a height below ScrollFontHeight, while "Al" keeps the full
// height.
TEST_F(SidePanelTest, ScrollNameShrinksUntilItFits) {
    // The 1 x 1 image only gives the Canvas a target, so text can be measured with the same font
    // settings.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    Canvas canvas(&scratch);
    canvas.font.family = QStringLiteral("Comic Sans MS");
    canvas.font.bold = canvas.font.italic = true;
    auto width = [&canvas](const QString& text, int height) {
        canvas.font.height = height;
        return canvas.TextWidth(text);
    };

    const QString wide(12, QLatin1Char('W'));
    const int height = panel->ScrollNameHeight(wide);
    EXPECT_LT(height, SidePanel::ScrollFontHeight);
    EXPECT_LE(width(wide, height), SidePanel::ScrollNameWidth);
    EXPECT_GT(width(wide, height + 1), SidePanel::ScrollNameWidth);

    EXPECT_EQ(panel->ScrollNameHeight(QStringLiteral("Al")), SidePanel::ScrollFontHeight);
}

TEST_F(SidePanelTest, ScrollShowsTheFigureOfTheSexAndTheIcons) {
    panel->SetLinks(QString(), QString());
    // true shows and animates RxGIFAn1 and hides RxGIFAn2; the empty store link keeps ImageGP
    // hidden.
    panel->ShowChampionScroll(true, QStringLiteral("Ann         "), QStringLiteral("250"));
    EXPECT_TRUE(controls.RxGIFAn1->isVisible());
    EXPECT_TRUE(controls.RxGIFAn1->Animating());
    EXPECT_FALSE(controls.RxGIFAn2->isVisible());
    EXPECT_FALSE(controls.RxGIFAn2->Animating());
    EXPECT_TRUE(controls.ImageAn->isVisible());
    EXPECT_TRUE(controls.ImageHp->isVisible());
    EXPECT_FALSE(controls.ImageGP->isVisible()); // no store link
    EXPECT_TRUE(controls.ImAc->isVisible());

    // copy() takes a snapshot of its own, so later drawing into the box cannot change it.
    const QImage male = controls.ImName->Picture().copy();
    panel->SetLinks(QString(), QStringLiteral("http://store.example/z"));
    panel->ShowChampionScroll(false, QStringLiteral("Ann"), QStringLiteral("250"));
    EXPECT_FALSE(controls.RxGIFAn1->isVisible());
    EXPECT_TRUE(controls.RxGIFAn2->isVisible());
    EXPECT_TRUE(controls.RxGIFAn2->Animating());
    EXPECT_TRUE(controls.ImageGP->isVisible());
    // Trailing blanks are not drawn: the same scroll either way.
    EXPECT_EQ(controls.ImName->Picture(), male);

    // A different name must change the drawn scroll.
    panel->ShowChampionScroll(false, QStringLiteral("Bob"), QStringLiteral("250"));
    EXPECT_NE(controls.ImName->Picture(), male);
}

// States 1 to 3 each set their own hint, and each picture must differ from the one before. The
// first comparison is against a null image.
TEST_F(SidePanelTest, AccountLampFollowsTheClubState) {
    struct Case {
        std::uint8_t state;
        const Word* hint;
    };
    QImage previous;
    for (const Case& c :
         {Case{1, &WNotLoggedIn}, Case{2, &WGameNotOnRating}, Case{3, &WGameOnRating}}) {
        panel->ShowAccountLamp(c.state);
        EXPECT_EQ(controls.ImAc->Hint(), W(*c.hint));
        EXPECT_NE(controls.ImAc->Picture(), previous);
        previous = controls.ImAc->Picture().copy();
    }
}

// A closed tournament gives a message and an open one shows TFormServerRead. Each click plays
// WZv2.
TEST_F(SidePanelTest, WorldTopTenIconOpensTheViewOrExplainsAPause) {
    program.WorldTopTenOpen = false;
    QTest::mouseClick(controls.ImageWT, Qt::LeftButton);
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].kind, "message");
    EXPECT_EQ(Modal::History()[0].text, "World Top Ten Tournament is temporarily unavailable");

    program.WorldTopTenOpen = true;
    QTest::mouseClick(controls.ImageWT, Qt::LeftButton);
    ASSERT_EQ(Modal::History().size(), 2u);
    EXPECT_EQ(Modal::History()[1].kind, "window");
    EXPECT_EQ(Modal::History()[1].text, "TFormServerRead");
    EXPECT_EQ(StartedSounds(), (QStringList{"WZv2", "WZv2"}));
}

TEST_F(SidePanelTest, ChartIconOpensTheStatisticsWindow) {
    // Nothing listens at the statistics address: the window opens all the same.
    QString shownCell;
    // The hook reads cell (1, 1) while the statistics window is shown.
    Modal::SetWindowHandler([&shownCell](QWidget* window) {
        if (auto* stat = qobject_cast<TFStat*>(window))
            shownCell = stat->Cell(1, 1);
    });
    QTest::mouseClick(controls.ImageSt, Qt::LeftButton);
    Modal::SetWindowHandler(nullptr);
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].text, "TFStat");
    EXPECT_EQ(shownCell, "No Connect");
    EXPECT_EQ(StartedSounds().first(), "WZv2");
}

// The guarded panel is given a GameState. Resetting the unguarded panel leaves only the guarded
// one answering clicks on the shared controls. While Busy is set, none of the four icons may
// record a window or a sound; once it is cleared, a single click records one entry.
TEST_F(SidePanelTest, IconsIgnoreClicksWhileTheBoardIsBusy) {
    GameState game;
    SidePanel guarded(controls, program, *session, &game);
    panel.reset(); // only the guarded panel answers
    program.WorldTopTenOpen = false;
    game.Busy = true;
    for (PictureBox* icon : {controls.ImageWT, controls.ImageSt, controls.ImAc, controls.ImageHp})
        QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_TRUE(Modal::History().empty());
    EXPECT_TRUE(StartedSounds().isEmpty());
    game.Busy = false;
    QTest::mouseClick(controls.ImageWT, Qt::LeftButton);
    EXPECT_EQ(Modal::History().size(), 1u);
}

// With both links empty, each icon explains the missing link in a notice and opens no address.
TEST_F(SidePanelTest, MissingLinksAreExplained) {
    panel->SetLinks(QString(), QString());
    EXPECT_EQ(NoticesDuring([this] { panel->ImageAnClick(); }),
              QStringList{"\"Zentiro\" in Apk are temporarily unavailable!"});
    EXPECT_EQ(NoticesDuring([this] { panel->ImageGPClick(); }),
              QStringList{"\"Zentiro\" on Google Play are temporarily unavailable!"});
    EXPECT_TRUE(OpenedAddresses().isEmpty());
}

// The scripted random values pick the help address. The first help click takes 1 and opens the
// second help address; the next takes 0 and opens the first.
TEST_F(SidePanelTest, StoreAndHelpOpenInTheBrowser) {
    panel->SetLinks(QString(), QStringLiteral("https://store.example/zentiro"));
    panel->ImageGPClick();
    Rng::Script({1, 0});
    panel->ImageHpClick();
    panel->ImageHpClick();
    const QStringList expected = {
        "https://store.example/zentiro",
        QUrl(FromAnsi(CipherDecode(kHelpAddress2Enc, kEndpointKey))).toString(QUrl::FullyEncoded),
        QUrl(FromAnsi(CipherDecode(kHelpAddress1Enc, kEndpointKey))).toString(QUrl::FullyEncoded)};
    EXPECT_EQ(OpenedAddresses(), expected);
}

// Needs a real loopback server so the download can be observed. The first click has no scripted
// file, so the save is cancelled and nothing is requested. With a scripted target, the body lands
// in that file, and the second history entry is the save dialog proposing "Zentiro.apk".
TEST_F(SidePanelTest, DownloadGoesToTheChosenFile) {
    TestHttpServer server;
    server.Get("/files/Zentiro.apk", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("APK BYTES", "application/octet-stream");
    });
    server.Start();
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    const QString target = dir.filePath(QStringLiteral("saved.apk"));

    panel->SetLinks(server.Url("/files/Zentiro.apk"), QString());
    panel->ImageAnClick(); // cancelled: nothing fetched
    EXPECT_TRUE(server.Requests().empty());

    Modal::ScriptFile(target);
    panel->ImageAnClick();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("APK BYTES"));
    ASSERT_GE(Modal::History().size(), 2u);
    EXPECT_EQ(Modal::History()[1].kind, "save");
    EXPECT_EQ(Modal::History()[1].text, "Zentiro.apk");
}

// Only the last path part is proposed, with backslash-separated parts and leading dots removed, so
// "..\\..\\.bashrc" gives "bashrc". A URL ending in "/" gives an empty name, and the filter is
// built from the extension.
TEST(SidePanelDownload, ProposedNameAndFilter) {
    EXPECT_EQ(SidePanel::DownloadFileName("http://h/dir/Zentiro.apk"), "Zentiro.apk");
    EXPECT_EQ(SidePanel::DownloadFileName("http://h/..\\..\\.bashrc"), "bashrc");
    EXPECT_EQ(SidePanel::DownloadFileName("http://h/"), "");
    EXPECT_EQ(SidePanel::DownloadFilter("http://h/dir/Zentiro.apk"), "apk|*.apk|");
}

// Clicking the account icon clears OpenedAtNewGame and redraws the lamp from ClubState. RatedPlay
// gives the WGameOnRating hint, and one click sound plays.
TEST_F(SidePanelTest, AccountIconRedrawsTheLampFromTheClubState) {
    program.OpenedAtNewGame = true;
    program.Club.ClubState = ClubValues::RatedPlay;
    QTest::mouseClick(controls.ImAc, Qt::LeftButton);
    EXPECT_FALSE(program.OpenedAtNewGame);
    EXPECT_EQ(controls.ImAc->Hint(), W(WGameOnRating));
    EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});
}

} // namespace
