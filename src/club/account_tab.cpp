/*
 * Builds and runs the account tab's controls. BuildControls lays out the edits, lists, check
 * boxes, buttons and star, attaches key filters and connects each control to its handler. The edit
 * handlers write their text into the member's record in program_.Club as it changes, recheck all
 * four fields, redraw that field's lamp and reapply the button rules, so the record, the checks
 * and the buttons stay in step. UpdateAccountControls fills everything from the club values, and
 * refresh paints the whole tab around it. Creating an account and logging in are handed to
 * ClubSequences, whose answers come back through the ClubView overrides; saving and deleting the
 * login use the user file.
 */
#include "club/account_tab.h"

#include "build_settings.h"
#include "club/tab_drawing.h"
#include "core/account_field_check.h"
#include "core/cipher.h"
#include "core/countries.h"
#include "files/user_file.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/country_lists.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStyledItemDelegate>

#include <initializer_list>

namespace {

// Longest texts the nick, password, city and e-mail edits accept. The country and date edits pass
// 0, which keeps the QLineEdit default.
constexpr int NickLength = 12;
constexpr int PasswordLength = 12;
constexpr int CityLength = 15;
constexpr int EMailLength = 30;
// Pixel heights of the edits and lists. LampSize is the side of the square cleared before a lamp
// is drawn.
constexpr int EditHeight = 28;
constexpr int ListHeight = 26;
constexpr int LampSize = 24;

const QColor FieldBackground(255, 255, 200);
const QColor& DisabledText = Palette::Gray;

// Characters outside Windows-1251 would reach the server as "?", which the check allows:
// such a text is invalid.
FieldTextKind CheckEditField(const QString& text, AccountFieldKind kind) {
    const std::string bytes = ToAnsi(text);
    if (FromAnsi(bytes) != text)
        return ftInvalid;
    return CheckAccountField(bytes, kind);
}

// Keys that move, delete or leave the field rather than type into it.
bool NavigationKey(int key) {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// Swallows what may not be typed into an account field: characters that fail the check (and
// Cyrillic letters where they are not allowed), control characters, and pasting or dropping,
// which would bring in characters past the filter.
class AccountKeyFilter : public QObject {
public:
    // The filter is parented to the edit, so the edit owns and deletes it. The context menu (which
    // offers Paste) and drops are turned off here, once.
    AccountKeyFilter(QLineEdit* edit, bool cyrillicAllowed)
        : QObject(edit), cyrillicAllowed_(cyrillicAllowed) {
        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setAcceptDrops(false);
    }

protected:
    // Returning true swallows the event; false lets the edit have it. The paste shortcut is tested
    // first, so it is swallowed whatever its key. Navigation keys pass although their text would
    // fail the character check. Keys with empty text, such as the arrows, pass because Passes
    // finds nothing to reject.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste))
                return true;
            if (NavigationKey(key->key()))
                return false;
            return !Passes(key->text());
        }
        case QEvent::InputMethod:
            // Characters committed by an input method are checked the same way as typed ones.
            return !Passes(static_cast<QInputMethodEvent*>(event)->commitString());
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // The middle button pastes the selection on X11.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        default:
            return false;
        }
    }

private:
    // Each character is checked alone as afCharacter, and one failure rejects the whole text.
    // Character 8 (backspace) is skipped.
    bool Passes(const QString& text) const {
        for (const QChar c : text) {
            if (c == QChar(8))
                continue;
            const FieldTextKind kind = CheckEditField(QString(c), afCharacter);
            if (kind == ftInvalid || (kind == ftCyrillic && !cyrillicAllowed_))
                return false;
        }
        return true;
    }

    bool cyrillicAllowed_;
};

