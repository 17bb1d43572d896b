#include "support/ftp_server.h"

#include <signal.h>

#include <cstdlib>

namespace zentiro::test {

namespace {

const char* const kScript = R"(
import os, shutil
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
class Handler(FTPHandler):
    def on_file_received(self, file):
        if os.environ.get("ZFTP_SERVED"):
            shutil.copyfile(os.environ["ZFTP_SERVED"], file)
authorizer = DummyAuthorizer()
authorizer.add_user(os.environ["ZFTP_USER"], os.environ["ZFTP_PASSWORD"],
                    os.environ["ZFTP_ROOT"], perm="elw")
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

} // namespace

bool FtpServerProcess::Start(const std::string& user, const std::string& password,
                             const std::string& root, const std::string& servedInstead) {
    port_ = 0;
    if (!process_.Start({"/usr/bin/python3", "-c", kScript},
                        {"ZFTP_USER=" + user, "ZFTP_PASSWORD=" + password, "ZFTP_ROOT=" + root,
                         "ZFTP_SERVED=" + servedInstead}))
        return false;
    // The first line is the port.
    const auto line = process_.ReadLine(10000);
    // atoi gives 0 for text that is not a number, so a bad line, like no line within 10 s, leads
    // to the kill below.
    if (line)
        port_ = std::atoi(line->c_str());
    if (port_ > 0)
        return true;
    // The script is killed so a failed start leaves no server running, and port_ stays 0.
    process_.Stop(SIGKILL);
    return false;
}

} // namespace zentiro::test
