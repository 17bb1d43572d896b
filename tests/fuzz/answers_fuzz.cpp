// The services' answers and the number conversions: every reader over the same bytes, plus
// the round-trips of whole numbers and ratings.

#include "core/account_field_check.h"
#include "core/answers.h"
#include "core/club.h"
#include "core/countries.h"
#include "core/field_check.h"
#include "core/statistics.h"
#include "core/world_top_ten.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Non-finite ratings are skipped, since the checks below hold only for finite values. The wire
// text must carry no comma, and any magnitude under 0.00001 must be written as "0" and read back
// as exactly zero.
void CheckRatingRoundTrip(double rating) {
    if (!std::isfinite(rating))
        return;
    const std::string wire = RatingToWire(rating);
    FUZZ_CHECK(wire.find(',') == std::string::npos);
    const auto back = WireToRating(wire);
    FUZZ_CHECK(back.has_value() && std::isfinite(*back));
    if (std::fabs(rating) < 0.00001) {
        FUZZ_CHECK(wire == "0" && *back == 0.0);
        return;
    }
    // Fifteen significant digits: the value comes back within rounding, and writing it again
    // gives the same text, so the server and the game agree on what was stored.
    FUZZ_CHECK(std::fabs(*back - rating) <= 1e-14 * std::fabs(rating));
    FUZZ_CHECK(RatingToWire(*back) == wire);
}

void CheckNumbers(std::string_view text) {
    if (const auto value = WireToInt(text))
        FUZZ_CHECK(WireToInt(std::to_string(*value)) == value);
    if (const auto rating = WireToRating(text, 4.5)) {
        FUZZ_CHECK(std::isfinite(*rating));
        CheckRatingRoundTrip(*rating);
    }
    // The first eight bytes are reinterpreted as a double, so any bit pattern reaches the
    // round-trip, including subnormals and extremes; NaN and infinity are dropped there.
    if (text.size() >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, text.data(), sizeof raw);
        CheckRatingRoundTrip(raw);
    }
    // The last number of an answer is never negative.
    if (const auto last = AnswerLastNumber(text))
        FUZZ_CHECK(*last >= 0);
}

void ReadRecords(std::string_view answer) {
    (void)AnswerHasWord(answer, "no");
    (void)AnswerHasWord(answer, "ok");
    for (char separator : {' ', '~', '*'}) {
        const auto fields = AnswerFirstRecord(answer, separator);
        std::string text;
        std::int32_t number = 0;
        // The index runs two past the last field, so reads beyond the record also go through
        // TakeRecordText and TakeRecordInt.
        for (std::size_t n = 0; n <= fields.size() + 1; ++n) {
            TakeRecordText(fields, n, text);
            (void)TakeRecordInt(fields, n, number);
        }
    }
    const auto rows = AnswerRows(answer);
    // AnswerRows never yields more than ten rows, whatever the answer holds.
    FUZZ_CHECK(rows.size() <= 10);

    TZarnUser user;
    (void)ReadLoginAnswer(answer, user);
    ClubTop10Rows top{};
    (void)ReadTop10Answer(answer, top);
    for (const TZarnTop10& row : top)
        FUZZ_CHECK(std::isfinite(row.Rating));
    // The game record is read both ways, and each must leave a finite rating.
    for (bool longRead : {false, true}) {
        TZarnGame game;
        (void)ReadGameRecordAnswer(answer, game, longRead);
        FUZZ_CHECK(std::isfinite(game.Rating));
    }
    (void)ReadZarnsAnswer(answer);
    TInfo14 info;
    (void)ReadInfoAnswer(answer, info);
    (void)ClubAnswerOk(answer);
    (void)ReadCreateAccountAnswer(answer);
    auto worldRows = EmptyWorldTopTenRows(GameId);
    (void)ReadWorldTopTenRows(answer, worldRows);
    TZarnStat stat;
    (void)ReadStatAnswer(answer, stat);
    (void)StatWriteSucceeded(answer);
}

void CheckFieldTexts(std::string_view text) {
    for (int mode = 0; mode <= 2; ++mode)
        (void)CheckFieldText(text, mode);
    // Walks every kind from afCharacter to afEMail, relying on those enumerators being
    // consecutive.
    for (int kind = afCharacter; kind <= afEMail; ++kind)
        (void)CheckAccountField(text, AccountFieldKind(kind));
    // Country names are looked up only for codes that pass ValidCountryCode.
    if (ValidCountryCode(text))
        (void)CountryNamesOfCode(text);
    // The saved form keeps the input's length and contains no space, '#' or '$'.
    const std::string saved = SavedPasswordForLogin(text);
    FUZZ_CHECK(saved.size() == text.size());
    FUZZ_CHECK(saved.find_first_of(" #$") == std::string::npos);
}

} // namespace

// Each input goes through the number checks, every answer reader and the field checks in turn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckNumbers(text);
    ReadRecords(text);
    CheckFieldTexts(text);
    return 0;
}
