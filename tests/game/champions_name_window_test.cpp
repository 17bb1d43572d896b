/*
 * Tests of the champions window and the name window. Each window is opened with Modal::Run, and
 * the window handler acts on it while it is shown, pressing keys or clicking with QTest. Each test
 * gets a temporary program folder, an empty modal history and an empty list of started sounds. The
 * window handler, the folder and the language are reset afterwards, so a test's handler or
 * language cannot reach the next test.
 */
#include "champions_install.h"
#include "files/champions_file.h"
#include "files/settings_file.h"
#include "game/champions_window.h"
#include "game/name_window.h"

#include "build_settings.h"
#include "platform/file_system.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/sound.h"
#include "support/image_checks.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolder(dir.path());
        Modal::ClearHistory();
        ClearStartedSounds();
    }
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        SetProgramFolder(QString());
        SetLanguageIndex(0);
    }
    QTemporaryDir dir;
};

// Top scores of 999999 give the widest score text. Language index 1 gives the Russian title, and
// Escape must hide the window.
TEST_F(WindowsTest, ChampionsWindowDrawsTheRowsBetweenTheirEdges) {
    InstallChampions(dir.path(), 999999);
    TFormCh window;
    SetLanguageIndex(1);
    bool closedByEscape = false;
    Modal::SetWindowHandler([&](QWidget* shown) {
        QTest::keyClick(shown, Qt::Key_Escape);
        closedByEscape = !shown->isVisible();
    });
    Modal::Run(&window);
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(window.windowTitle(), QStringLiteral(u"Чемпионы"));
    EXPECT_EQ(window.size(), QSize(460, 400));

    // The same area with only the dialog background and the scroll, so the changed box holds just
    // the drawn rows between y = 100 and 350.
    PictureBox plain;
    plain.setGeometry(window.Image1()->geometry());
    DrawOverBackground(plain, DialogBackground(), LoadPngResource("SvitokBg").ToImage());
    // Below the title: place numbers from x = 80, scores ending at x = 370 (shadow one more).
    const QRect box =
        ChangedBox(window.Image1()->Picture(), plain.Picture(), QRect(0, 100, 450, 250));
    EXPECT_GE(box.left(), 80);
    EXPECT_LE(box.left(), 86);
    EXPECT_LE(box.right(), 371);
    EXPECT_GE(box.right(), 362);

    const QImage first = window.Image1()->Picture().copy();
    // The file is replaced between openings, so a changed picture shows the rows are read at each
    // opening. Closing with Button1 plays "WZv2".
    InstallChampions(dir.path(), 500);
    Modal::SetWindowHandler([](QWidget* shown) {
        QTest::mouseClick(qobject_cast<TFormCh*>(shown)->Button1(), Qt::LeftButton);
    });
    Modal::Run(&window);
    EXPECT_NE(window.Image1()->Picture(), first); // read anew at every opening
    EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});
}

// One call of the name window's scroll handler, kept in order so a test can read the latest
// drawing's arguments.
struct ScrollCall {
    bool male;
    QString name;
    QString score;
};

class NameWindowTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        window.SetScrollHandler([this](bool male, const QString& name, const QString& score) {
            calls.push_back({male, name, score});
        });
        window.SetScore(1234);
    }
    // ProgramState is declared first so that the settings reference and the window see it
    // constructed.
    ProgramState program;
    Settings& settings = program.SettingsValues;
    TFormName window{program};
    std::vector<ScrollCall> calls;
};

// Without a new best, the sex choice is hidden, the fields sit lower and the name takes at most 12
// characters. Escape leaves the window open, and Return in the field closes it. The scroll is
// never drawn, and the name entered is saved as the player's name.
TEST_F(NameWindowTest, PlainEntryAsksOnlyForTheName) {
    settings.PlayerName = QStringLiteral("Vera");
    window.SetNewBest(false);
    Modal::SetWindowHandler([this](QWidget*) {
        EXPECT_EQ(window.Edit1()->text(), "Vera");
        EXPECT_FALSE(window.Label2()->isVisible());
        EXPECT_FALSE(window.RadioButton1()->isVisible());
        EXPECT_EQ(window.Label1()->y(), 15);
        EXPECT_EQ(window.Edit1()->y(), 45);
        EXPECT_EQ(window.Button1()->y(), 80);
        EXPECT_EQ(window.Edit1()->maxLength(), 12);
        QTest::keyClick(&window, Qt::Key_Escape); // no way out but Enter or Ok
        EXPECT_TRUE(window.isVisible());
        window.Edit1()->setText(QStringLiteral("Nadia"));
        QTest::keyClick(window.Edit1(), Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
    });
    Modal::Run(&window);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(window.NameEntered());
    EXPECT_EQ(window.EnteredName(), "Nadia");
    EXPECT_EQ(settings.PlayerName, "Nadia");
    EXPECT_EQ(window.windowTitle(), "Congratulations!");
}

// Sounds are cleared just before the key, so "WZv2" must come from Return on the focused Ok
// button.
TEST_F(NameWindowTest, EnterOnTheFocusedOkClosesLikeAClick) {
    window.SetNewBest(false);
    Modal::SetWindowHandler([this](QWidget*) {
        window.Edit1()->setText(QStringLiteral("Kira"));
        window.Button1()->setFocus();
        ClearStartedSounds();
        QTest::keyClick(window.Button1(), Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});
    });
    Modal::Run(&window);
    EXPECT_EQ(window.EnteredName(), "Kira");
}

// A new best shows the sex choice with the stored sex checked, moves the fields up and starts the
// animation. The scroll is drawn at opening without a sound. Picking the other sex stores it,
// redraws and plays "WZv2", and editing the name redraws the scroll too. The animation stops once
// the window closes.
TEST_F(NameWindowTest, NewBestOffersTheSexAndRedrawsTheScroll) {
    settings.PlayerName = QStringLiteral("Ivan");
    settings.PlayerIsMale = true;
    window.SetNewBest(true);
    Modal::SetWindowHandler([this](QWidget*) {
        EXPECT_TRUE(window.Label2()->isVisible());
        EXPECT_TRUE(window.RadioButton1()->isChecked());
        EXPECT_EQ(window.Label1()->y(), 0);
        EXPECT_EQ(window.Edit1()->y(), 25);
        EXPECT_EQ(window.Button1()->y(), 100);
        EXPECT_TRUE(window.RxGIFAnimator1()->Animating());
        EXPECT_TRUE(StartedSounds().isEmpty()); // the opening tick is silent
        ASSERT_FALSE(calls.empty());
        EXPECT_TRUE(calls.back().male);
        EXPECT_EQ(calls.back().name, "Ivan");
        EXPECT_EQ(calls.back().score, "1234");

        QTest::mouseClick(window.RadioButton2(), Qt::LeftButton);
        EXPECT_FALSE(settings.PlayerIsMale);
        EXPECT_FALSE(calls.back().male);
        EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});

        window.Edit1()->setText(QStringLiteral("Olga"));
        EXPECT_EQ(calls.back().name, "Olga");
        QTest::mouseClick(window.Button1(), Qt::LeftButton);
    });
    Modal::Run(&window);
    EXPECT_FALSE(window.RxGIFAnimator1()->Animating());
    EXPECT_EQ(settings.PlayerName, "Olga");
    EXPECT_TRUE(window.NameEntered());
}

} // namespace
