// A JPEG header may claim any size. The claim must be refused before libjpeg reserves memory
// for it: a progressive picture's coefficients for 65500 x 65500 take some 13 GB.

#include "platform/pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

// A small grey picture; its frame header then claims width x height.
QByteArray ClaimingJpeg(bool progressive, int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char samples[16 * 3];
    for (int i = 0; i < 16 * 3; ++i)
        samples[i] = static_cast<unsigned char>(i * 5);
    JSAMPROW row = samples;
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, &row, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);

    const QByteArray frame = progressive ? QByteArray("\xff\xc2", 2) : QByteArray("\xff\xc0", 2);
    const qsizetype at = bytes.indexOf(frame);
    if (at < 0)
        return {};
    bytes[at + 5] = char(height >> 8);
    bytes[at + 6] = char(height & 0xff);
    bytes[at + 7] = char(width >> 8);
    bytes[at + 8] = char(width & 0xff);
    return bytes;
}

long VirtualBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// Decodes in a child whose address space has room for 1 GiB more than it uses now; the exit
// code says whether the picture was refused as too large.
bool RefusedAsTooLargeWithinMemory(const QByteArray& bytes) {
    const pid_t child = fork();
    if (child == 0) {
        const rlim_t limit = rlim_t(VirtualBytes()) + (rlim_t(1) << 30);
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        const JpegPicture picture = DecodeJpeg(bytes);
        _exit(!picture.Ok() && picture.error.contains(QLatin1String("too large")) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(JpegSizeLimit, HugeClaimsAreRefusedBeforeAnyBufferIsReserved) {
    const struct {
        const char* name;
        bool progressive;
        int width, height;
    } cases[] = {
        {"progressive 65500 x 65500", true, 65500, 65500},
        {"baseline 65500 x 65500", false, 65500, 65500},
        {"progressive 65000 x 600", true, 65000, 600},
        {"progressive 6000 x 6000", true, 6000, 6000},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = ClaimingJpeg(c.progressive, c.width, c.height);
        ASSERT_FALSE(bytes.isEmpty()) << c.name;
        EXPECT_TRUE(RefusedAsTooLargeWithinMemory(bytes)) << c.name;
    }
    // The same picture with its own size still decodes.
    const JpegPicture small = DecodeJpeg(ClaimingJpeg(true, 16, 16));
    EXPECT_TRUE(small.Ok()) << small.error.toStdString();
}

} // namespace
