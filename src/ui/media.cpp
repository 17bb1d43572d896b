/*
 * Loads the JPEG and PNG resources into pictures, scales PNG pictures bilinearly, and draws texts,
 * frames and a bevelled panel on a Canvas. The two window backgrounds live in function-local
 * optionals: MainBackground and DialogBackground load them on first use and hand out references,
 * and FreeBackgrounds empties both so that the next call loads again. DrawOverBackground combines
 * such a background with a picture inside a PictureBox. The text routines measure with the
 * canvas's current font, and TextShadow leaves the canvas's font colour set to the main colour.
 */
#include "ui/media.h"

#include "platform/picture_box.h"
#include "platform/resources.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// nearbyint follows the current rounding mode, by default halves to even (127.5 → 128, 126.5 →
// 126). The clamp keeps sums outside 0..255 from wrapping in the cast.
std::uint8_t RoundChannel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

// One holder per background, alive until the program exits. References handed out earlier must not
// be used after FreeBackgrounds resets the holder.
std::optional<QImage>& HeldBackground(bool main) {
    static std::optional<QImage> mainBackground;
    static std::optional<QImage> dialogBackground;
    return main ? mainBackground : dialogBackground;
}

const QImage& Background(bool main) {
    std::optional<QImage>& held = HeldBackground(main);
    // If the load throws, the holder stays empty, and the next call tries again.
    if (!held)
        held = LoadJpegResource(main ? QStringLiteral("BG") : QStringLiteral("BGA"));
    return *held;
}

} // namespace

QImage LoadJpegResource(const QString& name) {
    const JpegPicture picture = DecodeJpeg(ResourceBytes(name, ResourceKind::Jpeg));
    // The ResourceError message names the resource and carries the decoder's own error text.
    if (!picture.Ok())
        throw ResourceError(
            QStringLiteral("JPEG resource %1: %2").arg(name, picture.error).toStdString());
    return picture.ToImage();
}

PngPicture LoadPngResource(const QString& name) {
    PngPicture picture = DecodePng(ResourceBytes(name, ResourceKind::Png));
    if (!picture.Ok())
        throw ResourceError(
            QStringLiteral("PNG resource %1: %2").arg(name, picture.error).toStdString());
    return picture;
}

void DrawOverBackground(PictureBox& image, const QImage& background, const QImage& picture,
                        QPoint position) {
    image.EnsurePicture(image.width(), image.height());
    Canvas& canvas = image.GetCanvas();
    // x() and y() are relative to the parent, so the shift puts the part of the background that
    // lies under the control at the picture's origin. This lines up only when the background
    // starts at the parent's top-left corner.
    canvas.Draw(-image.x(), -image.y(), background);
    canvas.Draw(position.x(), position.y(), picture);
}

void ScalePng(PngPicture& picture, int width, int height) {
    if (picture.colorType != PngColorType::Rgb && picture.colorType != PngColorType::RgbAlpha)
        throw PngFormatError("Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
    // The colour type is checked first, so an unsupported picture throws even when the size is
    // zero. A non-positive size leaves the picture as it was.
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0)
        return;

    PngPicture target;
    target.width = width;
    target.height = height;
    target.colorType = PngColorType::RgbAlpha;
    target.hasAlpha = true;
    // The blank template: fully transparent white.
    target.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t i = 3; i < target.rgba.size(); i += 4)
        target.rgba[i] = 0;

    const int lastCol = picture.width - 1;
    const int lastRow = picture.height - 1;
    // These factors relate the target size to the source's last index, so sx = x * lastCol /
    // width. Example: a 3-pixel-wide source scaled to 4 pixels gives fx = 2, and x = 3 samples sx
    // = 1.5, which takes columns 1 and 2 half and half.
    const double fx = static_cast<double>(width) / lastCol;
    const double fy = static_cast<double>(height) / lastRow;
    const bool sourceAlpha = picture.colorType == PngColorType::RgbAlpha;
    auto at = [&](int x, int y, int channel) {
        return picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4 + channel];
    };

    for (int y = 0; y < height; ++y) {
        // A one-pixel-high source gives an infinite factor: every row then samples row 0.
        const double sy = lastRow > 0 ? y / fy : 0.0;
        // The min keeps the index inside the source if sy ever reaches lastRow.
        const int iy = std::min(static_cast<int>(sy), lastRow);
        const double dy = sy - iy;
        // The neighbour below never lies past the last source row.
        const int iy1 = std::min(iy + 1, lastRow);
        for (int x = 0; x < width; ++x) {
            const double sx = lastCol > 0 ? x / fx : 0.0;
            const int ix = std::min(static_cast<int>(sx), lastCol);
            const double dx = sx - ix;
            const int ix1 = std::min(ix + 1, lastCol);
            // These are the bilinear weights of the four neighbours, and they add up to 1.
            const double w00 = (1 - dx) * (1 - dy);
            const double w10 = dx * (1 - dy);
            const double w01 = (1 - dx) * dy;
            const double w11 = dx * dy;
            std::uint8_t* out = &target.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // An RGB source is read through its first three bytes per pixel and gets alpha 255.
            const int channels = sourceAlpha ? 4 : 3;
            for (int c = 0; c < channels; ++c)
                out[c] = RoundChannel(at(ix, iy, c) * w00 + at(ix1, iy, c) * w10 +
                                      at(ix, iy1, c) * w01 + at(ix1, iy1, c) * w11);
            if (!sourceAlpha)
                out[3] = 255;
        }
    }
    // The caller's picture becomes RGBA of the requested size.
    picture = std::move(target);
}

