/*
 * Holds the program's single connection to the web services: the constructor sets up one HTTP
 * client and deciphers the addresses in the settings. Each typed call builds its fields and sends
 * them through PostFieldList or PostRawText. Both of those end in Post, which keeps
 * program_.RequestUnderWay set and the wait cursor shown while the client waits. Each call then
 * reads the answer into its output, and reports failure through a bool, ok, 0 or -1.
 * ConsultPathList may replace the World Top Ten, statistics and club addresses. Once a read has
 * shortened the client's read time-out, it stays short for every later request.
 */
#include "online/service_session.h"

#include "build_settings.h"
#include "core/answers.h"
#include "core/cipher.h"
#include "core/cp1251.h"
#include "online/photos.h"
#include "platform/ansi_text.h"
#include "platform/http_client.h"
#include "state/program_state.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>

namespace {

// Addresses are kept enciphered as Windows-1251 bytes. This turns one of them into a QString with
// the given key.
QString Decipher(std::string_view enciphered, std::uint16_t key) {
    return FromAnsi(CipherDecode(enciphered, key));
}

// While a request waits: the busy pointer, and the program's windows keep painting (user
// input waits until the answer is in).
class Waiting {
public:
    // The flag is set for any application, but the wait cursor only when a QGuiApplication exists.
    // A core application, such as a test run, gets the flag alone.
    explicit Waiting(bool& underWay) : underWay_(underWay) {
        underWay_ = true;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            cursorSet_ = true;
        }
    }
    // The cursor is restored only if this object set it, so the override stack stays balanced.
    ~Waiting() {
        if (cursorSet_)
            QGuiApplication::restoreOverrideCursor();
        underWay_ = false;
    }
    // A copy would restore the cursor and clear the flag a second time.
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    bool& underWay_;
    bool cursorSet_ = false;
};

} // namespace

