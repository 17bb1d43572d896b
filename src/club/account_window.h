#pragma once
// The club's account window: six tabs, each a picture painted from the club values in memory,
// with a few controls on top. The first tab creates an account, logs in and out, chooses rated
// play before a new game and keeps or forgets the login on this computer. The window reads what
// it shows when it opens and after a login; the caller reads the club state after it closed.

#include "core/field_check.h"
#include "ui/dialog_base.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class CountryChooser;
class CountryListBox;
class GifPlayer;
class PictureBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class ServiceSession;
class TZarnSuperButton;
struct ProgramState;

class TFAcc1 : public DialogBase {
    Q_OBJECT
public:
    // Tabs as the page control counts them, from 1.
    enum Tab : int {
        TabAccount = 1,
        TabResults = 2,
        TabTopTen = 3,
        TabZarns = 4,
        TabAboutMe = 5,
        TabChairman = 6,
    };
    static constexpr int TabCount = 6;

    // Reads the club's top ten, the member's record, the member count and both profiles; the
    // window deletes itself when closed.
    TFAcc1(ProgramState& program, ServiceSession& session, QWidget* parent = nullptr);
    ~TFAcc1() override;

    ProgramState& Program() const { return program_; }
    ServiceSession& Session() const { return session_; }

    PictureBox* ImageIco() const { return imageIco_; }
    PictureBox* ImageCap() const { return imageCap_; }
    QTabWidget* PageControl1() const { return pageControl1_; }
    TZarnSuperButton* ButtonOk() const { return buttonOk_; }
    // The page of a tab (1..6) and the picture that fills it; the other tabs' controls are made
    // on the page, at positions relative to the picture.
    QWidget* TabSheet(int tab) const;
    PictureBox* ImageN(int tab) const;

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
    // Cleared by the first pointer movement over the first tab's picture.
    bool FieldsUntouched() const { return fieldsUntouched_; }
    // The last check of each field, as its lamp shows it.
    FieldTextKind NickCheck() const { return nickCheck_; }
    FieldTextKind PasswordCheck() const { return passwordCheck_; }
    FieldTextKind CityCheck() const { return cityCheck_; }
    FieldTextKind EMailCheck() const { return eMailCheck_; }

    // Status icon with the lamp of the club state (red 1, yellow 2, green 3).
    void ShowStatusIcon(std::uint8_t clubState);
    // Texts, enabling and lamps of the first tab from the club values.
    void UpdateAccountControls();
    // Draws the first tab completely.
    void PaintAccountTab();

    // Painters of tabs 2 to 6: called when the tab is shown and after its own actions. Until
    // the tab's content sets its painter, the tab shows the common background.
    using TabAction = std::function<void()>;
    void SetTabPainter(int tab, TabAction painter);
    // Run when the tab is shown, before its painter (e.g. to start the tab's animation).
    void SetTabShowAction(int tab, TabAction action);
    void PaintResultsTab();
    void PaintTopTenTab();
    void PaintZarnsTab();
    void PaintAboutMeTab();
    void PaintChairmanTab();

    // The member's record for this game, then its place (the place read's success is what
    // GameRecordOk keeps). The long read is the one right after an account was created.
    void ReadGameRecord(bool longRead = false);
    // The chairman's profile and photo again, for the member in row 1 of the top ten.
    void ReadChairman();

    void FormShow() override;
    void ButtonOkClick();
    void TabSheet1Show();
    void TabSheet2Show();
    void TabSheet3Show();
    void TabSheet4Show();
    void TabSheet5Show();
    void TabSheet6Show();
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void BuildAccountTab(QWidget* page);
    void FitPagesToPictures();
    void ApplyCaptions();
    void DrawTitleStrip();
    void ShowTab(int tab);
    void RunShowAction(int tab);
    void PaintOtherTab(int tab);
    // While a game runs the account can be looked at but not changed.
    bool Locked() const;
    // Checks the four fields as the edits hold them.
    void CheckFields();
    void DrawFieldLamp(int x, int y, FieldTextKind check);
    void ApplyButtonRules();
    void SetStar(std::uint8_t clubState);
    void ReadOwnInfo();

    ProgramState& program_;
    ServiceSession& session_;
    QImage background_;
    bool fieldsUntouched_ = true;
    QString starName_;
    FieldTextKind nickCheck_ = ftInvalid;
    FieldTextKind passwordCheck_ = ftInvalid;
    FieldTextKind cityCheck_ = ftInvalid;
    FieldTextKind eMailCheck_ = ftInvalid;
    std::array<TabAction, TabCount> painters_{};
    std::array<TabAction, TabCount> showActions_{};

    PictureBox* imageIco_ = nullptr;
    PictureBox* imageCap_ = nullptr;
    QTabWidget* pageControl1_ = nullptr;
    std::array<QWidget*, TabCount> tabSheets_{};
    std::array<PictureBox*, TabCount> images_{};
    TZarnSuperButton* buttonOk_ = nullptr;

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
