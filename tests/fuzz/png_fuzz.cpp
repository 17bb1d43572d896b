// PNG decoding of any bytes; a picture that decodes comes back unchanged through the encoder.

#include "fuzz_check.h"
#include "platform/pictures.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const PngPicture picture = DecodePng(bytes);
    if (!picture.Ok()) {
        FUZZ_CHECK(picture.rgba.empty());
        return 0;
    }
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    FUZZ_CHECK(picture.rgba.size() == std::size_t(picture.width) * picture.height * 4);
    // Large pictures only cost time here; the round-trip is checked on the small ones.
    if (std::size_t(picture.width) * picture.height > 512 * 512)
        return 0;
    const QImage image = picture.ToImage();
    FUZZ_CHECK(image.width() == picture.width && image.height() == picture.height);
    const PngPicture again = DecodePng(EncodePng(picture));
    FUZZ_CHECK(again.Ok() && again.width == picture.width && again.height == picture.height);
    FUZZ_CHECK(again.rgba == picture.rgba);
    return 0;
}
