#include "online/service_session.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "platform/http_client.h"
#include "state/program_state.h"

namespace {

QString Decipher(std::string_view enciphered, std::uint16_t key) {
    return FromAnsi(CipherDecode(enciphered, key));
}

} // namespace

ServiceSession::ServiceSession(ProgramState& program, std::string_view pathListAddressEnc)
    : program_(program),
      pathListAddressEnc_(pathListAddressEnc.empty() ? std::string_view(kPathListAddressEnc)
                                                     : pathListAddressEnc),
      client_(std::make_unique<HttpClient>()), clubAddressEnc_(kClubAddressEnc) {
    client_->SetUserAgent(ClientIdentifier());
    DecipherSettingsAddresses();
}

ServiceSession::~ServiceSession() = default;

QString ServiceSession::ClientIdentifier() {
    return QString::fromLatin1(kClientIdentifier);
}

QString ServiceSession::ClubAddress() const {
    return Decipher(clubAddressEnc_, kClubKey);
}

QString ServiceSession::PhotoAddress() const {
    return Decipher(kPhotoAddressEnc, kClubKey);
}

PathListLinksAndNewsResult ServiceSession::LinksAndNews() const {
    return PathListLinksAndNews(pathListAddressEnc_);
}

void ServiceSession::DecipherSettingsAddresses() {
    const Settings& s = program_.SettingsValues;
    worldTopTenAddress_ = Decipher(s.WorldTopTenAddress, kEndpointKey);
    statAddress_ = Decipher(s.StatAddress, kEndpointKey);
}

void ServiceSession::ConsultPathList() {
    Settings& s = program_.SettingsValues;
    const QString worldTopTen = PathListWorldTopTen(pathListAddressEnc_);
    if (worldTopTen == QLatin1String("pause")) {
        program_.WorldTopTenOpen = false;
    } else {
        program_.WorldTopTenOpen = true;
        // An empty entry would blank the address, and with it the settings lines after it at
        // the next start: it keeps the address like "old".
        if (worldTopTen != QLatin1String("old") && !worldTopTen.isEmpty())
            s.WorldTopTenAddress = ToAnsi(worldTopTen);
    }
    const QString stat = PathListStat(pathListAddressEnc_);
    if (!stat.isEmpty())
        s.StatAddress = ToAnsi(stat);
    clubAddressEnc_ = kClubAddressEnc;
    const QString club = PathListClub(pathListAddressEnc_);
    if (!club.isEmpty())
        clubAddressEnc_ = ToAnsi(club);
    DecipherSettingsAddresses();
}
