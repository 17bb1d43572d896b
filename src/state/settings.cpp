/*
 * Default settings start both service addresses from the built-in enciphered values.
 */
#include "state/settings.h"

#include "build_settings.h"

Settings::Settings() : WorldTopTenAddress(kWorldTopTenAddressEnc), StatAddress(kStatAddressEnc) {}
