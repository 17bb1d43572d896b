#include "club/zarns_tab.h"

#include "build_settings.h"
#include "club/account_window.h"
#include "club/results_tabs.h"
#include "club/tab_drawing.h"
#include "core/account_field_check.h"
#include "core/cipher.h"
#include "core/club.h"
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

const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor Maroon(128, 0, 0);
const QColor LightRed(255, 100, 100);
const QColor LightYellow(255, 255, 100);
const QColor White(255, 255, 255);
const QString ComicSans = QStringLiteral("Comic Sans MS");
const QString Tahoma = QStringLiteral("Tahoma");
constexpr int NickLength = 12;
// The payment page is asked for this amount; the member chooses another on the page.
const QString PaymentAmount = QStringLiteral("100");

const QString RefreshName = QStringLiteral("ButtonRef4");
const QString AddMeName = QStringLiteral("ButtonZarnsAddMe");
const QString SpinName = QStringLiteral("SpinZarnsAddUs");
const QString EditName = QStringLiteral("EditZarnsAddUs");
const QString AddUsName = QStringLiteral("ButtonZarnsAddUs");
const QString GlobeName = QStringLiteral("RxGIFAnD");

// What the nick edit may hold: the characters a nick is made of, in the club's code page.
class NickCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            const std::string bytes = ToAnsi(QString(c));
            if (FromAnsi(bytes) != QString(c) || CheckAccountField(bytes, afCharacter) == ftInvalid)
                return Invalid;
        }
        return Acceptable;
    }
};

template <typename T> T* Control(TFAcc1& window, const QString& name) {
    return window.TabSheet(TFAcc1::TabZarns)->findChild<T*>(name);
}

TZarnSuperButton* MakeCaptionButton(QWidget* page, const QRect& geometry, THeightSB height) {
    auto* button = new TZarnSuperButton(page);
    ApplySkin(button, RedCommandSkin); // greys out while disabled
    button->SetHeightSB(height);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(LayoutFont(ComicSans, 13));
    button->setAutoDefault(false);
    return button;
}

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
    control->setFont(LayoutFont(Tahoma, 21, true));
}

const QString NoConnect = QStringLiteral("No Connect!");

} // namespace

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
    const QString address = FromAnsi(CipherDecode(kPaymentPageEnc, kEndpointKey)) + PaymentAmount;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return {};
    return address;
}

void PaintZarnsTab(TFAcc1& window) {
    ProgramState& program = window.Program();
    const ClubValues& club = program.Club;
    const ClubValues& prepared = program.Club;
    const std::int32_t balance = club.ClubUser.R04;
    const bool in = club.ClubState > ClubValues::NotLoggedIn;

    auto* addMe = Control<TZarnSuperButton>(window, AddMeName);
    auto* addUs = Control<TZarnSuperButton>(window, AddUsName);
    auto* spin = Control<QSpinBox>(window, SpinName);
    auto* edit = Control<QLineEdit>(window, EditName);
    addMe->setText(W(WAddZarns));
    addUs->setText(W(WTransferZarns));
    addMe->setEnabled(in);
    spin->setEnabled(in && balance >= 1);
    edit->setEnabled(in && balance >= 1);
    addUs->setEnabled(in && balance >= 1 && prepared.TransferAmount >= 1 &&
                      !prepared.TransferNick.empty() &&
                      prepared.TransferNick != club.ClubUser.Nick);
    {
        // Showing the prepared transfer is no change of it.
        const QSignalBlocker spinBlocker(spin);
        const QSignalBlocker editBlocker(edit);
        spin->setMaximum(std::max(balance, 0));
        spin->setValue(prepared.TransferAmount);
        const QString nick = FromAnsi(prepared.TransferNick);
        if (edit->text() != nick)
            edit->setText(nick);
    }
    spin->setToolTip(W(WTransferAmount));
    edit->setToolTip(W(WTransferToNick));

    PictureBox* image = window.ImageN(TFAcc1::TabZarns);
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    canvas.brush.clear = true;
    canvas.Draw(20, 20, LoadPngResource(QStringLiteral("GZarns128")).ToImage());
    canvas.Draw(287, 5, LoadPngResource(QStringLiteral("GZarnsT128")).ToImage());

    canvas.font.family = ComicSans;
    canvas.font.bold = true;
    canvas.font.italic = false;
    const BalanceFont font = BalanceFontFor(balance);
    canvas.font.height = font.height;
    TextShadow(QString::number(balance), 287, 415, 35 + font.offset, canvas, Yellow, 'c');

    for (int band = 1; band <= 4; ++band)
        PaintGradient(band % 2 ? LightYellow : LightRed, White, 485, 45 * band, 695, 45 * band + 45,
                      canvas);
    canvas.pen.color = Red;
    canvas.font.height = 30;
    TextShadow(W(WTransfer), 485, 695, 52, canvas, Red, 'c');
    image->update();
}

void ButtonRef4Click(TFAcc1& window) {
    PlayClickSound();
    ClubValues& club = window.Program().Club;
    if (club.ClubState <= ClubValues::NotLoggedIn)
        return;
    bool ok = false;
    const std::int32_t balance = window.Session().ClubReadZarns(club.ClubUser.Nick, ok);
    if (ok)
        club.ClubUser.R04 = balance;
    window.PaintZarnsTab();
}

