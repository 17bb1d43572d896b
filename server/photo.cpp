#include "services.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace zentiro {

namespace {

constexpr JDIMENSION kPhotoWidth = 200;
constexpr JDIMENSION kPhotoHeight = 250;
// A progressive file of many tiny scans costs a pass per scan; real photos have a dozen.
constexpr int kMostScans = 100;
// Quantised DCT coefficients of 8-bit samples stay below 2^10.
constexpr JCOEF kLargestCoefficient = 1023;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int damage = 0;     // warnings about damaged data (a truncated file among them)
    int extraneous = 0; // stray bytes between markers, which the decoder skips
    // The encoder's output, malloc'ed and grown by libjpeg; here so that it is found after a
    // jump.
    unsigned char* written = nullptr;
    unsigned long writtenSize = 0;
};

void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (info->err->msg_code == JWRN_EXTRANEOUS_DATA)
        ++manager->extraneous;
    else
        ++manager->damage;
}

void OnProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMostScans)
        OnError(info);
}

void Prepare(jpeg_decompress_struct& info, ErrorManager& errors, jpeg_progress_mgr& progress) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    progress.progress_monitor = OnProgress;
}

} // namespace

bool ValidJpegPhoto(std::string_view bytes) {
    if (bytes.size() < 4)
        return false;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    Prepare(info, errors, progress);
    // Nothing with a destructor may live between setjmp and longjmp below; the row buffer
    // belongs to libjpeg's pool.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width != kPhotoWidth ||
        info.image_height != kPhotoHeight) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors.damage == 0 && errors.extraneous == 0;
}

std::optional<std::string> CleanPhoto(std::string_view bytes) {
    if (bytes.size() < 4)
        return std::nullopt;
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    Prepare(in, errors, progress);
    out.err = in.err;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&out);
        jpeg_destroy_decompress(&in);
        std::free(errors.written);
        return std::nullopt;
    }
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    in.progress = &progress;
    jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&in, TRUE) != JPEG_HEADER_OK || in.image_width != kPhotoWidth ||
        in.image_height != kPhotoHeight)
        OnError(reinterpret_cast<j_common_ptr>(&in));
    // Every scan is read here, so damage shows before anything is written.
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    if (errors.damage != 0)
        OnError(reinterpret_cast<j_common_ptr>(&in));
    // A made-up Huffman table can decode coefficients no encoder may write; the decoder
    // clamps their pixels anyway, so they are held to the encodable range.
    for (int c = 0; c < in.num_components; ++c) {
        const jpeg_component_info& component = in.comp_info[c];
        for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
            JBLOCKARRAY blocks = (*in.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&in),
                                                               coefficients[c], row, 1, TRUE);
            for (JDIMENSION column = 0; column < component.width_in_blocks; ++column) {
                for (JCOEF& coefficient : blocks[0][column])
                    coefficient =
                        std::clamp<JCOEF>(coefficient, -kLargestCoefficient, kLargestCoefficient);
            }
        }
    }
    jpeg_mem_dest(&out, &errors.written, &errors.writtenSize);
    jpeg_copy_critical_parameters(&in, &out);
    // The same coefficients, coded afresh: one baseline scan with tables fitted to it.
    out.optimize_coding = TRUE;
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    std::string clean(reinterpret_cast<const char*>(errors.written), errors.writtenSize);
    jpeg_finish_decompress(&in);
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    std::free(errors.written);
    return clean;
}

} // namespace zentiro
