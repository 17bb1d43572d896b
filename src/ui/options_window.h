#pragma once
// The options window: the language choice, applied at once.

#include "ui/dialog_base.h"

class PictureBox;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
class TZarnSuperButton;
struct ProgramState;

class TFormOpt : public DialogBase {
    Q_OBJECT
public:
    // mainWindow: the window this one belongs to.
    explicit TFormOpt(ProgramState& program, QWidget* mainWindow = nullptr);

    PictureBox* Image1 = nullptr;     // flag of the current language
    QGroupBox* RadioGroup1 = nullptr; // the language
    TZarnSuperButton* Button1 = nullptr;

    // Selected item of RadioGroup1 (0 English, 1 Russian, -1 none). Selecting another item
    // runs RadioGroup1Click, as a click would.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Selects the item without running RadioGroup1Click: the language it names is in force.
    void ShowItemIndex(int index);
    QString ItemText(int index) const;
    void SetItems(const QString& first, const QString& second);

    void FormShow() override;
    void RadioGroup1Click();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyLanguageTexts();

    ProgramState& program_;
    QButtonGroup* items_ = nullptr;
    QRadioButton* radio_[2] = {};
};
