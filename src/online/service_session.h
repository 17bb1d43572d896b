#pragma once
// The program's one session with the web services: the shared HTTP client, the service
// addresses (deciphered), the client identifier and the path list. Each exchange is a typed
// call; no window ever sees wire text.

#include "core/club.h"
#include "core/statistics.h"
#include "core/world_top_ten.h"
#include "online/path_list.h"
#include "online/photos.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HttpClient;
class QByteArray;
struct ProgramState;

class ServiceSession {
public:
    // Longest wait for the next byte of an answer until a read sets the shorter one below.
    static constexpr int InitialReadTimeoutMs = 10000;
    // Set by the World Top Ten row read and the statistics read; it then stays for every
    // later request.
    static constexpr int ShortReadTimeoutMs = 3000;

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
    // Another photo store than the build's (a test's own servers on free ports).
    void SetPhotoStore(const PhotoUploadAccount& upload, const QString& photoAddress) {
        photoUpload_ = upload;
        photoAddress_ = photoAddress;
    }

    // The enciphered address the path list is fetched from.
    std::string_view PathListAddressEnc() const { return pathListAddressEnc_; }
    // Download and store links and the news, from the path list.
    PathListLinksAndNewsResult LinksAndNews() const;
    // After the settings are read: deciphers their addresses, then asks the path list whether
    // the World Top Ten is paused and whether the addresses have moved. Moved World Top Ten and
    // statistics addresses go into the settings (the file keeps them).
    void ConsultPathList();

    // Usage statistics of this game at the statistics address; each says whether it worked.
    // The read fills stat (GID set to the game); on a failure stat keeps what was read.
    bool StatRead(TZarnStat& stat);
    // The start of the program; first for the first start of this installation.
    bool StatStartup(bool first);
    // "I like this game!" with the nick.
    bool StatLike(const QString& nick);
    // The score range of a finished game.
    bool StatScoreRange(std::int32_t score);

    // The World Top Ten at the World Top Ten address. The row read sets the shorter read
    // time-out for good; on failure the rows keep their first settings where nothing was read.
    bool WorldTopTenRead(std::int32_t game, WorldTopTenRows& rows);
    // The number of results sent for the game; 0 on failure.
    std::int32_t WorldTopTenCount(std::int32_t game, bool& ok);
    // Sends this game's result; the place the server gave it, or -1 on failure.
    std::int32_t WorldTopTenWrite(const WorldTopTenEntry& entry, bool& ok);

    // The club at the club address. Texts are Windows-1251; each reads into its output record
    // field by field, so a failure leaves what was read before it.
    CreateStatus ClubCreateAccount(const TZarnUser& user);
    // The login's first settings go into user, then what the answer holds.
    bool ClubLogin(const std::string& nick, const std::string& pw, TZarnUser& user);
    bool ClubReadTop10(ClubTop10Rows& rows);
    // The place of the rating in this game's club rating, or -1.
    std::int32_t ClubReadPlace(bool& ok, double rating);
    // The number of club members, or -1.
    std::int32_t ClubReadMemberCount(bool& ok);
    void ClubReadGameRecord(const std::string& nick, TZarnGame& game, bool& ok,
                            const std::string& pw);
    // With Sessions, KonL and Score too: right after an account was created.
    void ClubReadGameRecordLong(const std::string& nick, TZarnGame& game, bool& ok,
                                const std::string& pw);
    bool ClubSaveGameRecord(const std::string& nick, const TZarnGame& game, const std::string& pw);
    // The balance in Zarns; a balance is read only within the member's own login session.
    std::int32_t ClubReadZarns(const std::string& nick, bool& ok);
    bool ClubAddZarns(const std::string& nick, bool& ok, std::int32_t amount);
    // The same, telling a refusal (an answer without "ok") from an answer that never came,
    // after which the change may have been booked.
    enum class WriteResult { Done, Refused, NoAnswer };
    WriteResult ClubAddZarnsAnswered(const std::string& nick, std::int32_t amount);
    // Leaves info as it is on a refusal; callers pass an empty record.
    void ClubReadInfo(const std::string& nick, TInfo14& info, bool& ok);
    bool ClubSaveInfo(const std::string& nick, const std::string& pw, bool& ok,
                      const TInfo14& info);
    // The member's photo into slot 1 (own) or 2 (chairman); the slot's flag is not set here.
    bool ClubLoadPhoto(const std::string& nick, int slot);
    // Uploads a checked photo for the logged-in member, then reads it back into slot 1 and
    // sets OwnPhotoOk from that.
    bool UploadOwnPhoto(const QByteArray& jpeg);

    // The two body forms every request is sent in, for the typed calls above and their kin
    // (windows use the typed calls).
    // The field list is "name=value" entries in Windows-1251, sent as UTF-8, percent-encoded;
    // the raw text is Windows-1251 with only the four form characters escaped. The answer's
    // bytes, or nothing when no answer with a success status arrived.
    std::optional<std::string> PostFieldList(const QString& address,
                                             const std::vector<std::string>& entriesCp1251);
    std::optional<std::string>
    PostRawText(const QString& address,
                const std::vector<std::pair<std::string, std::string>>& fields);

private:
    void DecipherSettingsAddresses();
    std::optional<std::string> Post(const QString& address, const std::string& body);

    ProgramState& program_;
    std::string pathListAddressEnc_;
    std::unique_ptr<HttpClient> client_;
    std::string clubAddressEnc_;
    QString worldTopTenAddress_;
    QString statAddress_;
    std::optional<PhotoUploadAccount> photoUpload_;
    QString photoAddress_;
};
