#pragma once
// zentiro-server as a process of its own: started with arguments, its port read from its first
// line, stopped by a signal; or run to its end with its output kept.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zentiro::test {

struct Finished {
    int code = -1; // exit status, -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs zentiro-server with args (and extra "NAME=value" environment entries) to its end.
Finished RunServerCommand(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {});

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts zentiro-server --listen 127.0.0.1:0 args...; false when it did not come up
    // serving (its standard error is then in Errors()).
    bool Start(const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {});
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }
    // Sends the signal and waits; returns the exit status (-1 for a signal).
    int Stop(int signal);
    std::string Errors() const;
    std::string Output() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path errFile_;
    std::filesystem::path outFile_;
};

} // namespace zentiro::test
