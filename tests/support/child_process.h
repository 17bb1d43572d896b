#pragma once
// A program run as a process of its own for a test: started with arguments and extra
// environment entries, its standard output and error kept in files that can be read while it
// runs and after, stopped by a signal. Plain POSIX, so test programs without Qt use it too.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zentiro::test {

struct Finished {
    int code = -1; // exit status, -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs argv (argv[0] the program's path) with the extra "NAME=value" entries to its end.
Finished RunToEnd(const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment = {});

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // kills a process still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv (argv[0] the program's path); the extra entries come before the inherited
    // environment. A process started before is killed first.
    bool Start(const std::vector<std::string>& argv,
               const std::vector<std::string>& environment = {});
    // Started, and not yet seen to end.
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The next line of standard output, waiting at most timeoutMs; nothing when none came in
    // time or the process ended without one.
    std::optional<std::string> ReadLine(int timeoutMs);
    // Sends the signal and waits for the end; a process still there after killAfterMs (when
    // not negative) is killed. The exit status, -1 for a signal or when none was running.
    int Stop(int signal, int killAfterMs = -1);

    std::string Output() const;
    std::string Errors() const;

private:
    // Reaps the process if it has ended; true then.
    bool Ended();

    pid_t pid_ = -1;
    std::filesystem::path outFile_;
    std::filesystem::path errFile_;
    std::size_t lineFrom_ = 0; // where ReadLine goes on in the output
};

} // namespace zentiro::test
