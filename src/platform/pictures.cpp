/*
 * Decodes PNG and JPEG data held in memory and encodes RGBA pixels to PNG, turning every library
 * failure into an error string on the returned value. Both libraries report errors by longjmp.
 * Each public function therefore owns the C++ objects and the library structs, while small helpers
 * (ReadPng, WritePng, StartJpeg, ReadJpegRows) hold the setjmp and touch only plain data. The
 * owner destroys the library state on success and on failure alike. Both decoders check the
 * picture size against MaxPixels before any pixel buffer is reserved. PNG pixels come out as 8-bit
 * RGBA bytes; JPEG pixels go straight into a Format_RGB32 QImage.
 */
#include "platform/pictures.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <png.h>

#include <jerror.h> // after jpeglib.h: which codes exist depends on its version macros

namespace {

// A header may claim any size; refuse pictures whose pixels alone would take more than
// 128 MB instead of letting the allocation fail.
constexpr long long MaxPixels = 1LL << 25;

// A picture of MaxPixels in four components with its progressive coefficients fits.
constexpr long MaxJpegMemory = 512L * 1024 * 1024;

// A zero or negative side also counts as too large, so a header claiming width 0 fails here
// instead of giving an empty picture. Both sides are long long, so the product cannot overflow:
// 65535 × 65535 is about 4.29e9, well over MaxPixels (33,554,432 pixels, which at 4 bytes a pixel
// is 128 MB).
bool TooLarge(long long width, long long height) {
    return width <= 0 || height <= 0 || width * height > MaxPixels;
}

// ---- PNG ----

struct PngIo {
    // The in-memory source that PngReadBytes walks; pos only grows, by counts already checked
    // against size.
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    // Filled by PngFail before it jumps, so DecodePng can still read the text after the libpng
    // struct is destroyed.
    char message[200] = {};
};

// libpng's error handler. The error pointer is the PngIo given at creation, and png_longjmp
// returns to the setjmp in ReadPng or WritePng.
[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void PngIgnoreWarning(png_structp, png_const_charp) {}

void PngReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // Written as size - pos so it cannot wrap, since pos never passes size. A request for more
    // than remains raises a libpng error, which ends in PngFail.
    if (io->size - io->pos < count)
        png_error(png, "unexpected end of data");
    std::memcpy(out, io->data + io->pos, count);
    io->pos += count;
}

// Reads the whole picture into *picture. Holds no C++ objects of its own, so the error
// longjmp skips no destructors; everything it allocates belongs to the caller.
bool ReadPng(png_structp png, png_infop info, PngPicture* picture, std::vector<png_bytep>* rows) {
    // setjmp returns 0 at first and nonzero after png_longjmp; the function then returns false and
    // the caller takes the text from PngIo.
    if (setjmp(png_jmpbuf(png)))
        return false;

    // DecodePng passes the same PngIo as error pointer, so it serves as the read source here too.
    png_set_read_fn(png, png_get_error_ptr(png), PngReadBytes);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    // Checked right after the header, before rgba or rows are sized.
    if (TooLarge(width, height))
        png_error(png, "picture too large");
    int colorType = png_get_color_type(png, info);
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // Together these steps bring every colour type to 8-bit RGBA. For example, 1-bit gray is
    // expanded to 8-bit gray, made RGB, then given alpha 0xff. A palette with tRNS gets its alpha
    // from the expansion, so no filler is added.
    png_set_expand(png); // palette -> RGB, gray below 8 bits -> 8 bits, tRNS -> alpha
    png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Lets png_read_image run all interlace passes over the full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms each row must be exactly 4 bytes a pixel; any other layout is refused
    // rather than written past the rgba rows.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected pixel layout");

    picture->width = int(width);
    picture->height = int(height);
    // Taken from the header before the transforms, so it describes the file, not the rgba bytes.
    picture->colorType = PngColorType(colorType);
    picture->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || transparency;
    picture->rgba.resize(size_t(width) * height * 4);
    // The row pointers point into picture->rgba. The vector belongs to the caller, so its memory
    // is still freed after a longjmp.
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = picture->rgba.data() + size_t(y) * width * 4;
    png_read_image(png, rows->data());
    // Reads the chunks after the pixel data; data cut short there still fails through
    // PngReadBytes.
    png_read_end(png, nullptr);
    return true;
}

// Appends each block libpng writes to the QByteArray given to png_set_write_fn.
void PngWriteBytes(png_structp png, png_bytep data, size_t count) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), qsizetype(count));
}

// Nothing is buffered, so there is nothing to flush.
void PngFlush(png_structp) {}

