/*
 * Maps five-byte country codes such as "1-001" to a pair of names: the first digit picks one of
 * six continent tables and the three digits after the "-" index into it. Each table starts with an
 * "Unknown" entry at index 0. Each pair holds a display name and a short form that has no blanks,
 * which keeps it one field in blank-split records such as the one ReadLoginAnswer reads. Invalid
 * continents, entries or codes all give the "Unknown" pair instead of failing.
 */
#include "core/countries.h"

#include <array>

namespace {

// Continent 1. Index 1 is Russia, so "1-001" names Russia, matching the TZarnUser defaults
// Country1 "Russia" and Country2 "1-001"; after it the entries run alphabetically, with United
// Kingdom last.
constexpr CountryName kEurope[] = {
    {"Unknown", "Unknown"},
    {"Russia", "Russia"},
    {"Albania", "Albania"},
    {"Andorra", "Andorra"},
    {"Austria", "Austria"},
    {"Belarus", "Belarus"},
    {"Belgium", "Belgium"},
    {"Bosnia & Herzegovina", "Bosnia_Herz."},
    {"Bulgaria", "Bulgaria"},
    {"Croatia", "Croatia"},
    {"Czech Republic", "Czech_Republic"},
    {"Denmark", "Denmark"},
    {"Estonia", "Estonia"},
    {"Faroe Islands", "Faroe_Islands"},
    {"Finland", "Finland"},
    {"France", "France"},
    {"Germany", "Germany"},
    {"Gibraltar", "Gibraltar"},
    {"Greece", "Greece"},
    {"Guernsey", "Guernsey"},
    {"Hungary", "Hungary"},
    {"Iceland", "Iceland"},
    {"Ireland", "Ireland"},
    {"Isle of Man", "Isle_of_Man"},
    {"Italy", "Italy"},
    {"Jersey", "Jersey"},
    {"Latvia", "Latvia"},
    {"Liechtenstein", "Liechtenstein"},
    {"Lithuania", "Lithuania"},
    {"Luxembourg", "Luxembourg"},
    {"Macedonia", "Macedonia"},
    {"Malta", "Malta"},
    {"Moldova", "Moldova"},
    {"Monaco", "Monaco"},
    {"Netherlands", "Netherlands"},
    {"Norway", "Norway"},
    {"Poland", "Poland"},
    {"Portugal", "Portugal"},
    {"Romania", "Romania"},
    {"San Marino", "San_Marino"},
    {"Serbia-Montenegro", "Serbia-Mont."},
    {"Slovakia", "Slovakia"},
    {"Slovenia", "Slovenia"},
    {"Spain", "Spain"},
    {"Sweden", "Sweden"},
    {"Switzerland", "Switzerland"},
    {"Ukraine", "Ukraine"},
    {"Vatican City", "Vatican_City"},
    {"United Kingdom", "United_Kingdom"},
};

// Continent 2; after "Unknown" the entries run alphabetically, so "2-001" is Afghanistan.
constexpr CountryName kAsia[] = {
    {"Unknown", "Unknown"},
    {"Afghanistan", "Afghanistan"},
    {"Armenia", "Armenia"},
    {"Azerbaijan", "Azerbaijan"},
    {"Bahrain", "Bahrain"},
    {"Bangladesh", "Bangladesh"},
    {"Bhutan", "Bhutan"},
    {"British Indian Ocean Territory", "B.I.O.T."},
    {"Brunei", "Brunei"},
    {"Cambodia", "Cambodia"},
    {"China", "China"},
    {"Cyprus", "Cyprus"},
    {"East Timor", "East_Timor"},
    {"Georgia", "Georgia"},
    {"Hong Kong", "Hong_Kong"},
    {"India", "India"},
    {"Indonesia", "Indonesia"},
    {"Iran", "Iran"},
    {"Iraq", "Iraq"},
    {"Israel", "Israel"},
    {"Japan", "Japan"},
    {"Jordan", "Jordan"},
    {"Kazakhstan", "Kazakhstan"},
    {"Kuwait", "Kuwait"},
    {"Kyrgyzstan", "Kyrgyzstan"},
    {"Laos", "Laos"},
    {"Lebanon", "Lebanon"},
    {"Macau", "Macau"},
    {"Malaysia", "Malaysia"},
    {"Maledives", "Maledives"},
    {"Mongolia", "Mongolia"},
    {"Myanmar", "Myanmar"},
    {"Nepal", "Nepal"},
    {"North Korea", "North_Korea"},
    {"Oman", "Oman"},
    {"Pakistan", "Pakistan"},
    {"Philippines", "Philippines"},
    {"Qatar", "Qatar"},
    {"Saudi Arabia", "Saudi_Arabia"},
    {"Singapore", "Singapore"},
    {"South Korea", "South_Korea"},
    {"Sri-Lanka", "Sri-Lanka"},
    {"Syria", "Syria"},
    {"Taiwan", "Taiwan"},
    {"Tajikistan", "Tajikistan"},
    {"Thailand", "Thailand"},
    {"Turkey", "Turkey"},
    {"Turkmenistan", "Turkmenistan"},
    {"United Arab Emirates", "UAE"},
    {"Uzbekistan", "Uzbekistan"},
    {"Vietnam", "Vietnam"},
    {"Yemen", "Yemen"},
};

// Continent 3; "3-009" is Canada.
constexpr CountryName kNorthAmerica[] = {
    {"Unknown", "Unknown"},
    {"Anguilla", "Anguilla"},
    {"Antigua and Barbuda", "Antigua-Barbuda"},
    {"Aruba", "Aruba"},
    {"Bahamas", "Bahamas"},
    {"Barbados", "Barbados"},
    {"Belize", "Belize"},
    {"Bermuda", "Bermuda"},
    {"British Virgin Islands", "BVI"},
    {"Canada", "Canada"},
    {"Cayman Islands", "Cayman_Islands"},
    {"Costa Rica", "Costa_Rica"},
    {"Cuba", "Cuba"},
    {"Dominica", "Dominica"},
    {"Dominican Republic", "Dominican_Rep."},
    {"El Salvador", "El_Salvador"},
    {"Greenland", "Greenland"},
    {"Grenada", "Grenada"},
    {"Guatemala", "Guatemala"},
    {"Haiti", "Haiti"},
    {"Honduras", "Honduras"},
    {"Jamaica", "Jamaica"},
    {"Martinique", "Martinique"},
    {"Mexico", "Mexico"},
    {"Montserrat", "Montserrat"},
    {"Nicaragua", "Nicaragua"},
    {"Panama", "Panama"},
    {"Puerto Rico", "Puerto_Rico"},
    {"Saint Kitts and Nevis", "Saint_Kitts_N."},
    {"Saint Lucia", "Saint_Lucia"},
    {"Saint Pierre and Miquelon", "Saint_Pierre_M."},
    {"Saint Vincent and the Grenadines", "S.V._Grenadines"},
    {"Trinidad and Tobago", "Trinidad_Tobago"},
    {"Turks and Caicos Islands", "Turks_Caicos_I."},
    {"USA", "USA"},
    {"Virgin Islands", "Virgin_Islands"},
};

// Continent 4. Two pairs share each text line, but indexes still run left to right, top to bottom:
// "4-003" is Brazil.
constexpr CountryName kSouthAmerica[] = {
    {"Unknown", "Unknown"},     {"Argentina", "Argentina"},
    {"Bolivia", "Bolivia"},     {"Brazil", "Brazil"},
    {"Chile", "Chile"},         {"Colombia", "Colombia"},
    {"Equador", "Equador"},     {"Falkland Islands", "Falkland_Isl."},
    {"Guyana", "Guyana"},       {"Paraquay", "Paraquay"},
    {"Peru", "Peru"},           {"South Georgia", "South_Georgia"},
    {"Suriname", "Suriname"},   {"Uruquay", "Uruquay"},
    {"Venezuela", "Venezuela"},
};

// Continent 5; "5-002" is Australia.
constexpr CountryName kOceania[] = {
    {"Unknown", "Unknown"},
    {"American Samoa", "American_Samoa"},
    {"Australia", "Australia"},
    {"Cook Islands", "Cook_Islands"},
    {"Fiji", "Fiji"},
    {"French Polynesia", "Fr._Polynesia"},
    {"Guam", "Guam"},
    {"Kiribati", "Kiribati"},
    {"Marshall Islands", "Marshall_Isl."},
    {"Micronesia", "Micronesia"},
    {"Nauru", "Nauru"},
    {"New Zealand", "New_Zealand"},
    {"Niue", "Niue"},
    {"Norfolk Island", "Norfolk_Island"},
    {"Northern Mariana Islands", "N._Mariana_Isl."},
    {"Palau", "Palau"},
    {"Papua New Guinea", "Papua_New_G."},
    {"Pitcairn Islands", "Pitcairn_Isl."},
    {"Samoa", "Samoa"},
    {"Solomon Islands", "Solomon_Islands"},
    {"Tonga", "Tonga"},
    {"Tuvalu", "Tuvalu"},
    {"Vanuatu", "Vanuatu"},
    {"Wallis and Futuna", "Wallis-Futuna"},
};

// Continent 6; "6-001" is Algeria.
constexpr CountryName kAfrica[] = {
    {"Unknown", "Unknown"},
    {"Algeria", "Algeria"},
    {"Angola", "Angola"},
    {"Benin", "Benin"},
    {"Botswana", "Botswana"},
    {"Burkina Faso", "Burkina_Faso"},
    {"Burundi", "Burundi"},
    {"Cameroon", "Cameroon"},
    {"Cape Verde", "Cape_Verde"},
    {"Central African Republic", "CAR"},
    {"Chad", "Chad"},
    {"Comoros", "Comoros"},
    {"Congo Republic", "Congo_Republic"},
    {"Congo Democratic Republic", "Congo_DR"},
    {"Djibouti", "Djibouti"},
    {"Egypt", "Egypt"},
    {"Equatorial Guinea", "Eq._Guinea"},
    {"Eritrea", "Eritrea"},
    {"Ethiopia", "Ethiopia"},
    {"Gabon", "Gabon"},
    {"Gambia", "Gambia"},
    {"Ghana", "Ghana"},
    {"Guinea", "Guinea"},
    {"Guinea-Bissau", "Guinea-Bissau"},
    {"Ivory Coast (Cote Divoire)", "Cote_Divoire"},
    {"Kenya", "Kenya"},
    {"Lesotho", "Lesotho"},
    {"Liberia", "Liberia"},
    {"Libya", "Libya"},
    {"Madagascar", "Madagascar"},
    {"Malawi", "Malawi"},
    {"Mali", "Mali"},
    {"Mauretania", "Mauretania"},
    {"Mauritius", "Mauritius"},
    {"Morocco", "Morocco"},
    {"Mozambique", "Mozambique"},
    {"Namibia", "Namibia"},
    {"Niger", "Niger"},
    {"Nigeria", "Nigeria"},
    {"Rwanda", "Rwanda"},
    {"Saint Helena", "Saint_Helena"},
    {"Sao Tome and Principe", "Sao_Tome_Pr."},
    {"Senegal", "Senegal"},
    {"Seychelles", "Seychelles"},
    {"Sierra Leone", "Sierra_Leone"},
    {"Somalia", "Somalia"},
    {"South Africa", "South_Africa"},
    {"Sudan", "Sudan"},
    {"Swaziland", "Swaziland"},
    {"Tanzania", "Tanzania"},
    {"Togo", "Togo"},
    {"Tunisia", "Tunisia"},
    {"Uganda", "Uganda"},
    {"Zambia", "Zambia"},
    {"Zimbabwe", "Zimbabwe"},
};
// The count is taken from the array size by MakeContinent, so adding or removing a row in a table
// changes its count with no other edit.
struct Continent {
    const CountryName* entries;
    int count;
};

template <std::size_t N> constexpr Continent MakeContinent(const CountryName (&entries)[N]) {
    return {entries, static_cast<int>(N)};
}

// The position in this array is the code's first digit minus one; reordering it would change the
// meaning of every stored code.
constexpr std::array<Continent, 6> kContinents = {
    MakeContinent(kEurope),       MakeContinent(kAsia),    MakeContinent(kNorthAmerica),
    MakeContinent(kSouthAmerica), MakeContinent(kOceania), MakeContinent(kAfrica),
};

} // namespace

