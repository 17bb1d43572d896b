#pragma once
// zentiro-server as a process of its own: started with arguments on a free loopback port, its
// port read from its first line, stopped by a signal; or run to its end with its output kept.

#include "support/child_process.h"

#include <string>
#include <vector>

namespace zentiro::test {

// Runs zentiro-server with args (and extra "NAME=value" environment entries) to its end.
Finished RunServerCommand(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {});

class ServerProcess {
public:
    // Starts zentiro-server --listen 127.0.0.1:0 args...; false when it did not come up
    // serving (its standard error is then in Errors()).
    bool Start(const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {});
    int Port() const { return port_; }
    pid_t Pid() const { return process_.Pid(); }
    bool Running() const { return process_.Running(); }
    // Sends the signal and waits (killing it after killAfterMs when that is not negative);
    // returns the exit status (-1 for a signal).
    int Stop(int signal, int killAfterMs = -1) { return process_.Stop(signal, killAfterMs); }
    std::string Errors() const { return process_.Errors(); }
    std::string Output() const { return process_.Output(); }

private:
    ChildProcess process_;
    int port_ = 0;
};

} // namespace zentiro::test