// The hidden password shows a "#" for every character, at once.
class HashPasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        // Every other hint comes from the proxied style.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for the whole run, owned by the application, so it outlives every edit that uses it.
QStyle* PasswordStyle() {
    // QPointer turns null if the style is ever deleted, so the next call builds a new one rather
    // than returning a dangling pointer. The proxied base is a fresh style of the application's
    // current style name.
    static QPointer<QStyle> style;
    if (!style) {
        style = new HashPasswordStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

// Drop-down items of one fixed height.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}

    // Only the height is fixed; the width is the base delegate's.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// The first tab's fields: Comic Sans bold, red on light yellow; grey text while disabled.
void StyleField(QWidget* control) {
    // Active, Inactive and Disabled each get FieldBackground for the three background roles. The
    // three text roles get red, or DisabledText in the Disabled group. Auto-fill makes the widget
    // paint that background itself.
    QPalette palette = control->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(group, role, FieldBackground);
        const QColor text = group == QPalette::Disabled ? DisabledText : Palette::Red;
        for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(group, role, text);
    }
    control->setPalette(palette);
    control->setAutoFillBackground(true);
    control->setFont(LayoutFont(Palette::ComicSans, 20, true));
}

// Every edit is 170 pixels wide and EditHeight tall. A maxLength of 0 or less leaves the default.
QLineEdit* MakeEdit(QWidget* page, int x, int y, int maxLength) {
    auto* edit = new QLineEdit(page);
    edit->setGeometry(x, y, 170, EditHeight);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    StyleField(edit);
    return edit;
}

void SetUpList(QComboBox* list, int x, int y) {
    list->setGeometry(x, y, 170, ListHeight);
    list->setCursor(Qt::PointingHandCursor);
    StyleField(list);
}

QCheckBox* MakeCheckBox(QWidget* page, const QRect& geometry) {
    auto* box = new QCheckBox(page);
    box->setGeometry(geometry);
    box->setCursor(Qt::PointingHandCursor);
    StyleField(box);
    return box;
}

// Lowers the font one pixel at a time until the text fits the box, so that a longer
// translation is never cut off.
void FitCheckBoxText(QCheckBox* box) {
    QFont font = LayoutFont(Palette::ComicSans, 20, true);
    box->setFont(font);
    // The font is set at each step so sizeHint measures the new size, and it stops at 8 pixels
    // even if the text is still too wide. Starting again from 20 on each call gives a shorter
    // translation back its full size.
    while (font.pixelSize() > 8 && box->sizeHint().width() > box->width()) {
        font.setPixelSize(font.pixelSize() - 1);
        box->setFont(font);
    }
}

// Latin and Cyrillic each have their own lamp picture. Every other result, ftInvalid included,
// shares a third.
QString LampName(FieldTextKind check) {
    switch (check) {
    case ftLatin:
        return QStringLiteral("LampG24");
    case ftCyrillic:
        return QStringLiteral("LampY24");
    default:
        return QStringLiteral("LampR24");
    }
}

// This relies on the order of club states. RatedPlay and above share one star, LoggedIn has its
// own, and every other state below RatedPlay gets the third.
QString StarFor(std::uint8_t clubState) {
    if (clubState >= ClubValues::RatedPlay)
        return QStringLiteral("StarG0");
    return clubState == ClubValues::LoggedIn ? QStringLiteral("StarY0") : QStringLiteral("StarR0");
}

} // namespace

// The controls must exist before the lines below touch them. Checking the hide box fires
// CheckBox1Click through the toggled connection, which puts the password edit into hidden echo.
// Save is on only when logged in and not yet saved, and Delete only when saved.
AccountTab::AccountTab(ProgramState& program, ServiceSession& session) : ClubTab(program, session) {
    BuildControls();

    const ClubValues& club = program_.Club;
    checkBox1_->setChecked(true);
    button3_->setEnabled(!club.UserFileSaved && club.ClubState >= ClubValues::LoggedIn);
    button4_->setEnabled(club.UserFileSaved);
    // Nick and password are left as they are.
    if (club.ClubState == ClubValues::NotLoggedIn) {
        // A new member's first values.
        TZarnUser& user = program_.Club.ClubUser;
        user.City.clear();
        user.EMail.clear();
        user.Country2 = "1-001";
        user.Country1 = "Russia";
        user.Sex = std::string("M");
        user.DateR = NoRegistrationDate;
    }
}

