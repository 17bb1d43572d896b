#pragma once
// Switching the language: the main window's and the options window's texts and pictures are
// set at once; every other window sets its texts from the word table whenever it is shown.

#include <array>

class QAbstractButton;
class QWidget;
class PictureBox;
class TFormOpt;

// The controls the switch changes. The main window registers its own once; the options
// window may be registered with it or on its own. Missing targets are skipped.
struct LanguageTargets {
    QWidget* mainWindow = nullptr;
    std::array<QAbstractButton*, 4> buttons{}; // New Game, Champions, Options, About
    PictureBox* imCaption = nullptr;           // title picture
    PictureBox* imLost = nullptr;              // free-cells counter
    PictureBox* imageWT = nullptr;             // side icons
    PictureBox* imageAn = nullptr;
    PictureBox* imageGP = nullptr;
    PictureBox* imageSt = nullptr;
    PictureBox* imageHp = nullptr;
    TFormOpt* options = nullptr;
};

// Replaces every registered target. Targets destroyed later are simply skipped.
void SetLanguageTargets(const LanguageTargets& targets);
// Registers only the options window, keeping the main window's targets.
void SetLanguageOptionsWindow(TFormOpt* options);

// Applies the current LanguageIndex to the registered targets.
void ApplyLanguage();
