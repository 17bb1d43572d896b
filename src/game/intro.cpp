/*
 * Draws and animates the intro screen on the picture box that covers the whole window. A Whole
 * call paints a black picture with two raised frames, the date, credit and version lines and two
 * logos, then resets the IntroState. Each later Tick call repaints the title band, shifts the
 * colours on every tenth tick, draws the five sprites from one strip and then moves each sprite a
 * pixel round its track. The caller keeps the IntroState between calls, so each tick carries on
 * from the one before.
 */
#include "game/intro.h"

#include "platform/canvas.h"
#include "platform/picture_box.h"
#include "ui/media.h"
#include "ui/words.h"

#include <QWidget>

namespace {

const QColor Silver(192, 192, 192);

// The band of the inner frame that the title occupies; it is repainted every tick so the
// letters' smoothed edges never pile up.
constexpr QRect TitleBand(157, 127, 386, 62);
// The letters' top edge, 3 pixels inside the band that starts at y 127.
constexpr int TitleTop = 130;
constexpr int TitleMaxHeight = 56;
constexpr int TitleMaxWidth = 370;
// The centre of both frames: 90 + (610 − 90) / 2 = 350, and also the centre of TitleBand (157 +
// 386 / 2).
constexpr int IntroCentreX = 350;

struct TitleLayout {
    int height;
    int gap;
    int left;
};

// Starts at height 56 and drops by 2 until the letters plus their gaps fit in 370 pixels. For
// example, 8 letters 48 wide at height 56 measure 8 × 48 + 7 × 5 = 419, so the height drops to 54
// and the title is measured again. The loop stops at height 12 even if the title is still too
// wide.
TitleLayout LayOutTitle(const QString& title, Canvas& canvas) {
    TitleLayout layout{TitleMaxHeight, 0, 0};
    int total = 0;
    for (;;) {
        canvas.font.height = layout.height;
        // The gap between letters is a tenth of the height, but at least one pixel; at height 56
        // it is 5.
        layout.gap = std::max(1, layout.height / 10);
        total = 0;
        for (QChar letter : title)
            total += canvas.TextWidth(letter);
        total += layout.gap * std::max(0, int(title.size()) - 1);
        if (total <= TitleMaxWidth || layout.height <= 12)
            break;
        layout.height -= 2;
    }
    // If the title measures 360, it starts at 350 − 180 = 170, so it stays centred on the frames.
    layout.left = IntroCentreX - total / 2;
    return layout;
}

void DrawTitle(const QString& title, const IntroState& state, Canvas& canvas) {
    canvas.brush.clear = false;
    canvas.brush.color = Silver;
    // Fills the band in silver before the letters are drawn, since letters drawn on a clear brush
    // would otherwise blend with the previous tick's.
    canvas.FillRect(TitleBand);
    canvas.brush.clear = true;
    canvas.font.family = QStringLiteral("Arial");
    canvas.font.bold = true;
    const TitleLayout layout = LayOutTitle(title, canvas);
    int x = layout.left;
    // A title longer than 14 letters draws only its first 14, one for each colour slot.
    for (int i = 0; i < title.size() && i < IntroColourSlots; ++i) {
        // The first letter takes slot 14, the second slot 13, and so on.
        canvas.font.color = state.colours[IntroColourSlots - 1 - i];
        canvas.TextOut(x, TitleTop, title[i]);
        x += canvas.TextWidth(title[i]) + layout.gap;
    }
}

} // namespace

QString IntroDateLine(int language) {
    // Language 1 takes the word's second entry; any other value takes the first.
    return W(WReleaseDate, language == 1 ? 1 : 0);
}

QString IntroCreditLine(int language) {
    return language == 1 ? QStringLiteral("Команда Зентиро") : QStringLiteral("The Zentiro Team");
}