void ButtonZarnsAddMeClick(TFAcc1& window) {
    PlayClickSound();
    const ClubValues& club = window.Program().Club;
    if (club.ClubState <= ClubValues::NotLoggedIn)
        return;
    // The comment that matches the payment to the account.
    SetClipboardText(FromAnsi(club.ClubUser.Nick) + QStringLiteral("#") + W(WRefill));
    ShowNotice(W(WAddCommentWhenPay), W(WZarnsCredited));
    const QString address = PaymentPageAddress();
    if (!address.isEmpty())
        OpenWebAddress(address);
    window.PaintZarnsTab();
}

void ButtonZarnsAddUsClick(TFAcc1& window) {
    PlayClickSound();
    ClubValues& club = window.Program().Club;
    club.TransferAmount = Control<QSpinBox>(window, SpinName)->value();
    club.TransferNick = ToAnsi(Control<QLineEdit>(window, EditName)->text());
    const std::string transferNick = club.TransferNick;
    std::int32_t& balance = club.ClubUser.R04;
    const std::int32_t amount = club.TransferAmount;
    const std::string own = club.ClubUser.Nick;

    const auto finish = [&window] { window.PaintZarnsTab(); };
    if (balance < amount || amount <= 0) {
        if (balance < amount)
            ShowNotice(W(WNotEnoughZarns));
        if (amount <= 0)
            ShowNotice(W(WEmptyTransfer));
        return finish();
    }
    const QString question = W(WReallyTransfer) + QStringLiteral(" \"") + FromAnsi(transferNick) +
                             QStringLiteral("\" ") + QString::number(amount) + QStringLiteral(" ") +
                             W(WZarns) + QStringLiteral("?");
    if (!Modal::Confirm(question))
        return finish();

    ServiceSession& session = window.Session();
    // The balance may have changed elsewhere since it was read.
    bool ok = false;
    const std::int32_t fresh = session.ClubReadZarns(own, ok);
    if (ok)
        balance = fresh;
    if (!ok || balance < amount) {
        if (balance < amount)
            ShowNotice(W(WNotEnoughZarns));
        if (!ok)
            ShowNotice(NoConnect);
        return finish();
    }

    // The recipient is credited first; only an answer that refuses it means there is no such
    // member: after a lost answer the credit may have been booked, and the member must not be
    // led to repeat it.
    const auto credit = session.ClubAddZarnsAnswered(transferNick, amount);
    if (credit == ServiceSession::WriteResult::NoAnswer) {
        ShowNotice(NoConnect);
        return finish();
    }
    if (credit == ServiceSession::WriteResult::Refused) {
        ShowNotice(W(WNoSuchMember));
        return finish();
    }
    bool debited = false;
    session.ClubAddZarns(own, debited, -amount);
    const std::int32_t after = session.ClubReadZarns(own, ok);
    if (ok)
        balance = after;
    ShowNotice(debited ? W(WTransferSuccessful) : NoConnect);
    finish();
}

void InstallZarnsTab(TFAcc1& window) {
    QWidget* page = window.TabSheet(TFAcc1::TabZarns);
    TFAcc1* w = &window;

    auto* globe = new GifPlayer(page);
    globe->setObjectName(GlobeName);
    globe->setGeometry(630, 365, 60, 75);

    TZarnSuperButton* refresh = MakeRefreshButton(page, 200, 40);
    refresh->setObjectName(RefreshName);
    QObject::connect(refresh, &QPushButton::clicked, w, [w] { ButtonRef4Click(*w); });

    TZarnSuperButton* addMe = MakeCaptionButton(page, QRect(250, 138, 200, 45), THeightSB::D45);
    addMe->setObjectName(AddMeName);
    QObject::connect(addMe, &QPushButton::clicked, w, [w] { ButtonZarnsAddMeClick(*w); });

    auto* spin = new QSpinBox(page);
    spin->setObjectName(SpinName);
    spin->setGeometry(500, 95, 180, 35);
    spin->setMinimum(0);
    spin->setMaximum(0);
    Colour(spin, QColor(250, 175, 190), Maroon);
    QObject::connect(spin, &QSpinBox::valueChanged, w, [w](int value) {
        w->Program().Club.TransferAmount = value;
        PaintZarnsTab(*w);
    });

    auto* edit = new QLineEdit(page);
    edit->setObjectName(EditName);
    edit->setGeometry(500, 140, 180, 33);
    edit->setMaxLength(NickLength);
    edit->setValidator(new NickCharacters(edit));
    Colour(edit, QColor(250, 248, 204), Red);
    QObject::connect(edit, &QLineEdit::textChanged, w, [w](const QString& text) {
        w->Program().Club.TransferNick = ToAnsi(text);
        PaintZarnsTab(*w);
    });

    TZarnSuperButton* addUs = MakeCaptionButton(page, QRect(500, 187, 180, 30), THeightSB::D30);
    addUs->setObjectName(AddUsName);
    QObject::connect(addUs, &QPushButton::clicked, w, [w] { ButtonZarnsAddUsClick(*w); });

    window.SetTabShowAction(TFAcc1::TabZarns, [globe] {
        if (!globe->HasAnimation())
            globe->LoadFromResource(QStringLiteral("GGlobusD"));
        globe->Start();
    });
    window.SetTabPainter(TFAcc1::TabZarns, [w] { PaintZarnsTab(*w); });
}
