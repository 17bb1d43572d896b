#include "game/name_window.h"

#include "game/settings_file.h"
#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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

TFormName::TFormName(Settings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings) {
    setFixedSize(330, 150);

    label1_ = MakeLabel(this, {120, 0, 210, 30});
    rxGIFAnimator1_ = new GifPlayer(this);
    rxGIFAnimator1_->setGeometry(5, 22, 112, 105);
    rxGIFAnimator1_->LoadFromResource(QStringLiteral("NameAnim"));
    label2_ = MakeLabel(this, {120, 50, 210, 30});
    edit1_ = new QLineEdit(this);
    edit1_->setGeometry(165, 25, 120, 21);
    edit1_->setMaxLength(12);
    radioButton1_ = new QRadioButton(this);
    radioButton1_->setGeometry(180, 75, 51, 17);
    radioButton2_ = new QRadioButton(this);
    radioButton2_->setGeometry(235, 75, 46, 17);

    button1_ = new TZarnSuperButton(this);
    button1_->setGeometry(150, 100, 150, 45);
    button1_->setText(QStringLiteral("Ok"));
    button1_->setCursor(Qt::PointingHandCursor);
    button1_->setAutoDefault(false);
    ApplySkin(button1_, NavyOkSkin);
    button1_->SetGrayDis(true); // the name window's layout has it on, unlike the other Ok buttons

    connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(edit1_, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(edit1_, &QLineEdit::returnPressed, this, [this] { close(); });
    connect(radioButton1_, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(radioButton2_, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
}

void TFormName::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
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

    silent_ = true;
    QPalette palette = edit1_->palette();
    palette.setColor(QPalette::Base, QColor(210, 240, 240));
    edit1_->setPalette(palette);
    rxGIFAnimator1_->Start();

    const bool newBest = newBest_;
    label1_->move(label1_->x(), newBest ? 0 : 15);
    edit1_->move(edit1_->x(), newBest ? 25 : 45);
    button1_->move(button1_->x(), newBest ? 100 : 80);
    label2_->setVisible(newBest);
    radioButton1_->setVisible(newBest);
    radioButton2_->setVisible(newBest);
    if (newBest) {
        if (settings_.PlayerIsMale) {
            radioButton1_->setChecked(true);
            RadioButton1Click();
        } else {
            radioButton2_->setChecked(true);
            RadioButton2Click();
        }
    }
    edit1_->setFocus();
    edit1_->selectAll();
}

void TFormName::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, DialogBackground());
    silent_ = false;
}

void TFormName::SexClick(bool male) {
    if (!silent_)
        PlayResourceSound(QStringLiteral("WZv2"));
    settings_.PlayerIsMale = male;
    RedrawScroll();
}

void TFormName::RadioButton1Click() {
    SexClick(true);
}

void TFormName::RadioButton2Click() {
    SexClick(false);
}

void TFormName::RedrawScroll() {
    if (onScroll_)
        onScroll_(settings_.PlayerIsMale, edit1_->text(), QString::number(score_));
}

void TFormName::Edit1Change() {
    if (newBest_)
        RedrawScroll();
}

void TFormName::Button1Click() {
    PlayResourceSound(QStringLiteral("WZv2"));
    close();
}

void TFormName::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TFormName::FormClose() {
    enteredName_ = edit1_->text();
    settings_.PlayerName = enteredName_;
    rxGIFAnimator1_->Stop();
    nameEntered_ = true;
}

void TFormName::keyPressEvent(QKeyEvent* event) {
    // Only Enter in the name field or the Ok button close the window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