IntroState InitialIntroState() {
    IntroState state;
    // Each start point lies on the track's edges, so StepSprite always finds an edge to follow.
    state.sprites = {{{{107, 76}}, {{377, 76}}, {{560, 166}}, {{425, 310}}, {{127, 310}}}};
    state.colours = {QColor(128, 0, 0),    QColor(0, 0, 255),   QColor(255, 255, 0),
                     QColor(0, 128, 0),    QColor(255, 0, 0),   QColor(0, 0, 128),
                     QColor(255, 128, 64), QColor(0, 255, 255), QColor(128, 0, 128),
                     QColor(0, 255, 0),    QColor(128, 128, 0), QColor(0, 128, 128),
                     QColor(64, 128, 255), QColor(128, 0, 0)};
    state.tick = 0;
    state.spriteBackground = Silver;
    return state;
}

void StepSprite(IntroSprite& sprite) {
    const QPoint tl = SpriteTrackTopLeft;
    const QPoint br = SpriteTrackBottomRight;
    QPoint& p = sprite.pos;
    if (p.y() == tl.y() && p.x() < br.x())
        p.rx() += 1;
    if (p.x() == br.x() && p.y() < br.y())
        p.ry() += 1;
    if (p.y() == br.y() && p.x() > tl.x())
        p.rx() -= 1;
    if (p.x() == tl.x() && p.y() > tl.y())
        p.ry() -= 1;
}

void ShiftIntroColours(IntroState& state) {
    for (int i = 0; i < IntroColourSlots - 1; ++i)
        state.colours[i] = state.colours[i + 1];
    state.colours[IntroColourSlots - 1] = state.colours[0];
}

void DrawIntro(IntroMode mode, const IntroTexts& texts, PictureBox& imageZ, QWidget& window,
               const QImage& sprites, IntroState& state) {
    if (mode == IntroMode::Whole) {
        imageZ.setGeometry(0, 0, window.width(), window.height());
        QImage picture(window.width(), window.height(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        imageZ.SetPicture(picture);
        Canvas& canvas = imageZ.GetCanvas();
        canvas.pen = CanvasPen{};
        RaisedPanel(90, 60, 610, 360, canvas);
        RaisedPanel(150, 120, 550, 300, canvas);

        canvas.brush.clear = true;
        canvas.font = CanvasFont{};
        canvas.font.family = QStringLiteral("Comic Sans MS");
        canvas.font.height = 24;
        canvas.font.color = QColor(255, 0, 0);
        TextCentered(texts.dateLine, 90, 610, 200, canvas);
        canvas.font.color = QColor(0, 0, 255);
        TextCentered(texts.creditLine, 90, 610, 225, canvas);
        canvas.font.color = QColor(0, 100, 100);
        TextCentered(texts.version, 90, 610, 265, canvas);

        const QImage logo = LoadPngResource(QStringLiteral("Logo")).ToImage();
        canvas.Draw(180, 190, logo);
        canvas.Draw(455, 190, logo);
        state = InitialIntroState();
        imageZ.update();
        return;
    }

    Canvas& canvas = imageZ.GetCanvas();
    DrawTitle(texts.title, state, canvas);
    // The timer ticks every 20 ms, so the colours move every 200 ms.
    if (++state.tick % 10 == 0)
        ShiftIntroColours(state);
    canvas.brush.clear = false;
    canvas.brush.color = state.spriteBackground;
    for (int i = 0; i < IntroSpriteCount; ++i) {
        const QPoint p = state.sprites[i].pos;
        // Clears the sprite's square to the background colour before the picture is drawn over it.
        canvas.FillRect(p.x(), p.y(), p.x() + IntroSpriteSize, p.y() + IntroSpriteSize);
        // Sprite i is cut from x = 34 × i in the strip, so sprite 2 starts at x 68.
        canvas.Draw(p.x(), p.y(),
                    sprites.copy(i * IntroSpriteSize, 0, IntroSpriteSize, IntroSpriteSize));
    }
    imageZ.Refresh();
    // The move comes after the drawing, so a Whole call draws no sprites, and the first tick draws
    // them at their start points.
    for (IntroSprite& sprite : state.sprites)
        StepSprite(sprite);
}
