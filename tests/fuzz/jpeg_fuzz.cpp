// JPEG decoding of any bytes: a picture decodes to exactly its header's size or is refused.

#include "fuzz_check.h"
#include "platform/pictures.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const JpegPicture picture = DecodeJpeg(bytes);
    if (!picture.Ok()) {
        FUZZ_CHECK(picture.image.isNull());
        return 0;
    }
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    FUZZ_CHECK(static_cast<long long>(picture.width) * picture.height <= (1LL << 25));
    FUZZ_CHECK(picture.image.width() == picture.width && picture.image.height() == picture.height);
    return 0;
}
