#pragma once
// A label that reports a left click released over it (link labels).

#include <QLabel>

#include <functional>

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