// A continent outside 1 to 6 has a count of 0, which makes every entry of it invalid in
// CountryNames and ValidCountryCode.
int CountryCount(int continent) {
    if (continent < 1 || continent > 6)
        return 0;
    return kContinents[continent - 1].count;
}

// Entry 0 of a valid continent is itself "Unknown", so an invalid pair and a deliberate "Unknown"
// look the same to the caller.
CountryName CountryNames(int continent, int entry) {
    if (entry < 0 || entry >= CountryCount(continent))
        return {"Unknown", "Unknown"};
    return kContinents[continent - 1].entries[entry];
}

// Leading zeros are required: "1-001" is valid; "1-1" fails on length, "7-000" on the first digit,
// and "1-999" because Europe has fewer entries.
bool ValidCountryCode(std::string_view code) {
    if (code.size() != 5 || code[0] < '1' || code[0] > '6' || code[1] != '-')
        return false;
    int entry = 0;
    for (std::size_t i = 2; i < 5; ++i) {
        if (code[i] < '0' || code[i] > '9')
            return false;
        entry = entry * 10 + (code[i] - '0');
    }
    return entry < CountryCount(code[0] - '0');
}

// The entry is rebuilt from the three digits the same way ValidCountryCode built it; "4-003" gives
// continent 4, entry 3, Brazil.
CountryName CountryNamesOfCode(std::string_view code) {
    if (!ValidCountryCode(code))
        return {"Unknown", "Unknown"};
    const int entry = (code[2] - '0') * 100 + (code[3] - '0') * 10 + (code[4] - '0');
    return CountryNames(code[0] - '0', entry);
}
