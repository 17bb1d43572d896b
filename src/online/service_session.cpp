#include "online/service_session.h"

#include "build_settings.h"
#include "core/answers.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "platform/http_client.h"
#include "state/program_state.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>

namespace {

QString Decipher(std::string_view enciphered, std::uint16_t key) {
    return FromAnsi(CipherDecode(enciphered, key));
}

// While a request waits: the busy pointer, and the program's windows keep painting (user
// input waits until the answer is in).
class Waiting {
public:
    explicit Waiting(bool& underWay) : underWay_(underWay) {
        underWay_ = true;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            cursorSet_ = true;
        }
    }
    ~Waiting() {
        if (cursorSet_)
            QGuiApplication::restoreOverrideCursor();
        underWay_ = false;
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    bool& underWay_;
    bool cursorSet_ = false;
};

} // namespace

ServiceSession::ServiceSession(ProgramState& program, std::string_view pathListAddressEnc)
    : program_(program),
      pathListAddressEnc_(pathListAddressEnc.empty() ? std::string_view(kPathListAddressEnc)
                                                     : pathListAddressEnc),
      client_(std::make_unique<HttpClient>()), clubAddressEnc_(kClubAddressEnc) {
    client_->SetAccept(QStringLiteral("text/html, */*"));
    client_->SetUserAgent(ClientIdentifier());
    client_->SetReadTimeoutMs(InitialReadTimeoutMs);
    client_->SetWaitHook(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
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

std::optional<std::string> ServiceSession::Post(const QString& address, const std::string& body) {
    // Set before every request, whatever an earlier one left.
    client_->SetUserAgent(ClientIdentifier());
    client_->SetContentType(QStringLiteral("application/x-www-form-urlencoded"));
    HttpResult result;
    {
        Waiting waiting(program_.RequestUnderWay);
        result = client_->Post(address, QByteArray::fromStdString(body));
    }
    if (!result.ok)
        return std::nullopt;
    return result.body.toStdString();
}

std::optional<std::string>
ServiceSession::PostFieldList(const QString& address, const std::vector<std::string>& entriesUtf8) {
    return Post(address, EncodeFieldList(entriesUtf8));
}

std::optional<std::string>
ServiceSession::PostRawText(const QString& address,
                            const std::vector<std::pair<std::string, std::string>>& fields) {
    return Post(address, JoinRawText(fields));
}

bool ServiceSession::StatRead(TZarnStat& stat) {
    stat = TZarnStat{};
    stat.GID = GameId;
    client_->SetReadTimeoutMs(ShortReadTimeoutMs);
    const auto answer = PostFieldList(statAddress_, StatReadFields(GameId));
    return answer && ReadStatAnswer(*answer, stat);
}

bool ServiceSession::StatStartup(bool first) {
    const auto answer = PostRawText(statAddress_, StatStartupFields(GameId, first));
    return answer && StatWriteSucceeded(*answer);
}

bool ServiceSession::StatLike(const QString& nick) {
    const auto answer = PostRawText(statAddress_, StatLikeFields(GameId, ToAnsi(nick)));
    return answer && StatWriteSucceeded(*answer);
}

bool ServiceSession::StatScoreRange(std::int32_t score) {
    const auto answer = PostRawText(statAddress_, StatScoreRangeFields(GameId, score));
    return answer && StatWriteSucceeded(*answer);
}

bool ServiceSession::WorldTopTenRead(std::int32_t game, WorldTopTenRows& rows) {
    rows = EmptyWorldTopTenRows(game);
    client_->SetReadTimeoutMs(ShortReadTimeoutMs);
    const auto answer = PostFieldList(worldTopTenAddress_, WorldTopTenReadFields(game));
    return answer && ReadWorldTopTenRows(*answer, rows);
}

std::int32_t ServiceSession::WorldTopTenCount(std::int32_t game, bool& ok) {
    const auto answer = PostFieldList(worldTopTenAddress_, WorldTopTenCountFields(game));
    const auto count = answer ? AnswerLastNumber(*answer) : std::nullopt;
    ok = count.has_value();
    return count.value_or(0);
}

std::int32_t ServiceSession::WorldTopTenWrite(const WorldTopTenEntry& entry, bool& ok) {
    const auto answer = PostRawText(worldTopTenAddress_, WorldTopTenWriteFields(GameId, entry));
    const auto place = answer ? AnswerLastNumber(*answer) : std::nullopt;
    ok = place.has_value();
    return place.value_or(-1);
}
