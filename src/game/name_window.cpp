/*
 * Asks for the player's name when a result enters the champions, and for the sex as well when the
 * result is a new best. The caller sets the new-best flag and the score before showing it modally.
 * FormShow arranges the controls from those values. While the dialog is open, a sex click or, for
 * a new best, a name edit calls the scroll callback so the champion scroll shows the entry. On
 * close, FormClose keeps the name in the settings and in enteredName_ for the caller to read.
 */
#include "game/name_window.h"

#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "state/program_state.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QFont ComicFont(int height, bool bold) {
    return LayoutFont(QStringLiteral("Comic Sans MS"), height, bold);
}

QLabel* MakeLabel(QWidget* parent, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// A 330 × 150 dialog with no close button, where Escape does not close it; Ok or Enter in the
// field closes it.
TFormName::TFormName(ProgramState& program, QWidget* parent)
    : DialogBase(parent, 330, 150,
                 {Background::AtOrigin, /*closeButton=*/false, /*escapeCloses=*/false}),
      settings_(program.SettingsValues) {
    label1_ = MakeLabel(this, {120, 0, 210, 30});
    rxGIFAnimator1_ = new GifPlayer(this);
    rxGIFAnimator1_->setGeometry(5, 22, 112, 105);
    rxGIFAnimator1_->LoadFromResource(QStringLiteral("NameAnim"));
    label2_ = MakeLabel(this, {120, 50, 210, 30});
    edit1_ = new QLineEdit(this);
    edit1_->setGeometry(165, 25, 120, 21);
    // Names are limited to 12 characters.
    edit1_->setMaxLength(12);
    radioButton1_ = new QRadioButton(this);
    radioButton1_->setGeometry(180, 75, 51, 17);
    radioButton2_ = new QRadioButton(this);
    radioButton2_->setGeometry(235, 75, 46, 17);

    button1_ = AddOkButton({150, 100, 150, 45});
    // Enter in the name field closes the window by itself, without the Ok's click.
    button1_->setAutoDefault(false);
    button1_->SetGrayDis(true); // the name window's layout has it on, unlike the other Ok buttons

    connect(edit1_, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // Enter in the field closes the dialog, and FormClose stores the name.
    connect(edit1_, &QLineEdit::returnPressed, this, [this] { close(); });
    connect(radioButton1_, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(radioButton2_, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
}

void TFormName::FormShow() {
    label1_->setFont(ComicFont(24, true));
    label2_->setFont(ComicFont(24, true));
    for (QWidget* control : std::initializer_list<QWidget*>{radioButton1_, radioButton2_, edit1_})
        control->setFont(ComicFont(18, true));
    button1_->setFont(ComicFont(24, false));

    setWindowTitle(W(WCongratulations));
    label1_->setText(W(WEnterYourName));
    label2_->setText(W(WSelectYourSex));
    ShrinkFontToFit(label1_);
    ShrinkFontToFit(label2_);
    edit1_->setText(W(WIncognito));
    radioButton1_->setText(W(WSexM));
    radioButton2_->setText(W(WSexF));
    edit1_->setText(settings_.PlayerName);

    // While silent_ is set, the clicks FormShow makes below play no sound; the first paint clears
    // it, so the player's own clicks are heard.
    silent_ = true;
    QPalette palette = edit1_->palette();
    palette.setColor(QPalette::Base, QColor(210, 240, 240));
    edit1_->setPalette(palette);
    rxGIFAnimator1_->Start();

    const bool newBest = newBest_;
    // For a new best the label is at y 0, the field at 25 and Ok at 100. Otherwise the sex row is
    // hidden, and they move to 15, 45 and 80.
    label1_->move(label1_->x(), newBest ? 0 : 15);
    edit1_->move(edit1_->x(), newBest ? 25 : 45);
    button1_->move(button1_->x(), newBest ? 100 : 80);
    label2_->setVisible(newBest);
    radioButton1_->setVisible(newBest);
    radioButton2_->setVisible(newBest);
    // setChecked emits no clicked signal, so the handler is called directly to store the sex and
    // redraw the scroll.
    if (newBest) {
        if (settings_.PlayerIsMale) {
            radioButton1_->setChecked(true);
            RadioButton1Click();
        } else {
            radioButton2_->setChecked(true);
            RadioButton2Click();
        }
    }
    // The whole name is selected, so typing replaces it.
    edit1_->setFocus();
    edit1_->selectAll();
}

void TFormName::paintEvent(QPaintEvent* event) {
    DialogBase::paintEvent(event);
    silent_ = false;
}

void TFormName::SexClick(bool male) {
    if (!silent_)
        PlayClickSound();
    // The choice goes into the settings at once, not when the dialog closes.
    settings_.PlayerIsMale = male;
    RedrawScroll();
}

void TFormName::RadioButton1Click() {
    SexClick(true);
}

void TFormName::RadioButton2Click() {
    SexClick(false);
}

// Does nothing without a callback; the score goes as decimal text, 1250 as "1250".
void TFormName::RedrawScroll() {
    if (onScroll_)
        onScroll_(settings_.PlayerIsMale, edit1_->text(), QString::number(score_));
}

void TFormName::Edit1Change() {
    // Name edits redraw the scroll only for a new best; the setText calls in FormShow also arrive
    // here.
    if (newBest_)
        RedrawScroll();
}

void TFormName::Button1Click() {
    OkClick();
}

void TFormName::FormClose() {
    enteredName_ = edit1_->text();
    settings_.PlayerName = enteredName_;
    rxGIFAnimator1_->Stop();
    // Lets the caller, which cleared this flag before the run, tell that the dialog closed through
    // here.
    nameEntered_ = true;
}

void TFormName::keyPressEvent(QKeyEvent* event) {
    // Enter on the focused Ok answers as on every other Ok.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && button1_->hasFocus()) {
        button1_->click();
        return;
    }
    // Keys other than Enter on the focused Ok go to the base dialog.
    DialogBase::keyPressEvent(event);
}
