#include "ui/language_switch.h"

#include "platform/fonts.h"
#include "ui/words.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace {

// Qt's own texts (the Yes and No of the standard boxes, the input box's buttons) in the
// program's language. Installed once and switched in place: installing or removing a translator
// would make Qt send every window a second language change.
class QtOwnTexts : public QTranslator {
public:
    void Use(bool russian) {
        if (russian && !loaded_) {
            loaded_ = true;
            // Without Qt's translations on the machine its texts simply stay English.
            found_ = russianTexts_.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"),
                                        QStringLiteral("_"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        }
        russian_ = russian;
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (!russian_ || !found_)
            return {};
        return russianTexts_.translate(context, sourceText, disambiguation, n);
    }

    bool isEmpty() const override { return !russian_ || !found_; }

private:
    QTranslator russianTexts_;
    bool loaded_ = false;
    bool found_ = false;
    bool russian_ = false;
};

void UseQtTexts(bool russian) {
    static QtOwnTexts* texts = nullptr;
    if (!texts) {
        texts = new QtOwnTexts;
        texts->setParent(qApp);
        QCoreApplication::installTranslator(texts);
    }
    texts->Use(russian);
}

} // namespace

void ApplyLanguage() {
    const bool russian = LanguageIndex() == 1;
    UseQtTexts(russian);
    UseCyrillicComicFace(russian);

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
