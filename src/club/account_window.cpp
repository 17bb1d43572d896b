#include "club/account_window.h"

#include "build_settings.h"
#include "club/tab_drawing.h"
#include "core/account_field_check.h"
#include "core/cipher.h"
#include "core/countries.h"
#include "online/service_session.h"
#include "online/user_file.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/country_lists.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>

#include <initializer_list>

namespace {

constexpr int ClientWidth = 730;
constexpr int ClientHeight = 610;
constexpr int NickLength = 12;
constexpr int PasswordLength = 12;
constexpr int CityLength = 15;
constexpr int EMailLength = 30;
constexpr int EditHeight = 28;
constexpr int ListHeight = 26;
constexpr int LampSize = 24;

const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor FieldBackground(255, 255, 200);
const QColor DisabledText(128, 128, 128);
const QString ComicSans = QStringLiteral("Comic Sans MS");
const QString NoDate = QStringLiteral("00.00.0000");

// Yellow caption on dark red, lime under the mouse, as the main window's commands.
const ButtonSkin AccountButtonSkin = RedCommandSkin;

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
    AccountKeyFilter(QLineEdit* edit, bool cyrillicAllowed)
        : QObject(edit), cyrillicAllowed_(cyrillicAllowed) {
        edit->installEventFilter(this);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setAcceptDrops(false);
    }

protected:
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
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for the whole run, owned by the application, so it outlives every edit that uses it.
QStyle* PasswordStyle() {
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

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// The first tab's fields: Comic Sans bold, red on light yellow; grey text while disabled.
void StyleField(QWidget* control) {
    QPalette palette = control->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(group, role, FieldBackground);
        const QColor text = group == QPalette::Disabled ? DisabledText : Red;
        for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(group, role, text);
    }
    control->setPalette(palette);
    control->setAutoFillBackground(true);
    control->setFont(LayoutFont(ComicSans, 20, true));
}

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
    QFont font = LayoutFont(ComicSans, 20, true);
    box->setFont(font);
    while (font.pixelSize() > 8 && box->sizeHint().width() > box->width()) {
        font.setPixelSize(font.pixelSize() - 1);
        box->setFont(font);
    }
}

TZarnSuperButton* MakeButton(QWidget* parent, const QRect& geometry, const ButtonSkin& skin) {
    auto* button = new TZarnSuperButton(parent);
    ApplySkin(button, skin);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(LayoutFont(ComicSans, 16));
    // Enter in an edit does not press a button by itself.
    button->setAutoDefault(false);
    return button;
}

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

QString StateLampName(std::uint8_t clubState) {
    if (clubState >= ClubValues::RatedPlay)
        return QStringLiteral("LampG24");
    return clubState == ClubValues::LoggedIn ? QStringLiteral("LampY24")
                                             : QStringLiteral("LampR24");
}

QString StarFor(std::uint8_t clubState) {
    if (clubState >= ClubValues::RatedPlay)
        return QStringLiteral("StarG0");
    return clubState == ClubValues::LoggedIn ? QStringLiteral("StarY0") : QStringLiteral("StarR0");
}

void SetTabCanvasFont(Canvas& canvas, int height) {
    canvas.font.family = ComicSans;
    canvas.font.height = height;
    canvas.font.bold = true;
    canvas.font.italic = false;
    canvas.brush.clear = true;
}

} // namespace

TFAcc1::TFAcc1(ProgramState& program, ServiceSession& session, QWidget* parent)
    : DialogBase(parent, ClientWidth, ClientHeight, Style{Background::None, true, true, true}),
      program_(program), session_(session) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(LayoutFont(QStringLiteral("Tahoma"), 11));

    imageIco_ = new PictureBox(this);
    imageIco_->setGeometry(5, 5, 48, 48);
    imageCap_ = new PictureBox(this);
    imageCap_->setGeometry(58, 5, 605, 48);

    pageControl1_ = new QTabWidget(this);
    pageControl1_->setGeometry(5, 60, 710, 480);
    for (int tab = 1; tab <= TabCount; ++tab) {
        auto* page = new QWidget;
        auto* image = new PictureBox(page);
        image->setGeometry(0, 0, TabPictureWidth, TabPictureHeight);
        image->EnsurePicture(TabPictureWidth, TabPictureHeight);
        SetTabCanvasFont(image->GetCanvas(), 20);
        tabSheets_[size_t(tab - 1)] = page;
        images_[size_t(tab - 1)] = image;
        pageControl1_->addTab(page, QString());
    }
    BuildAccountTab(tabSheets_[0]);

    buttonOk_ = AddOkButton({5, 550, 710, 45});
    ApplySkin(buttonOk_, ClubAlwaysOnSkin);
    buttonOk_->setFont(LayoutFont(ComicSans, 16));
    buttonOk_->setAutoDefault(false);

    connect(pageControl1_, &QTabWidget::currentChanged, this,
            [this](int index) { ShowTab(index + 1); });

    FormCreate();
}