// An empty pathListAddressEnc selects the built-in address. The settings addresses are deciphered
// from whatever program_ holds at construction. ConsultPathList deciphers them again later.
ServiceSession::ServiceSession(ProgramState& program, std::string_view pathListAddressEnc)
    : program_(program),
      pathListAddressEnc_(pathListAddressEnc.empty() ? std::string_view(kPathListAddressEnc)
                                                     : pathListAddressEnc),
      client_(std::make_unique<HttpClient>()), clubAddressEnc_(kClubAddressEnc) {
    client_->SetAccept(QStringLiteral("text/html, */*"));
    client_->SetUserAgent(ClientIdentifier());
    client_->SetReadTimeoutMs(InitialReadTimeoutMs);
    // Pending events are processed but user input stays queued. Windows repaint during a request,
    // while clicks and keys are handled only after it.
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

// An address set by SetPhotoStore wins. An empty one falls back to the built-in address,
// deciphered at each call.
QString ServiceSession::PhotoAddress() const {
    if (!photoAddress_.isEmpty())
        return photoAddress_;
    return Decipher(kPhotoAddressEnc, kClubKey);
}

PathListLinksAndNewsResult ServiceSession::LinksAndNews() const {
    return PathListLinksAndNews(pathListAddressEnc_);
}

// The settings keep these two addresses enciphered with the endpoint key, while requests use the
// copies deciphered here. These copies must therefore be refreshed whenever the settings change.
void ServiceSession::DecipherSettingsAddresses() {
    const Settings& s = program_.SettingsValues;
    worldTopTenAddress_ = Decipher(s.WorldTopTenAddress, kEndpointKey);
    statAddress_ = Decipher(s.StatAddress, kEndpointKey);
}

void ServiceSession::ConsultPathList() {
    Settings& s = program_.SettingsValues;
    const QString worldTopTen = PathListWorldTopTen(pathListAddressEnc_);
    // "pause" closes the World Top Ten and leaves the stored address as it is.
    if (worldTopTen == QLatin1String("pause")) {
        program_.WorldTopTenOpen = false;
    } else {
        program_.WorldTopTenOpen = true;
        // An empty entry would blank the address, and with it the settings lines after it at
        // the next start: it keeps the address like "old".
        if (worldTopTen != QLatin1String("old") && !worldTopTen.isEmpty())
            s.WorldTopTenAddress = ToAnsi(worldTopTen);
    }
    // An empty statistics entry keeps the stored address. Any other entry is stored as enciphered
    // text, like the settings line, and deciphered at the end.
    const QString stat = PathListStat(pathListAddressEnc_);
    if (!stat.isEmpty())
        s.StatAddress = ToAnsi(stat);
    // The club address starts again from the built-in one at every consult. A path list entry
    // replaces it for this run only: unlike the two above, it never goes into the settings.
    clubAddressEnc_ = kClubAddressEnc;
    const QString club = PathListClub(pathListAddressEnc_);
    if (!club.isEmpty())
        clubAddressEnc_ = ToAnsi(club);
    // Runs last, so the addresses just written into the settings are the ones the requests use.
    DecipherSettingsAddresses();
}

// The Waiting scope closes as soon as the client returns, before the body is converted. Any result
// that is not ok becomes nothing, whatever body it carried.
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
ServiceSession::PostFieldList(const QString& address,
                              const std::vector<std::string>& entriesCp1251) {
    // Each entry is converted from Windows-1251 to UTF-8 before the list is encoded, so the
    // percent-encoding the server receives is of UTF-8 bytes.
    std::vector<std::string> entriesUtf8;
    entriesUtf8.reserve(entriesCp1251.size());
    for (const std::string& entry : entriesCp1251)
        entriesUtf8.push_back(Cp1251ToUtf8(entry));
    return Post(address, EncodeFieldList(entriesUtf8));
}

std::optional<std::string>
ServiceSession::PostRawText(const QString& address,
                            const std::vector<std::pair<std::string, std::string>>& fields) {
    return Post(address, JoinRawText(fields));
}

bool ServiceSession::StatRead(TZarnStat& stat) {
    // stat is reset and GID set before the request, so the game id is filled even when nothing
    // comes back.
    stat = TZarnStat{};
    stat.GID = GameId;
    // The shorter time-out is set before this request, so it already applies to it.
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

// With no answer, or no number in it, ok is false and 0 is returned. Only ok tells a real count of
// 0 from a failure.
std::int32_t ServiceSession::WorldTopTenCount(std::int32_t game, bool& ok) {
    const auto answer = PostFieldList(worldTopTenAddress_, WorldTopTenCountFields(game));
    const auto count = answer ? AnswerLastNumber(*answer) : std::nullopt;
    ok = count.has_value();
    return count.value_or(0);
}

// A missing answer or number gives -1 with ok false. Otherwise the returned value is the last
// number of the answer.
std::int32_t ServiceSession::WorldTopTenWrite(const WorldTopTenEntry& entry, bool& ok) {
    const auto answer = PostRawText(worldTopTenAddress_, WorldTopTenWriteFields(GameId, entry));
    const auto place = answer ? AnswerLastNumber(*answer) : std::nullopt;
    ok = place.has_value();
    return place.value_or(-1);
}

// A missing answer counts as Failed. ReadCreateAccountAnswer decides every other case.
CreateStatus ServiceSession::ClubCreateAccount(const TZarnUser& user) {
    const auto answer = PostRawText(ClubAddress(), CreateAccountFields(user));
    return answer ? ReadCreateAccountAnswer(*answer) : CreateStatus::Failed;
}

// The defaults go into user before the request, so user is complete even when nothing arrives.
// ReadLoginAnswer then fills it from the answer.
bool ServiceSession::ClubLogin(const std::string& nick, const std::string& pw, TZarnUser& user) {
    SetLoginDefaults(user, nick, pw);
    const auto answer = PostFieldList(ClubAddress(), LoginFields(nick, pw));
    return answer && ReadLoginAnswer(*answer, user);
}

bool ServiceSession::ClubReadTop10(ClubTop10Rows& rows) {
    rows = ClubTop10Rows{};
    const auto answer = PostFieldList(ClubAddress(), Top10Fields());
    return answer && ReadTop10Answer(*answer, rows);
}

std::int32_t ServiceSession::ClubReadPlace(bool& ok, double rating) {
    const auto answer = PostRawText(ClubAddress(), PlaceFields(rating));
    const auto place = answer ? AnswerLastNumber(*answer) : std::nullopt;
    ok = place.has_value();
    return place.value_or(-1);
}

// Like ClubReadPlace, -1 with ok false stands for no answer or no number in it.
std::int32_t ServiceSession::ClubReadMemberCount(bool& ok) {
    const auto answer = PostRawText(ClubAddress(), MemberCountFields());
    const auto count = answer ? AnswerLastNumber(*answer) : std::nullopt;
    ok = count.has_value();
    return count.value_or(-1);
}

void ServiceSession::ClubReadGameRecord(const std::string& nick, TZarnGame& game, bool& ok,
                                        const std::string& pw) {
    SetGameRecordDefaults(game);
    const auto answer = PostFieldList(ClubAddress(), GameRecordFields(nick, pw));
    ok = answer && ReadGameRecordAnswer(*answer, game, false);
}

// Sends the same request as ClubReadGameRecord. Only the last argument of ReadGameRecordAnswer
// differs: true here.
void ServiceSession::ClubReadGameRecordLong(const std::string& nick, TZarnGame& game, bool& ok,
                                            const std::string& pw) {
    SetGameRecordDefaults(game);
    const auto answer = PostFieldList(ClubAddress(), GameRecordFields(nick, pw));
    ok = answer && ReadGameRecordAnswer(*answer, game, true);
}

bool ServiceSession::ClubSaveGameRecord(const std::string& nick, const TZarnGame& game,
                                        const std::string& pw) {
    const auto answer = PostRawText(ClubAddress(), SaveGameRecordFields(nick, pw, game));
    return answer && ClubAnswerOk(*answer);
}

std::int32_t ServiceSession::ClubReadZarns(const std::string& nick, bool& ok) {
    const auto answer = PostFieldList(ClubAddress(), ReadZarnsFields(nick));
    const auto balance = answer ? ReadZarnsAnswer(*answer) : std::nullopt;
    ok = balance.has_value();
    return balance.value_or(0);
}

// ok and the result are always equal. A refusal and a missing answer both give false, and only
// ClubAddZarnsAnswered keeps them apart.
bool ServiceSession::ClubAddZarns(const std::string& nick, bool& ok, std::int32_t amount) {
    ok = ClubAddZarnsAnswered(nick, amount) == WriteResult::Done;
    return ok;
}

ServiceSession::WriteResult ServiceSession::ClubAddZarnsAnswered(const std::string& nick,
                                                                 std::int32_t amount) {
    const auto answer = PostRawText(ClubAddress(), AddZarnsFields(nick, amount));
    if (!answer)
        return WriteResult::NoAnswer;
    return ClubAnswerOk(*answer) ? WriteResult::Done : WriteResult::Refused;
}

void ServiceSession::ClubReadInfo(const std::string& nick, TInfo14& info, bool& ok) {
    // info is not cleared here, so a failed read leaves the caller's record as it was.
    const auto answer = PostFieldList(ClubAddress(), ReadInfoFields(nick));
    ok = answer && ReadInfoAnswer(*answer, info);
}

bool ServiceSession::ClubSaveInfo(const std::string& nick, const std::string& pw, bool& ok,
                                  const TInfo14& info) {
    const auto answer = PostRawText(ClubAddress(), SaveInfoFields(nick, pw, info));
    ok = answer && ClubAnswerOk(*answer);
    return ok;
}

// Any slot other than 1 receives the chairman photo. The slot takes the result even when it is
// null, so a failed load clears the photo held before.
bool ServiceSession::ClubLoadPhoto(const std::string& nick, int slot) {
    QImage photo;
    {
        Waiting waiting(program_.RequestUnderWay);
        photo = DownloadMemberPhoto(PhotoAddress(), nick);
    }
    ClubValues& club = program_.Club;
    (slot == 1 ? club.OwnPhoto : club.ChairmanPhoto) = photo;
    return !photo.isNull();
}

// The account from SetPhotoStore is used when one is set, otherwise the build's. The read-back in
// ClubLoadPhoto follows the same override through PhotoAddress. A failed upload returns false and
// leaves slot 1 and OwnPhotoOk untouched. A stored upload returns true even if the read-back
// fails, which only OwnPhotoOk records.
bool ServiceSession::UploadOwnPhoto(const QByteArray& jpeg) {
    ClubValues& club = program_.Club;
    bool stored = false;
    {
        Waiting waiting(program_.RequestUnderWay);
        stored = UploadMemberPhoto(jpeg, club.ClubUser.Nick,
                                   photoUpload_ ? *photoUpload_ : BuildPhotoUploadAccount());
    }
    if (!stored)
        return false;
    club.OwnPhotoOk = ClubLoadPhoto(club.ClubUser.Nick, 1);
    return true;
}
