#pragma once
// A test server as the club: its path list moves the club address to its /club, as an
// operator would, and a session of the program then talks to it.

#include "build_settings.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/test_http_server.h"
#include "state/program_state.h"

#include <memory>

// Call before the server starts.
inline void ServeClubPathList(TestHttpServer& server) {
    server.Get("/paths.txt", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_content("AccPath=" + CipherEncode(server.Url("/club").toStdString(), kClubKey) +
                            "#",
                        "text/plain");
    });
}

// A session whose club is the running server's /club.
inline std::unique_ptr<ServiceSession> ClubSessionOf(TestHttpServer& server,
                                                     ProgramState& program) {
    auto session = std::make_unique<ServiceSession>(
        program, CipherEncode(server.Url("/paths.txt").toStdString(), kEndpointKey));
    session->ConsultPathList();
    return session;
}
