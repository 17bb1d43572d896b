// GIF animations from any bytes: loaded by the player as the windows do, then the frames a
// running animation would show decoded one by one (up to a bound).

#include "fuzz_check.h"
#include "platform/gif_player.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Every frame is as large as the screen; big screens only cost time here.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray("gif"));
    const QSize screen = reader.size();
    if (screen.isValid() && qint64(screen.width()) * screen.height() > 256 * 256)
        return 0;

    GifPlayer player;
    if (player.LoadFromData(bytes)) {
        FUZZ_CHECK(player.HasAnimation());
        FUZZ_CHECK(!player.CurrentFrame().isNull());
        player.Start();
        player.Stop();
    } else {
        FUZZ_CHECK(!player.HasAnimation() && player.FrameCount() == 0);
    }

    // The frames a running animation would show.
    for (int frame = 0; frame < 64 && reader.canRead(); ++frame) {
        if (reader.read().isNull())
            break;
    }
    return 0;
}
