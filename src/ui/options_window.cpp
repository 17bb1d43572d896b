/*
 * Implements the options window, where two radio buttons choose the program's language. A user's
 * choice reaches RadioGroup1Click through the button group's idToggled signal and calls
 * SwitchLanguage. The LanguageChange event that follows comes back through changeEvent, which
 * repaints the flag over the dialog background and sets the texts again from the word table.
 * ShowItemIndex shows a language that is already in force without starting this chain.
 */
#include "ui/options_window.h"

#include "platform/fonts.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "state/program_state.h"
#include "ui/language_switch.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QFont ComicSans(int height, bool bold = false) {
    return LayoutFont(Palette::ComicSans, height, bold);
}

} // namespace

TFormOpt::TFormOpt(ProgramState& program, QWidget* mainWindow)
    : DialogBase(mainWindow, 300, 180), program_(program) {
    setWindowTitle(W(WOptions));

    Image1 = new PictureBox(this);
    Image1->setGeometry(5, 5, 130, 110);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setGeometry(140, 5, 155, 110);
    QPalette navy = RadioGroup1->palette();
    navy.setColor(QPalette::WindowText, Palette::Navy);
    navy.setColor(QPalette::ButtonText, Palette::Navy);
    RadioGroup1->setPalette(navy);
    RadioGroup1->setTitle(W(WLanguage));
    items_ = new QButtonGroup(this);
    auto* column = new QVBoxLayout(RadioGroup1);
    // Items start close to the frame, as in a classic radio group, leaving the texts room.
    column->setContentsMargins(6, 2, 2, 2);
    for (int i = 0; i < 2; ++i) {
        radio_[i] = new QRadioButton(RadioGroup1);
        radio_[i]->setPalette(navy);
        // Button ids equal language indexes, so checkedId gives the language directly.
        items_->addButton(radio_[i], i);
        column->addWidget(radio_[i]);
    }
    SetItems(W(WEnglish), W(WRussian));
    // idToggled also fires for the button that loses the check. Acting only when checked gives one
    // switch per change.
    connect(items_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup1Click();
    });

    Button1 = AddOkButton({5, 125, 290, 45});
    Button1->setFont(ComicSans(16));
}

int TFormOpt::ItemIndex() const {
    return items_->checkedId();
}

void TFormOpt::SetItemIndex(int index) {
    if (index < 0 || index > 1) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment. With nothing checked, ItemIndex returns -1.
        if (QAbstractButton* checked = items_->checkedButton()) {
            items_->setExclusive(false);
            checked->setChecked(false);
            items_->setExclusive(true);
        }
        return;
    }
    radio_[index]->setChecked(true);
}

void TFormOpt::ShowItemIndex(int index) {
    // This blocks the group's signals, so idToggled is not emitted and RadioGroup1Click does not
    // run.
    const QSignalBlocker quiet(items_);
    SetItemIndex(index);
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
    // Replaces the 16-pixel font that the constructor gave the button.
    Button1->setFont(ComicSans(24));
    setWindowTitle(W(WOptions));
}

void TFormOpt::RadioGroup1Click() {
    if (program_.IntroShown)
        PlayClickSound();
    // With no item checked, ItemIndex is -1, which becomes 0, English.
    SwitchLanguage(static_cast<std::uint8_t>(std::max(ItemIndex(), 0)));
}

void TFormOpt::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ApplyLanguageTexts();
    DialogBase::changeEvent(event);
}

void TFormOpt::ApplyLanguageTexts() {
    DrawOverBackground(*Image1, DialogBackground(),
                       PngResourceImage(LanguageIndex() == 0 ? QStringLiteral("FlagEng")
                                                             : QStringLiteral("FlagRus")));
    Image1->update();
    setWindowTitle(W(WOptions));
    RadioGroup1->setTitle(W(WLanguage));
    SetItems(W(WEnglish), W(WRussian));
}
