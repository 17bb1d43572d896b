/*
 * Starts the photo upload script under python3 with its listening, data, server, user and log
 * arguments plus any extra options, and learns its port from the first line it prints. Port is 0
 * until Start succeeds, and Stop (also run by the destructor) ends the child.
 */
#include "support/photo_upload.h"

#include <signal.h>

namespace zentiro::test {

bool PhotoUploadProcess::Start(const std::string& user, const std::string& password,
                               const std::string& dataFolder,
                               const std::vector<std::string>& options) {
    // Reset first, so a failed start never reports the port of an earlier run.
    port_ = 0;
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     ZENTIRO_SOURCE_DIR "/server/photo_upload.py",
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--data",
                                     dataFolder,
                                     "--server",
                                     ZENTIRO_SERVER_BINARY,
                                     "--user",
                                     user,
                                     "--log",
                                     dataFolder + "/photo-upload.log"};
    argv.insert(argv.end(), options.begin(), options.end());
    // The password travels in the child's environment, not among its arguments.
    if (!process_.Start(argv, {"ZENTIRO_FTP_PASSWORD=" + password}))
        return false;
    // "photo upload serving ftp://127.0.0.1:PORT (incoming ...)"
    const auto line = process_.ReadLine(10000);
    const std::size_t at = line ? line->find("127.0.0.1:") : std::string::npos;
    if (at != std::string::npos)
        port_ = std::atoi(line->c_str() + at + 10);
    if (port_ > 0)
        return true;
    // A child that reported no port is stopped rather than left running.
    Stop();
    return false;
}

void PhotoUploadProcess::Stop() {
    process_.Stop(SIGTERM, 5000);
}

} // namespace zentiro::test
