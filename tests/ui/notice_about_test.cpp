/*
 * Tests the notice and about dialogs without a person clicking. Modal::SetWindowHandler receives
 * each modal window while it is shown, so a handler can record its state or click on it.
 * Modal::History, OpenedAddresses and StartedSounds record shown windows, addresses handed to the
 * shell, and sounds. DialogTest clears these records before each test. Its TearDown removes the
 * handler, clears Rng's scripted values and goes back to language 0. Rng::Script fixes the random
 * pick of the site.
 */
#include "ui/about_window.h"
#include "ui/notice_window.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "core/random.h"
#include "platform/ansi_text.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "ui/words.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString Decipher(const char* enciphered) {
    // Runs the enciphered constant through CipherDecode with kEndpointKey, then FromAnsi. Tests
    // compare what the dialogs display against this result instead of literal text.
    return FromAnsi(CipherDecode(enciphered, kEndpointKey));
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Modal::ClearHistory();
        ClearOpenedAddresses();
        ClearStartedSounds();
    }
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        Rng::ClearScript();
        SetLanguageIndex(0);
    }
};

// What a notice window looked like while it was open.
struct NoticeSeen {
    int width = 0;
    int buttonWidth = 0;
    bool label1 = false, label2 = false, label3 = false;
    QString text1, text2, text3;
    QString caption;
};

NoticeSeen ShowAndLook(const QString& t1, const QString& t2, const QString& link) {
    NoticeSeen seen;
    // The handler copies everything while the window is open, since the notice is deleted after it
    // closes. A failed ASSERT_NE returns only from the lambda.
    Modal::SetWindowHandler([&seen](QWidget* window) {
        auto* notice = qobject_cast<TFormLink*>(window);
        ASSERT_NE(notice, nullptr);
        seen.width = notice->width();
        seen.buttonWidth = notice->Button1()->width();
        seen.label1 = notice->Label1()->isVisible();
        seen.label2 = notice->Label2()->isVisible();
        seen.label3 = notice->Label3()->isVisible();
        seen.text1 = notice->Label1()->text();
        seen.text2 = notice->Label2()->text();
        seen.text3 = notice->Label3()->text();
        seen.caption = notice->windowTitle();
    });
    ShowNotice(t1, t2, link);
    return seen;
}

TEST_F(DialogTest, NoticeWidensOnlyAboveFiftyCharacters) {
    const QString fifty(50, QLatin1Char('a'));
    const QString fiftyOne(51, QLatin1Char('a'));
    struct Case {
        QString t1, t2, link;
        int width;
    };
    // The notice is 400 wide while each text is at most 50 characters. It is 620 once any one of
    // the three reaches 51. The button is always 10 px narrower than the window.
    for (const Case& c : {Case{fifty, fifty, fifty, 400}, Case{fiftyOne, "", "", 620},
                          Case{"x", fiftyOne, "", 620}, Case{"x", "", fiftyOne, 620}}) {
        const NoticeSeen seen = ShowAndLook(c.t1, c.t2, c.link);
        EXPECT_EQ(seen.width, c.width);
        EXPECT_EQ(seen.buttonWidth, c.width - 10);
        EXPECT_EQ(seen.caption, "Attention");
    }
}

TEST_F(DialogTest, NoticeShowsOnlyTheTextsItHas) {
    // Labels whose text is empty are hidden.
    NoticeSeen seen = ShowAndLook("Only one", "", "");
    EXPECT_TRUE(seen.label1);
    EXPECT_FALSE(seen.label2);
    EXPECT_FALSE(seen.label3);
    EXPECT_EQ(seen.text1, "Only one");

    seen = ShowAndLook("One", "Two", "http://news.example/");
    EXPECT_TRUE(seen.label1 && seen.label2 && seen.label3);
    EXPECT_EQ(seen.text2, "Two");
    EXPECT_EQ(seen.text3, "http://news.example/");
}

