#pragma once
// One line per request for the operator: time, client address, route, status, bytes,
// duration, and why a guard refused it. Never bodies, passwords or cookies.

#include "guard.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace zentiro {

class AccessLog {
public:
    // "-" writes to standard error; anything else names a file that is appended to.
    explicit AccessLog(std::string target);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    bool Ok() const { return file_ != nullptr; }
    const std::string& Target() const { return target_; }
    // Opens the file again, after a rotation moved it away.
    bool Reopen();
    void Write(std::string_view address, std::string_view method, std::string_view path, int status,
               std::size_t bytes, std::chrono::microseconds duration, Refusal refusal);

private:
    std::mutex mutex_;
    std::string target_;
    std::FILE* file_ = nullptr;
};

// A path as it may stand in a log line: control and non-ASCII bytes, quotes and backslashes
// written as \xNN, so no request can forge a line.
std::string LoggedText(std::string_view text);

} // namespace zentiro
