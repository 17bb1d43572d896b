#pragma once
// The club's records and the wire forms of every club request: fields in their order and the
// readers of the answers. Texts are Windows-1251 bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A member's profile, shown to other members.
struct TInfo14 {
    std::string Name1, Name2, About, Telephone, EMailO, Skype, WebSite, OK, VK, Telegram, FaceBook,
        Twitter, Instagramm, YouTube;
    friend bool operator==(const TInfo14&, const TInfo14&) = default;
};

// A club member's account.
struct TZarnUser {
    std::string Nick;
    std::string Pw; // in clear; lives only in memory
    std::string City;
    std::string Country1 = "Russia"; // short country name
    std::string Country2 = "1-001";  // country code
    std::string Sex = "M";           // "M" or "W"
    std::string EMail;
    std::string DateR = "00.00.0000";
    std::string R01, R02, R03;
    std::int32_t R04 = 0; // balance in Zarns
    std::int32_t R05 = 0;
    std::int32_t R06 = 0;
    std::string PwC; // the password enciphered with the club key, as the user file keeps it
    TInfo14 Info;
};

// A member's record for this game.
struct TZarnGame {
    std::int32_t Kon = 0; // rated games played
    std::int32_t Score = 0;
    std::int32_t Sessions = 0;
    double Rating = 0;
    std::string PlayNow = "N";
    std::int32_t R1 = 0;
    std::string R2 = "#";
    std::int32_t Place = 0;
    std::int32_t Best = 0;
    std::int32_t KonL = 0;
};

// One row of the club's top ten of this game.
struct TZarnTop10 {
    std::string Nick; // empty in an unfilled row
    std::string City;
    std::string Country;
    std::string Sex = "M";
    double Rating = 0;
};

inline constexpr int ClubTopCount = 10;
using ClubTop10Rows = std::array<TZarnTop10, ClubTopCount>;

using FieldList = std::vector<std::string>;                         // "name=value" entries
using RawFields = std::vector<std::pair<std::string, std::string>>; // name, value

// Prefix + name: the club's per-game fields of this game.
std::string GameField(std::string_view name);

// Status of an account creation.
enum class CreateStatus { Created = 0, NickTaken = 1, Failed = 2 };

RawFields CreateAccountFields(const TZarnUser& user);
// "is" wins over "ok"; neither is a failure.
CreateStatus ReadCreateAccountAnswer(std::string_view answer);

// The login's first settings: the nick and password given, everything else "#", zero or the
// missing date.
void SetLoginDefaults(TZarnUser& user, const std::string& nick, const std::string& pw);
FieldList LoginFields(const std::string& nick, const std::string& pw);
// Fills user from the answer; false on a refusal or a balance field that is no whole number.
bool ReadLoginAnswer(std::string_view answer, TZarnUser& user);

FieldList Top10Fields();
// First settings of every row, then the rows of the answer. False on a rating that does not
// convert (rows read before keep their values).
bool ReadTop10Answer(std::string_view answer, ClubTop10Rows& rows);

RawFields PlaceFields(double rating);
RawFields MemberCountFields();

// The per-game reads: the first settings (all counts, Best and Rating 0), then the record of the
// answer (five fields, or eight for the long read). False on a refusal or when a number field
// does not convert; an answer without a record is a member's first game.
void SetGameRecordDefaults(TZarnGame& game);
FieldList GameRecordFields(const std::string& nick, const std::string& pw);
bool ReadGameRecordAnswer(std::string_view answer, TZarnGame& game, bool longRead);
RawFields SaveGameRecordFields(const std::string& nick, const std::string& pw,
                               const TZarnGame& game);

FieldList ReadZarnsFields(const std::string& nick);
// The balance, or nothing on a refusal, no record or a payload that is no whole number
// (leading blanks and a sign allowed).
std::optional<std::int32_t> ReadZarnsAnswer(std::string_view answer);
RawFields AddZarnsFields(const std::string& nick, std::int32_t amount);

FieldList ReadInfoFields(const std::string& nick);
// Fills info from the "~"-split record; false (info untouched) on a refusal.
bool ReadInfoAnswer(std::string_view answer, TInfo14& info);
RawFields SaveInfoFields(const std::string& nick, const std::string& pw, const TInfo14& info);

// Success of the writes: "ok" outside record payloads.
bool ClubAnswerOk(std::string_view answer);

// A saved password as the start-up login sends it: blanks, "#" and "$" become "-".
std::string SavedPasswordForLogin(std::string_view pw);
