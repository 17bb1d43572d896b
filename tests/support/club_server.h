#pragma once
// A test server as the club: its path list moves the club address to its /club, as an
// operator would, and a session of the program then talks to it; the kind of each request
// it is sent.

#include "build_settings.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"

#include <memory>
#include <string>

// Call before the server starts.
inline void ServeClubPathList(TestHttpServer& server) {
    server.Get("/paths.txt", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_content("AccPath=" + Enciphered(server.Url("/club"), kClubKey) + "#", "text/plain");
    });
}

// A session whose club is the running server's /club.
inline std::unique_ptr<ServiceSession> ClubSessionOf(TestHttpServer& server,
                                                     ProgramState& program) {
    auto session = std::make_unique<ServiceSession>(
        program, Enciphered(server.Url("/paths.txt"), kEndpointKey));
    session->ConsultPathList();
    return session;
}

// Which club request a body is, by its marker field: "top10", "count", "place", "login",
// "record", "create", "info NICK", "save", "read NICK", "add NICK AMOUNT", or "other".
inline std::string ClubRequestKind(const std::string& body) {
    const auto field = [&](const std::string& name) {
        const auto at = body.find(name + "=");
        if (at == std::string::npos)
            return std::string();
        const auto from = at + name.size() + 1;
        return body.substr(from, body.find('&', from) - from);
    };
    const auto has = [&](const char* marker) { return body.find(marker) != std::string::npos; };
    if (body == "vextakon=0")
        return "top10";
    if (body == "label1=0")
        return "count";
    if (body.rfind("vextarating=", 0) == 0)
        return "place";
    if (has("labelzarnread="))
        return "read " + field("nick");
    if (has("labelzarnsave="))
        return "add " + field("nick") + " " + field("R04");
    if (has("labelinfosave=0"))
        return "save";
    if (has("&labelinforead=0"))
        return "info " + field("nick");
    if (has("&label0=0"))
        return "login";
    if (has("&vextabest=0"))
        return "record";
    if (has("&dater="))
        return "create";
    return "other";
}
