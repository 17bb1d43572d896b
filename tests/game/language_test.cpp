/*
 * Checks that a language switch reaches the main window and the options window at once. The checks
 * cover button captions, titles, the application name, hints, radio items, and the composited flag
 * and caption pictures. The fixture builds both windows on one ProgramState and ServiceSession,
 * applies language index 0, mirrors it in the radio group and passes the intro, so every test
 * starts on the game screen with no started sounds recorded. Tests switch by clicking radio items,
 * calling SetItemIndex or calling SwitchLanguage, and TearDown returns to index 0 so the global
 * language does not carry into the next test.
 */
#include "game/main_window.h"
#include "online/service_session.h"
#include "platform/fonts.h"
#include "ui/language_switch.h"

#include "platform/picture_box.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "ui/media.h"
#include "ui/options_window.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window and the options window as the program has them: the switch tells each
// window, and each sets its own texts.
class LanguageTest : public testing::Test {
protected:
    // The options window is built second because it takes a pointer to the main window. Passing
    // the intro with ImageZClick is what puts a caption picture on screen;
    // DuringTheIntroTheCaptionWaitsForTheGameScreen shows it stays null before that.
    void SetUp() override {
        // The language index is global, so it is reset before any window reads it.
        SetLanguageIndex(0);
        main = std::make_unique<TForm1>(program, session);
        options = std::make_unique<TFormOpt>(program, main.get());
        // Start-up: the language is applied, then the radio group shows it; the game screen
        // is shown, so what follows the language is on screen.
        ApplyLanguage();
        options->SetItemIndex(LanguageIndex());
        main->ImageZClick();
        // Start-up may start sounds; clearing them lets tests compare StartedSounds against only
        // what they trigger.
        ClearStartedSounds();
    }

    // The windows go first, options before the main window it points to, and only then is the
    // global language put back to index 0.
    void TearDown() override {
        options.reset();
        main.reset();
        SwitchLanguage(0);
    }

    // i must be 0 to 3, mapping to Button1 through Button4.
    TZarnSuperButton* Button(int i) const {
        TZarnSuperButton* buttons[] = {main->Button1(), main->Button2(), main->Button3(),
                                       main->Button4()};
        return buttons[i];
    }
    // i must be 0 to 4, in the order WT, An, GP, St, Hp.
    PictureBox* Icon(int i) const {
        PictureBox* icons[] = {main->ImageWT(), main->ImageAn(), main->ImageGP(), main->ImageSt(),
                               main->ImageHp()};
        return icons[i];
    }

    // Radio buttons come in findChildren order; the tests treat index 0 as the English item and 1
    // as the Russian one.
    QRadioButton* Item(int index) {
        const auto items = options->RadioGroup1->findChildren<QRadioButton*>();
        return items.at(index);
    }

