// The member photo check on any bytes: the header walker reads the very frame the decoder
// decodes, and a photo is taken exactly when it is a JPEG of at most 1 MiB that decodes cleanly
// as 200 x 250.

#include "fuzz_check.h"
#include "online/photos.h"
#include "platform/pictures.h"

#include <cstdint>

namespace {

// Larger pictures are left to the jpeg target: decoding them here would only slow the search.
constexpr qint64 MaxComparedPixels = 1 << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize photoSize(PhotoWidth, PhotoHeight);
    const QSize header = JpegHeaderSize(bytes);
    const QImage photo = DecodeMemberPhoto(bytes);
    if (!photo.isNull()) {
        FUZZ_CHECK(photo.size() == photoSize);
        FUZZ_CHECK(header == photoSize);
        FUZZ_CHECK(bytes.size() <= MaxPhotoBytes);
    }
    if (!header.isValid() || qint64(header.width()) * header.height() > MaxComparedPixels)
        return 0;

    const JpegPicture picture = DecodeJpeg(bytes);
    // Whatever libjpeg thinks of the data, it decodes the size the walker read.
    if (picture.Ok())
        FUZZ_CHECK(picture.image.size() == header);
    const bool clean = picture.Ok() && picture.warnings == 0;
    FUZZ_CHECK(photo.isNull() != (clean && header == photoSize && bytes.size() <= MaxPhotoBytes));
    if (!photo.isNull())
        FUZZ_CHECK(photo == picture.image);
    return 0;
}
