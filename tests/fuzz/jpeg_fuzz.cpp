// JPEG decoding of any bytes: a picture decodes to exactly its header's size or is refused,
// and never by running out of memory: whatever a header claims, the decoder stays within
// 1 GiB (libFuzzer's malloc limit under the sanitizers, an address-space cap otherwise).

#include "fuzz_check.h"
#include "platform/pictures.h"

#include <cstdint>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZENTIRO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTIRO_ASAN 1
#endif
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifndef ZENTIRO_ASAN
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const JpegPicture picture = DecodeJpeg(bytes);
    if (!picture.Ok()) {
        FUZZ_CHECK(picture.image.isNull());
        FUZZ_CHECK(!picture.error.contains(QLatin1String("Insufficient memory")) &&
                   !picture.error.contains(QLatin1String("out of memory")));
        return 0;
    }
    FUZZ_CHECK(picture.width > 0 && picture.height > 0);
    FUZZ_CHECK(static_cast<long long>(picture.width) * picture.height <= (1LL << 25));
    FUZZ_CHECK(picture.image.width() == picture.width && picture.image.height() == picture.height);
    return 0;
}
