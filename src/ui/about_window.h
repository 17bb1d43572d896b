/*
 * Declares the about dialog. It has fixed widgets, language-dependent texts and pictures, two
 * animations and two clickable links. The dialog is built on DialogBase and its show and close
 * hooks.
 */
#pragma once
// The about window: version, release date, credits, the official site and a mail link.

#include "ui/dialog_base.h"

class GifPlayer;
class PictureBox;
class QFrame;
class QLabel;
class TZarnSuperButton;

class TFormAbout : public DialogBase {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    // The accessors give read access to the version and date labels, the two links and the first
    // animation, for example so a test can inspect them.
    QLabel* Label01() const { return label01_; }
    QLabel* Label02() const { return label02_; }
    QLabel* LabelSite() const { return labelSite_; }
    QLabel* LabelMail() const { return labelMail_; }
    GifPlayer* RxGIFAn1() const { return rxGIFAn1_; }

    void FormShow() override;
    void FormClose() override;
    // Called by the link labels' click handlers; each plays the click sound before opening its
    // address.
    void LabelSiteClick();
    void LabelMailClick();

private:
    // Owned by the dialog through Qt parenting; set once in the constructor and never reset.
    PictureBox* image1_ = nullptr;
    PictureBox* imageCap_ = nullptr;
    PictureBox* image2_ = nullptr;
    PictureBox* image3_ = nullptr;
    QLabel* label01_ = nullptr;
    QLabel* label02_ = nullptr;
    QLabel* label06_ = nullptr;
    QLabel* label07_ = nullptr;
    QLabel* label08_ = nullptr;
    QLabel* label09_ = nullptr;
    QLabel* labelSite_ = nullptr;
    QLabel* labelMail_ = nullptr;
    QFrame* panel1_ = nullptr;
    GifPlayer* rxGIFAn1_ = nullptr;
    GifPlayer* rxGIFAn2_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
};
