#pragma once
// Readers of the services' answers and the wire forms of request bodies. Pure: byte strings
// in, byte strings out (answers are Windows-1251; field lists are UTF-8).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// True when the word occurs in the answer outside "$"-framed record payloads (a payload runs
// from a "$" that is not the final byte to the next "$" or the end), so that a city such as
// "Snowdon" never reads as a refusal.
bool AnswerHasWord(std::string_view answer, std::string_view word);

// The digits after the last "$" that is not the final byte, as a signed 32-bit number.
// Empty when there is no such "$", no digit follows it, or the number does not fit.
std::optional<std::int32_t> AnswerLastNumber(std::string_view answer);

// Fields of the first "$"-framed record split at the separator, numbered from 1 at index 0.
// Empty when the answer holds no record (a record always has at least one field).
std::vector<std::string> AnswerFirstRecord(std::string_view answer, char separator);

// Up to ten rows, each opened by a "$" that is not the final byte and ended by the next "*",
// split at spaces like AnswerFirstRecord.
std::vector<std::vector<std::string>> AnswerRows(std::string_view answer);

// A whole number as the services write it: an optional "-" and decimal digits, within the
// signed 32-bit range. Anything else (empty, blanks, a sign alone, too large) gives nothing.
std::optional<std::int32_t> WireToInt(std::string_view text);

// Field n (from 1) of a record into target. A field the record lacks keeps the target; for
// numbers, a field that is not a whole number fails.
void TakeRecordText(const std::vector<std::string>& fields, std::size_t n, std::string& target);
bool TakeRecordInt(const std::vector<std::string>& fields, std::size_t n, std::int32_t& target);

// Fifteen significant digits with "." as decimal point whatever the locale, and an exponent
// for very large or small values ("1e+15"); magnitudes below 0.00001 go out as "0". Reading the
// text back gives a finite value that writes as the same text.
std::string RatingToWire(double rating);
// Empty text gives the default; a text that is not a number gives nothing (the request fails).
// Any decimal separator is taken ("12,5" is 12.5); an "e" after a digit starts an exponent.
std::optional<double> WireToRating(std::string_view text, double defaultValue = 0.0);

// Field-list form: letters, digits and "*-._" stay, space becomes "+", every other byte %XX.
std::string EncodeFormField(std::string_view utf8);
// Entries "name=value" (split at the first "="), each part encoded, joined by "&".
std::string EncodeFieldList(const std::vector<std::string>& entries);

// Raw-text form: exactly "&", "=", "+" and "%" become %26, %3D, %2B and %25; every other
// byte stays as it is.
std::string EscapeRawTextValue(std::string_view value);
// name=escaped value pairs joined by "&".
std::string JoinRawText(const std::vector<std::pair<std::string, std::string>>& fields);
