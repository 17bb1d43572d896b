#include "support/server_process.h"

#include <signal.h>

namespace zentiro::test {

Finished RunServerCommand(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment) {
    std::vector<std::string> argv = {ZENTIRO_SERVER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd(argv, environment);
}

bool ServerProcess::Start(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment) {
    port_ = 0;
    std::vector<std::string> argv = {ZENTIRO_SERVER_BINARY, "--listen", "127.0.0.1:0"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!process_.Start(argv, environment))
        return false;
    // The first line names the address; a server that gives up ends instead.
    const std::string prefix = "zentiro-server serving http://127.0.0.1:";
    const auto line = process_.ReadLine(10000);
    if (line && line->rfind(prefix, 0) == 0) {
        port_ = std::stoi(line->substr(prefix.size()));
        return true;
    }
    // A server whose first line is missing or different is killed outright.
    process_.Stop(SIGKILL);
    return false;
}

} // namespace zentiro::test