bool WritePng(png_structp png, png_infop info, const PngPicture* picture, QByteArray* out,
              std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, PngWriteBytes, PngFlush);
    // Always 8-bit RGBA, not interlaced, matching the 4-byte pixels the rows point to.
    png_set_IHDR(png, info, png_uint_32(picture->width), png_uint_32(picture->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

// ---- JPEG ----

struct JpegErrors {
    // Must stay the first member: JpegFail casts cinfo->err, which points at mgr, back to the
    // whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    // Writes the library's text for the current message code into message, at most JMSG_LENGTH_MAX
    // bytes.
    errors->mgr.format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings that mean the image data is damaged or cut short fail the decode; the harmless
// ones (unknown JFIF revision, padding before a marker, a bad ICC marker...) are ignored.
void JpegMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace levels.
    if (level != -1)
        return; // trace messages
    // Counted as the default handler would, so DecodeJpeg can report them as warnings.
    ++cinfo->err->num_warnings;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        // JpegFail never returns, so nothing falls through to default.
        JpegFail(cinfo);
    default:
        break;
    }
}

// Keeps libjpeg from printing messages.
void JpegSilent(j_common_ptr) {}

// Carries the output size and the CMYK handling from StartJpeg to ReadJpegRows.
struct JpegHeader {
    int width = 0;
    int height = 0;
    bool cmyk = false;
    bool invertedCmyk = false;
};

// Two steps so the QImage is made outside the setjmp frames; these hold only plain data.
bool StartJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, const QByteArray& bytes,
               JpegHeader* header) {
    // Same pattern as ReadPng: nonzero after JpegFail's longjmp.
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    // TRUE demands an image, so a stream holding only tables is an error.
    jpeg_read_header(cinfo, TRUE);
    // Before jpeg_start_decompress, which reserves the buffers for the size the header claims
    // (a whole progressive picture's coefficients).
    if (TooLarge(cinfo->image_width, cinfo->image_height)) {
        // Set here by hand, since no libjpeg error was raised to fill it.
        std::snprintf(errors->message, sizeof errors->message, "picture too large");
        return false;
    }
    // YCCK is also decoded to CMYK by the library. With an Adobe marker the samples are used as
    // they come; without one ReadJpegRows inverts them first.
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        cinfo->out_color_space = JCS_CMYK;
        header->cmyk = true;
        header->invertedCmyk = cinfo->saw_Adobe_marker;
    } else {
        cinfo->out_color_space = JCS_RGB;
    }
    // output_width and output_height are known only after this call.
    jpeg_start_decompress(cinfo);
    header->width = int(cinfo->output_width);
    header->height = int(cinfo->output_height);
    return true;
}

bool ReadJpegRows(jpeg_decompress_struct* cinfo, JpegErrors* errors, const JpegHeader* header,
                  uchar* bits, qsizetype bytesPerLine) {
    if (setjmp(errors->jump))
        return false;
    // A one-row buffer from the image pool; jpeg_destroy_decompress in DecodeJpeg frees it, so a
    // longjmp leaves nothing behind.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * cinfo->output_components, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        int y = int(cinfo->output_scanline);
        jpeg_read_scanlines(cinfo, row, 1);
        auto* out = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        const JSAMPLE* in = row[0];
        for (int x = 0; x < header->width; ++x) {
            if (header->cmyk) {
                int c = in[0], m = in[1], yy = in[2], k = in[3];
                if (!header->invertedCmyk) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // After any inversion, 255 means no ink, and each channel is that value scaled by
                // k. For example, no cyan and half black (c = 255, k = 128) gives red 255 * 128 /
                // 255 = 128.
                out[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
                in += 4;
            } else {
                // RGB output has 3 samples a pixel; qRgb sets alpha to 255.
                out[x] = qRgb(in[0], in[1], in[2]);
                in += 3;
            }
        }
    }
    // Still inside the setjmp frame, so errors it raises are caught as well.
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

// The size checks give a null image, instead of a read past the end, for a PngPicture whose rgba
// does not match its size. Each R,G,B,A byte group becomes one unpremultiplied QRgb.
QImage PngPicture::ToImage() const {
    if (!Ok() || width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    // Null when the pixel buffer could not be allocated.
    if (image.isNull())
        return {};
    const std::uint8_t* in = rgba.data();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = qRgba(in[0], in[1], in[2], in[3]);
    }
    return image;
}

// Format_RGBA8888 keeps bytes in memory as R,G,B,A, unpremultiplied, which is the layout rgba
// uses, so rows are copied as they are. hasAlpha is set whether or not the image has transparent
// pixels.
PngPicture PngPicture::FromImage(const QImage& image) {
    PngPicture picture;
    if (image.isNull()) {
        picture.error = QStringLiteral("empty image");
        return picture;
    }
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    picture.width = rgba.width();
    picture.height = rgba.height();
    picture.colorType = PngColorType::RgbAlpha;
    picture.hasAlpha = true;
    picture.rgba.resize(size_t(picture.width) * picture.height * 4);
    const size_t rowBytes = size_t(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.rgba.data() + y * rowBytes, rgba.constScanLine(y), rowBytes);
    return picture;
}

PngPicture DecodePng(const QByteArray& bytes) {
    PngPicture picture;
    // png_sig_cmp compares the 8-byte PNG signature.
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) != 0) {
        picture.error = QStringLiteral("not a PNG picture");
        return picture;
    }
    PngIo io;
    io.data = reinterpret_cast<const unsigned char*>(bytes.constData());
    io.size = size_t(bytes.size());
    // &io is the error pointer; ReadPng reuses it as the read pointer.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, PngFail, PngIgnoreWarning);
    // A failure to create either struct is reported as out of memory.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        picture.error = QStringLiteral("out of memory");
        return picture;
    }
    // picture and rows live here, outside ReadPng's setjmp frame, so the longjmp skips none of
    // their destructors.
    std::vector<png_bytep> rows;
    bool ok = false;
    // Resizing rgba or rows in ReadPng can throw; catching it here still lets the libpng structs
    // be destroyed below.
    try {
        ok = ReadPng(png, info, &picture, &rows);
    } catch (const std::bad_alloc&) {
        std::snprintf(io.message, sizeof io.message, "out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        // Partial results are dropped, so a failed decode has size 0 and no pixels, only the
        // error.
        picture = PngPicture();
        picture.error = QStringLiteral("bad PNG picture: %1").arg(QString::fromUtf8(io.message));
    }
    return picture;
}

