/*
 * Keeps one ARGB32 premultiplied image, sized in logical pixels at the widget's device pixel
 * ratio, which the canvas draws into and paintEvent copies to the screen. GetCanvas creates that
 * image from the widget size on first use; SetPicture converts an incoming image to the current
 * ratio. Mouse events go out as signals, with Clicked only for a left press and release inside the
 * widget.
 */
#include "platform/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

QImage PictureAtRatio(const QImage& picture, qreal ratio) {
    // At the same ratio, or null, only the format changes. Otherwise the logical size is kept and
    // the pixels rescaled: a 100x50 picture at ratio 1 becomes 200x100 pixels at ratio 2, still
    // 100x50 logical.
    if (picture.isNull() || picture.devicePixelRatio() == ratio)
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize logical = picture.deviceIndependentSize().toSize();
    QImage scaled = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(logical * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), canvas_(&picture_) {
    setMouseTracking(true);
}

Canvas& PictureBox::GetCanvas() {
    if (picture_.isNull() && width() > 0 && height() > 0)
        EnsurePicture(width(), height());
    return canvas_;
}

qreal PictureBox::PictureRatio() const {
    return devicePixelRatioF();
}

QSize PictureBox::PictureSize() const {
    return picture_.deviceIndependentSize().toSize();
}

void PictureBox::SetPicture(const QImage& picture) {
    picture_ = PictureAtRatio(picture, PictureRatio());
    canvas_.SetImage(&picture_);
    if (autoSize_ && !picture_.isNull())
        resize(PictureSize());
    update();
}

void PictureBox::EnsurePicture(int width, int height) {
    const qreal ratio = PictureRatio();
    // Matching size and ratio leave the image untouched, so repeated calls keep what was drawn.
    if (PictureSize() == QSize(width, height) && picture_.devicePixelRatio() == ratio &&
        !picture_.isNull())
        return;
    QImage fresh(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
    fresh.setDevicePixelRatio(ratio);
    fresh.fill(Qt::transparent);
    // On a resize the old content stays at the top left; Source mode copies its alpha as it is
    // instead of blending it onto the transparent fill.
    if (!picture_.isNull()) {
        QPainter p(&fresh);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, picture_);
    }
    picture_ = fresh;
    canvas_.SetImage(&picture_);
}

void PictureBox::SetAutoSize(bool on) {
    autoSize_ = on;
    if (autoSize_ && !picture_.isNull())
        resize(PictureSize());
}

void PictureBox::SetTransparent(bool on) {
    transparent_ = on;
    update();
}

void PictureBox::SetHint(const QString& hint) {
    setToolTip(hint);
}

void PictureBox::SetCursorShape(Qt::CursorShape shape) {
    setCursor(shape);
}

void PictureBox::Refresh() {
    repaint();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    pressedInside_ = event->button() == Qt::LeftButton;
    QPoint pos = event->position().toPoint();
    emit MouseDown(event->button(), pos.x(), pos.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    // A click needs the left button pressed on this widget and released inside its rect; dragging
    // out and releasing elsewhere gives MouseUp without Clicked.
    bool click = pressedInside_ && event->button() == Qt::LeftButton && rect().contains(pos);
    pressedInside_ = false;
    emit MouseUp(event->button(), pos.x(), pos.y());
    if (click)
        emit Clicked();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    emit MouseMove(pos.x(), pos.y());
}
