#pragma once
// The program's one session with the web services: the shared HTTP client, the service
// addresses (deciphered), the client identifier and the path list. Each exchange is a typed
// call; no window ever sees wire text.

#include "online/path_list.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

class HttpClient;
struct ProgramState;

class ServiceSession {
public:
    // pathListAddressEnc: the enciphered path list address (the built-in one by default).
    explicit ServiceSession(ProgramState& program, std::string_view pathListAddressEnc = {});
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // The shared client: cookies and, once set, its read time-out last for the whole run.
    HttpClient& Client() { return *client_; }
    static QString ClientIdentifier();

    // Deciphered addresses.
    QString WorldTopTenAddress() const { return worldTopTenAddress_; }
    QString StatAddress() const { return statAddress_; }
    // Deciphered at each call, so a moved address takes effect at the next request.
    QString ClubAddress() const;
    QString PhotoAddress() const;

    // Download and store links and the news, from the path list.
    PathListLinksAndNewsResult LinksAndNews() const;
    // After the settings are read: deciphers their addresses, then asks the path list whether
    // the World Top Ten is paused and whether the addresses have moved. Moved World Top Ten and
    // statistics addresses go into the settings (the file keeps them).
    void ConsultPathList();

private:
    void DecipherSettingsAddresses();

    ProgramState& program_;
    std::string pathListAddressEnc_;
    std::unique_ptr<HttpClient> client_;
    std::string clubAddressEnc_;
    QString worldTopTenAddress_;
    QString statAddress_;
};
