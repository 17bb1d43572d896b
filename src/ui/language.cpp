#include "ui/language.h"

#include "ui/words.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

void ApplyLanguage() {
    // The application title: message boxes carry it as their caption. (A display name would
    // instead be appended to every window's title on some desktops.)
    QCoreApplication::setApplicationName(W(WProductName));

    // A widget passes the event on to its children, child windows included, so only windows
    // without a parent are told directly. A window may close another meanwhile.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget())
            windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
}

void SwitchLanguage(std::uint8_t language) {
    SetLanguageIndex(language);
    ApplyLanguage();
}
