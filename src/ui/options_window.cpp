#include "ui/options_window.h"

#include "platform/fonts.h"
#include "platform/picture_box.h"
#include "platform/sound.h"
#include "ui/language.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor Navy(0, 0, 128);

QFont ComicSans(int height, bool bold = false) {
    return LayoutFont(QStringLiteral("Comic Sans MS"), height, bold);
}

} // namespace

TFormOpt::TFormOpt(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
    setFixedSize(300, 180);
    setWindowTitle(W(WOptions));

    Image1 = new PictureBox(this);
    Image1->setGeometry(5, 5, 130, 110);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setGeometry(140, 5, 155, 110);
    QPalette navy = RadioGroup1->palette();
    navy.setColor(QPalette::WindowText, Navy);
    navy.setColor(QPalette::ButtonText, Navy);
    RadioGroup1->setPalette(navy);
    RadioGroup1->setTitle(W(WLanguage));
    items_ = new QButtonGroup(this);
    auto* column = new QVBoxLayout(RadioGroup1);
    // Items start close to the frame, as in a classic radio group, leaving the texts room.
    column->setContentsMargins(6, 2, 2, 2);
    for (int i = 0; i < 2; ++i) {
        radio_[i] = new QRadioButton(RadioGroup1);
        radio_[i]->setPalette(navy);
        items_->addButton(radio_[i], i);
        column->addWidget(radio_[i]);
    }
    SetItems(W(WEnglish), W(WRussian));
    connect(items_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup1Click();
    });

    Button1 = new TZarnSuperButton(this);
    Button1->setGeometry(5, 125, 290, 45);
    Button1->setText(QStringLiteral("Ok"));
    Button1->setFont(ComicSans(16));
    ApplySkin(Button1, NavyOkSkin);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

int TFormOpt::ItemIndex() const {
    return items_->checkedId();
}

void TFormOpt::SetItemIndex(int index) {
    if (index < 0 || index > 1) {
        if (QAbstractButton* checked = items_->checkedButton()) {
            items_->setExclusive(false);
            checked->setChecked(false);
            items_->setExclusive(true);
        }
        return;
    }
    radio_[index]->setChecked(true);
}

QString TFormOpt::ItemText(int index) const {
    return radio_[index]->text();
}

void TFormOpt::SetItems(const QString& first, const QString& second) {
    radio_[0]->setText(first);
    radio_[1]->setText(second);
}

void TFormOpt::FormShow() {
    RadioGroup1->setFont(ComicSans(20, true));
    Button1->setFont(ComicSans(24));
    setWindowTitle(W(WOptions));
}

void TFormOpt::FormPaint() {
    QPainter painter(this);
    painter.drawImage(0, 0, DialogBackground());
}

void TFormOpt::RadioGroup1Click() {
    if (!introShown_ || introShown_())
        PlayResourceSound(QStringLiteral("WZv2"));
    SetLanguageIndex(static_cast<std::uint8_t>(std::max(ItemIndex(), 0)));
    ApplyLanguage();
}

void TFormOpt::Button1Click() {
    PlayResourceSound(QStringLiteral("WZv2"));
    close();
}

void TFormOpt::FormKeyPress(char16_t key) {
    if (key == 27)
        close();
}

void TFormOpt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (mainWindow_) {
        const QRect owner = mainWindow_->frameGeometry();
        const QRect own = frameGeometry();
        move(owner.center() - QPoint(own.width() / 2, own.height() / 2));
    }
    FormShow();
}

void TFormOpt::paintEvent(QPaintEvent*) {
    FormPaint();
}

void TFormOpt::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return;
    }
    QDialog::keyPressEvent(event);
}