void TextCentered(const QString& text, int x1, int x2, int y, Canvas& canvas) {
    // Integer division truncates toward zero, also for a text wider than the span.
    const int left = x1 + (x2 - x1 - canvas.TextWidth(text)) / 2;
    canvas.TextOut(left, y, text);
}

void TextRight(const QString& text, int x, int y, Canvas& canvas) {
    canvas.TextOut(x - canvas.TextWidth(text), y, text);
}

QColor ShadowColor(const QColor& colour) {
    // Each channel is halved with halves to even: 255 → 128, 100 → 50. The result is opaque
    // whatever the input's alpha.
    return QColor(RoundChannel(colour.red() / 2.0), RoundChannel(colour.green() / 2.0),
                  RoundChannel(colour.blue() / 2.0));
}

void TextShadow(const QString& text, int x1, int x2, int y, Canvas& canvas, const QColor& colour,
                char alignment) {
    // For any other alignment nothing is drawn, and the font colour is not touched.
    if (alignment != 'l' && alignment != 'c' && alignment != 'r')
        return;
    // The shadow is drawn first, so the text in the main colour lies over it.
    canvas.font.color = ShadowColor(colour);
    switch (alignment) {
    case 'l':
        canvas.TextOut(x1 + 1, y + 1, text);
        canvas.font.color = colour;
        canvas.TextOut(x1, y, text);
        break;
    case 'c':
        TextCentered(text, x1 + 1, x2 + 1, y + 1, canvas);
        canvas.font.color = colour;
        TextCentered(text, x1, x2, y, canvas);
        break;
    default:
        TextRight(text, x2 + 1, y + 1, canvas);
        canvas.font.color = colour;
        TextRight(text, x2, y, canvas);
        break;
    }
}

void FrameRect(int x1, int y1, int x2, int y2, Canvas& canvas) {
    // Draws a closed outline through the four corners, back to the start point.
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y1);
    canvas.LineTo(x2, y2);
    canvas.LineTo(x1, y2);
    canvas.LineTo(x1, y1);
}

void BevelLine(int x1, int y1, int x2, int y2, Canvas& canvas) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
    // After the line, one more diagonal step up and to the right.
    canvas.LineTo(x2 + 1, y2 - 1);
}

void RaisedPanel(int x1, int y1, int x2, int y2, Canvas& canvas) {
    // The silver fill, then white outer double lines, then black bottom and right edges drawn over
    // them, which gives a raised rim. The inner double frame, 5 and 6 px in, is black with white
    // bottom and right lines, so it looks sunken. The pen is left white and the brush solid.
    canvas.brush.clear = false;
    canvas.brush.color = QColor(192, 192, 192);
    canvas.Rectangle(x1, y1, x2, y2);

    canvas.pen.color = Qt::white;
    FrameRect(x1, y1, x2, y2, canvas);
    FrameRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, canvas);

    canvas.pen.color = Qt::black;
    BevelLine(x1 + 1, y2, x2, y2, canvas);
    BevelLine(x1 + 2, y2 - 1, x2, y2 - 1, canvas);
    BevelLine(x2, y1, x2, y2, canvas);
    BevelLine(x2 - 1, y1 + 1, x2 - 1, y2, canvas);
    FrameRect(x1 + 5, y1 + 5, x2 - 5, y2 - 5, canvas);
    FrameRect(x1 + 6, y1 + 6, x2 - 6, y2 - 6, canvas);

    canvas.pen.color = Qt::white;
    BevelLine(x1 + 6, y2 - 5, x2 - 5, y2 - 5, canvas);
    BevelLine(x1 + 7, y2 - 6, x2 - 5, y2 - 6, canvas);
    BevelLine(x2 - 5, y1 + 6, x2 - 5, y2 - 6, canvas);
    BevelLine(x2 - 6, y1 + 7, x2 - 6, y2 - 6, canvas);
}

const QImage& MainBackground() {
    return Background(true);
}

const QImage& DialogBackground() {
    return Background(false);
}

void FreeBackgrounds() {
    HeldBackground(true).reset();
    HeldBackground(false).reset();
}

void ShrinkFontToFit(QLabel* label, int minimumPixelSize) {
    QFont font = label->font();
    const QRect box = label->contentsRect();
    const int flags = static_cast<int>(label->alignment()) |
                      (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    auto fits = [&](const QFont& f) {
        QRect needed = QFontMetrics(f).boundingRect(box, flags, label->text());
        return needed.width() <= box.width() && needed.height() <= box.height();
    };
    // The size drops one pixel per step until boundingRect, which uses the label's alignment and
    // wrap mode, fits the contents rectangle. Example: 20 px not fitting tries 19, 18 and so on,
    // stopping at the first fit or at the minimum. A font sized in points reports pixelSize -1, so
    // the loop does not run for it.
    while (font.pixelSize() > minimumPixelSize && !fits(font))
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}