QByteArray EncodePng(const PngPicture& picture) {
    // The same checks as ToImage, so the rows below never point past rgba.
    if (!picture.Ok() || picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != size_t(picture.width) * picture.height * 4)
        return {};
    PngIo io; // only its message buffer is used
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, PngFail, PngIgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // The rows point into the caller's pixels. The const_cast fits libpng's non-const row type;
    // writing only reads them.
    std::vector<png_bytep> rows(size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows[size_t(y)] =
            const_cast<png_bytep>(picture.rgba.data()) + size_t(y) * picture.width * 4;
    QByteArray out;
    bool ok = WritePng(png, info, &picture, &out, &rows);
    png_destroy_write_struct(&png, &info);
    // Output from a failed write is discarded.
    return ok ? out : QByteArray();
}

JpegPicture DecodeJpeg(const QByteArray& bytes) {
    JpegPicture picture;
    if (bytes.isEmpty()) {
        picture.error = QStringLiteral("bad JPEG picture: no data");
        return picture;
    }
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    // jpeg_std_error fills in the defaults; the three handlers below replace them. error_exit must
    // not return, and JpegFail jumps away.
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegFail;
    errors.mgr.emit_message = JpegMessage;
    errors.mgr.output_message = JpegSilent;
    errors.message[0] = '\0';
    jpeg_create_decompress(&cinfo);
    // Whole-picture buffers beyond this fail the decode instead of being reserved.
    cinfo.mem->max_memory_to_use = MaxJpegMemory;

    JpegHeader header;
    bool ok = StartJpeg(&cinfo, &errors, bytes, &header);
    // A second check, on the output size that jpeg_start_decompress reported.
    if (ok && TooLarge(header.width, header.height)) {
        std::snprintf(errors.message, sizeof errors.message, "picture too large");
        ok = false;
    }
    QImage image;
    if (ok) {
        // RGB32 rows hold 4 bytes a pixel, which ReadJpegRows writes as QRgb words.
        image = QImage(header.width, header.height, QImage::Format_RGB32);
        if (image.isNull()) {
            std::snprintf(errors.message, sizeof errors.message, "out of memory");
            ok = false;
        }
    }
    if (ok)
        ok = ReadJpegRows(&cinfo, &errors, &header, image.bits(), image.bytesPerLine());
    // Runs on every path and frees the memory pools, the row buffer included.
    jpeg_destroy_decompress(&cinfo);

    if (!ok) {
        picture.error =
            QStringLiteral("bad JPEG picture: %1").arg(QString::fromUtf8(errors.message));
        return picture;
    }
    picture.width = header.width;
    picture.height = header.height;
    picture.image = image;
    // Only warnings that JpegMessage let pass can be counted here, because the others end the
    // decode.
    picture.warnings = int(errors.mgr.num_warnings);
    return picture;
}

JpegPicture DecodeJpegFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        JpegPicture picture;
        picture.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return picture;
    }
    // Any read problem after opening surfaces as a decode error of whatever bytes were read.
    return DecodeJpeg(file.readAll());
}
