// For tests that run in a child process of their own (a process-wide state such as the
// libraries mapped cannot be reset between tests): the checks and what they read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

// The libcurl files mapped into this process.
inline std::set<std::string> MappedCurl() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.substr(path.rfind('/') + 1).starts_with("libcurl"))
            files.insert(path);
    }
    return files;
}

// Failed checks are told on stderr (which the parent shows) and end the child with status 1.
class Checks {
public:
    void operator()(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            ++failures_;
        }
    }
    [[noreturn]] void Exit() const {
        std::fflush(stderr);
        // No clean-up of the servers' threads: the process is done.
        std::_Exit(failures_ == 0 ? 0 : 1);
    }

private:
    int failures_ = 0;
};
