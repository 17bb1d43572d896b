#pragma once
// An address enciphered as the path list, the settings file and the build hold it.

#include "core/cipher.h"
#include "platform/ansi_text.h"

#include <QString>

#include <cstdint>
#include <string>

inline std::string Enciphered(const QString& address, std::uint16_t key) {
    return CipherEncode(ToAnsi(address), key);
}
