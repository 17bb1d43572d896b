/*
 * Defines the fourteen profile fields shared by the editor and the profile tabs, the placeholder
 * and frame pictures, and the profile editor window. The editor lays out a length-limited edit
 * with an icon for each field, in two columns, and fills them from the member's profile record on
 * first show. Any text change enables the save button, which sends all fourteen fields at once
 * through the club sequences. Clicking the photo picks a JPEG, whose checked bytes are kept and
 * previewed, and the photo button uploads exactly those bytes. Each button goes grey after success
 * and stays on after a failure.
 */
#include "club/profile_window.h"

#include "online/club_sequences.h"
#include "online/photos.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "state/program_state.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int ClientWidth = 745;
constexpr int ClientHeight = 450;
constexpr int IconSize = 32;
// Fields 0 to 6 go in the left column at x 5 and fields 7 to 13 in the right column at x 255, each
// 35 pixels below the previous one.
constexpr int RowsPerColumn = 7;

} // namespace

// The list is built once, on the first call. Its order is the order of the editor's rows and the
// About me bands, and from index 2 on, of the chairman's rows and actions.
const std::array<ProfileField, ProfileFieldCount>& ProfileFields() {
    static const std::array<ProfileField, ProfileFieldCount> fields{{
        {"GAcName1", &TInfo14::Name1, 20, &WYourName},
        {"GAcName2", &TInfo14::Name2, 20, &WYourLastName},
        {"GAcAbout", &TInfo14::About, 50, &WBriefInfo},
        {"GAcTelephone", &TInfo14::Telephone, 20, &WYourPhone},
        {"GAcEMail", &TInfo14::EMailO, 50, &WYourEmail},
        {"GAcWebSite", &TInfo14::WebSite, 50, &WYourWebSite},
        {"GAcSkype", &TInfo14::Skype, 50, &WYourSkype},
        {"GAcOK", &TInfo14::OK, 50, &WYourOK},
        {"GAcVK", &TInfo14::VK, 50, &WYourVK},
        {"GAcTelegram", &TInfo14::Telegram, 50, &WYourTelegram},
        {"GAcFaceBook", &TInfo14::FaceBook, 60, &WYourFacebook},
        {"GAcTwitter", &TInfo14::Twitter, 50, &WYourTwitter},
        {"GAcInstagramm", &TInfo14::Instagramm, 50, &WYourInstagramm},
        {"GAcYouTube", &TInfo14::YouTube, 50, &WYourYouTube},
    }};
    return fields;
}

// The photo is used only when its flag is set and the image is not null. Sex "M" gives the man
// placeholder; any other value, including empty, gives the woman.
QImage ProfilePicture(bool photoOk, const QImage& photo, const std::string& sex) {
    if (photoOk && !photo.isNull())
        return photo;
    static const QImage man = PngResourceImage(QStringLiteral("GAcNoM"));
    static const QImage woman = PngResourceImage(QStringLiteral("GAcNoF"));
    return sex == "M" ? man : woman;
}

const QImage& ProfileFrame() {
    static const QImage frame = PngResourceImage(QStringLiteral("GAcFrame"));
    return frame;
}

TFAcc2::TFAcc2(ProgramState& program, ServiceSession& session, QWidget* parent)
    : DialogBase(parent, ClientWidth, ClientHeight, Style{Background::None, true, true, true}),
      program_(program), session_(session) {
    // Each editor is allocated fresh and freed when closed, so no caller may keep its pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    image1_ = new PictureBox(this);
    image1_->setGeometry(500, 5, 240, 290);
    image1_->SetCursorShape(Qt::PointingHandCursor);
    connect(image1_, &PictureBox::Clicked, this, &TFAcc2::Image1Click);

    const QFont editFont = LayoutFont(Palette::ComicSans, 16, true, true);
    // Row 9, for example, lands in the right column at x 255 with top 5 + 35*2 = 75, and its edit
    // starts 35 pixels further right.
    for (int row = 0; row < ProfileFieldCount; ++row) {
        const int left = row < RowsPerColumn ? 5 : 255;
        const int top = 5 + 35 * (row % RowsPerColumn);
        auto* icon = new PictureBox(this);
        icon->setGeometry(left, top, IconSize, IconSize);
        icons_[size_t(row)] = icon;
        auto* edit = new QLineEdit(this);
        edit->setGeometry(left + 35, top, 200, IconSize);
        // The edit refuses text past the field's limit, for example 20 characters for the names
        // and 60 for Facebook.
        edit->setMaxLength(ProfileFields()[size_t(row)].maxLength);
        edit->setFont(editFont);
        // This fires when code sets the text as well as on typing.
        connect(edit, &QLineEdit::textChanged, this, [this] { buttonOkI_->setEnabled(true); });
        edits_[size_t(row)] = edit;
    }

    label1_ = new QLabel(this);
    label1_->setGeometry(5, 255, 485, 40);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setWordWrap(true);
    label1_->setTextFormat(Qt::PlainText);
    label1_->setFont(LayoutFont(Palette::ComicSans, 13, true, true));

    // As the account window's buttons; "Close" is never grey.
    buttonOkI_ = MakeButton(this, {5, 305, 735, 45}, RedCommandSkin, 16);
    buttonOKF_ = MakeButton(this, {5, 350, 735, 45}, RedCommandSkin, 16);
    buttonCancel_ = MakeButton(this, {5, 395, 735, 45}, RedAlwaysOnSkin, 16);
    connect(buttonOkI_, &QPushButton::clicked, this, &TFAcc2::ButtonOkIClick);
    connect(buttonOKF_, &QPushButton::clicked, this, &TFAcc2::ButtonOKFClick);
    connect(buttonCancel_, &QPushButton::clicked, this, &TFAcc2::ButtonCancelClick);
    // Both action buttons start grey; only an edit or a chosen photo turns them on.
    buttonOkI_->setEnabled(false);
    buttonOKF_->setEnabled(false);
}

