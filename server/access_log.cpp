/*
 * Writes one access-log line per request, either to standard error or to a file opened for
 * appending with owner-only permissions. The constructor opens the target once, and Reopen swaps
 * in a freshly opened file. Write builds the whole line before it takes the mutex that Reopen also
 * holds, so a write never meets a half-swapped file. Client-supplied texts pass through
 * LoggedText.
 */
#include "access_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace zentiro {

namespace {

std::FILE* OpenTarget(const std::string& target) {
    if (target == "-")
        return stderr;
    // The log names clients' addresses: the server's user's alone, like the rest of its data.
    const int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "a");
    // When fdopen fails the descriptor is closed here, so a null result leaves nothing open.
    if (!file)
        close(fd);
    return file;
}

} // namespace

// target_ is declared before file_, so it has already been moved in when OpenTarget reads it; a
// failed open leaves file_ null, which Ok reports.
AccessLog::AccessLog(std::string target) : target_(std::move(target)), file_(OpenTarget(target_)) {}

AccessLog::~AccessLog() {
    if (file_ && file_ != stderr)
        std::fclose(file_);
}

bool AccessLog::Reopen() {
    if (target_ == "-")
        return true;
    // The new file is opened before the lock is taken, and the old one stays in use if that open
    // fails.
    std::FILE* fresh = OpenTarget(target_);
    if (!fresh)
        return false;
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = fresh;
    return true;
}

std::string LoggedText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Example: a newline (0x0A) becomes \x0a and a double quote (0x22) becomes \x22.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

void AccessLog::Write(std::string_view address, std::string_view method, std::string_view path,
                      int status, std::size_t bytes, std::chrono::microseconds duration,
                      Refusal refusal) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%03dZ", static_cast<int>(millis));
    std::string line = std::string(stamp) + tail + " " + LoggedText(address) + " \"" +
                       LoggedText(method) + " " + LoggedText(path) + "\" " +
                       std::to_string(status) + " " + std::to_string(bytes) + " ";
    char ms[32];
    // Microseconds are shown as milliseconds with one decimal: 1500 becomes "1.5ms".
    std::snprintf(ms, sizeof ms, "%.1fms", static_cast<double>(duration.count()) / 1000.0);
    line += ms;
    if (refusal != Refusal::None) {
        line += " refused=";
        line += RefusalName(refusal);
    }
    line += '\n';
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

} // namespace zentiro
