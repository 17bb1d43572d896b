// The path list as the server sends it: decoded as the fetch does, then every lookup the
// program makes at start-up, and the deciphering of the addresses it may hand out.

#include "build_settings_plain.h"
#include "core/cipher.h"
#include "fuzz_check.h"
#include "online/path_list.h"
#include "platform/ansi_text.h"

#include <QStringDecoder>

#include <cstdint>

namespace {

void CheckValue(const QString& document, const QString& key) {
    const auto value = PathListValue(document, key);
    if (!value)
        return;
    FUZZ_CHECK(!value->contains(QLatin1Char('#')));
    FUZZ_CHECK(value->size() <= document.size());
    // An address entry is deciphered into the one the requests go to.
    (void)CipherDecode(ToAnsi(*value), kEndpointKey);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString document =
        decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (decoder.hasError())
        return 0;

    for (const char* key : {"WTGamesPause", "WTGamesPatt", "StatPath", "AccPath",
                            "DownLoad_Link_Zentiro", "Google_Play_Link_Zentiro", "NewsZentiro2.1"})
        CheckValue(document, QString::fromLatin1(key));
    // A key taken from the document itself always finds an entry.
    const qsizetype cut = document.indexOf(QLatin1Char('='));
    if (cut > 0)
        FUZZ_CHECK(PathListValue(document, document.left(cut)).has_value());

    const QString worldTopTen = PathListWorldTopTenIn(document);
    FUZZ_CHECK(!worldTopTen.contains(QLatin1Char('#')));
    const PathListLinksAndNewsResult links = PathListLinksAndNewsIn(document);
    for (const QString* text : {&links.DownloadLink, &links.StoreLink, &links.NewsText1,
                                &links.NewsText2, &links.NewsLink})
        FUZZ_CHECK(!text->contains(QLatin1Char('#')));
    return 0;
}
