/*
 * The Zarns tab shows the member's balance on a plate, a refill button and a transfer form made of
 * an amount spin box, a nick edit and a send button. The prepared transfer lives in program_.Club
 * as TransferAmount and TransferNick. Every change in the controls is written there, and then
 * refresh repaints the tab and recomputes which controls are enabled. When refresh pushes those
 * values back into the controls, it blocks their signals so no change handler fires. The send goes
 * through ClubSequences, which asks this tab, as its ClubView, to confirm through ConfirmTransfer.
 */
#include "club/zarns_tab.h"

#include "build_settings.h"
#include "club/tab_drawing.h"
#include "core/account_field_check.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "state/program_state.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUrl>
#include <QValidator>

#include <algorithm>

namespace {

// The nick edit's length limit. It matches the twelve-byte nick limit in CheckAccountField.
constexpr int NickLength = 12;
// The payment page is asked for this amount; the member chooses another on the page.
const QString PaymentAmount = QStringLiteral("100");

// What the nick edit may hold: the characters a nick is made of, in the club's code page.
class NickCharacters : public QValidator {
public:
    using QValidator::QValidator;
    // A character is allowed only if it survives the round trip to the code page and back
    // unchanged and passes the single-character account check. Since Intermediate is never
    // returned, a paste with one bad character is refused whole. Empty input is acceptable.
    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            const std::string bytes = ToAnsi(QString(c));
            if (FromAnsi(bytes) != QString(c) || CheckAccountField(bytes, afCharacter) == ftInvalid)
                return Invalid;
        }
        return Acceptable;
    }
};

// Background and window colour are set for all three colour groups, but the text colour only for
// active and inactive. Disabled controls therefore keep the palette's disabled text colour.
void Colour(QWidget* control, const QColor& background, const QColor& text) {
    QPalette palette = control->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Window, background);
        if (group != QPalette::Disabled)
            palette.setColor(group, QPalette::Text, text);
    }
    control->setPalette(palette);
    control->setAutoFillBackground(true);
    control->setFont(LayoutFont(Palette::Tahoma, 21, true));
}

} // namespace

// For each power of ten the balance reaches, the height drops by 4 and the offset grows by 2, down
// to a floor of 24. For example, 12345 reaches 10, 100, 1000 and 10000, giving height 32 and
// offset 8. Zero and negative balances keep 48 and 0. The limit is 64-bit so multiplying it by ten
// cannot overflow.
BalanceFont BalanceFontFor(std::int32_t balance) {
    // One step smaller for every further digit, so the number stays on the plate.
    int height = 48;
    int offset = 0;
    for (std::int64_t limit = 10; balance >= limit && height > 24; limit *= 10) {
        height -= 4;
        offset += 2;
    }
    return {height, offset};
}

QString PaymentPageAddress() {
    // The stored address is decoded and the amount appended. The result is returned only if it
    // parses strictly as an http or https URL with a host; otherwise it is empty and the caller
    // opens nothing.
    const QString address = FromAnsi(CipherDecode(kPaymentPageEnc, kEndpointKey)) + PaymentAmount;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return {};
    return address;
}