void AccountTab::BuildControls() {
    edit1_ = MakeEdit(this, 10, 89, NickLength);
    edit2_ = MakeEdit(this, 10, 163, PasswordLength);
    // All hidden password edits share the one style from PasswordStyle.
    edit2_->setStyle(PasswordStyle());
    checkBox1_ = MakeCheckBox(this, {10, 198, 170, 17});
    comboBox1_ = new QComboBox(this);
    SetUpList(comboBox1_, 10, 250);
    comboBox1_->setItemDelegate(new FixedHeightDelegate(20, comboBox1_));
    comboBox2_ = new CountryListBox(this);
    SetUpList(comboBox2_, 10, 283);
    edit3_ = MakeEdit(this, 10, 313, 0);
    edit4_ = MakeEdit(this, 240, 89, CityLength);
    edit5_ = MakeEdit(this, 240, 163, EMailLength);
    comboBox3_ = new QComboBox(this);
    SetUpList(comboBox3_, 240, 250);
    comboBox3_->setItemDelegate(new FixedHeightDelegate(20, comboBox3_));
    edit6_ = MakeEdit(this, 240, 313, 0);
    // The country name and registration date are only shown, never typed.
    edit3_->setEnabled(false);
    edit6_->setEnabled(false);

    button1_ = MakeButton(this, {455, 75, 240, 45}, RedCommandSkin, 16);
    button2_ = MakeButton(this, {455, 155, 240, 45}, RedCommandSkin, 16);
    button3_ = MakeButton(this, {455, 240, 240, 45}, RedCommandSkin, 16);
    button4_ = MakeButton(this, {455, 305, 240, 45}, RedCommandSkin, 16);

    checkBox2_ = MakeCheckBox(this, {255, 378, 271, 17});
    rxGIFAn1_ = new GifPlayer(this);
    rxGIFAn1_->setGeometry(194, 365, 55, 45);

    // Nick and city may be typed in Cyrillic (the nick's lamp then shows it is refused);
    // password and e-mail may not.
    new AccountKeyFilter(edit1_, true);
    new AccountKeyFilter(edit4_, true);
    new AccountKeyFilter(edit2_, false);
    new AccountKeyFilter(edit5_, false);

    // The chooser ties the continent list to the country list, and its CodeChosen drives
    // ComboBox2Change.
    chooser_ = new CountryChooser(comboBox1_, comboBox2_, this);
    connect(chooser_, &CountryChooser::CodeChosen, this, &AccountTab::ComboBox2Change);
    // activated fires only on the user's choice, not on setCurrentIndex. Showing the stored sex in
    // UpdateAccountControls therefore never writes the record.
    connect(comboBox3_, &QComboBox::activated, this, &AccountTab::ComboBox3Change);
    // textChanged also fires on setText, so filling the edits runs these handlers and writes the
    // record. UpdateAccountControls guards against this with its copy.
    connect(edit1_, &QLineEdit::textChanged, this, &AccountTab::Edit1Change);
    connect(edit2_, &QLineEdit::textChanged, this, &AccountTab::Edit2Change);
    connect(edit4_, &QLineEdit::textChanged, this, &AccountTab::Edit4Change);
    connect(edit5_, &QLineEdit::textChanged, this, &AccountTab::Edit5Change);
    connect(checkBox1_, &QCheckBox::toggled, this, &AccountTab::CheckBox1Click);
    connect(checkBox2_, &QCheckBox::toggled, this, &AccountTab::CheckBox2Click);
    connect(button1_, &QPushButton::clicked, this, &AccountTab::Button1Click);
    connect(button2_, &QPushButton::clicked, this, &AccountTab::Button2Click);
    connect(button3_, &QPushButton::clicked, this, &AccountTab::Button3Click);
    connect(button4_, &QPushButton::clicked, this, &AccountTab::Button4Click);
    // Any pointer movement over the picture clears fieldsUntouched_, after which nick and password
    // changes turn Save on.
    connect(Image(), &PictureBox::MouseMove, this, &AccountTab::ImageN1MouseMove);
}

void AccountTab::ShowStoredCountry() {
    comboBox2_->SetItemHeight(18);
    // ComboBox2Change is called directly so the record's code and name, and the country edit,
    // follow the selection ShowCode made.
    chooser_->ShowCode(FromAnsi(program_.Club.ClubUser.Country2));
    ComboBox2Change();
}

