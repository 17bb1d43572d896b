/*
 * Builds the fields of each club request and reads the services' answers into TZarnUser,
 * TZarnGame, TZarnTop10 and TInfo14. Requests come as FieldList entries "name=value" or as
 * RawFields pairs, which EncodeFieldList and JoinRawText put on the wire in different forms. Each
 * reader first looks for a refusal or success word outside record payloads, then splits the first
 * record or the rows and copies fields by position. A field the answer lacks leaves its target as
 * it was, so callers set first values (SetLoginDefaults, SetGameRecordDefaults, the zeroed top-ten
 * rows) before reading.
 */
#include "core/club.h"

#include "core/answers.h"
#include "core/statistics.h"

namespace {

// Field number n (from 1) of a record, when the record has it.
const std::string* FieldAt(const std::vector<std::string>& fields, std::size_t n) {
    return n >= 1 && n <= fields.size() ? &fields[n - 1] : nullptr;
}

// A missing field leaves the target and counts as success. A present field that is not a number
// fails. An empty field sets the default rating, 0.0.
bool TakeRating(const std::vector<std::string>& fields, std::size_t n, double& target) {
    const std::string* field = FieldAt(fields, n);
    if (!field)
        return true;
    const auto value = WireToRating(*field);
    if (!value)
        return false;
    target = *value;
    return true;
}

// The first character of a field; an empty or missing field leaves the target.
void TakeFirstChar(const std::vector<std::string>& fields, std::size_t n, std::string& target) {
    if (const std::string* field = FieldAt(fields, n); field && !field->empty())
        target = field->substr(0, 1);
}

// Nothing is encoded here; EncodeFieldList later splits at the first "=", so a "=" inside the
// value stays in the value.
std::string Entry(std::string_view name, std::string_view value) {
    std::string entry(name);
    entry += '=';
    entry += value;
    return entry;
}

} // namespace

std::string GameField(std::string_view name) {
    std::string field(GameFieldPrefix);
    field += name;
    return field;
}

// The order of the pairs is the order of the request. Sex is cut to its first byte, and the three
// counters go out as decimal text.
RawFields CreateAccountFields(const TZarnUser& user) {
    return {{"nick", user.Nick},
            {"pw", user.Pw},
            {"city", user.City},
            {"country1", user.Country1},
            {"country2", user.Country2},
            {"sex", user.Sex.substr(0, 1)},
            {"email", user.EMail},
            {"dater", user.DateR},
            {"R01", user.R01},
            {"R02", user.R02},
            {"R03", user.R03},
            {"R04", std::to_string(user.R04)},
            {"R05", std::to_string(user.R05)},
            {"R06", std::to_string(user.R06)}};
}

CreateStatus ReadCreateAccountAnswer(std::string_view answer) {
    CreateStatus status = CreateStatus::Failed;
    // Both checks run in turn, so an answer that holds both words ends as NickTaken.
    if (AnswerHasWord(answer, "ok"))
        status = CreateStatus::Created;
    if (AnswerHasWord(answer, "is"))
        status = CreateStatus::NickTaken;
    return status;
}

void SetLoginDefaults(TZarnUser& user, const std::string& nick, const std::string& pw) {
    const std::string none = "#";
    user.Nick = nick;
    user.Pw = pw;
    user.City = user.Country1 = user.Country2 = user.EMail = none;
    user.Sex = none;
    // The date is taken from a freshly built TZarnUser, so the missing-date text is defined only
    // in the struct.
    user.DateR = TZarnUser().DateR;
    user.R01 = user.R02 = user.R03 = none;
    user.R04 = user.R05 = user.R06 = 0;
}

FieldList LoginFields(const std::string& nick, const std::string& pw) {
    return {Entry("nick", nick), Entry("pw", pw), "label0=0"};
}

bool ReadLoginAnswer(std::string_view answer, TZarnUser& user) {
    if (AnswerHasWord(answer, "no"))
        return false;
    const std::vector<std::string> f = AnswerFirstRecord(answer, ' ');
    TakeRecordText(f, 1, user.City);
    TakeRecordText(f, 2, user.Country1);
    TakeRecordText(f, 3, user.Country2);
    TakeFirstChar(f, 4, user.Sex);
    TakeRecordText(f, 5, user.EMail);
    TakeRecordText(f, 6, user.DateR);
    TakeRecordText(f, 7, user.R01);
    TakeRecordText(f, 8, user.R02);
    TakeRecordText(f, 9, user.R03);
    // Text fields are written before the numbers, so they stay overwritten even when this returns
    // false; the && chain stops at the first bad number and leaves the later counters unchanged.
    return TakeRecordInt(f, 10, user.R04) && TakeRecordInt(f, 11, user.R05) &&
           TakeRecordInt(f, 12, user.R06);
}

FieldList Top10Fields() {
    return {GameField("kon") + "=0"};
}

bool ReadTop10Answer(std::string_view answer, ClubTop10Rows& rows) {
    // Resetting first means rows past the end of the answer keep an empty Nick. Fields 1 and 4 of
    // each row are not read.
    rows = ClubTop10Rows{};
    const auto read = AnswerRows(answer);
    for (std::size_t k = 0; k < read.size() && k < rows.size(); ++k) {
        const std::vector<std::string>& f = read[k];
        TZarnTop10& row = rows[k];
        TakeRecordText(f, 2, row.Nick);
        TakeRecordText(f, 3, row.City);
        TakeRecordText(f, 5, row.Country);
        TakeFirstChar(f, 6, row.Sex);
        if (!TakeRating(f, 7, row.Rating))
            return false;
    }
    return true;
}

