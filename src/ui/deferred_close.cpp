#include "ui/deferred_close.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWidget>

bool PutOffClose(QWidget& window, QCloseEvent& event, bool stillNeeded) {
    if (!stillNeeded)
        return false;
    event.ignore();
    // Tried again at the next turn of the event loop: during a request that is the request's
    // next wait slice, after a drawn move the moment it is over.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    return true;
}