ZarnsTab::ZarnsTab(ProgramState& program, ServiceSession& session) : ClubTab(program, session) {
    rxGIFAnD_ = new GifPlayer(this);
    rxGIFAnD_->setObjectName(QStringLiteral("RxGIFAnD"));
    rxGIFAnD_->setGeometry(630, 365, 60, 75);

    buttonRef4_ = AddRefreshButton(200, 40);
    buttonRef4_->setObjectName(QStringLiteral("ButtonRef4"));
    connect(buttonRef4_, &QPushButton::clicked, this, &ZarnsTab::ButtonRef4Click);

    // Both grey out while disabled.
    buttonZarnsAddMe_ = MakeButton(this, {250, 138, 200, 45}, RedCommandSkin, 13);
    buttonZarnsAddMe_->setObjectName(QStringLiteral("ButtonZarnsAddMe"));
    connect(buttonZarnsAddMe_, &QPushButton::clicked, this, &ZarnsTab::ButtonZarnsAddMeClick);

    spinZarnsAddUs_ = new QSpinBox(this);
    spinZarnsAddUs_->setObjectName(QStringLiteral("SpinZarnsAddUs"));
    spinZarnsAddUs_->setGeometry(500, 95, 180, 35);
    spinZarnsAddUs_->setMinimum(0);
    // The maximum stays 0 until refresh sets it to the balance.
    spinZarnsAddUs_->setMaximum(0);
    Colour(spinZarnsAddUs_, QColor(250, 175, 190), Palette::Maroon);
    connect(spinZarnsAddUs_, &QSpinBox::valueChanged, this, &ZarnsTab::SpinZarnsAddUsChange);

    editZarnsAddUs_ = new QLineEdit(this);
    editZarnsAddUs_->setObjectName(QStringLiteral("EditZarnsAddUs"));
    editZarnsAddUs_->setGeometry(500, 140, 180, 33);
    editZarnsAddUs_->setMaxLength(NickLength);
    // The validator is parented to the edit, so it is freed with the edit.
    editZarnsAddUs_->setValidator(new NickCharacters(editZarnsAddUs_));
    Colour(editZarnsAddUs_, QColor(250, 248, 204), Palette::Red);
    connect(editZarnsAddUs_, &QLineEdit::textChanged, this, &ZarnsTab::EditZarnsAddUsChange);

    buttonZarnsAddUs_ =
        MakeButton(this, {500, 187, 180, 30}, WithHeight(RedCommandSkin, THeightSB::D30), 13);
    buttonZarnsAddUs_->setObjectName(QStringLiteral("ButtonZarnsAddUs"));
    connect(buttonZarnsAddUs_, &QPushButton::clicked, this, &ZarnsTab::ButtonZarnsAddUsClick);
}

void ZarnsTab::Shown() {
    // The animation is loaded only on the first show; every show starts it again.
    if (!rxGIFAnD_->HasAnimation())
        rxGIFAnD_->LoadFromResource(QStringLiteral("GGlobusD"));
    rxGIFAnD_->Start();
}

void ZarnsTab::refresh() {
    const ClubValues& club = program_.Club;
    const std::int32_t balance = club.ClubUser.R04;
    // Logged in means any club state beyond NotLoggedIn.
    const bool in = club.ClubState > ClubValues::NotLoggedIn;

    buttonZarnsAddMe_->setText(W(WAddZarns));
    buttonZarnsAddUs_->setText(W(WTransferZarns));
    buttonZarnsAddMe_->setEnabled(in);
    spinZarnsAddUs_->setEnabled(in && balance >= 1);
    editZarnsAddUs_->setEnabled(in && balance >= 1);
    // Sending needs a positive balance and amount, plus a nick that is neither empty nor the
    // member's own.
    buttonZarnsAddUs_->setEnabled(in && balance >= 1 && club.TransferAmount >= 1 &&
                                  !club.TransferNick.empty() &&
                                  club.TransferNick != club.ClubUser.Nick);
    {
        // Showing the prepared transfer is no change of it.
        const QSignalBlocker spinBlocker(spinZarnsAddUs_);
        const QSignalBlocker editBlocker(editZarnsAddUs_);
        // The maximum is set before the value, and setValue clamps to the range. An amount above
        // the balance is therefore shown as the balance, while club.TransferAmount keeps the
        // larger number until the spin box is next read.
        spinZarnsAddUs_->setMaximum(std::max(balance, 0));
        spinZarnsAddUs_->setValue(club.TransferAmount);
        const QString nick = FromAnsi(club.TransferNick);
        // While the member types, the stored nick converts back to the same text, so setText is
        // skipped and the cursor stays where it is.
        if (editZarnsAddUs_->text() != nick)
            editZarnsAddUs_->setText(nick);
    }
    spinZarnsAddUs_->setToolTip(W(WTransferAmount));
    editZarnsAddUs_->setToolTip(W(WTransferToNick));

    PictureBox* image = Image();
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    canvas.brush.clear = true;
    canvas.Draw(20, 20, LoadPngResource(QStringLiteral("GZarns128")).ToImage());
    canvas.Draw(287, 5, LoadPngResource(QStringLiteral("GZarnsT128")).ToImage());

    // The font shrinks with the number of digits, as worked out in BalanceFontFor.
    const BalanceFont font = BalanceFontFor(balance);
    SetTabFont(canvas, font.height);
    TextShadow(QString::number(balance), 287, 415, 35 + font.offset, canvas, Palette::Yellow, 'c');

    // Four bands 45 pixels high from y = 45 to y = 225, alternating light yellow on odd bands and
    // light red on even ones.
    for (int band = 1; band <= 4; ++band)
        PaintGradient(band % 2 ? Palette::LightYellow : Palette::LightRed, Palette::White, 485,
                      45 * band, 695, 45 * band + 45, canvas);
    canvas.pen.color = Palette::Red;
    canvas.font.height = 30;
    TextShadow(W(WTransfer), 485, 695, 52, canvas, Palette::Red, 'c');
    image->update();
}