void AccountTab::SetStar(std::uint8_t clubState) {
    starName_ = StarFor(clubState);
    // The name is kept so StarName reports the animation shown.
    rxGIFAn1_->LoadFromResource(starName_);
    rxGIFAn1_->Start();
}

bool AccountTab::Locked() const {
    // Either kind of game in progress locks the tab.
    return program_.RatedGameInProgress || program_.GameInProgress;
}

void AccountTab::UpdateAccountControls() {
    ClubValues& club = program_.Club;
    const bool out = club.ClubState == ClubValues::NotLoggedIn;
    // The edits' change handlers write back into the member's record as they are filled.
    const TZarnUser shown = club.ClubUser;

    // The copy above is taken before any of these calls, because every setText below writes into
    // club.ClubUser through the change handlers.
    chooser_->SetContinentTexts();
    {
        // The sex list is refilled on each call so its two items follow the current language. The
        // blocker keeps the list's signals quiet while it is emptied and refilled.
        const QSignalBlocker quiet(comboBox3_);
        comboBox3_->clear();
        comboBox3_->addItems({W(WMale), W(WFemale)});
    }
    edit3_->setEnabled(false);
    edit6_->setEnabled(false);
    // The fields can be edited only while logged out. Logged in, the account is shown but not
    // changed.
    for (QWidget* control : std::initializer_list<QWidget*>{edit1_, edit2_, edit4_, edit5_,
                                                            comboBox1_, comboBox2_, comboBox3_})
        control->setEnabled(out);
    edit1_->setText(FromAnsi(shown.Nick));
    edit2_->setText(FromAnsi(shown.Pw));
    edit4_->setText(FromAnsi(shown.City));
    edit5_->setText(FromAnsi(shown.EMail));
    edit6_->setText(out ? FromAnsi(NoRegistrationDate) : FromAnsi(shown.DateR));
    // Rated play can be chosen only while logged in, and only when the window was opened at a new
    // game.
    checkBox2_->setEnabled(!out && program_.OpenedAtNewGame);
    button2_->setText(out ? W(WLoginToAccount) : W(WSignOut));
    button1_->setText(W(WCreateAccount));
    button3_->setText(W(WSave));
    button4_->setText(W(WDelete));

    // Any sex other than "M" shows item 1.
    comboBox3_->setCurrentIndex(shown.Sex == "M" ? 0 : 1);
    comboBox2_->SetItemHeight(18);
    chooser_->ShowCode(FromAnsi(shown.Country2));
    // If this changes the box, CheckBox2Click runs. It finds the state already matching the box,
    // so it only emits the state again and redraws the star.
    checkBox2_->setChecked(club.ClubState == ClubValues::RatedPlay);
    // While logged out, edit3_ keeps whatever the country selection last put there.
    if (!out)
        edit3_->setText(FromAnsi(shown.Country1));

    // The lamps are drawn from fresh checks, and the buttons are set from the same checks.
    CheckFields();
    DrawFieldLamp(180, 91, nickCheck_);
    DrawFieldLamp(410, 91, cityCheck_);
    DrawFieldLamp(180, 165, passwordCheck_);
    DrawFieldLamp(410, 165, eMailCheck_);
    ApplyButtonRules();

    // This runs last, so it overrides every enabling above, Save and Delete included. The
    // hide-password box stays usable.
    if (Locked()) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 edit1_, edit2_, edit4_, edit5_, comboBox1_, comboBox2_, comboBox3_, checkBox2_,
                 button1_, button2_, button3_, button4_})
            control->setEnabled(false);
    }
}

void AccountTab::CheckFields() {
    nickCheck_ = CheckEditField(edit1_->text(), afNick);
    cityCheck_ = CheckEditField(edit4_->text(), afCity);
    passwordCheck_ = CheckEditField(edit2_->text(), afPassword);
    eMailCheck_ = CheckEditField(edit5_->text(), afEMail);
}

void AccountTab::DrawFieldLamp(int x, int y, FieldTextKind check) {
    PictureBox* image = Image();
    Canvas& canvas = image->GetCanvas();
    // A lamp with soft edges would keep the old colour at its rim if drawn over it.
    RestoreTabBackground(QRect(x, y, LampSize, LampSize), canvas);
    canvas.Draw(x, y, LoadPngResource(LampName(check)).ToImage());
    image->update();
}

