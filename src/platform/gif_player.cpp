/*
 * Shows a GIF as a widget. LoadFromData feeds the bytes to a QMovie through a QBuffer, each frame
 * change triggers a repaint, and paintEvent draws the current frame unscaled at the top-left
 * corner. Start and Stop drive the movie, and started_ decides whether a finished run loops. Clear
 * drops both the movie and the buffer.
 */
#include "platform/gif_player.h"

#include "platform/resources.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>

GifPlayer::GifPlayer(QWidget* parent) : QWidget(parent) {}

GifPlayer::~GifPlayer() {
    Clear();
}

void GifPlayer::LoadFromResource(const QString& name) {
    if (!LoadFromData(ResourceBytes(name, ResourceKind::Gif)))
        throw ResourceError(
            QStringLiteral("GIF resource \"%1\" cannot be decoded").arg(name).toStdString());
}

bool GifPlayer::LoadFromData(const QByteArray& gif) {
    Clear();
    buffer_ = new QBuffer(this);
    buffer_->setData(gif);
    buffer_->open(QIODevice::ReadOnly);
    // The movie reads from the buffer, so Clear deletes the movie before the buffer.
    movie_ = new QMovie(buffer_, QByteArray("gif"), this);
    movie_->setCacheMode(QMovie::CacheAll);
    // Decoding frame 0 here turns damaged data into a false result with no movie left, rather than
    // a blank widget.
    if (!movie_->isValid() || !movie_->jumpToFrame(0) || movie_->currentImage().isNull()) {
        Clear();
        return false;
    }
    connect(movie_, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    // The animation loops for as long as it is started, whatever loop count the file holds.
    connect(
        movie_, &QMovie::finished, this,
        [this] {
            // Queued and rechecked, so a Stop between the finish and this call keeps the movie
            // from restarting.
            if (started_ && movie_)
                movie_->start();
        },
        Qt::QueuedConnection);
    update();
    return true;
}

void GifPlayer::Clear() {
    started_ = false;
    if (movie_) {
        movie_->disconnect(this);
        movie_->stop();
    }
    delete movie_;
    movie_ = nullptr;
    delete buffer_;
    buffer_ = nullptr;
    update();
}

void GifPlayer::Start() {
    if (!movie_)
        return;
    started_ = true;
    // A movie that is already running is left as it is.
    if (movie_->state() == QMovie::Paused)
        movie_->setPaused(false);
    else if (movie_->state() == QMovie::NotRunning)
        movie_->start();
}

void GifPlayer::Stop() {
    started_ = false;
    // Paused rather than stopped: the current frame stays shown and Start resumes from it.
    if (movie_ && movie_->state() == QMovie::Running)
        movie_->setPaused(true);
}

bool GifPlayer::Animating() const {
    return movie_ && movie_->state() == QMovie::Running;
}

bool GifPlayer::HasAnimation() const {
    return movie_ != nullptr;
}

int GifPlayer::FrameCount() const {
    return movie_ ? movie_->frameCount() : 0;
}

QImage GifPlayer::CurrentFrame() const {
    return movie_ ? movie_->currentImage() : QImage();
}

void GifPlayer::paintEvent(QPaintEvent*) {
    if (!movie_)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, movie_->currentPixmap());
}