TEST_F(DialogTest, NoticeLinkOpensAndWindowStaysUntilOk) {
    QPointer<TFormLink> shown;
    bool openAfterLinkClick = false;
    // Clicking the link label opens its address and leaves the window open; only OK closes it.
    Modal::SetWindowHandler([&](QWidget* window) {
        shown = qobject_cast<TFormLink*>(window);
        QTest::mouseClick(shown->Label3(), Qt::LeftButton);
        openAfterLinkClick = shown->isVisible();
        QTest::mouseClick(shown->Button1(), Qt::LeftButton);
    });
    ShowNotice("News", "", "http://news.example/page");
    EXPECT_EQ(OpenedAddresses(), QStringList{"http://news.example/page"});
    EXPECT_TRUE(openAfterLinkClick);
    // Flushing deferred deletes turns the QPointer null, showing that the window deleted itself on
    // closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()); // destroyed on closing
}

TEST_F(DialogTest, NoticeClosesOnEscapeAndEachCallIsANewWindow) {
    std::vector<QWidget*> windows;
    // Escape hides each window. Two calls give two windows and two history entries.
    Modal::SetWindowHandler([&](QWidget* window) {
        windows.push_back(window);
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    });
    ShowNotice("first");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShowNotice("second");
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_EQ(Modal::History().size(), 2u);
}

TEST_F(DialogTest, AboutOpensItsSiteAndMailThroughTheShell) {
    TFormAbout about;
    // Scripted value 1 makes the about box pick the second site constant.
    Rng::Script({1});
    Modal::SetWindowHandler([](QWidget* window) {
        auto* form = qobject_cast<TFormAbout*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->RxGIFAn1()->Animating());
        QTest::mouseClick(form->LabelSite(), Qt::LeftButton);
        QTest::mouseClick(form->LabelMail(), Qt::LeftButton);
    });
    Modal::Run(&about);

    const QString site = Decipher(kSiteAddress2Enc);
    const QString mail = Decipher(kMailAddressEnc);
    EXPECT_EQ(about.LabelSite()->text(), site);
    EXPECT_EQ(about.LabelMail()->text(), mail);
    const QStringList opened = OpenedAddresses();
    ASSERT_EQ(opened.size(), 2);
    // The site is opened in fully encoded URL form. The mail goes out as a mailto address with a
    // subject, and its body is a percent-encoded carriage return.
    EXPECT_EQ(opened[0], QUrl(site).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(opened[1].startsWith("mailto:" + mail + "?subject=")) << opened[1].toStdString();
    EXPECT_TRUE(opened[1].endsWith("&body=%0d", Qt::CaseInsensitive)) << opened[1].toStdString();
    // Each of the two label clicks starts one click sound.
    EXPECT_EQ(StartedSounds(), (QStringList{"WZv2", "WZv2"}));
    EXPECT_FALSE(about.RxGIFAn1()->Animating()); // stopped on closing
    // Opening the site and the mail shows no message box.
    for (const auto& shown : Modal::History())
        EXPECT_NE(shown.kind, "message");
}

TEST_F(DialogTest, AboutShowsTheLanguageAndARandomSite) {
    TFormAbout about;
    // The same dialog object is run twice and follows the language and scripted pick current at
    // each Run.
    SetLanguageIndex(1);
    Rng::Script({0});
    Modal::Run(&about);
    EXPECT_EQ(about.windowTitle(), QStringLiteral(u"О программе"));
    EXPECT_EQ(about.Label02()->text(), QStringLiteral(u"9 Мая, 2020"));
    EXPECT_EQ(about.LabelSite()->text(), Decipher(kSiteAddress1Enc));

    SetLanguageIndex(0);
    Rng::Script({1});
    Modal::Run(&about);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.Label02()->text(), "9 May, 2020");
    EXPECT_EQ(about.Label01()->text(), "V 2.2");
    EXPECT_EQ(about.LabelSite()->text(), Decipher(kSiteAddress2Enc));
}

} // namespace
