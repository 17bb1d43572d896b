#pragma once
// The language of every text that changes with it: one value for the whole program.

#include <cstdint>

// 0 English, 1 Russian; English until the settings say otherwise.
std::uint8_t LanguageIndex();
// Stores 1 for 1 and 0 for anything else, so no other value can ever be read back. Only sets
// the value: switching the shown texts is the language switch's work.
void SetLanguageIndex(std::uint8_t language);
