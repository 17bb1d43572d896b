#pragma once
// The champions window: the ten rows of the champions file on a scroll.

#include <QDialog>

class PictureBox;
class TZarnSuperButton;

class TFormCh : public QDialog {
    Q_OBJECT
public:
    explicit TFormCh(QWidget* parent = nullptr);

    PictureBox* Image1() const { return image1_; }
    TZarnSuperButton* Button1() const { return button1_; }

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PictureBox* image1_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
};
