// The start-up's single copy of the path list: held, every lookup reads it instead of the
// network; fetched in the background, it arrives through the event loop.

#include "online/path_list.h"

#include "build_settings_plain.h"
#include "core/cipher.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace {

struct Answers {
    QString worldTopTen;
    QString stat;
    QString club;
    QString download;
    QString store;
    bool newsOn = false;
    QString news1;
};

Answers Lookups(const std::string& address) {
    const PathListLinksAndNewsResult links = PathListLinksAndNews(address);
    return {PathListWorldTopTen(address),
            PathListStat(address),
            PathListClub(address),
            links.DownloadLink,
            links.StoreLink,
            links.NewsOn,
            links.NewsText1};
}

void ExpectAnswers(const Answers& got, const Answers& want) {
    EXPECT_EQ(got.worldTopTen, want.worldTopTen);
    EXPECT_EQ(got.stat, want.stat);
    EXPECT_EQ(got.club, want.club);
    EXPECT_EQ(got.download, want.download);
    EXPECT_EQ(got.store, want.store);
    EXPECT_EQ(got.newsOn, want.newsOn);
    EXPECT_EQ(got.news1, want.news1);
}

const Answers Fallback{QStringLiteral("old"), {}, {}, {}, {}, false, {}};

// What the live server says; a held copy must win over it.
const char ServedDocument[] = "WTGamesPatt=Wserved#StatPath=Sserved#AccPath=Cserved#";

class PathListStartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/paths.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(ServedDocument, "text/plain; charset=utf-8");
        });
        server.Start();
        address = Enciphered(server.Url("/paths.txt"), kEndpointKey);
    }

    TestHttpServer server;
    std::string address;
};

TEST_F(PathListStartUpTest, HeldCopyAnswersEveryLookupWithoutAFetch) {
    const struct {
        const char* name;
        std::optional<QString> held;
        Answers expected;
    } cases[] = {
        {"full copy",
         QStringLiteral("WTGamesPatt=Wheld#StatPath=Sheld#AccPath=Cheld#"
                        "DownLoad_Link_Zentiro=http://h/z.apk#Google_Play_Link_Zentiro=http://s/z#"
                        "NewsZentiro2.1=Y#Hello#"),
         {"Wheld", "Sheld", "Cheld", "http://h/z.apk", "http://s/z", true, "Hello"}},
        {"paused World Top Ten",
         QStringLiteral("WTGamesPatt=Wheld#WTGamesPause#"),
         {"pause", {}, {}, {}, {}, false, {}}},
        // The fetch at start failed: the lookups answer as an unreachable list does.
        {"unreachable at start", std::nullopt, Fallback},
        {"empty copy", QString(), Fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const HeldPathList held(c.held);
            ExpectAnswers(Lookups(address), c.expected);
            ExpectAnswers(Lookups(address), c.expected); // read again, still no fetch
        }
        EXPECT_TRUE(server.Requests().empty());
    }
    // Once the copy is let go, each lookup fetches the document again.
    EXPECT_EQ(PathListStat(address), "Sserved");
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Runs the event loop until done is set or the generous time-out passes.
void WaitFor(const bool& done) {
    const QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The fetch thread is deleted only once it has ended.
struct WaitThenDelete {
    void operator()(QThread* thread) const {
        thread->wait();
        delete thread;
    }
};
using FetchThread = std::unique_ptr<QThread, WaitThenDelete>;

struct Delivery {
    bool arrived = false;
    std::optional<QString> document;
    QThread* thread = nullptr;
};

std::function<void(std::optional<QString>)> Recorder(Delivery& delivery) {
    return [&delivery](std::optional<QString> document) {
        delivery.arrived = true;
        delivery.document = std::move(document);
        delivery.thread = QThread::currentThread();
    };
}

TEST(PathListBackgroundFetch, ReturnsAtOnceAndDeliversThroughTheEventLoop) {
    // The server holds its answer until the test lets it go, like a slow server (a fetch made
    // on this thread would then run into its own time limit rather than hang).
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TestHttpServer slow;
    slow.Get("/paths.txt", [released](const httplib::Request&, httplib::Response& res) {
        released.wait_for(std::chrono::seconds(20));
        res.set_content("StatPath=late#", "text/plain");
    });
    slow.Start();

    QObject receiver;
    Delivery delivery;
    const FetchThread thread(FetchPathListInBackground(
        Enciphered(slow.Url("/paths.txt"), kEndpointKey), &receiver, Recorder(delivery)));
    struct Answer { // whatever the outcome, the server answers before the thread is waited for
        std::promise<void>& release;
        ~Answer() {
            try {
                release.set_value();
            } catch (const std::future_error&) {
            }
        }
    } answer{release};
    // Back before the server answered, with the request on its way.
    EXPECT_FALSE(delivery.arrived);
    const QDeadlineTimer deadline(20000);
    while (slow.Requests().empty() && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(slow.Requests().size(), 1u);
    EXPECT_TRUE(thread->isRunning());

    release.set_value();
    ASSERT_TRUE(thread->wait(QDeadlineTimer(20000)));
    // The fetch is over, but the document waits for the receiver's event loop.
    EXPECT_FALSE(delivery.arrived);
    WaitFor(delivery.arrived);
    ASSERT_TRUE(delivery.arrived);
    EXPECT_EQ(delivery.thread, receiver.thread());
    ASSERT_TRUE(delivery.document.has_value());
    EXPECT_EQ(*delivery.document, "StatPath=late#");
}

TEST(PathListBackgroundFetch, FailureArrivesAsNoDocument) {
    const struct {
        const char* name;
        std::string address;
    } cases[] = {
        {"nothing listens", Enciphered(UnreachableUrl("/paths.txt"), kEndpointKey)},
        {"garbled address", "garbled address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QObject receiver;
        Delivery delivery;
        const FetchThread thread(
            FetchPathListInBackground(c.address, &receiver, Recorder(delivery)));
        ASSERT_TRUE(thread->wait(QDeadlineTimer(20000)));
        WaitFor(delivery.arrived);
        ASSERT_TRUE(delivery.arrived);
        EXPECT_FALSE(delivery.document.has_value());
        EXPECT_EQ(delivery.thread, receiver.thread());
    }
}

} // namespace