    // The picture a control shows when pictureName is drawn over background.
    static QImage Expected(const QWidget* control, const QImage& background,
                           const QString& pictureName) {
        // The background is drawn shifted by the control's position, so only the slice under the
        // control lands in the image, and the PNG is drawn on top at the control's origin. For
        // example, a control at (178, 0) draws the background at (-178, 0).
        QImage out(control->size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.drawImage(-control->x(), -control->y(), background);
        p.drawImage(0, 0, PngResourceImage(pictureName));
        return out;
    }

    // program is declared first because session is initialised with it, and members are destroyed
    // in reverse order.
    ProgramState program;
    ServiceSession session{program};
    std::unique_ptr<TForm1> main;
    std::unique_ptr<TFormOpt> options;
};

TEST_F(LanguageTest, StartsInEnglish) {
    EXPECT_EQ(Button(0)->text(), QStringLiteral("New Game"));
    EXPECT_EQ(Button(3)->text(), QStringLiteral("About"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zentiro"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Zentiro"));
    EXPECT_EQ(main->ImLost()->Hint(), QStringLiteral("Available cells"));
    EXPECT_EQ(Icon(1)->Hint(), QStringLiteral("Download \"Zentiro.apk\""));
    EXPECT_EQ(Icon(2)->Hint(), QStringLiteral("\"Zentiro\" on Google Play!"));
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(options->ItemIndex(), 0);
    EXPECT_EQ(options->ItemText(1), QStringLiteral("Russian"));
    EXPECT_EQ(options->Image1->Picture(),
              Expected(options->Image1, DialogBackground(), QStringLiteral("FlagEng")));
    EXPECT_EQ(main->ImCaption()->Picture(),
              Expected(main->ImCaption(), MainBackground(), QStringLiteral("CapENG")));
}

// Clicks the Russian item while the dialog is open: the dialog stays open, every text changes
// without reopening either window, exactly one WZv2 sound starts, and clicking the English item
// switches back.
TEST_F(LanguageTest, ChoosingRussianChangesEverythingAtOnce) {
    options->show();
    QTest::mouseClick(Item(1), Qt::LeftButton);
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(LanguageIndex(), 1);

    const char* captions[] = {"Новая игра", "Чемпионы", "Настройки", "О программе"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Button(i)->text(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Зентиро"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Зентиро"));
    EXPECT_EQ(main->ImLost()->Hint(), QStringLiteral("Осталось свободных клеток"));
    // This hint keeps the same English text under Russian.
    EXPECT_EQ(Icon(0)->Hint(), QStringLiteral("World Top Ten"));
    // The package keeps its English name; the store hint uses the current one.
    EXPECT_EQ(Icon(1)->Hint(), QStringLiteral("Скачать \"Zentiro.apk\""));
    EXPECT_EQ(Icon(2)->Hint(), QStringLiteral("\"Зентиро\" на Google Play!"));
    EXPECT_EQ(Icon(3)->Hint(), QStringLiteral("Статистика"));
    EXPECT_EQ(Icon(4)->Hint(), QStringLiteral("Помощь"));

    EXPECT_EQ(options->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(options->RadioGroup1->title(), QStringLiteral("Язык"));
    EXPECT_EQ(options->ItemText(0), QStringLiteral("Английский"));
    EXPECT_EQ(options->ItemText(1), QStringLiteral("Русский"));
    EXPECT_EQ(options->Image1->Picture(),
              Expected(options->Image1, DialogBackground(), QStringLiteral("FlagRus")));
    EXPECT_EQ(main->ImCaption()->Picture(),
              Expected(main->ImCaption(), MainBackground(), QStringLiteral("CapRUS")));
    EXPECT_EQ(StartedSounds(), QStringList{QStringLiteral("WZv2")});

    QTest::mouseClick(Item(0), Qt::LeftButton);
    EXPECT_EQ(LanguageIndex(), 0);
    EXPECT_EQ(Button(2)->text(), QStringLiteral("Options"));
}

// A second main window built on its own program still has its intro up, so the switch leaves its
// caption null. Passing the intro draws the Russian caption, and a later switch redraws it in
// English.
TEST_F(LanguageTest, DuringTheIntroTheCaptionWaitsForTheGameScreen) {
    ProgramState freshProgram;
    ServiceSession freshSession(freshProgram);
    TForm1 fresh(freshProgram, freshSession);
    SwitchLanguage(1);
    EXPECT_TRUE(fresh.ImCaption()->Picture().isNull());
    fresh.ImageZClick();
    EXPECT_TRUE(fresh.ImCaption()->isVisibleTo(&fresh));
    EXPECT_EQ(fresh.ImCaption()->Picture(),
              Expected(fresh.ImCaption(), MainBackground(), QStringLiteral("CapRUS")));
    SwitchLanguage(0);
    EXPECT_EQ(fresh.ImCaption()->Picture(),
              Expected(fresh.ImCaption(), MainBackground(), QStringLiteral("CapENG")));
}

// With IntroShown false on the shared program, the choice still switches every text but starts no
// sound.
TEST_F(LanguageTest, ChoiceDuringIntroIsSilent) {
    program.IntroShown = false;
    options->SetItemIndex(1);
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_EQ(Button(0)->text(), QStringLiteral("Новая игра"));
    EXPECT_TRUE(StartedSounds().isEmpty());
}

TEST_F(LanguageTest, SelectingTheCurrentItemAgainDoesNothing) {
    options->SetItemIndex(0);
    EXPECT_TRUE(StartedSounds().isEmpty());
}

TEST_F(LanguageTest, WindowsCreatedLaterFollowToo) {
    // A TFormOpt built from the program alone, with no main window, is still reached by
    // SwitchLanguage.
    TFormOpt separate(program);
    SwitchLanguage(1);
    EXPECT_EQ(separate.windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(separate.ItemText(0), QStringLiteral("Английский"));
    EXPECT_EQ(Button(0)->text(), QStringLiteral("Новая игра"));
}

TEST_F(LanguageTest, OkPlaysClickAndCloses) {
    options->show();
    // Clicking Button1 hides the dialog and starts exactly one WZv2 sound.
    QTest::mouseClick(options->Button1, Qt::LeftButton);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(StartedSounds(), QStringList{QStringLiteral("WZv2")});
}

TEST_F(LanguageTest, EscapeCloses) {
    options->show();
    // Escape closes the dialog whether the dialog itself or Button1 has the key.
    QTest::keyClick(options.get(), Qt::Key_Escape);
    EXPECT_FALSE(options->isVisible());
    options->show();
    QTest::keyClick(options->Button1, Qt::Key_Escape);
    EXPECT_FALSE(options->isVisible());
}

TEST_F(LanguageTest, ShowingSetsFontsAndCaption) {
    // Fonts are set on showing; the title is English because SetUp left index 0.
    options->show();
    EXPECT_EQ(options->RadioGroup1->font(), LayoutFont("Comic Sans MS", 20, true));
    EXPECT_EQ(options->Button1->font(), LayoutFont("Comic Sans MS", 24));
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Options"));
}

} // namespace