RawFields PlaceFields(double rating) {
    return {{GameField("rating"), RatingToWire(rating)}};
}

RawFields MemberCountFields() {
    return {{"label1", "0"}};
}

void SetGameRecordDefaults(TZarnGame& game) {
    // Best too, so nothing of another member's record carries over into a first game.
    game.Kon = game.Score = game.Sessions = game.R1 = game.Best = 0;
    game.Rating = 0;
    const TZarnGame fresh;
    game.PlayNow = fresh.PlayNow;
    game.R2 = fresh.R2;
}

FieldList GameRecordFields(const std::string& nick, const std::string& pw) {
    return {Entry("nick", nick), Entry("pw", pw), GameField("best") + "=0"};
}

// Short read: kon, best, rating, R1, R2. Long read: kon, best, rating, Sessions, KonL, Score, R1,
// R2. An answer with no record leaves every field as it was and returns true.
bool ReadGameRecordAnswer(std::string_view answer, TZarnGame& game, bool longRead) {
    // The server refuses a wrong password with "no"; that is no record of a first game.
    if (AnswerHasWord(answer, "no"))
        return false;
    const std::vector<std::string> f = AnswerFirstRecord(answer, ' ');
    if (!TakeRecordInt(f, 1, game.Kon) || !TakeRecordInt(f, 2, game.Best) ||
        !TakeRating(f, 3, game.Rating))
        return false;
    if (!longRead) {
        if (!TakeRecordInt(f, 4, game.R1))
            return false;
        TakeRecordText(f, 5, game.R2);
        return true;
    }
    if (!TakeRecordInt(f, 4, game.Sessions) || !TakeRecordInt(f, 5, game.KonL) ||
        !TakeRecordInt(f, 6, game.Score) || !TakeRecordInt(f, 7, game.R1))
        return false;
    TakeRecordText(f, 8, game.R2);
    return true;
}

RawFields SaveGameRecordFields(const std::string& nick, const std::string& pw,
                               const TZarnGame& game) {
    return {{"nick", nick},
            {"pw", pw},
            {GameField("kon"), std::to_string(game.Kon)},
            {GameField("best"), std::to_string(game.Best)},
            {GameField("rating"), RatingToWire(game.Rating)},
            {GameField("R1"), std::to_string(game.R1)},
            {GameField("R2"), game.R2}};
}

FieldList ReadZarnsFields(const std::string& nick) {
    return {Entry("nick", nick), "labelzarnread=0"};
}

std::optional<std::int32_t> ReadZarnsAnswer(std::string_view answer) {
    if (AnswerHasWord(answer, "no"))
        return std::nullopt;
    // With separator '\0' the whole payload comes back as one field, so " +150" reaches the
    // trimming below intact and gives 150.
    const std::vector<std::string> record = AnswerFirstRecord(answer, '\0');
    if (record.empty())
        return std::nullopt;
    std::string_view payload = record.front();
    while (!payload.empty() && payload.front() == ' ')
        payload.remove_prefix(1);
    if (!payload.empty() && payload.front() == '+')
        payload.remove_prefix(1);
    return WireToInt(payload);
}

RawFields AddZarnsFields(const std::string& nick, std::int32_t amount) {
    return {{"nick", nick}, {"labelzarnsave", "0"}, {"R04", std::to_string(amount)}};
}

FieldList ReadInfoFields(const std::string& nick) {
    return {Entry("nick", nick), "labelinforead=0"};
}

bool ReadInfoAnswer(std::string_view answer, TInfo14& info) {
    if (AnswerHasWord(answer, "no"))
        return false;
    const std::vector<std::string> f = AnswerFirstRecord(answer, '~');
    // Positions 6 and 7 are WebSite then Skype, unlike the declaration order in TInfo14; this
    // matches the order SaveInfoFields sends.
    std::string* const targets[] = {
        &info.Name1,    &info.Name2,   &info.About,      &info.Telephone, &info.EMailO,
        &info.WebSite,  &info.Skype,   &info.OK,         &info.VK,        &info.Telegram,
        &info.FaceBook, &info.Twitter, &info.Instagramm, &info.YouTube};
    for (std::size_t n = 1; n <= std::size(targets); ++n)
        TakeRecordText(f, n, *targets[n - 1]);
    return true;
}

RawFields SaveInfoFields(const std::string& nick, const std::string& pw, const TInfo14& info) {
    return {{"nick", nick},
            {"pw", pw},
            {"labelinfosave", "0"},
            {"namei", info.Name1},
            {"name2", info.Name2},
            {"about", info.About},
            {"telephone", info.Telephone},
            {"emailo", info.EMailO},
            {"website", info.WebSite},
            {"skype", info.Skype},
            {"ok", info.OK},
            {"vk", info.VK},
            {"telegram", info.Telegram},
            {"facebook", info.FaceBook},
            {"twitter", info.Twitter},
            {"instagramm", info.Instagramm},
            {"youtube", info.YouTube}};
}

bool ClubAnswerOk(std::string_view answer) {
    return AnswerHasWord(answer, "ok");
}

// For example "a b#c$" becomes "a-b-c-". These three bytes are the ones the readers treat as field
// separator, empty-field marker and record frame.
std::string SavedPasswordForLogin(std::string_view pw) {
    std::string result(pw);
    for (char& c : result)
        if (c == ' ' || c == '#' || c == '$')
            c = '-';
    return result;
}
