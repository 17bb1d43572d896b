/*
 * Holds the program-wide language index and keeps it at 0 or 1.
 */
#include "state/language_index.h"

namespace {
std::uint8_t gLanguage = 0;
} // namespace

std::uint8_t LanguageIndex() {
    return gLanguage;
}

void SetLanguageIndex(std::uint8_t language) {
    gLanguage = language == 1 ? 1 : 0;
}
