#pragma once
// What the attack tests use: the server and the FTP photo upload as processes of their own, a
// client that speaks from any loopback address (127.0.0.2 and up are loopback too), an FTP
// uploader that does the same, and photos to upload.

#include "server_fixture.h"
#include "support/photo_upload.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentiro::test {

struct RawAnswer {
    int status = -1;
    std::string head;
    std::string body;
    // The first header of that name, or empty.
    std::string Header(const std::string& name) const;
};

// One HTTP/1.0 request from the source address from to the server on 127.0.0.1:port.
RawAnswer RawRequest(int port, const std::string& from, const std::string& method,
                     const std::string& path, const std::string& body = {},
                     const std::vector<std::pair<std::string, std::string>>& headers = {});

// A game's client at one address, keeping its session cookie as the game's client does.
class Player {
public:
    Player(int port, std::string from) : port_(port), from_(std::move(from)) {}
    RawAnswer FieldList(const std::string& path, const std::vector<std::string>& entries);
    RawAnswer RawText(const std::string& path, const Fields& fields);
    const std::string& Cookie() const { return cookie_; }
    void SetCookie(std::string cookie) { cookie_ = std::move(cookie); }
    const std::string& From() const { return from_; }

    // The game's requests.
    bool Login(const std::string& nick, const std::string& pw = "secret1");
    std::string ReadZarns(const std::string& nick);
    std::string AddZarns(const std::string& nick, int amount);
    std::string Enter(const std::string& nick, int score, const std::string& gid = "28");
    // A rated game as the course of a game plays it: read, start save, read, end save.
    bool PlayRatedGame(const std::string& nick, int score, const std::string& pw = "secret1");

private:
    RawAnswer Send(const std::string& path, const std::string& body);

    int port_;
    std::string from_;
    std::string cookie_;
};

// server/photo_upload.py with the build's upload account, for the server's data folder.
class PhotoUpload {
public:
    bool Start(const TestStore& store, const std::vector<std::string>& extra = {});
    int Port() const { return process_.Port(); }

private:
    PhotoUploadProcess process_;
};

struct FtpOutcome {
    bool ok = false; // the transfer was answered 2xx
    long reply = 0;  // the last FTP reply code
};

// Stores bytes as remotePath (sent as it is, no folder changes) from the source address.
FtpOutcome FtpStore(int port, const std::string& from, const std::string& remotePath,
                    const std::string& bytes);

// The same picture's pixels, decoded (empty when it does not decode).
std::vector<unsigned char> DecodePixels(const std::string& jpeg);
// A JPEG with two stray bytes just before its scan (libjpeg warns of extraneous bytes).
std::string WithStrayBytesBeforeScan(const std::string& jpeg);
// A small PNG.
std::string PngBytes();

} // namespace zentiro::test
