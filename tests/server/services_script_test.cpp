// scripts/services brings up the server and the FTP photo upload with the build's settings:
// a photo a member stores through the upload account is served at the photo address.
#include "attack_support.h"
#include "build_settings.h"
#include "core/cipher.h"
#include "support/unused_port.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

// std::system returns a raw wait status. This decodes it, giving -1 when the script did not exit
// normally.
int RunScript(const std::string& arguments) {
    const std::string command = std::string(ZENTIRO_SOURCE_DIR) + "/scripts/services " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Read cursor over bytes the caller owns. The string must outlive the transfer.
struct Upload {
    const std::string* data;
    std::size_t offset = 0;
};

// libcurl's read callback. It hands out the next chunk and returns 0 at the end, which finishes
// the upload. For example, 300 bytes with 256-byte requests gives 256, then 44, then 0.
std::size_t ReadUpload(char* out, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->data->size() - upload->offset);
    upload->data->copy(out, n, upload->offset);
    upload->offset += n;
    return n;
}

// The way the game uploads: passive FTP with the deciphered account, folder + nick + ".jpg".
bool FtpUpload(int port, const std::string& nick, const std::string& bytes,
               const std::string& password) {
    CURL* curl = curl_easy_init();
    const std::string url = "ftp://127.0.0.1:" + std::to_string(port) +
                            CipherDecode(kPhotoFolderEnc, kClubKey) + nick + ".jpg";
    const std::string user = CipherDecode(kPhotoUserEnc, kClubKey);
    Upload upload{&bytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // The upload size is given in advance, so the server knows the full length.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    // A stalled transfer fails after 10 seconds instead of hanging the test.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

TEST(ServicesScriptTest, UploadedPhotoIsServed) {
    std::random_device random;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zentiro-services-" + std::to_string(random()));
    const int httpPort = UnusedLoopbackPort();
    const int ftpPort = UnusedLoopbackPort();
    // The trailing space separates these variable assignments from the script path in the shell
    // command.
    const std::string env = "ZENTIRO_LISTEN=127.0.0.1:" + std::to_string(httpPort) +
                            " ZENTIRO_FTP_LISTEN=127.0.0.1:" + std::to_string(ftpPort) + " ";
    ASSERT_EQ(std::system((env + std::string(ZENTIRO_SOURCE_DIR) + "/scripts/services start " +
                           ZENTIRO_BUILD_DIR + " " + data.string() + " >/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(RunScript("status " + data.string()), 0);

    const std::string photo = zentiro::test::EncodeJpeg(200, 250);
    const std::string password = CipherDecode(kPhotoPasswordEnc, kClubKey);
    // The club's member Bob, logged in from this address, as before his photo upload.
    zentiro::test::Player bob(httpPort, "127.0.0.1");
    // Bob is created and logged in from this address before his upload, as the game does.
    ASSERT_EQ(bob.RawText("/club", zentiro::test::AccountFields("Bob")).body, "ok");
    ASSERT_TRUE(bob.Login("Bob"));
    EXPECT_TRUE(FtpUpload(ftpPort, "Bob", photo, password));
    // A wrong password must be refused, which leaves Eve without a photo and gives the 404 below.
    EXPECT_FALSE(FtpUpload(ftpPort, "Eve", photo, password + "x"));

    httplib::Client client("127.0.0.1", httpPort);
    const auto served = client.Get("/photos/Bob.jpg");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    // Re-encoded by the intake: the same picture.
    EXPECT_EQ(zentiro::test::DecodePixels(served->body), zentiro::test::DecodePixels(photo));
    const auto missing = client.Get("/photos/Eve.jpg");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    EXPECT_EQ(RunScript("stop " + data.string()), 0);
    // After stop, status must report failure.
    EXPECT_NE(RunScript("status " + data.string()), 0);
    std::error_code ec;
    // Removal errors are ignored, so cleanup never fails the test.
    std::filesystem::remove_all(data, ec);
}

} // namespace
