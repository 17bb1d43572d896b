#pragma once
// Animated GIF control: loads an animation from the resources and plays it in a loop.

#include <QWidget>

class QMovie;

class GifPlayer : public QWidget {
    Q_OBJECT
public:
    explicit GifPlayer(QWidget* parent = nullptr);
    ~GifPlayer() override;

    void LoadFromResource(const QString& name); // throws ResourceError when missing
    bool LoadFromData(const QByteArray& gif);   // false, and nothing loaded, when undecodable
    void Clear();                               // drops the animation
    void Start();
    void Stop();
    bool Animating() const;
    bool HasAnimation() const;
    int FrameCount() const;
    QImage CurrentFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMovie* movie_ = nullptr;
    class QBuffer* buffer_ = nullptr;
    bool started_ = false; // between Start and Stop, even while a finished run restarts
};
