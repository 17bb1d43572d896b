#pragma once
// Pictures and sounds from the program's resources, and the small drawing routines every
// window uses over its picture background.

#include "platform/canvas.h"
#include "platform/pictures.h"
#include "platform/sound.h" // PlayResourceSound

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <stdexcept>

class PictureBox;

// Both throw ResourceError when the resource is missing or cannot be decoded.
QImage LoadJpegResource(const QString& name);
PngPicture LoadPngResource(const QString& name);

// Paints the part of the window background that lies under the control, then the picture
// over it blended by its alpha, so the control looks transparent.
void DrawOverBackground(PictureBox& image, const QImage& background, const QImage& picture,
                        QPoint position = QPoint(0, 0));

class PngFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bilinear scaling into a width x height RGBA picture; the result of a picture without alpha
// is opaque. Throws PngFormatError for colour types other than RGB and RGB with alpha.
void ScalePng(PngPicture& picture, int width, int height);

// Texts in the canvas's current font.
void TextCentered(const QString& text, int x1, int x2, int y, Canvas& canvas);
void TextRight(const QString& text, int x, int y, Canvas& canvas);
// Alignment 'l', 'c' or 'r'; the shadow is the colour at half strength, one pixel down-right.
void TextShadow(const QString& text, int x1, int x2, int y, Canvas& canvas, const QColor& colour,
                char alignment);
QColor ShadowColor(const QColor& colour);

// Lines with the current pen.
void FrameRect(int x1, int y1, int x2, int y2, Canvas& canvas);
void BevelLine(int x1, int y1, int x2, int y2, Canvas& canvas);
void RaisedPanel(int x1, int y1, int x2, int y2, Canvas& canvas);

// The two window backgrounds, loaded on first use and shared by every window until freed.
const QImage& MainBackground();   // "BG", the main window's
const QImage& DialogBackground(); // "BGA", the smaller windows'
void FreeBackgrounds();

class QLabel;
// Lowers the label's font one pixel at a time until its text fits the label's fixed size
// (word-wrapped when the label wraps), so longer translations are never cut off.
void ShrinkFontToFit(QLabel* label, int minimumPixelSize = 8);
