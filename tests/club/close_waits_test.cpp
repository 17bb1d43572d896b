// The account and statistics windows, whose handlers wait for answers: a close asked for while
// a request is under way is carried out once it is over, not while a handler still needs the
// window. (The World Top Ten windows are checked beside their other rules.)

#include "build_settings.h"
#include "club/account_window.h"
#include "club/stat_window.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(CloseWaits, ForTheRequestUnderWay) {
    TestHttpServer server;
    for (const char* path : {"/club", "/stat"})
        server.Post(path, [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(), "text/html");
        });
    ServeClubPathList(server);
    server.Start();
    ProgramState program;
    program.SettingsValues.StatAddress = Enciphered(server.Url("/stat"), kEndpointKey);
    const std::unique_ptr<ServiceSession> session = ClubSessionOf(server, program);

    const std::function<QWidget*()> windows[] = {
        [&] { return new TFAcc1(program, *session); },
        [&] { return new TFStat(program, *session); },
    };
    for (const auto& make : windows) {
        QPointer<QWidget> window = make();
        window->show();
        SCOPED_TRACE(window->metaObject()->className());
        program.RequestUnderWay = true;
        window->close();
        QTest::qWait(30);
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        program.RequestUnderWay = false;
        EXPECT_TRUE(QTest::qWaitFor([&window] { return !window || !window->isVisible(); }, 2000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "freed once closed";
    }
}

} // namespace
