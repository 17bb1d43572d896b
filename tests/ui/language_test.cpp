/*
 * Checks that a language switch updates every registered control at once. SetUp builds a window of
 * buttons and picture boxes and hands them, with an options dialog, to SetLanguageTargets. It then
 * applies the current language and syncs the radio group to it. Tests change the language by
 * clicking radio items, by calling SetItemIndex, or by setting the index and calling
 * ApplyLanguage. They then compare captions, hints, titles, composed pictures and the sounds
 * recorded by the sound module. TearDown clears the targets and resets index 0, so every test
 * starts in English.
 */
#include "platform/fonts.h"
#include "ui/language.h"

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

// A stand-in for the main window with the controls the switch touches.
struct MainWindowControls {
    // Parent of every control below, so destroying the window destroys them all; the raw pointers
    // in this struct own nothing.
    QWidget window;
    TZarnSuperButton* buttons[4];
    PictureBox* imCaption;
    PictureBox* imLost;
    // SetUp passes these in this order, so index 0 becomes imageWT and index 4 becomes imageHp.
    PictureBox* icons[5]; // WT, An, GP, St, Hp

    MainWindowControls() {
        // Same size as the main background, so Expected can crop the part under any control from
        // it.
        window.resize(700, 420);
        for (int i = 0; i < 4; ++i) {
            buttons[i] = new TZarnSuperButton(&window);
            // The four buttons stack 45 px apart at x 10: their tops are at y 185, 230, 275 and
            // 320.
            buttons[i]->setGeometry(10, 185 + 45 * i, 150, 45);
        }
        imCaption = new PictureBox(&window);
        imCaption->setGeometry(178, 0, 344, 50);
        imLost = new PictureBox(&window);
        imLost->setGeometry(540, 80, 150, 100);
        for (int i = 0; i < 5; ++i) {
            icons[i] = new PictureBox(&window);
            // Three icons per row: i = 3 lands at (10, 130) and i = 4 at (60, 130).
            icons[i]->setGeometry(10 + 50 * (i % 3), 80 + 50 * (i / 3), 48, 48);
        }
    }
};

class LanguageTest : public testing::Test {
protected:
    void SetUp() override {
        // Reset before any form is built, so the forms never see a language left behind by an
        // earlier test.
        SetLanguageIndex(0);
        main = std::make_unique<MainWindowControls>();
        // The options dialog is a Qt child of the main window, like the other targets.
        options = std::make_unique<TFormOpt>(&main->window);
        LanguageTargets targets;
        targets.mainWindow = &main->window;
        for (int i = 0; i < 4; ++i)
            targets.buttons[i] = main->buttons[i];
        targets.imCaption = main->imCaption;
        targets.imLost = main->imLost;
        targets.imageWT = main->icons[0];
        targets.imageAn = main->icons[1];
        targets.imageGP = main->icons[2];
        targets.imageSt = main->icons[3];
        targets.imageHp = main->icons[4];
        targets.options = options.get();
        // From here on ApplyLanguage writes into exactly these controls.
        SetLanguageTargets(targets);
        // Start-up: the language is applied, then the radio group shows it.
        options->SetIntroShown([this] { return introShown; });
        ApplyLanguage();
        options->SetItemIndex(LanguageIndex());
        // Sounds triggered during start-up are dropped, so StartedSounds in a test lists only what
        // that test caused.
        ClearStartedSounds();
    }

    void TearDown() override {
        // With no targets registered, a later ApplyLanguage touches none of this fixture's
        // controls after `main` is destroyed.
        SetLanguageTargets({});
        SetLanguageIndex(0);
    }

    QRadioButton* Item(int index) {
        // Assumes findChildren returns the radio buttons in item order; at() asserts when the
        // index is out of range.
        const auto items = options->RadioGroup1->findChildren<QRadioButton*>();
        return items.at(index);
    }