void ZarnsTab::SpinZarnsAddUsChange(int value) {
    program_.Club.TransferAmount = value;
    refresh();
}

void ZarnsTab::EditZarnsAddUsChange(const QString& text) {
    program_.Club.TransferNick = ToAnsi(text);
    refresh();
}

void ZarnsTab::ButtonRef4Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    if (club.ClubState <= ClubValues::NotLoggedIn)
        return;
    bool ok = false;
    // If the read fails, the old balance is kept; the tab is repainted either way.
    const std::int32_t balance = session_.ClubReadZarns(club.ClubUser.Nick, ok);
    if (ok)
        club.ClubUser.R04 = balance;
    refresh();
}

void ZarnsTab::ButtonZarnsAddMeClick() {
    PlayClickSound();
    const ClubValues& club = program_.Club;
    if (club.ClubState <= ClubValues::NotLoggedIn)
        return;
    // The comment that matches the payment to the account.
    SetClipboardText(FromAnsi(club.ClubUser.Nick) + QStringLiteral("#") + W(WRefill));
    // The notice comes before the page opens. With an empty address, only the clipboard text and
    // the notice remain.
    ShowNotice(W(WAddCommentWhenPay), W(WZarnsCredited));
    const QString address = PaymentPageAddress();
    if (!address.isEmpty())
        OpenWebAddress(address);
    refresh();
}

void ZarnsTab::ButtonZarnsAddUsClick() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    // Both values are read back from the controls, so a clamped spin value is the amount actually
    // sent.
    club.TransferAmount = spinZarnsAddUs_->value();
    club.TransferNick = ToAnsi(editZarnsAddUs_->text());

    const std::string nick = club.TransferNick;
    // During the sequence, ClubSequences calls back ConfirmTransfer on this tab. A Declined result
    // shows no notice.
    const TransferResult result =
        ClubSequences(session_, club).TransferZarns(nick, club.TransferAmount, *this);
    switch (result) {
    case TransferResult::Transferred:
        ShowNotice(W(WTransferSuccessful));
        break;
    case TransferResult::Declined:
        break;
    case TransferResult::EmptyTransfer:
        ShowNotice(W(WEmptyTransfer));
        break;
    case TransferResult::NotEnoughZarns:
        ShowNotice(W(WNotEnoughZarns));
        break;
    // Both notices are shown, the shortage first.
    case TransferResult::EmptyAndNotEnough:
        ShowNotice(W(WNotEnoughZarns));
        ShowNotice(W(WEmptyTransfer));
        break;
    case TransferResult::NoConnect:
        ShowNotice(W(WNoConnect) + QLatin1Char('!'));
        break;
    case TransferResult::NoSuchMember:
        ShowNotice(W(WNoSuchMember));
        break;
    }
    // The tab is repainted after every outcome, so a changed balance and the enabled states are
    // brought up to date.
    refresh();
}

bool ZarnsTab::ConfirmTransfer(const std::string& nick, std::int32_t amount) {
    // The question reads: the ReallyTransfer word, the nick in quotes, the amount, the Zarns word,
    // then a question mark. The member's answer is returned as it is.
    return Modal::Confirm(W(WReallyTransfer) + QStringLiteral(" \"") + FromAnsi(nick) +
                          QStringLiteral("\" ") + QString::number(amount) + QStringLiteral(" ") +
                          W(WZarns) + QStringLiteral("?"));
}
