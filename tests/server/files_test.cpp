/*
 * Checks the two kinds of static file the game server hands out, through a server running
 * in-process on each storage backend. /paths.txt comes back byte for byte as it stands in the data
 * directory. /photos/ serves a planted JPEG only when it decodes and is large enough: a 200 by 250
 * picture is served, while a 100 by 100, truncated or non-JPEG file is refused. Escapes out of the
 * photo folder and other extensions get 404.
 */
#include "server_fixture.h"

#include <cstdio>
#include <fstream>

namespace zentiro::test {
namespace {

class FilesTest : public ServerTest {
protected:
    // Writes the bytes unchanged under DataDir()/photos, so a test can plant valid, cut or junk
    // pictures under any name.
    void PutPhoto(const std::string& name, const std::string& bytes) {
        std::ofstream(DataDir() / "photos" / name, std::ios::binary) << bytes;
    }
};

TEST_P(FilesTest, PathListIsTheOperatorsFile) {
    GameClient client = NewClient();
    const Answer initial = client.Get("/paths.txt");
    EXPECT_EQ(initial.status, 200);
    // The default moves nothing: none of the keys the program looks for occurs.
    for (const char* key : {"WTGamesPause", "WTGamesPatt", "StatPath", "AccPath",
                            "DownLoad_Link_Zentiro", "Google_Play_Link_Zentiro", "NewsZentiro"})
        EXPECT_EQ(initial.body.find(key), std::string::npos) << key;

    // The file is rewritten after the first fetch, and the next answer carries the new content, so
    // the server does not keep what it first read.
    std::ofstream(DataDir() / "paths.txt", std::ios::binary) << "WTGamesPause\nStatPath=abc#\n";
    EXPECT_EQ(client.Get("/paths.txt").body, "WTGamesPause\nStatPath=abc#\n");
}

TEST_P(FilesTest, OnlyValidPhotosAreServed) {
    const std::string photo = EncodeJpeg(200, 250);
    PutPhoto("Bob.jpg", photo);
    PutPhoto("Small.jpg", EncodeJpeg(100, 100));
    // Half of a valid JPEG: the header is fine but the image data stops short.
    PutPhoto("Cut.jpg", photo.substr(0, photo.size() / 2));
    PutPhoto("Junk.jpg", "not a picture at all");
    PutPhoto("a?b.jpg", photo);

    GameClient client = NewClient();
    const Answer served = client.Get("/photos/Bob.jpg");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, photo);
    EXPECT_EQ(client.Get("/photos/a%3Fb.jpg").status, 200); // the game encodes the nick
    for (const char* path :
         {"/photos/Small.jpg", "/photos/Cut.jpg", "/photos/Junk.jpg", "/photos/Nobody.jpg",
          "/photos/..%2Fzentiro.db.jpg", "/photos/%2E%2E.jpg", "/photos/Bob.png"})
        EXPECT_EQ(client.Get(path).status, 404) << path;
}

INSTANTIATE_TEST_SUITE_P(Backends, FilesTest, AllBackends(), BackendName);

} // namespace
} // namespace zentiro::test