TFAcc1::~TFAcc1() = default;

void TFAcc1::BuildAccountTab(QWidget* page) {
    edit1_ = MakeEdit(page, 10, 89, NickLength);
    edit2_ = MakeEdit(page, 10, 163, PasswordLength);
    edit2_->setStyle(PasswordStyle());
    checkBox1_ = MakeCheckBox(page, {10, 198, 170, 17});
    comboBox1_ = new QComboBox(page);
    SetUpList(comboBox1_, 10, 250);
    comboBox1_->setItemDelegate(new FixedHeightDelegate(20, comboBox1_));
    comboBox2_ = new CountryListBox(page);
    SetUpList(comboBox2_, 10, 283);
    edit3_ = MakeEdit(page, 10, 313, 0);
    edit4_ = MakeEdit(page, 240, 89, CityLength);
    edit5_ = MakeEdit(page, 240, 163, EMailLength);
    comboBox3_ = new QComboBox(page);
    SetUpList(comboBox3_, 240, 250);
    comboBox3_->setItemDelegate(new FixedHeightDelegate(20, comboBox3_));
    edit6_ = MakeEdit(page, 240, 313, 0);
    edit3_->setEnabled(false);
    edit6_->setEnabled(false);

    button1_ = MakeButton(page, {455, 75, 240, 45}, AccountButtonSkin);
    button2_ = MakeButton(page, {455, 155, 240, 45}, AccountButtonSkin);
    button3_ = MakeButton(page, {455, 240, 240, 45}, AccountButtonSkin);
    button4_ = MakeButton(page, {455, 305, 240, 45}, AccountButtonSkin);

    checkBox2_ = MakeCheckBox(page, {255, 378, 271, 17});
    rxGIFAn1_ = new GifPlayer(page);
    rxGIFAn1_->setGeometry(194, 365, 55, 45);

    // Nick and city may be typed in Cyrillic (the nick's lamp then shows it is refused);
    // password and e-mail may not.
    new AccountKeyFilter(edit1_, true);
    new AccountKeyFilter(edit4_, true);
    new AccountKeyFilter(edit2_, false);
    new AccountKeyFilter(edit5_, false);

    chooser_ = new CountryChooser(comboBox1_, comboBox2_, this);
    connect(chooser_, &CountryChooser::CodeChosen, this, [this] { ComboBox2Change(); });
    connect(comboBox3_, &QComboBox::activated, this, [this](int item) { ComboBox3Change(item); });
    connect(edit1_, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(edit2_, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(edit4_, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
    connect(edit5_, &QLineEdit::textChanged, this, [this] { Edit5Change(); });
    connect(checkBox1_, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(checkBox2_, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(button4_, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(images_[0], &PictureBox::MouseMove, this,
            [this](int x, int y) { ImageN1MouseMove(x, y); });
}

void TFAcc1::FormCreate() {
    ClubValues& club = program_.Club;
    fieldsUntouched_ = true;

    club.Top10Ok = session_.ClubReadTop10(club.ClubTop10);
    if (club.ClubState > ClubValues::NotLoggedIn)
        ReadGameRecord(false);
    club.MemberCount = session_.ClubReadMemberCount(club.MemberCountOk);
    if (club.ClubState > ClubValues::NotLoggedIn) {
        club.OwnPhotoOk = session_.ClubLoadPhoto(club.ClubUser.Nick, 1);
        ReadOwnInfo();
    }
    ReadChairman();

    pageControl1_->setCurrentIndex(0);
    background_ = LoadJpegResource(QStringLiteral("BGAccount"));
    checkBox1_->setChecked(true);
    button3_->setEnabled(!club.UserFileSaved && club.ClubState >= ClubValues::LoggedIn);
    button4_->setEnabled(club.UserFileSaved);

    if (club.ClubState == ClubValues::NotLoggedIn) {
        TZarnUser& user = club.ClubUser;
        user.City.clear();
        user.EMail.clear();
        user.Country2 = "1-001";
        user.Country1 = "Russia";
        user.Sex = std::string("M");
        user.DateR = ToAnsi(NoDate);
    }
}

QWidget* TFAcc1::TabSheet(int tab) const {
    return tab >= 1 && tab <= TabCount ? tabSheets_[size_t(tab - 1)] : nullptr;
}

PictureBox* TFAcc1::ImageN(int tab) const {
    return tab >= 1 && tab <= TabCount ? images_[size_t(tab - 1)] : nullptr;
}

void TFAcc1::FormShow() {
    FitPagesToPictures();
    ShowStatusIcon(program_.Club.ClubState);
    DrawTitleStrip();
    comboBox2_->SetItemHeight(18);
    chooser_->ShowCode(FromAnsi(program_.Club.ClubUser.Country2));
    ComboBox2Change();
    ApplyCaptions();
    ShowTab(pageControl1_->currentIndex() + 1);
}

void TFAcc1::FitPagesToPictures() {
    // How much of the page control the tab row and the frame take depends on the style; the
    // page control gives up what the pages have beyond the pictures, so they fill the tabs.
    const QSize page = tabSheets_[0]->size();
    const QSize spare = page - QSize(TabPictureWidth, TabPictureHeight);
    if (!page.isEmpty() && !spare.isNull())
        pageControl1_->resize(pageControl1_->size() - spare);
}

void TFAcc1::ApplyCaptions() {
    setWindowTitle(W(WClubCaption));
    const QString captions[TabCount] = {
        W(WMyAccount),           W(WMyResults), QStringLiteral("Top 10"),
        QStringLiteral("Zarns"), W(WAboutMe),   W(WTheChairman)};
    for (int i = 0; i < TabCount; ++i)
        pageControl1_->setTabText(i, captions[i]);
}

void TFAcc1::DrawTitleStrip() {
    imageCap_->EnsurePicture(imageCap_->width(), imageCap_->height());
    Canvas& canvas = imageCap_->GetCanvas();
    canvas.Draw(-imageCap_->x(), -imageCap_->y(), background_);
    SetTabCanvasFont(canvas, 40);
    TextShadow(W(WClubCaption), 0, imageCap_->width(), 5, canvas, Yellow, 'c');
    imageCap_->update();
}

void TFAcc1::ShowStatusIcon(std::uint8_t clubState) {
    imageIco_->EnsurePicture(imageIco_->width(), imageIco_->height());
    Canvas& canvas = imageIco_->GetCanvas();
    canvas.Draw(-imageIco_->x(), -imageIco_->y(), background_);
    canvas.Draw(0, 0, LoadPngResource(QStringLiteral("Account48")).ToImage());
    canvas.Draw(24, 0, LoadPngResource(StateLampName(clubState)).ToImage());
    imageIco_->update();
}

void TFAcc1::SetStar(std::uint8_t clubState) {
    starName_ = StarFor(clubState);
    rxGIFAn1_->LoadFromResource(starName_);
    rxGIFAn1_->Start();
}

void TFAcc1::ShowTab(int tab) {
    switch (tab) {
    case TabAccount:
        TabSheet1Show();
        break;
    case TabResults:
        TabSheet2Show();
        break;
    case TabTopTen:
        TabSheet3Show();
        break;
    case TabZarns:
        TabSheet4Show();
        break;
    case TabAboutMe:
        TabSheet5Show();
        break;
    case TabChairman:
        TabSheet6Show();
        break;
    default:
        break;
    }
}

void TFAcc1::TabSheet1Show() {
    PaintAccountTab();
}

void TFAcc1::RunShowAction(int tab) {
    if (const TabAction& action = showActions_[size_t(tab - 1)])
        action();
}

void TFAcc1::TabSheet2Show() {
    RunShowAction(TabResults);
    PaintResultsTab();
}

void TFAcc1::TabSheet3Show() {
    RunShowAction(TabTopTen);
    PaintTopTenTab();
}

void TFAcc1::TabSheet4Show() {
    RunShowAction(TabZarns);
    PaintZarnsTab();
}

void TFAcc1::TabSheet5Show() {
    RunShowAction(TabAboutMe);
    PaintAboutMeTab();
}

void TFAcc1::TabSheet6Show() {
    RunShowAction(TabChairman);
    PaintChairmanTab();
}

void TFAcc1::SetTabPainter(int tab, TabAction painter) {
    if (tab > TabAccount && tab <= TabCount)
        painters_[size_t(tab - 1)] = std::move(painter);
}

void TFAcc1::SetTabShowAction(int tab, TabAction action) {
    if (tab > TabAccount && tab <= TabCount)
        showActions_[size_t(tab - 1)] = std::move(action);
}

void TFAcc1::PaintOtherTab(int tab) {
    if (const TabAction& painter = painters_[size_t(tab - 1)]) {
        painter();
        return;
    }
    PictureBox* image = images_[size_t(tab - 1)];
    PaintTabBackground(image->GetCanvas());
    image->update();
}

void TFAcc1::PaintResultsTab() {
    PaintOtherTab(TabResults);
}

void TFAcc1::PaintTopTenTab() {
    PaintOtherTab(TabTopTen);
}

void TFAcc1::PaintZarnsTab() {
    PaintOtherTab(TabZarns);
}

void TFAcc1::PaintAboutMeTab() {
    PaintOtherTab(TabAboutMe);
}

void TFAcc1::PaintChairmanTab() {
    PaintOtherTab(TabChairman);
}

bool TFAcc1::Locked() const {
    return program_.RatedGameInProgress || program_.GameInProgress;
}

void TFAcc1::UpdateAccountControls() {
    ClubValues& club = program_.Club;
    const bool out = club.ClubState == ClubValues::NotLoggedIn;
    // The edits' change handlers write back into the member's record as they are filled.
    const TZarnUser shown = club.ClubUser;

    chooser_->SetContinentTexts();
    {
        const QSignalBlocker quiet(comboBox3_);
        comboBox3_->clear();
        comboBox3_->addItems({W(WMale), W(WFemale)});
    }
    edit3_->setEnabled(false);
    edit6_->setEnabled(false);
    for (QWidget* control : std::initializer_list<QWidget*>{edit1_, edit2_, edit4_, edit5_,
                                                            comboBox1_, comboBox2_, comboBox3_})
        control->setEnabled(out);
    edit1_->setText(FromAnsi(shown.Nick));
    edit2_->setText(FromAnsi(shown.Pw));
    edit4_->setText(FromAnsi(shown.City));
    edit5_->setText(FromAnsi(shown.EMail));
    edit6_->setText(out ? NoDate : FromAnsi(shown.DateR));
    checkBox2_->setEnabled(!out && program_.OpenedAtNewGame);
    button2_->setText(out ? W(WLoginToAccount) : W(WSignOut));
    button1_->setText(W(WCreateAccount));
    button3_->setText(W(WSave));
    button4_->setText(W(WDelete));

    comboBox3_->setCurrentIndex(shown.Sex == "M" ? 0 : 1);
    comboBox2_->SetItemHeight(18);
    chooser_->ShowCode(FromAnsi(shown.Country2));
    checkBox2_->setChecked(club.ClubState == ClubValues::RatedPlay);
    if (!out)
        edit3_->setText(FromAnsi(shown.Country1));

    CheckFields();
    DrawFieldLamp(180, 91, nickCheck_);
    DrawFieldLamp(410, 91, cityCheck_);
    DrawFieldLamp(180, 165, passwordCheck_);
    DrawFieldLamp(410, 165, eMailCheck_);
    ApplyButtonRules();

    if (Locked()) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 edit1_, edit2_, edit4_, edit5_, comboBox1_, comboBox2_, comboBox3_, checkBox2_,
                 button1_, button2_, button3_, button4_})
            control->setEnabled(false);
    }
}

void TFAcc1::CheckFields() {
    nickCheck_ = CheckEditField(edit1_->text(), afNick);
    cityCheck_ = CheckEditField(edit4_->text(), afCity);
    passwordCheck_ = CheckEditField(edit2_->text(), afPassword);
    eMailCheck_ = CheckEditField(edit5_->text(), afEMail);
}

void TFAcc1::DrawFieldLamp(int x, int y, FieldTextKind check) {
    PictureBox* image = images_[0];
    Canvas& canvas = image->GetCanvas();
    // A lamp with soft edges would keep the old colour at its rim if drawn over it.
    RestoreTabBackground(QRect(x, y, LampSize, LampSize), canvas);
    canvas.Draw(x, y, LoadPngResource(LampName(check)).ToImage());
    image->update();
}

void TFAcc1::ApplyButtonRules() {
    const std::uint8_t state = program_.Club.ClubState;
    const bool locked = Locked();
    button1_->setEnabled(!locked && state == ClubValues::NotLoggedIn && nickCheck_ != ftInvalid &&
                         cityCheck_ != ftInvalid && passwordCheck_ == ftLatin &&
                         eMailCheck_ == ftLatin);
    button2_->setEnabled(!locked && (state >= ClubValues::LoggedIn ||
                                     (state == ClubValues::NotLoggedIn && nickCheck_ != ftInvalid &&
                                      passwordCheck_ == ftLatin)));
}

void TFAcc1::PaintAccountTab() {
    PictureBox* image = images_[0];
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    UpdateAccountControls();

    SetTabCanvasFont(canvas, 36);
    TextShadow(W(WYourAccountInfo), 10, 692, 10, canvas, Yellow, 'c');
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
        TextShadow(label.text, label.x, label.x, label.y, canvas, Yellow, 'l');

    checkBox1_->setText(W(WHidePassword));
    checkBox2_->setText(W(WPlayGlobalRating));
    FitCheckBoxText(checkBox1_);
    FitCheckBoxText(checkBox2_);

    const ClubValues& club = program_.Club;
    if (club.MemberCountOk)
        TextShadow(W(WClubMembers) + QString::number(club.MemberCount), 10, 692, 420, canvas, Red,
                   'c');
    canvas.Draw(180, 360, LoadPngResource(QStringLiteral("RamkaAc")).ToImage());
    SetStar(club.ClubState);
    DrawPlatformBadges(canvas);
    image->update();
}

void TFAcc1::ImageN1MouseMove(int, int) {
    fieldsUntouched_ = false;
}

void TFAcc1::Edit1Change() {
    program_.Club.ClubUser.Nick = ToAnsi(edit1_->text());
    CheckFields();
    DrawFieldLamp(180, 91, nickCheck_);
    ApplyButtonRules();
    if (!fieldsUntouched_)
        button3_->setEnabled(true);
}

void TFAcc1::Edit2Change() {
    TZarnUser& user = program_.Club.ClubUser;
    user.Pw = ToAnsi(edit2_->text());
    user.PwC = CipherEncode(user.Pw, kClubKey);
    CheckFields();
    DrawFieldLamp(180, 165, passwordCheck_);
    ApplyButtonRules();
    if (!fieldsUntouched_)
        button3_->setEnabled(true);
}

void TFAcc1::Edit4Change() {
    program_.Club.ClubUser.City = ToAnsi(edit4_->text());
    CheckFields();
    DrawFieldLamp(410, 91, cityCheck_);
    ApplyButtonRules();
}

void TFAcc1::Edit5Change() {
    program_.Club.ClubUser.EMail = ToAnsi(edit5_->text());
    CheckFields();
    DrawFieldLamp(410, 165, eMailCheck_);
    ApplyButtonRules();
}

void TFAcc1::CheckBox1Click() {
    edit2_->setEchoMode(checkBox1_->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void TFAcc1::CheckBox2Click() {
    std::uint8_t& state = program_.Club.ClubState;
    if (checkBox2_->isChecked() && state == ClubValues::LoggedIn)
        state = ClubValues::RatedPlay;
    else if (!checkBox2_->isChecked() && state == ClubValues::RatedPlay)
        state = ClubValues::LoggedIn;
    ShowStatusIcon(state);
    SetStar(state);
}

void TFAcc1::ComboBox2Change() {
    const int entry = comboBox2_->currentIndex();
    // Nothing selected (a stored code naming no entry) changes nothing.
    if (entry < 0)
        return;
    const int continent = comboBox2_->Continent();
    TZarnUser& user = program_.Club.ClubUser;
    user.Country2 = ToAnsi(MakeCountryCode(continent, entry));
    edit3_->setText(QString::fromLatin1(CountryNames(continent, entry).shortName));
    user.Country1 = ToAnsi(edit3_->text());
}

void TFAcc1::ComboBox3Change(int item) {
    program_.Club.ClubUser.Sex = std::string(item == 0 ? "M" : "W");
}

void TFAcc1::ReadGameRecord(bool longRead) {
    ClubValues& club = program_.Club;
    const TZarnUser& user = club.ClubUser;
    if (longRead)
        session_.ClubReadGameRecordLong(user.Nick, club.ClubGame, club.GameRecordOk, user.Pw);
    else
        session_.ClubReadGameRecord(user.Nick, club.ClubGame, club.GameRecordOk, user.Pw);
    // The place read comes last, so its success is what the flag keeps.
    club.ClubGame.Place = session_.ClubReadPlace(club.GameRecordOk, club.ClubGame.Rating);
}

void TFAcc1::ReadOwnInfo() {
    TZarnUser& user = program_.Club.ClubUser;
    // A failed read must not show the previous member's profile.
    user.Info = TInfo14{};
    bool ok = false;
    session_.ClubReadInfo(user.Nick, user.Info, ok);
}

void TFAcc1::ReadChairman() {
    ClubValues& club = program_.Club;
    // With an empty top ten the nick is empty and both reads simply fail.
    const std::string nick = club.ClubTop10[0].Nick;
    club.ChairmanInfo = TInfo14{};
    bool ok = false;
    session_.ClubReadInfo(nick, club.ChairmanInfo, ok);
    club.ChairmanPhotoOk = session_.ClubLoadPhoto(nick, 2);
}

void TFAcc1::Button1Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    TZarnUser& user = club.ClubUser;
    // Always this form, whatever the locale: a date with blanks would split the login record.
    user.DateR = ToAnsi(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    user.R01 = user.R02 = user.R03 = "xxx";
    user.R04 = user.R05 = user.R06 = 0;

    const CreateStatus status = session_.ClubCreateAccount(user);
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

    if (status == CreateStatus::Created) {
        club.ClubState = checkBox2_->isChecked() ? ClubValues::RatedPlay : ClubValues::LoggedIn;
        club.MemberCount = session_.ClubReadMemberCount(club.MemberCountOk);
        const std::string nick = user.Nick;
        const std::string pw = user.Pw;
        // The record read replaces the one entered; it starts without a profile.
        TZarnUser read;
        session_.ClubLogin(nick, pw, read);
        read.PwC = CipherEncode(read.Pw, kClubKey);
        club.ClubUser = read;
        ReadGameRecord(true);
        club.OwnPhotoOk = false;
        ReadOwnInfo();
    } else {
        club.ClubState = ClubValues::NotLoggedIn;
        user.DateR = ToAnsi(NoDate);
    }
    ShowStatusIcon(club.ClubState);
    PaintAccountTab();
}

void TFAcc1::Button2Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    if (club.ClubState >= ClubValues::LoggedIn) {
        // Sign out: nothing is sent, and the saved login stays as it is.
        club.ClubState = ClubValues::NotLoggedIn;
        UpdateAccountControls();
        ShowStatusIcon(club.ClubState);
        SetStar(club.ClubState);
        club.OwnPhotoOk = false;
        club.ClubUser.R04 = club.ClubUser.R05 = club.ClubUser.R06 = 0;
        return;
    }

    TZarnUser read;
    const bool loggedIn = session_.ClubLogin(club.ClubUser.Nick, club.ClubUser.Pw, read);
    read.PwC = CipherEncode(read.Pw, kClubKey);
    if (!loggedIn) {
        ShowNotice(W(WLoginFailed));
        club.GameRecordOk = false;
        club.MemberCountOk = false;
        return;
    }
    club.ClubState = ClubValues::LoggedIn;
    club.ClubUser = read;
    UpdateAccountControls();
    ShowStatusIcon(club.ClubState);
    ReadGameRecord(false);
    club.MemberCount = session_.ClubReadMemberCount(club.MemberCountOk);
    SetStar(club.ClubState);
    club.OwnPhotoOk = session_.ClubLoadPhoto(club.ClubUser.Nick, 1);
    ReadOwnInfo();
    ReadChairman();
}

void TFAcc1::Button3Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    // A file that cannot be written changes nothing: Save stays on for another try.
    if (WriteUserFile(club))
        button3_->setEnabled(false);
    button4_->setEnabled(club.UserFileSaved);
}

void TFAcc1::Button4Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    // A file already missing counts as deleted; one still there keeps the saved login.
    if (!DeleteUserFile(club)) {
        ShowNotice(W(WCantDeleteFile), UserFilePath());
        return;
    }
    button3_->setEnabled(true);
    button4_->setEnabled(false);
}

void TFAcc1::ButtonOkClick() {
    OkClick();
}

void TFAcc1::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, background_);
}

void TFAcc1::closeEvent(QCloseEvent* event) {
    if (program_.RequestUnderWay) {
        // The handler waiting for the answer still needs the window: close once it is done.
        event->ignore();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    DialogBase::closeEvent(event);
}

void TFAcc1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && isVisible()) {
        DrawTitleStrip();
        ApplyCaptions();
        ShowTab(pageControl1_->currentIndex() + 1);
    }
    DialogBase::changeEvent(event);
}