void TFAcc2::FormShow() {
    FirstPaint();
}

void TFAcc2::FirstPaint() {
    // FormShow may run on every show. The guard fills the window only the first time, so later
    // shows keep any unsaved edits.
    if (!firstPaintPending_)
        return;
    firstPaintPending_ = false;

    setWindowTitle(W(WMyAccount));
    label1_->setText(W(WInfoMayBeVisible));
    ShrinkFontToFit(label1_);
    buttonOKF_->setText(W(WRefreshPhoto));
    buttonOkI_->setText(W(WUpdateInfo));
    buttonCancel_->setText(W(WClose));

    const ClubValues& club = program_.Club;
    const QColor face = palette().color(QPalette::Button);
    for (int row = 0; row < ProfileFieldCount; ++row) {
        const ProfileField& field = ProfileFields()[size_t(row)];
        PictureBox* icon = icons_[size_t(row)];
        icon->EnsurePicture(IconSize, IconSize);
        Canvas& canvas = icon->GetCanvas();
        canvas.brush.clear = false;
        canvas.brush.color = face;
        // Filling from -1 to 33 covers the whole 32-pixel icon in the button face colour before
        // the icon is drawn on top.
        canvas.FillRect(-1, -1, IconSize + 1, IconSize + 1);
        canvas.Draw(0, 0, PngResourceImage(QString::fromLatin1(field.icon)));
        icon->update();

        QLineEdit* edit = edits_[size_t(row)];
        edit->setToolTip(W(*field.hint));
        edit->setText(FromAnsi(club.ClubUser.Info.*field.field));
    }

    ShowPhoto(ProfilePicture(club.OwnPhotoOk, club.OwnPhoto, club.ClubUser.Sex));
    // Filling the edits counted as changes.
    buttonOkI_->setEnabled(false);
    buttonOKF_->setEnabled(false);
}

void TFAcc2::ShowPhoto(const QImage& photo) {
    // A fresh transparent 240 by 290 picture replaces the old one, so nothing of the previous
    // photo shows through. The photo goes at 20,20, under the frame.
    QImage picture(240, 290, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    image1_->SetPicture(picture);
    Canvas& canvas = image1_->GetCanvas();
    canvas.Draw(20, 20, photo);
    canvas.Draw(0, 0, ProfileFrame());
    image1_->update();
}

void TFAcc2::Image1Click() {
    const QString path = Modal::OpenPicture(W(WRefreshPhoto), QStringLiteral("JPEG|*.jpg;*.jpeg|"));
    // An empty path leaves the preview, the chosen bytes and the button as they were.
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> bytes = ReadPhotoFile(path);
    // Bytes that fail the file check give a notice and keep any earlier choice.
    if (!bytes) {
        ShowNotice(W(WPhotoFormat));
        return;
    }
    chosen_ = *bytes;
    // The preview decodes the very bytes that will be uploaded.
    ShowPhoto(DecodeMemberPhoto(chosen_));
    buttonOKF_->setEnabled(true);
}

void TFAcc2::ButtonOKFClick() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    // With no photo chosen, the upload is not attempted and the failure notice shows.
    if (chosen_.isEmpty() || !session_.UploadOwnPhoto(chosen_)) {
        ShowNotice(W(WPhotoUploadFailed));
        return;
    }
    // What the club now serves, not the local file.
    ShowPhoto(ProfilePicture(club.OwnPhotoOk, club.OwnPhoto, club.ClubUser.Sex));
    // After an upload the button stays grey until another photo is picked.
    buttonOKF_->setEnabled(false);
}

void TFAcc2::ButtonOkIClick() {
    PlayClickSound();
    // A fresh record takes every field from its edit, so each save sends all fourteen texts,
    // unchanged ones included.
    TInfo14 info;
    for (int row = 0; row < ProfileFieldCount; ++row)
        info.*ProfileFields()[size_t(row)].field = ToAnsi(edits_[size_t(row)]->text());
    // A refused save says nothing: "Update info" stays on for another try.
    if (ClubSequences(session_, program_.Club).SaveProfile(info) == ProfileSaveResult::Saved)
        buttonOkI_->setEnabled(false);
}

void TFAcc2::ButtonCancelClick() {
    // Closing does not save; because of delete-on-close, the window is then destroyed.
    PlayClickSound();
    close();
}
