// The server's photo check and the intake's re-encoding, over any bytes: what the intake takes
// is a valid 200 x 250 photo that the intake takes again unchanged, and every photo the check
// finds valid the intake takes.

#include "fuzz_check.h"
#include "services.h"

#include <cstdint>
#include <string_view>

using namespace zentiro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = ValidJpegPhoto(bytes);
    const auto clean = CleanPhoto(bytes);
    if (valid)
        FUZZ_CHECK(clean.has_value());
    if (!clean)
        return 0;
    FUZZ_CHECK(ValidJpegPhoto(*clean));
    const auto again = CleanPhoto(*clean);
    FUZZ_CHECK(again.has_value() && *again == *clean);
    return 0;
}
