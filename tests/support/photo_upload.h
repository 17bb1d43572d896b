#pragma once
// server/photo_upload.py, the club's FTP photo upload, as its operator runs it beside the
// server: on a free loopback port, for the server's data folder, logging into
// DATA/photo-upload.log. Uploads go to the server's drop box and are taken into its photo store
// only for a member logged in from the uploading address.

#include "support/child_process.h"

#include <string>
#include <vector>

namespace zentiro::test {

class PhotoUploadProcess {
public:
    ~PhotoUploadProcess() { Stop(); }

    // Starts it with the upload account for the data folder, with any further options
    // ("--database", URI, say); false when it did not come up serving.
    bool Start(const std::string& user, const std::string& password, const std::string& dataFolder,
               const std::vector<std::string>& options = {});
    int Port() const { return port_; }
    // SIGTERM, and SIGKILL when it has not ended within 5 s.
    void Stop();

private:
    ChildProcess process_;
    int port_ = 0;
};

} // namespace zentiro::test
