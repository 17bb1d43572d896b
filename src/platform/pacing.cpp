/*
 * Pause sleeps unless instant pace is on or ms is not positive, then processes pending events when
 * an application exists, then reports ms to the observer even when no sleep happened.
 */
#include "platform/pacing.h"

#include <QCoreApplication>
#include <QThread>

namespace {
bool gInstant = false;
std::function<void(int)> gObserver;
} // namespace

void Pause(int ms) {
    if (!gInstant && ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (gObserver)
        gObserver(ms);
}

void SetInstantPace(bool instant) {
    gInstant = instant;
}

void SetPauseObserver(std::function<void(int ms)> observer) {
    gObserver = std::move(observer);
}
