// The hostile tests run requests on many threads at once, so the application object is a
// core one: no cursor or window is touched off the main thread.

#include "platform/modal.h"

#include <QCoreApplication>
#include <curl/curl.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Modal::SetScripted(true);
    // Once, before any thread starts a transfer.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
