#pragma once
// Continents 1..6 (Europe, Asia, North America, South America, Oceania, Africa) and their
// country entries. Codes are "C-NNN": continent digit, "-", entry number with leading zeros.

#include <string_view>

struct CountryName {
    const char* name;      // shown in every country list
    const char* shortName; // travels inside space-separated answers
};

// Entry 0 of every continent is "Unknown"; an entry past the end or an unknown continent
// gives "Unknown" too.
CountryName CountryNames(int continent, int entry);
// 49, 52, 36, 15, 24, 55 for continents 1..6; 0 for any other continent.
int CountryCount(int continent);
// Five characters, continent 1..6, "-", three digits naming an existing entry.
bool ValidCountryCode(std::string_view code);
// The names of a code; "Unknown" for an invalid code.
CountryName CountryNamesOfCode(std::string_view code);
