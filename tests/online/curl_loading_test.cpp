// libcurl is loaded by the first request, not at start: each case runs in a fresh process (a
// death-test child started anew), since a library once loaded stays for the whole run.

#include "online/path_list.h"
#include "online/photos.h"
#include "online/service_session.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "platform/curl_library.h"
#include "platform/ftp_client.h"
#include "platform/http_client.h"
#include "state/program_state.h"
#include "support/child_checks.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const char PathListDocument[] = "WTGamesPatt=Wmoved#StatPath=Smoved#";

// The services the cases below ask: the path list, a photo and the statistics.
struct Services {
    Services() {
        http.Get("/paths.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(PathListDocument, "text/plain; charset=utf-8");
        });
        http.Get("/photos/Bob.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100, 'x'), "image/jpeg");
        });
        http.Post("/stat", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("$ok#", "text/html");
        });
        http.Start();
        program.SettingsValues.StatAddress = Enciphered(http.Url("/stat"), kEndpointKey);
    }
    std::string PathListAddress() const { return Enciphered(http.Url("/paths.txt"), kEndpointKey); }

    TestHttpServer http;
    ProgramState program;
};

// The start-up's background fetch of the path list, waited for on the event loop.
std::optional<QString> FetchInBackground(const std::string& addressEnc) {
    bool done = false;
    std::optional<QString> document;
    const std::unique_ptr<QThread> thread(FetchPathListInBackground(
        addressEnc, QCoreApplication::instance(), [&](std::optional<QString> fetched) {
            document = std::move(fetched);
            done = true;
        }));
    const QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    thread->wait();
    return document;
}

void LoadedByTheFirstRequestOnly() {
    Checks check;
    // The test program's start has run: the application, the fonts, the seams.
    check(MappedCurl().empty(), "libcurl is mapped at start");

    Services services;
    // As at the game's start: the session with its shared client, then the first window.
    ServiceSession session(services.program, services.PathListAddress());
    QWidget window;
    window.resize(700, 420);
    window.show();
    check(QTest::qWaitForWindowExposed(&window), "the window was not shown");
    QCoreApplication::processEvents();
    check(MappedCurl().empty(), "libcurl is mapped before the first request");

    // The path list fetch at start loads it on its own thread.
    check(FetchInBackground(services.PathListAddress()) == QString::fromLatin1(PathListDocument),
          "the path list did not arrive");
    check(MappedCurl().size() == 1, "the request did not map libcurl");
    check(!SetCurlLibrary("libcurl-other.so"), "the library could still be swapped once loaded");
    // The user-interface thread's requests use what the other thread loaded.
    check(session.StatStartup(false), "the statistics request on the window's thread failed");
    check(services.http.Requests().size() == 2, "the server did not see both requests");
    check(MappedCurl().size() == 1, "libcurl is mapped twice");
    check.Exit();
}

QByteArray Photo() {
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return buffer.data();
}

// Whether anyone knocked at the socket: its backlog holds every connection nobody accepted.
bool Knocked(const LoopbackSocket& socket) {
    pollfd waiting{socket.Fd(), POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
}

void UnloadableLibraryFailsLikeNoConnection() {
    Checks check;
    check(SetCurlLibrary("libzentiro-no-such-curl.so.4"), "the library name was not taken");
    Services services;
    LoopbackSocket ftp(4);
    check(ftp.Port() != 0, "no port for the upload");
    const QString ftpHost = QStringLiteral("127.0.0.1:%1").arg(ftp.Port());
    QTemporaryDir folder;
    const QString stored = folder.filePath(QStringLiteral("stored.bin"));
    const QByteArray photo = Photo();
    check(!DecodeMemberPhoto(photo).isNull(), "the sample photo is no photo");
    QFile photoFile(folder.filePath(QStringLiteral("photo.jpg")));
    check(photoFile.open(QIODevice::WriteOnly) && photoFile.write(photo) == photo.size(),
          "the sample photo was not written");
    photoFile.close();

    ServiceSession session(services.program, services.PathListAddress());
    // Twice: a failed load is final, and asking again neither retries nor crashes.
    for (int round = 0; round < 2; ++round) {
        HttpClient client;
        for (const HttpResult& r : {client.Get(services.http.Url("/paths.txt")),
                                    client.Post(services.http.Url("/stat"), "gid=28")}) {
            check(!r.ok && r.status == 0 && r.body.isEmpty() && !r.error.isEmpty(),
                  "a request without the library did not fail as one without an answer");
        }
        check(!DownloadToFile(services.http.Url("/paths.txt"), stored), "a download succeeded");
        check(!QFileInfo::exists(stored), "a failed download left a file");
        check(!FetchPathList(services.PathListAddress()), "the path list was read");
        check(!FetchInBackground(services.PathListAddress()), "the path list arrived");
        check(!session.StatStartup(true), "the statistics request succeeded");
        bool ok = true;
        session.WorldTopTenCount(28, ok);
        check(!ok, "the World Top Ten request succeeded");
        check(DownloadMemberPhoto(services.http.Url("/photos/"), "Bob").isNull(),
              "a photo arrived");
        check(!UploadMemberPhoto(photo, "Bob", {ftpHost, "uploader", "s3cret", "/"}),
              "the photo upload succeeded");
        check(!FtpStoreFile(ftpHost, "uploader", "s3cret", "/Bob.jpg", photoFile.fileName()).ok,
              "the file upload succeeded");
    }
    check(services.http.Requests().empty(), "a request reached the server");
    check(!Knocked(ftp), "the upload connected");
    check(MappedCurl().empty(), "libcurl is mapped");
    check(!services.program.RequestUnderWay, "a request is still marked as under way");
    check.Exit();
}

void FirstRequestsFromManyThreadsAtOnce() {
    Checks check;
    Services services;
    const QString url = services.http.Url("/paths.txt");
    constexpr int Threads = 6;
    std::latch start(Threads + 1);
    std::vector<HttpResult> results(Threads + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&, i] {
            HttpClient client;
            start.arrive_and_wait();
            results[i] = client.Get(url);
        });
    // The window's thread asks at the same moment.
    HttpClient client;
    start.arrive_and_wait();
    results[Threads] = client.Get(url);
    for (std::thread& t : threads)
        t.join();
    for (const HttpResult& r : results)
        check(r.ok && r.body == PathListDocument, "a first request failed");
    check(services.http.Requests().size() == Threads + 1, "not every request reached the server");
    check(MappedCurl().size() == 1, "libcurl is not mapped once");
    check.Exit();
}

class CurlLoadingTest : public ::testing::Test {
protected:
    // The child runs this program anew, so nothing an earlier test loaded is mapped in it.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CurlLoadingTest, NothingOfItIsMappedBeforeTheFirstRequest) {
    EXPECT_EXIT(LoadedByTheFirstRequestOnly(), testing::ExitedWithCode(0), "");
}

TEST_F(CurlLoadingTest, WithoutTheLibraryEveryRequestFailsAsWithoutAConnection) {
    EXPECT_EXIT(UnloadableLibraryFailsLikeNoConnection(), testing::ExitedWithCode(0), "");
}

TEST_F(CurlLoadingTest, FirstRequestsFromSeveralThreadsAtOnceLoadItOnce) {
    EXPECT_EXIT(FirstRequestsFromManyThreadsAtOnce(), testing::ExitedWithCode(0), "");
}

} // namespace
