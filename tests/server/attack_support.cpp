/*
 * Supplies the client side of the server tests. RawRequest hand-writes an HTTP/1.0 request over a
 * socket bound to a chosen local address, reads until the server closes, and splits the reply into
 * head, status and body. Player wraps it with a fixed user agent and one cookie carried from each
 * reply to the next request. Its login, zarn, entry and rated-game helpers post field lists or raw
 * text to "/club" and "/wtt". The other helpers start the photo-upload process, store a file over
 * FTP through libcurl, decode JPEG pixels through libjpeg, damage a JPEG, and return fixed PNG
 * bytes.
 */
#include "attack_support.h"

#include "build_settings.h"
#include "core/answers.h"
#include "core/cipher.h"
#include "core/rating.h"

#include <curl/curl.h>
#include <jpeglib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zentiro::test {

namespace {

// This is the body type sent with every POST from RawRequest.
constexpr const char* kFormType = "application/x-www-form-urlencoded";

std::string Lower(std::string text) {
    // Bytes go through unsigned char before tolower, as tolower requires for byte values above
    // 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Looks up a header by name, ignoring letter case. The search starts after the first CRLF, so the
// status line is never matched. Only the first matching line counts, its leading spaces are
// trimmed, and an absent header gives an empty string.
std::string RawAnswer::Header(const std::string& name) const {
    const std::string wanted = Lower(name) + ":";
    std::size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head.size()) {
        const std::size_t start = pos + 2;
        const std::size_t end = head.find("\r\n", start);
        // The head ends without a CRLF, so for the last line end is npos and substr takes the
        // rest. Assigning npos to pos then ends the loop.
        const std::string line = head.substr(start, end - start);
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            return value;
        }
        pos = end;
    }
    return {};
}

// Any failure to connect, or a reply that does not start with "HTTP/1." and contain a blank line,
// returns the answer as default-constructed.
RawAnswer RawRequest(int port, const std::string& from, const std::string& method,
                     const std::string& path, const std::string& body,
                     const std::vector<std::pair<std::string, std::string>>& headers) {
    RawAnswer answer;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return answer;
    // Send and receive give up after 30 seconds, so a server that never answers or never closes
    // cannot hang the test.
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Binding to this source address with port 0 lets tests appear to come from different loopback
    // addresses. If the text is not an IPv4 address, sin_addr keeps its zero value.
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return answer;
    }
    // HTTP/1.0 asks for no keep-alive, so the server closing the connection marks the end of the
    // reply read below.
    std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // Only POST gets a Content-Type and Content-Length, and the length counts the body bytes.
    if (method == "POST")
        request += std::string("Content-Type: ") + kFormType +
                   "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    std::size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a peer that closed early into an error return instead of a SIGPIPE. A
        // short write stops sending, and the reply is still read.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char buffer[16384];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    const std::size_t end = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.", 0) != 0 || end == std::string::npos)
        return answer;
    answer.head = reply.substr(0, end);
    answer.body = reply.substr(end + 4);
    // The status code begins after the 9 characters of "HTTP/1.x ". For example, "HTTP/1.0 403
    // Forbidden" gives 403.
    answer.status = std::atoi(reply.c_str() + 9);
    return answer;
}

RawAnswer Player::Send(const std::string& path, const std::string& body) {
    std::vector<std::pair<std::string, std::string>> headers = {{"User-Agent", "ZentiroTest"}};
    if (!cookie_.empty())
        headers.emplace_back("Cookie", cookie_);
    RawAnswer answer = RawRequest(port_, from_, "POST", path, body, headers);
    const std::string set = answer.Header("Set-Cookie");
    if (!set.empty())
        cookie_ = set.substr(0, set.find(';'));
    return answer;
}

RawAnswer Player::FieldList(const std::string& path, const std::vector<std::string>& entries) {
    return Send(path, EncodeFieldList(entries));
}

RawAnswer Player::RawText(const std::string& path, const Fields& fields) {
    return Send(path, JoinRawText(fields));
}

bool Player::Login(const std::string& nick, const std::string& pw) {
    const RawAnswer answer = FieldList("/club", {"nick=" + nick, "pw=" + pw, "label0=0"});
    // Success needs a 200 status and a body in which AnswerHasWord does not find "no".
    return answer.status == 200 && !AnswerHasWord(answer.body, "no");
}

std::string Player::ReadZarns(const std::string& nick) {
    return FieldList("/club", {"nick=" + nick, "labelzarnread=0"}).body;
}

std::string Player::AddZarns(const std::string& nick, int amount) {
    // The amount travels as the decimal text of field "R04", beside the nick and the
    // "labelzarnsave" marker.
    return RawText("/club",
                   {{"nick", nick}, {"labelzarnsave", "0"}, {"R04", std::to_string(amount)}})
        .body;
}

