#pragma once
// The member's own profile: fourteen texts other members can see, and a 200 x 250 photo
// uploaded to the club's photo store. Opened modally from the "About me" tab; deletes itself
// when closed. What it changes lives on in the club values (the profile info and slot 1).

#include "core/club.h"
#include "ui/dialog_base.h"
#include "ui/words.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <string>

class PictureBox;
class QLabel;
class QLineEdit;
class ServiceSession;
class TZarnSuperButton;
struct ProgramState;

// One profile item: its icon resource, its field of the profile record, the longest text the
// editor takes and the editor's hint.
struct ProfileField {
    const char* icon;
    std::string TInfo14::*field;
    int maxLength;
    const Word* hint;
};
constexpr int ProfileFieldCount = 14;
// In the order the editor and the "About me" tab show them: two names, about, telephone,
// e-mail, web site, Skype, then the seven messenger and network addresses.
const std::array<ProfileField, ProfileFieldCount>& ProfileFields();

// The photo a profile shows: the picture when its slot holds one, else the placeholder for
// the sex letter ("M" a man, anything else a woman).
QImage ProfilePicture(bool photoOk, const QImage& photo, const std::string& sex);
// The frame drawn over a photo, 20 pixels up and left of it.
const QImage& ProfileFrame();

class TFAcc2 : public DialogBase {
    Q_OBJECT
public:
    TFAcc2(ProgramState& program, ServiceSession& session, QWidget* parent = nullptr);

    PictureBox* Image1() const { return image1_; }
    PictureBox* Icon(int row) const { return icons_[size_t(row)]; }
    QLineEdit* Edit(int row) const { return edits_[size_t(row)]; }
    QLabel* Label1() const { return label1_; }
    TZarnSuperButton* ButtonOkI() const { return buttonOkI_; }
    TZarnSuperButton* ButtonOKF() const { return buttonOKF_; }
    TZarnSuperButton* ButtonCancel() const { return buttonCancel_; }

    void FormShow() override;
    void Image1Click();
    void ButtonOKFClick();
    void ButtonOkIClick();
    void ButtonCancelClick();

private:
    void FirstPaint();
    void ShowPhoto(const QImage& photo);

    ProgramState& program_;
    ServiceSession& session_;
    bool firstPaintPending_ = true;
    // The chosen file's bytes, checked; exactly these are uploaded.
    QByteArray chosen_;

    PictureBox* image1_ = nullptr;
    std::array<PictureBox*, ProfileFieldCount> icons_{};
    std::array<QLineEdit*, ProfileFieldCount> edits_{};
    QLabel* label1_ = nullptr;
    TZarnSuperButton* buttonOkI_ = nullptr;
    TZarnSuperButton* buttonOKF_ = nullptr;
    TZarnSuperButton* buttonCancel_ = nullptr;
};
