#pragma once
// A real FTP server (pyftpdlib) on a free loopback port with one account that may list, store
// and change folders under its root.

#include "support/child_process.h"

#include <string>

namespace zentiro::test {

class FtpServerProcess {
public:
    // With servedInstead, every stored file is replaced by that file, as a store that
    // re-encodes uploads would. False when it did not come up serving (see Errors()).
    bool Start(const std::string& user, const std::string& password, const std::string& root,
               const std::string& servedInstead = {});
    int Port() const { return port_; }
    // "127.0.0.1:PORT"
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    bool Running() const { return process_.Running(); }
    std::string Errors() const { return process_.Errors(); }

private:
    ChildProcess process_;
    int port_ = 0;
};

} // namespace zentiro::test
