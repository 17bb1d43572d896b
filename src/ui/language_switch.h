#pragma once
// The language switch: sets the one language index and tells every window, each of which sets
// its own texts and pictures when it gets Qt's language-change event.

#include <cstdint>

// Applies the current language: the application title, then every window.
void ApplyLanguage();
// Sets the language and applies it.
void SwitchLanguage(std::uint8_t language);
