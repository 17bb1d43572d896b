// GIF animations from any bytes: loaded by the player as the windows do, then every frame
// decoded as a running animation would (up to a bound).

#include "fuzz_check.h"
#include "platform/gif_player.h"

#include <QApplication>
#include <QBuffer>
#include <QMovie>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    GifPlayer player;
    if (player.LoadFromData(bytes)) {
        FUZZ_CHECK(player.HasAnimation());
        FUZZ_CHECK(!player.CurrentFrame().isNull());
        player.Start();
        player.Stop();
    } else {
        FUZZ_CHECK(!player.HasAnimation() && player.FrameCount() == 0);
    }

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, QByteArray("gif"));
    for (int frame = 0; frame < 200 && movie.jumpToNextFrame(); ++frame)
        (void)movie.currentImage();
    return 0;
}
