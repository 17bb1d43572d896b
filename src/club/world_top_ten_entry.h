#pragma once
// The World Top Ten entry window: a finished game's score goes to the World Top Ten with the
// player's name, country, city and sex; the place it obtained is read back after closing.

#include "core/field_check.h"
#include "ui/dialog_base.h"

class CountryChooser;
class CountryListBox;
class PictureBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class ServiceSession;
class TZarnSuperButton;
struct ProgramState;

class TFormServerWrite : public DialogBase {
    Q_OBJECT
public:
    // The entry values shown and changed are the program's settings (name, country code,
    // city, sex letter).
    TFormServerWrite(ProgramState& program, ServiceSession& session, int score,
                     QWidget* parent = nullptr);

    // Runs the window modally for the score; the place the result obtained, or -1.
    static int Offer(ProgramState& program, ServiceSession& session, int score,
                     QWidget* parent = nullptr);

    int Score() const { return score_; }
    // The server's place after a successful send; -1 before.
    int Place() const { return place_; }
    bool EntrySent() const { return entrySent_; }
    bool EntryValid() const { return entryValid_; }

    PictureBox* Image1() const { return image1_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Label3() const { return label3_; }
    QLabel* Label4() const { return label4_; }
    QLineEdit* Edit1() const { return edit1_; }
    QLineEdit* Edit2() const { return edit2_; }
    QComboBox* ComboBox1() const { return comboBox1_; }
    CountryListBox* ComboBox2() const { return comboBox2_; }
    QComboBox* ComboBox3() const { return comboBox3_; }
    PictureBox* Image3() const { return image3_; }
    PictureBox* Image4() const { return image4_; }
    PictureBox* Image2() const { return image2_; }
    TZarnSuperButton* Button1() const { return button1_; }
    TZarnSuperButton* Button2() const { return button2_; }

    void FormShow() override;
    void Button1Click();
    void Button2Click();

private:
    // Both texts checked again after one of them changed.
    void FieldChanged(QLineEdit* changed);
    void SetLamp(PictureBox* lamp, FieldTextKind kind);
    void PaintScorePanel();

    ProgramState& program_;
    ServiceSession& session_;
    int score_;
    int place_ = -1;
    bool entrySent_ = false;
    bool entryValid_ = false;

    PictureBox* image1_ = nullptr;
    PictureBox* image5_ = nullptr;
    QFrame* panel1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    CountryListBox* comboBox2_ = nullptr;
    QComboBox* comboBox3_ = nullptr;
    PictureBox* image3_ = nullptr;
    PictureBox* image4_ = nullptr;
    PictureBox* image2_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
    TZarnSuperButton* button2_ = nullptr;
    CountryChooser* chooser_ = nullptr;
};
