#pragma once
// The notice window through which the program tells the user something: one or two texts and
// an optional link that opens in the browser.

#include "ui/dialog_base.h"

#include <QString>

class PictureBox;
class QLabel;
class QPushButton;

class TFormLink : public DialogBase {
    Q_OBJECT
public:
    static constexpr int NarrowWidth = 400;
    static constexpr int WideWidth = 620;
    static constexpr int WideAbove = 50; // characters

    TFormLink(const QString& text1, const QString& text2, const QString& link,
              QWidget* parent = nullptr);

    PictureBox* Image1() const { return image1_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Label3() const { return label3_; }
    QPushButton* Button1() const { return button1_; }

    void FormShow() override;
    void Label3Click();
    void Button1Click();

private:
    QString text1_;
    QString text2_;
    QString link_;
    PictureBox* image1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QPushButton* button1_ = nullptr;
};

// Shows the texts in a new notice window, modally, centred on the main window; the window is
// destroyed when closed.
void ShowNotice(const QString& text1, const QString& text2 = QString(),
                const QString& link = QString());
