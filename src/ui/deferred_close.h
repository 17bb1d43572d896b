#pragma once
// A window that a running handler still needs — one waiting for a request's answer, or one
// drawing a move — is not closed under it: the close is put off and asked for again until the
// window is free.

class QCloseEvent;
class QWidget;

// Called first in closeEvent. While stillNeeded the event is ignored, a new close of the
// window is scheduled and the result is true: the caller returns at once.
bool PutOffClose(QWidget& window, QCloseEvent& event, bool stillNeeded);
