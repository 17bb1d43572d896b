#pragma once
// The account window's first tab: creates an account, logs in and out, chooses rated play
// before a new game and keeps or forgets the login on this computer. The fields write into
// the member's record as they are filled; their lamps show each field's check.

#include "club/club_tab.h"
#include "core/field_check.h"
#include "online/club_sequences.h"

#include <QString>

#include <cstdint>

class CountryChooser;
class CountryListBox;
class GifPlayer;
class QCheckBox;
class QComboBox;
class QLineEdit;

class AccountTab : public ClubTab, private ClubView {
    Q_OBJECT
public:
    AccountTab(ProgramState& program, ServiceSession& session);

    QLineEdit* Edit1() const { return edit1_; }         // nick
    QLineEdit* Edit2() const { return edit2_; }         // password
    QLineEdit* Edit3() const { return edit3_; }         // country name, never editable
    QLineEdit* Edit4() const { return edit4_; }         // city
    QLineEdit* Edit5() const { return edit5_; }         // e-mail
    QLineEdit* Edit6() const { return edit6_; }         // registration date, never editable
    QCheckBox* CheckBox1() const { return checkBox1_; } // hide password
    QCheckBox* CheckBox2() const { return checkBox2_; } // play global rating
    QComboBox* ComboBox1() const { return comboBox1_; } // continent
    CountryListBox* ComboBox2() const { return comboBox2_; }
    QComboBox* ComboBox3() const { return comboBox3_; }    // sex
    TZarnSuperButton* Button1() const { return button1_; } // create an account
    TZarnSuperButton* Button2() const { return button2_; } // login / sign out
    TZarnSuperButton* Button3() const { return button3_; } // save the login
    TZarnSuperButton* Button4() const { return button4_; } // delete the saved login
    GifPlayer* RxGIFAn1() const { return rxGIFAn1_; }      // the state star
    // The star animation shown: "StarR0", "StarY0" or "StarG0".
    QString StarName() const { return starName_; }
    // Cleared by the first pointer movement over the picture.
    bool FieldsUntouched() const { return fieldsUntouched_; }

    // The stored country in the lists and the country edit, as the window is shown.
    void ShowStoredCountry();
    // Texts, enabling and lamps from the club values.
    void UpdateAccountControls();
    // Draws the tab completely.
    void refresh() override;

    void ImageN1MouseMove(int x, int y);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Edit1Change();
    void Edit2Change();
    void Edit4Change();
    void Edit5Change();
    void CheckBox1Click();
    void CheckBox2Click();
    // The country code and name follow the country list's selection (also after a continent
    // was chosen, which selects its entry 0).
    void ComboBox2Change();
    void ComboBox3Change(int item);

signals:
    // The club state changed; the window's status icon shows it.
    void ClubStateChanged(std::uint8_t clubState);

private:
    void BuildControls();
    // While a game runs the account can be looked at but not changed.
    bool Locked() const;
    // Checks the four fields as the edits hold them.
    void CheckFields();
    void DrawFieldLamp(int x, int y, FieldTextKind check);
    void ApplyButtonRules();
    void SetStar(std::uint8_t clubState);

    void AccountCreateAnswered(CreateStatus status) override;
    void LoggedIn() override;
    void MemberCountRead() override;

    bool fieldsUntouched_ = true;
    QString starName_;
    FieldTextKind nickCheck_ = ftInvalid;
    FieldTextKind passwordCheck_ = ftInvalid;
    FieldTextKind cityCheck_ = ftInvalid;
    FieldTextKind eMailCheck_ = ftInvalid;

    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLineEdit* edit3_ = nullptr;
    QLineEdit* edit4_ = nullptr;
    QLineEdit* edit5_ = nullptr;
    QLineEdit* edit6_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QCheckBox* checkBox2_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    CountryListBox* comboBox2_ = nullptr;
    QComboBox* comboBox3_ = nullptr;
    CountryChooser* chooser_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
    TZarnSuperButton* button2_ = nullptr;
    TZarnSuperButton* button3_ = nullptr;
    TZarnSuperButton* button4_ = nullptr;
    GifPlayer* rxGIFAn1_ = nullptr;
};
