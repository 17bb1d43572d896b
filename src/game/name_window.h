#pragma once
// The name entry window: asks for the player's name (and, for a new best, the sex shown by
// the champion scroll) when a finished game enters the champions table.

#include "ui/dialog_base.h"

#include <functional>

struct ProgramState;
struct Settings;
class GifPlayer;
class QLabel;
class QLineEdit;
class QRadioButton;
class TZarnSuperButton;

class TFormName : public DialogBase {
    Q_OBJECT
public:
    // Redraws the champion scroll: sex flag, name, score text.
    using ScrollHandler = std::function<void(bool, const QString&, const QString&)>;

    // PlayerName and PlayerIsMale live in the program's settings.
    explicit TFormName(ProgramState& program, QWidget* parent = nullptr);

    // Set by the end of a game before the window is shown.
    void SetNewBest(bool newBest) { newBest_ = newBest; }
    bool NewBest() const { return newBest_; }
    void SetScore(int score) { score_ = score; }
    void SetScrollHandler(ScrollHandler handler) { onScroll_ = std::move(handler); }
    // Set when the window closes, with the name typed.
    bool NameEntered() const { return nameEntered_; }
    void SetNameEntered(bool entered) { nameEntered_ = entered; }
    QString EnteredName() const { return enteredName_; }

    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QLineEdit* Edit1() const { return edit1_; }
    QRadioButton* RadioButton1() const { return radioButton1_; }
    QRadioButton* RadioButton2() const { return radioButton2_; }
    GifPlayer* RxGIFAnimator1() const { return rxGIFAnimator1_; }
    TZarnSuperButton* Button1() const { return button1_; }

    void FormShow() override;
    void FormClose() override;
    void Edit1Change();
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SexClick(bool male);
    void RedrawScroll();

    Settings& settings_;
    bool newBest_ = false;
    int score_ = 0;
    bool nameEntered_ = false;
    QString enteredName_;
    bool silent_ = false; // no click sound until the first paint
    ScrollHandler onScroll_;

    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QRadioButton* radioButton1_ = nullptr;
    QRadioButton* radioButton2_ = nullptr;
    GifPlayer* rxGIFAnimator1_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
};
