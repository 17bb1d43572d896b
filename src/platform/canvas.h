#pragma once
// A drawing surface over a QImage with the pen/brush/font model the windows are written
// against. Rectangles follow the x1,y1,x2,y2 convention with the right and bottom edge
// excluded; LineTo does not draw its end point. Coordinates are logical pixels: an image with
// a device pixel ratio above 1 (a back buffer on a 2x screen) holds each of them as a block of
// device pixels, so texts and vector parts come out at the finer resolution.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

struct CanvasPen {
    QColor color = Qt::black;
    int width = 1;
};

struct CanvasBrush {
    QColor color = Qt::white;
    bool clear = false; // no fill; texts are drawn with a transparent background
};

struct CanvasFont {
    QString family = QStringLiteral("Tahoma");
    int height = 11; // pixel size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
};

class Canvas {
public:
    explicit Canvas(QImage* image = nullptr) : image_(image) {}

    void SetImage(QImage* image) { image_ = image; }
    QImage* Image() const { return image_; }
    int Width() const;
    int Height() const;
    // The logical rectangle as a picture of its own, at this image's pixel ratio.
    QImage Copy(const QRect& r) const;

    CanvasPen pen;
    CanvasBrush brush;
    CanvasFont font;

    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

    // Fills x1..x2-1, y1..y2-1 with the brush (nothing when the brush is clear).
    void FillRect(const QRect& r);
    void FillRect(int x1, int y1, int x2, int y2) { FillRect(QRect(x1, y1, x2 - x1, y2 - y1)); }
    // Outline with the pen, inside filled with the brush; covers x1..x2-1, y1..y2-1.
    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return penPos_; }

    // Draws the picture at (x, y), blended by its alpha channel.
    void Draw(int x, int y, const QImage& picture);
    // Pictures of a lower pixel ratio than the image are enlarged by repeating pixels, never
    // blended: pixel artwork keeps its hard cell edges.
    // Stretches the picture into r, blended by its alpha channel.
    void StretchDraw(const QRect& r, const QImage& picture);
    // Copies src's rectangle (logical, in source) into dest unchanged (no blending).
    void CopyRect(const QRect& dest, const Canvas& source, const QRect& src);

    // One logical pixel: its first device pixel; setting covers all of them.
    QColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, const QColor& c);

    QFont QtFont() const;

private:
    QImage* image_ = nullptr;
    QPoint penPos_;
};
