// The core is linked by the server and by tools that have no Qt, curl or SDL: every header
// must stand alone without them, and this program links nothing else.
#include "core/account_field_check.h"
#include "core/answers.h"
#include "core/champions_checksum.h"
#include "core/cipher.h"
#include "core/countries.h"
#include "core/cp1251.h"
#include "core/field_check.h"
#include "core/random.h"
#include "core/rating.h"
#include "core/rules.h"

#include <gtest/gtest.h>

#if defined(QT_VERSION) || defined(QT_CORE_LIB) || defined(CURLINC_CURL_H) || defined(SDL_h_)
#error "a core header pulled in Qt, curl or SDL"
#endif

TEST(CoreStandalone, WireTextRoundTripUsesOnlyTheCore) {
    // Cyrillic through the code page and the cipher, as a saved password travels.
    const std::string cp1251 = Utf8ToCp1251("Пароль-1");
    ASSERT_EQ(cp1251.size(), 8u);
    const std::string enciphered = CipherEncode(cp1251, 1234);
    EXPECT_NE(enciphered, cp1251);
    EXPECT_EQ(Cp1251ToUtf8(CipherDecode(enciphered, 1234)), "Пароль-1");
}
