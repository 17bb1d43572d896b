// Every button of every window of the club and the small windows plays the click sound before
// it does anything else. The buttons are found in each window, so a button added later is
// checked too.

#include "build_settings.h"
#include "club/account_window.h"
#include "club/profile_window.h"
#include "club/stat_window.h"
#include "club/world_top_ten_entry.h"
#include "club/world_top_ten_view.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"
#include "ui/about_window.h"
#include "ui/notice_window.h"
#include "ui/options_window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Fixture for the click test: the test server answers every service post with an empty page, and
// the program state holds the addresses of that server and a logged-in member.
class ClickSoundTest : public ::testing::Test {
protected:
    // Routes must be registered before Start, and the server must be running before its Url values
    // are stored through Enciphered with kEndpointKey and the session is built from it.
    void SetUp() override {
        // Every service answers, with nothing in particular.
        for (const char* path : {"/club", "/wtt", "/stat"})
            server.Post(path, [](const httplib::Request&, httplib::Response& res) {
                res.set_content(std::string(), "text/html");
            });
        ServeClubPathList(server);
        server.Start();
        program.SettingsValues.WorldTopTenAddress = Enciphered(server.Url("/wtt"), kEndpointKey);
        program.SettingsValues.StatAddress = Enciphered(server.Url("/stat"), kEndpointKey);
        session = ClubSessionOf(server, program);
        // Logged in, so the member's buttons act rather than return at once.
        ClubValues& club = program.Club;
        club.ClubState = ClubValues::LoggedIn;
        club.ClubUser.Nick = "Vasya";
        club.ClubUser.Pw = "secret1";
        club.ClubUser.R04 = 50;
    }
    // Clears the modal handler so no later test inherits a handler that points at this fixture.
    void TearDown() override { Modal::SetWindowHandler(nullptr); }

    TestHttpServer server;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

// Pairs a name, used in failure messages, with a factory that builds a new, unshown window from
// the fixture's state and session on every call; the caller owns the result.
struct WindowKind {
    const char* name;
    std::function<QWidget*(ProgramState&, ServiceSession&)> make;
};

// Each kind is built once as a probe and then once per button, so every factory must give the same
// buttons in the same order on every call.
const WindowKind Windows[] = {
    {"account", [](ProgramState& p, ServiceSession& s) -> QWidget* { return new TFAcc1(p, s); }},
    {"profile", [](ProgramState& p, ServiceSession& s) -> QWidget* { return new TFAcc2(p, s); }},
    {"statistics", [](ProgramState& p, ServiceSession& s) -> QWidget* { return new TFStat(p, s); }},
    {"world top ten",
     [](ProgramState& p, ServiceSession& s) -> QWidget* { return new TFormServerRead(p, s); }},
    {"world top ten entry",
     [](ProgramState& p, ServiceSession& s) -> QWidget* {
         return new TFormServerWrite(p, s, 250);
     }},
    {"options", [](ProgramState& p, ServiceSession&) -> QWidget* { return new TFormOpt(p); }},
    {"about", [](ProgramState&, ServiceSession&) -> QWidget* { return new TFormAbout; }},
    {"notice",
     [](ProgramState&, ServiceSession&) -> QWidget* {
         return new TFormLink(QStringLiteral("Attention"), QString(), QString());
     }},
};

// A close may free the window at once (the QPointer then turns null, hence the second check), may
// only schedule a deferred delete, or may leave it alive without WA_DeleteOnClose, in which case
// it is deleted here; flushing DeferredDelete frees the window before the next one is made.
void Dispose(QPointer<QWidget>& window) {
    if (window) {
        window->close();
        if (window && !window->testAttribute(Qt::WA_DeleteOnClose))
            delete window.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Buttons are addressed by their index in findChildren, so the probe's count must match each fresh
// window; a kind with no buttons fails EXPECT_GT and clicks nothing.
TEST_F(ClickSoundTest, EveryButtonOfEveryWindowPlaysTheClickFirst) {
    QStringList accountButtons;
    for (const WindowKind& kind : Windows) {
        QPointer<QWidget> probe = kind.make(program, *session);
        probe->show();
        const int count = int(probe->findChildren<QPushButton*>().size());
        Dispose(probe);
        EXPECT_GT(count, 0) << kind.name;

        // A fresh window for each button: a click may close the window or change what the
        // others do.
        for (int i = 0; i < count; ++i) {
            QPointer<QWidget> window = kind.make(program, *session);
            window->show();
            // Lets pending show and layout events run so the window is in its shown state before
            // its button is taken and clicked.
            QCoreApplication::processEvents();
            // value(i) gives nullptr when the fresh window has fewer buttons than the probe, and
            // the ASSERT then ends the test.
            QPushButton* button = window->findChildren<QPushButton*>().value(i);
            ASSERT_NE(button, nullptr) << kind.name << " button " << i;
            const QString label =
                button->objectName().isEmpty() ? button->text() : button->objectName();
            // Enables buttons that open disabled, such as those that wait for a change, so their
            // click handlers run too.
            button->setEnabled(true);
            // The record is emptied first so that only sounds from this click are seen; value(0)
            // is an empty string when none played, and the message then lists what was played.
            ClearStartedSounds();
            button->click();
            const QStringList sounds = StartedSounds();
            EXPECT_EQ(sounds.value(0), QStringLiteral("WZv2"))
                << kind.name << ": " << label.toStdString() << " played "
                << sounds.join(',').toStdString();
            // Only the account window's labels are kept, for the check of the tab buttons after
            // the loop.
            if (QLatin1String(kind.name) == QLatin1String("account"))
                accountButtons << label;
            Dispose(window);
        }
    }
    // The tabs' own buttons are among those clicked.
    for (const char* name : {"ButtonRef2", "ButtonRef3", "ButtonRef4", "ButtonZarnsAddMe",
                             "ButtonZarnsAddUs", "ButtonAva1"})
        EXPECT_TRUE(accountButtons.contains(QLatin1String(name))) << name;
}

} // namespace
