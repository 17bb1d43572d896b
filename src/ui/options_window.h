#pragma once
// The options window: the language choice, applied at once.

#include <QDialog>

#include <functional>

class PictureBox;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
class TZarnSuperButton;

class TFormOpt : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window this one is centred on.
    explicit TFormOpt(QWidget* mainWindow = nullptr);

    PictureBox* Image1 = nullptr;     // flag of the current language
    QGroupBox* RadioGroup1 = nullptr; // the language
    TZarnSuperButton* Button1 = nullptr;

    // Selected item of RadioGroup1 (0 English, 1 Russian, -1 none). Selecting another item
    // runs RadioGroup1Click, as a click would.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString ItemText(int index) const;
    void SetItems(const QString& first, const QString& second);

    // Whether the main window has left its intro; a choice made before is silent.
    void SetIntroShown(std::function<bool()> introShown) { introShown_ = std::move(introShown); }

    void FormShow();
    void FormPaint();
    void RadioGroup1Click();
    void Button1Click();
    void FormKeyPress(char16_t key);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* mainWindow_ = nullptr;
    QButtonGroup* items_ = nullptr;
    QRadioButton* radio_[2] = {};
    std::function<bool()> introShown_;
};
