#pragma once
// The champions window: the ten rows of the champions file on a scroll.

#include "ui/dialog_base.h"

class PictureBox;
class TZarnSuperButton;

class TFormCh : public DialogBase {
    Q_OBJECT
public:
    explicit TFormCh(QWidget* parent = nullptr);

    PictureBox* Image1() const { return image1_; }
    TZarnSuperButton* Button1() const { return button1_; }

    void FormShow() override;
    void Button1Click();

private:
    PictureBox* image1_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
};