    // The picture a control shows when pictureName is drawn over background.
    static QImage Expected(const QWidget* control, const QImage& background,
                           const QString& pictureName) {
        // Builds the expected picture in three steps: start transparent at the control's size,
        // draw the window background shifted by the control's position, then draw the PNG at the
        // origin. For imCaption at (178, 0), the background is drawn at (-178, 0).
        QImage out(control->size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.drawImage(-control->x(), -control->y(), background);
        p.drawImage(0, 0, PngResourceImage(pictureName));
        return out;
    }

    // Read through the lambda at each selection, so a test that sets this to false makes later
    // choices count as made during the intro.
    bool introShown = true;
    std::unique_ptr<MainWindowControls> main;
    std::unique_ptr<TFormOpt> options;
};

TEST_F(LanguageTest, StartsInEnglish) {
    EXPECT_EQ(main->buttons[0]->text(), QStringLiteral("New Game"));
    EXPECT_EQ(main->buttons[3]->text(), QStringLiteral("About"));
    EXPECT_EQ(main->window.windowTitle(), QStringLiteral("Zentiro"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Zentiro"));
    EXPECT_EQ(main->imLost->Hint(), QStringLiteral("Available cells"));
    // The download hint for the package uses the fixed English package name.
    EXPECT_EQ(main->icons[1]->Hint(), QStringLiteral("Download \"Zentiro.apk\""));
    EXPECT_EQ(main->icons[2]->Hint(), QStringLiteral("\"Zentiro\" on Google Play!"));
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(options->ItemIndex(), 0);
    EXPECT_EQ(options->ItemText(1), QStringLiteral("Russian"));
    // The flag is composed over the dialog background, not the main one.
    EXPECT_EQ(options->Image1->Picture(),
              Expected(options->Image1, DialogBackground(), QStringLiteral("FlagEng")));
    EXPECT_EQ(main->imCaption->Picture(),
              Expected(main->imCaption, MainBackground(), QStringLiteral("CapENG")));
}

TEST_F(LanguageTest, ChoosingRussianChangesEverythingAtOnce) {
    options->show();
    // A real click on item 1 selects the second language. The dialog stays open and a single click
    // sound plays.
    QTest::mouseClick(Item(1), Qt::LeftButton);
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(LanguageIndex(), 1);

    const char* captions[] = {"Новая игра", "Чемпионы", "Настройки", "О программе"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(main->buttons[i]->text(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(main->window.windowTitle(), QStringLiteral("Зентиро"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Зентиро"));
    EXPECT_EQ(main->imLost->Hint(), QStringLiteral("Осталось свободных клеток"));
    EXPECT_EQ(main->icons[0]->Hint(), QStringLiteral("World Top Ten"));
    // The package keeps its English name; the store hint uses the current one.
    EXPECT_EQ(main->icons[1]->Hint(), QStringLiteral("Скачать \"Zentiro.apk\""));
    EXPECT_EQ(main->icons[2]->Hint(), QStringLiteral("\"Зентиро\" на Google Play!"));
    EXPECT_EQ(main->icons[3]->Hint(), QStringLiteral("Статистика"));
    EXPECT_EQ(main->icons[4]->Hint(), QStringLiteral("Помощь"));

    EXPECT_EQ(options->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(options->RadioGroup1->title(), QStringLiteral("Язык"));
    EXPECT_EQ(options->ItemText(0), QStringLiteral("Английский"));
    EXPECT_EQ(options->ItemText(1), QStringLiteral("Русский"));
    EXPECT_EQ(options->Image1->Picture(),
              Expected(options->Image1, DialogBackground(), QStringLiteral("FlagRus")));
    EXPECT_EQ(main->imCaption->Picture(),
              Expected(main->imCaption, MainBackground(), QStringLiteral("CapRUS")));
    EXPECT_EQ(StartedSounds(), QStringList{QStringLiteral("WZv2")});

    // Clicking item 0 switches back, and captions return to English at once.
    QTest::mouseClick(Item(0), Qt::LeftButton);
    EXPECT_EQ(LanguageIndex(), 0);
    EXPECT_EQ(main->buttons[2]->text(), QStringLiteral("Options"));
}

TEST_F(LanguageTest, ChoiceDuringIntroIsSilent) {
    // With the intro not yet shown, the language still changes but no sound is started.
    introShown = false;
    options->SetItemIndex(1);
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_EQ(main->buttons[0]->text(), QStringLiteral("Новая игра"));
    EXPECT_TRUE(StartedSounds().isEmpty());
}

TEST_F(LanguageTest, SelectingTheCurrentItemAgainDoesNothing) {
    // Item 0 is already selected, so setting it again starts no sound.
    options->SetItemIndex(0);
    EXPECT_TRUE(StartedSounds().isEmpty());
}

TEST_F(LanguageTest, DestroyedTargetsAreSkipped) {
    // One button is deleted at once; the caption is deleted through the deferred-delete queue,
    // which is flushed next. Both are gone before ApplyLanguage runs. The test expects no crash
    // and the surviving button still translated.
    delete main->buttons[1];
    main->imCaption->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetLanguageIndex(1);
    ApplyLanguage();
    EXPECT_EQ(main->buttons[0]->text(), QStringLiteral("Новая игра"));
}

TEST_F(LanguageTest, OkPlaysClickAndCloses) {
    options->show();
    // OK starts the click sound and hides the dialog.
    QTest::mouseClick(options->Button1, Qt::LeftButton);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(StartedSounds(), QStringList{QStringLiteral("WZv2")});
}

TEST_F(LanguageTest, EscapeCloses) {
    options->show();
    QTest::keyClick(options.get(), Qt::Key_Escape);
    EXPECT_FALSE(options->isVisible());
    options->show();
    // Escape closes the dialog whether it is sent to the form or to its OK button.
    QTest::keyClick(options->Button1, Qt::Key_Escape);
    EXPECT_FALSE(options->isVisible());
}

TEST_F(LanguageTest, ShowingSetsFontsAndCaption) {
    options->show();
    // Showing the dialog sets a bold 20 px group font and a 24 px button font, and keeps the
    // English title.
    EXPECT_EQ(options->RadioGroup1->font(), LayoutFont("Comic Sans MS", 20, true));
    EXPECT_EQ(options->Button1->font(), LayoutFont("Comic Sans MS", 24));
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Options"));
}

} // namespace
