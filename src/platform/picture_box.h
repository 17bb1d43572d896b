#pragma once
// The "image" control: a widget that shows a picture which code draws on through a Canvas.
// The picture has the screen's pixel ratio, so on a 2x screen texts and vector drawing are
// made at the finer resolution rather than drawn at 1x and enlarged.

#include "platform/canvas.h"

#include <QWidget>

// The picture at the given pixel ratio, premultiplied: one of another ratio is brought to it
// by repeating pixels, so artwork keeps hard edges at its cell borders.
QImage PictureAtRatio(const QImage& picture, qreal ratio);

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The picture shown; drawing goes through GetCanvas(). Setting it with auto-size on
    // resizes the control to the picture. A picture of another pixel ratio is brought to the
    // control's by repeating pixels.
    QImage& Picture() { return picture_; }
    void SetPicture(const QImage& picture);
    // Like a fresh image control, an empty picture is created at the control's size on first use.
    Canvas& GetCanvas();
    // Makes sure the picture covers the control (new area transparent), e.g. before drawing.
    void EnsurePicture(int width, int height);
    // The pixel ratio the picture is kept at: the screen's.
    qreal PictureRatio() const;
    // The picture's size in logical pixels.
    QSize PictureSize() const;

    void SetAutoSize(bool on);
    bool AutoSize() const { return autoSize_; }
    // Transparent: pixels of the picture with alpha 0 show what lies behind the control.
    void SetTransparent(bool on);
    bool Transparent() const { return transparent_; }
    void SetHint(const QString& hint);
    QString Hint() const { return toolTip(); }
    void SetCursorShape(Qt::CursorShape shape);
    Qt::CursorShape CursorShape() const { return cursor().shape(); }

    // Repaints at once (not merely scheduled).
    void Refresh();

signals:
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    Canvas canvas_;
    bool autoSize_ = false;
    bool transparent_ = false;
    bool pressedInside_ = false;
};