// Create needs to be logged out, with nick and city not invalid (Cyrillic allowed) and password
// and e-mail Latin only. The login/sign-out button is always on when logged in, for signing out.
// Logged out, it needs a usable nick and a Latin password. Both buttons are off while locked.
void AccountTab::ApplyButtonRules() {
    const std::uint8_t state = program_.Club.ClubState;
    const bool locked = Locked();
    button1_->setEnabled(!locked && state == ClubValues::NotLoggedIn && nickCheck_ != ftInvalid &&
                         cityCheck_ != ftInvalid && passwordCheck_ == ftLatin &&
                         eMailCheck_ == ftLatin);
    button2_->setEnabled(!locked && (state >= ClubValues::LoggedIn ||
                                     (state == ClubValues::NotLoggedIn && nickCheck_ != ftInvalid &&
                                      passwordCheck_ == ftLatin)));
}

// The background is painted first because UpdateAccountControls draws the lamps onto the same
// canvas. The labels, frame, star and badges follow, and one update shows it all.
void AccountTab::refresh() {
    PictureBox* image = Image();
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    UpdateAccountControls();

    SetTabFont(canvas, 36);
    TextShadow(W(WYourAccountInfo), 10, 692, 10, canvas, Palette::Yellow, 'c');
    canvas.font.height = 24;
    const QString colon = QStringLiteral(":");
    const struct {
        QString text;
        int x, y;
    } labels[] = {
        {W(WAccNick) + colon, 10, 60},         {W(WAccPassword) + colon, 10, 135},
        {W(WAccCountry) + colon, 10, 222},     {W(WAccCity) + colon, 240, 60},
        {W(WAccSex) + colon, 240, 222},        {W(WRegistration) + colon, 240, 285},
        {QStringLiteral("E-Mail:"), 240, 135},
    };
    for (const auto& label : labels)
        TextShadow(label.text, label.x, label.x, label.y, canvas, Palette::Yellow, 'l');

    checkBox1_->setText(W(WHidePassword));
    checkBox2_->setText(W(WPlayGlobalRating));
    // Fitting comes after setText because the width needed depends on the text.
    FitCheckBoxText(checkBox1_);
    FitCheckBoxText(checkBox2_);

    const ClubValues& club = program_.Club;
    // The member count is drawn only once it has been read.
    if (club.MemberCountOk)
        TextShadow(W(WClubMembers) + QString::number(club.MemberCount), 10, 692, 420, canvas,
                   Palette::Red, 'c');
    canvas.Draw(180, 360, LoadPngResource(QStringLiteral("RamkaAc")).ToImage());
    SetStar(club.ClubState);
    DrawPlatformBadges(canvas);
    image->update();
}

void AccountTab::ImageN1MouseMove(int, int) {
    fieldsUntouched_ = false;
}

void AccountTab::Edit1Change() {
    program_.Club.ClubUser.Nick = ToAnsi(edit1_->text());
    CheckFields();
    DrawFieldLamp(180, 91, nickCheck_);
    ApplyButtonRules();
    // Only the nick and password edits turn Save on, and only after the pointer has moved over the
    // picture. Filling the edits before that leaves Save as the constructor set it.
    if (!fieldsUntouched_)
        button3_->setEnabled(true);
}

void AccountTab::Edit2Change() {
    TZarnUser& user = program_.Club.ClubUser;
    // The plain and the CipherEncode form of the password are both rewritten on every change, so
    // they always match.
    user.Pw = ToAnsi(edit2_->text());
    user.PwC = CipherEncode(user.Pw, kClubKey);
    CheckFields();
    DrawFieldLamp(180, 165, passwordCheck_);
    ApplyButtonRules();
    if (!fieldsUntouched_)
        button3_->setEnabled(true);
}

void AccountTab::Edit4Change() {
    program_.Club.ClubUser.City = ToAnsi(edit4_->text());
    CheckFields();
    DrawFieldLamp(410, 91, cityCheck_);
    ApplyButtonRules();
}

