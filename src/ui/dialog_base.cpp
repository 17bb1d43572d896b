/*
 * Provides the behaviour every modal window shares. The constructor sets the parent (the
 * registered main window if none is given), the window flags and the fixed size. showEvent runs
 * the subclass's FormShow before the window appears and centres it afterwards. closeEvent puts off
 * a close while the registered ProgramState has a request under way, and runs FormClose only when
 * the close really happens. Escape is handled according to the style, and the background is
 * painted as the style chooses.
 */
#include "ui/dialog_base.h"

#include "state/program_state.h"
#include "ui/deferred_close.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

QPointer<QWidget>& HeldMainWindow() {
    // A QPointer, so once the main window is destroyed MainWindow returns null instead of a
    // dangling pointer.
    static QPointer<QWidget> window;
    return window;
}

Qt::WindowFlags FlagsFor(bool closeButton) {
    // CustomizeWindowHint with only a title hint leaves out the minimise and maximise buttons; the
    // close button appears only when asked for.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (closeButton)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

} // namespace

void DialogBase::SetMainWindow(QWidget* window) {
    HeldMainWindow() = window;
}

QWidget* DialogBase::MainWindow() {
    return HeldMainWindow();
}

DialogBase::DialogBase(QWidget* parent, int clientWidth, int clientHeight, Style style)
    : QDialog(parent ? parent : MainWindow(), FlagsFor(style.closeButton)), style_(style) {
    setFixedSize(clientWidth, clientHeight);
}

TZarnSuperButton* DialogBase::AddOkButton(const QRect& geometry) {
    auto* button = new TZarnSuperButton(this);
    button->setGeometry(geometry);
    button->setText(QStringLiteral("Ok"));
    button->setCursor(Qt::PointingHandCursor);
    // Every "Ok" made here has the navy skin and a pointing-hand cursor.
    ApplySkin(button, NavyOkSkin);
    connect(button, &QPushButton::clicked, this, [this] { OkClick(); });
    return button;
}

void DialogBase::OkClick() {
    PlayClickSound();
    close();
}

void DialogBase::CentreOnMainWindow() {
    QRect owner;
    // The main window is used only when it exists, is not this dialog, is visible and the style
    // does not ask for the screen; otherwise the primary screen's free area is used.
    if (const QWidget* main = MainWindow();
        !style_.centreOnScreen && main && main != this && main->isVisible())
        owner = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        owner = screen->availableGeometry();
    // With neither a main window nor a screen, the window stays where it is.
    if (owner.isNull())
        return;
    const QRect own = frameGeometry();
    // Example: an owner centred at (500, 400) and a 436 by 420 frame move the window to (282,
    // 190).
    move(owner.center() - QPoint(own.width() / 2, own.height() / 2));
}

void DialogBase::CloseAfterRequests(const ProgramState& program) {
    // Only the pointer is kept, so the ProgramState must outlive the dialog.
    requestsOf_ = &program;
}

void DialogBase::showEvent(QShowEvent* event) {
    // FormShow runs before the base event so that texts and fonts are ready when the window
    // appears; centring comes last, once the frame size is known.
    FormShow();
    QDialog::showEvent(event);
    CentreOnMainWindow();
}

void DialogBase::paintEvent(QPaintEvent* event) {
    if (style_.background == Background::None) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Stretched scales the background to the client rectangle; AtOrigin draws it at its own size
    // from (0, 0).
    if (style_.background == Background::Stretched)
        painter.drawImage(rect(), DialogBackground());
    else
        painter.drawImage(0, 0, DialogBackground());
}

void DialogBase::closeEvent(QCloseEvent* event) {
    // While a request is under way the close is ignored and tried again, and FormClose does not
    // run yet.
    if (PutOffClose(*this, *event, requestsOf_ && requestsOf_->RequestUnderWay))
        return;
    FormClose();
    QDialog::closeEvent(event);
}

void DialogBase::keyPressEvent(QKeyEvent* event) {
    // Escape is always consumed here, so the base QDialog never rejects the dialog, even when
    // escapeCloses is false.
    if (event->key() == Qt::Key_Escape) {
        if (style_.escapeCloses)
            close();
        return;
    }
    QDialog::keyPressEvent(event);
}