std::string Player::Enter(const std::string& nick, int score, const std::string& gid) {
    return RawText("/wtt", EntryFields(nick, score, gid)).body;
}

bool Player::PlayRatedGame(const std::string& nick, int score, const std::string& pw) {
    // The shared rated-game flow receives two senders bound to this player. Every step goes to
    // "/club" with this player's cookie and source address.
    return test::PlayRatedGame(
        [&](const std::vector<std::string>& entries) { return FieldList("/club", entries).body; },
        [&](const Fields& fields) { return RawText("/club", fields).body; }, nick, score, pw);
}

bool PhotoUpload::Start(const TestStore& store, const std::vector<std::string>& extra) {
    std::vector<std::string> options = store.ServerArgs(); // --data DIR [--database URI]
    // The first two arguments are dropped because the data folder is passed separately below.
    options.erase(options.begin(), options.begin() + 2);
    options.insert(options.end(), extra.begin(), extra.end());
    // The user name and password are decoded from their stored forms with kClubKey, the same way
    // FtpStore decodes them.
    return process_.Start(CipherDecode(kPhotoUserEnc, kClubKey),
                          CipherDecode(kPhotoPasswordEnc, kClubKey), store.DataDir().string(),
                          options);
}

namespace {

// Read state for the curl upload: the bytes to send and how many have gone so far.
struct Source {
    const std::string* data;
    std::size_t offset = 0;
};

// libcurl's read callback copies at most size * count bytes from the current offset. It returns 0
// once everything is sent, which ends the upload.
std::size_t ReadSource(char* out, std::size_t size, std::size_t count, void* user) {
    auto* source = static_cast<Source*>(user);
    const std::size_t n = std::min(size * count, source->data->size() - source->offset);
    source->data->copy(out, n, source->offset);
    source->offset += n;
    return n;
}

} // namespace

FtpOutcome FtpStore(int port, const std::string& from, const std::string& remotePath,
                    const std::string& bytes) {
    CURL* curl = curl_easy_init();
    const std::string url = "ftp://127.0.0.1:" + std::to_string(port) + "/" + remotePath;
    const std::string user = CipherDecode(kPhotoUserEnc, kClubKey);
    const std::string password = CipherDecode(kPhotoPasswordEnc, kClubKey);
    // The "host!" prefix tells libcurl to bind to this address, so the upload comes from the given
    // source address like RawRequest does.
    const std::string interface = "host!" + from;
    Source source{&bytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_INTERFACE, interface.c_str());
    // The path goes to STOR as written: no folder changes, no tidying of "..".
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadSource);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    // Declaring the size up front lets libcurl send exactly this many bytes.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    const CURLcode result = curl_easy_perform(curl);
    FtpOutcome outcome;
    outcome.ok = result == CURLE_OK;
    // reply holds the last FTP response code, read even when the transfer failed, while ok is true
    // only for CURLE_OK.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.reply);
    curl_easy_cleanup(curl);
    return outcome;
}

std::vector<unsigned char> DecodePixels(const std::string& jpeg) {
    // Input that is shorter than 4 bytes or does not start with the JPEG start marker FF D8
    // returns an empty vector without calling libjpeg.
    if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
        static_cast<unsigned char>(jpeg[1]) != 0xD8)
        return {};
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // Tests feed only pictures they made or the server made; a broken one fails the test.
    errors.error_exit = [](j_common_ptr) { std::abort(); };
    // Warnings are silenced so a recoverable oddity in the data does not print during tests.
    errors.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Asking for RGB output makes every pixel 3 bytes. For example, a 640 x 480 picture fills
    // 921,600 bytes, row after row.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(info.output_width) *
                                      info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            pixels.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 3;
        // One scanline is decoded at a time, straight into its place in the vector.
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

std::string WithStrayBytesBeforeScan(const std::string& jpeg) {
    // FF DA is the JPEG start-of-scan marker. Two extra bytes are inserted just before the first
    // one, and a JPEG without it is returned unchanged.
    const std::size_t scan = jpeg.find("\xFF\xDA");
    std::string damaged = jpeg;
    if (scan != std::string::npos)
        damaged.insert(scan, "\x12\x34");
    return damaged;
}

std::string PngBytes() {
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x57,
        0xdd, 0x52, 0xf8, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x10,
        0x50, 0x60, 0x30, 0x70, 0x00, 0x00, 0x01, 0x76, 0x00, 0xa1, 0xec, 0x30, 0x8a, 0xf4, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length comes from sizeof, not from a terminator, so zero bytes inside the table are
    // kept.
    return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

} // namespace zentiro::test