void AccountTab::Edit5Change() {
    program_.Club.ClubUser.EMail = ToAnsi(edit5_->text());
    CheckFields();
    DrawFieldLamp(410, 165, eMailCheck_);
    ApplyButtonRules();
}

void AccountTab::CheckBox1Click() {
    // Checked means hidden.
    edit2_->setEchoMode(checkBox1_->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void AccountTab::CheckBox2Click() {
    // Only LoggedIn and RatedPlay switch into each other. In any other state nothing changes, but
    // the state is still emitted and the star redrawn.
    std::uint8_t& state = program_.Club.ClubState;
    if (checkBox2_->isChecked() && state == ClubValues::LoggedIn)
        state = ClubValues::RatedPlay;
    else if (!checkBox2_->isChecked() && state == ClubValues::RatedPlay)
        state = ClubValues::LoggedIn;
    emit ClubStateChanged(state);
    SetStar(state);
}

void AccountTab::ComboBox2Change() {
    const int entry = comboBox2_->currentIndex();
    // Nothing selected (a stored code naming no entry) changes nothing.
    if (entry < 0)
        return;
    const int continent = comboBox2_->Continent();
    TZarnUser& user = program_.Club.ClubUser;
    // The code is built from the continent and entry. Country1 is read back from the edit after
    // the short name is shown, so both hold the same text.
    user.Country2 = ToAnsi(MakeCountryCode(continent, entry));
    edit3_->setText(QString::fromLatin1(CountryNames(continent, entry).shortName));
    user.Country1 = ToAnsi(edit3_->text());
}

void AccountTab::ComboBox3Change(int item) {
    // Item 0 is "M"; any other item is "W".
    program_.Club.ClubUser.Sex = std::string(item == 0 ? "M" : "W");
}

void AccountTab::Button1Click() {
    PlayClickSound();
    // The box is disabled while logged out: a new account starts without rated play.
    ClubSequences(session_, program_.Club).CreateAccount(checkBox2_->isChecked(), *this);
    // Creating may have changed the club state, so it is announced and the whole tab is redrawn.
    emit ClubStateChanged(program_.Club.ClubState);
    refresh();
}

void AccountTab::AccountCreateAnswered(CreateStatus status) {
    switch (status) {
    case CreateStatus::Created:
        ShowNotice(W(WAccountCreated));
        break;
    case CreateStatus::NickTaken:
        ShowNotice(W(WNickTaken));
        break;
    case CreateStatus::Failed:
        ShowNotice(W(WCouldNotCreateAccount));
        break;
    }
}

void AccountTab::Button2Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    if (club.ClubState >= ClubValues::LoggedIn) {
        // Sign out: nothing is sent, and the saved login stays as it is.
        club.ClubState = ClubValues::NotLoggedIn;
        UpdateAccountControls();
        emit ClubStateChanged(club.ClubState);
        SetStar(club.ClubState);
        club.OwnPhotoOk = false;
        club.ClubUser.R04 = club.ClubUser.R05 = club.ClubUser.R06 = 0;
        return;
    }
    // Only a refused login shows a notice here. Success arrives through LoggedIn.
    if (ClubSequences(session_, club).LogIn(*this) == LoginResult::Refused)
        ShowNotice(W(WLoginFailed));
}

// The controls switch to the logged-in view, and the window's icon follows the new state.
void AccountTab::LoggedIn() {
    UpdateAccountControls();
    emit ClubStateChanged(program_.Club.ClubState);
}

// Only the star is redrawn here; the count text appears on the next refresh.
void AccountTab::MemberCountRead() {
    SetStar(program_.Club.ClubState);
}

void AccountTab::Button3Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    // A file that cannot be written changes nothing: Save stays on for another try.
    if (WriteUserFile(club))
        button3_->setEnabled(false);
    // Delete follows UserFileSaved whether or not the write succeeded.
    button4_->setEnabled(club.UserFileSaved);
}

void AccountTab::Button4Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    // A file already missing counts as deleted; one still there keeps the saved login.
    if (!DeleteUserFile(club)) {
        ShowNotice(W(WCantDeleteFile), UserFilePath());
        return;
    }
    // Once the file is gone, the login can be saved again.
    button3_->setEnabled(true);
    button4_->setEnabled(false);
}
