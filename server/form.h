#pragma once
// application/x-www-form-urlencoded bodies: split at "&", each entry at the first "=",
// percent-decoded, "+" as space. Names are unique; a repeated name makes the body malformed.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zentiro {

using FormFields = std::map<std::string, std::string, std::less<>>;

std::optional<FormFields> ParseForm(std::string_view body);
std::string PercentDecode(std::string_view text);

// UTF-8 to Windows-1251; empty when the text is not valid UTF-8 or holds characters the code
// page lacks (so that no two different texts arrive as the same bytes).
std::optional<std::string> StrictUtf8ToCp1251(std::string_view utf8);

} // namespace zentiro
