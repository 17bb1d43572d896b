#pragma once
// The intro screen: two silver frames, the title in running colours and five sprites going
// round between the frames.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>

class PictureBox;
class QWidget;

struct IntroSprite {
    QPoint pos;
};

constexpr int IntroColourSlots = 14;
constexpr int IntroSpriteCount = 5;
constexpr int IntroSpriteSize = 34;
// Corners of the sprites' round, clockwise from the top left.
constexpr QPoint SpriteTrackTopLeft{107, 76};
constexpr QPoint SpriteTrackBottomRight{560, 310};

struct IntroState {
    std::array<IntroSprite, IntroSpriteCount> sprites{};
    std::array<QColor, IntroColourSlots> colours{}; // slot 1 is colours[0]
    int tick = 0;
    QColor spriteBackground = QColor(192, 192, 192);
};

struct IntroTexts {
    QString title;      // the word table's title entry
    QString dateLine;   // red
    QString creditLine; // blue
    QString version;
};

// The date and credit lines in the given language; the date is the release date the about
// window shows.
QString IntroDateLine(int language);
QString IntroCreditLine(int language);

IntroState InitialIntroState();
// One pixel clockwise along the track. The edges are tried in turn within one tick, so at the
// top-right, bottom-right and bottom-left corners the sprite steps diagonally.
void StepSprite(IntroSprite& sprite);
// Slot i takes slot i + 1's colour, and slot 14 the colour slot 1 holds afterwards.
void ShiftIntroColours(IntroState& state);

enum class IntroMode {
    Whole, // draws the whole intro and resets the animation
    Tick,  // draws one tick of the animation
};

// sprites holds the five 34 x 34 pictures side by side.
void DrawIntro(IntroMode mode, const IntroTexts& texts, PictureBox& imageZ, QWidget& window,
               const QImage& sprites, IntroState& state);
