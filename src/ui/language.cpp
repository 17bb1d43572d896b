#include "ui/language.h"

#include "platform/picture_box.h"
#include "platform/resources.h"
#include "ui/media.h"
#include "ui/options_window.h"
#include "ui/words.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>

namespace {

struct HeldTargets {
    QPointer<QWidget> mainWindow;
    std::array<QPointer<QAbstractButton>, 4> buttons;
    QPointer<PictureBox> imCaption, imLost, imageWT, imageAn, imageGP, imageSt, imageHp;
    QPointer<TFormOpt> options;
};

HeldTargets& Held() {
    static HeldTargets held;
    return held;
}

void SetHint(PictureBox* image, const QString& hint) {
    if (image)
        image->SetHint(hint);
}

void DrawPicture(PictureBox* image, const QImage& background, const QString& pictureName) {
    if (!image)
        return;
    DrawOverBackground(*image, background, PngResourceImage(pictureName));
    image->update();
}

} // namespace

void SetLanguageTargets(const LanguageTargets& targets) {
    HeldTargets& held = Held();
    held.mainWindow = targets.mainWindow;
    for (std::size_t i = 0; i < targets.buttons.size(); ++i)
        held.buttons[i] = targets.buttons[i];
    held.imCaption = targets.imCaption;
    held.imLost = targets.imLost;
    held.imageWT = targets.imageWT;
    held.imageAn = targets.imageAn;
    held.imageGP = targets.imageGP;
    held.imageSt = targets.imageSt;
    held.imageHp = targets.imageHp;
    held.options = targets.options;
}

void SetLanguageOptionsWindow(TFormOpt* options) {
    Held().options = options;
}

void ApplyLanguage() {
    const HeldTargets& held = Held();
    const bool english = LanguageIndex() == 0;

    if (held.options)
        DrawPicture(held.options->Image1, DialogBackground(),
                    english ? QStringLiteral("FlagEng") : QStringLiteral("FlagRus"));
    DrawPicture(held.imCaption, MainBackground(),
                english ? QStringLiteral("CapENG") : QStringLiteral("CapRUS"));

    // The application title: message boxes carry it as their caption. (A display name would
    // instead be appended to every window's title on some desktops.)
    QCoreApplication::setApplicationName(W(WProductName));

    const Word* captions[] = {&WNewGame, &WChampions, &WOptions, &WAbout};
    for (std::size_t i = 0; i < held.buttons.size(); ++i)
        if (held.buttons[i])
            held.buttons[i]->setText(W(*captions[i]));

    SetHint(held.imLost, W(WAvailableCells));

    if (held.mainWindow)
        held.mainWindow->setWindowTitle(W(WProductName));

    if (held.options) {
        held.options->setWindowTitle(W(WOptions));
        held.options->RadioGroup1->setTitle(W(WLanguage));
        held.options->SetItems(W(WEnglish), W(WRussian));
    }

    const QString quote = QStringLiteral("\"");
    SetHint(held.imageWT, QStringLiteral("World Top Ten"));
    // The download is the English-named package in both languages.
    SetHint(held.imageAn, W(WDownload) + QStringLiteral(" ") + quote + W(WProductName, 0) +
                              QStringLiteral(".apk") + quote);
    SetHint(held.imageGP,
            quote + W(WProductName) + quote + W(WOn) + QStringLiteral("Google Play!"));
    SetHint(held.imageSt, W(WStatistics));
    SetHint(held.imageHp, W(WHelp));
}
