/*
 * Offers the player's score to the world top ten in a modal window. The player edits nick,
 * continent and country, city and sex, and each is checked and copied into the program's settings
 * as it changes. The send button then posts an entry built from those settings. A filter on each
 * edit drops characters that could not travel in the single-byte encoding, and a lamp beside each
 * edit shows the field check's verdict. Offer runs the window modally and returns the place. After
 * a successful send, the score panel is repainted with the place and the send button stays
 * disabled.
 */
#include "club/world_top_ten_entry.h"

#include "core/world_top_ten.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/fonts.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/country_lists.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

const QColor FieldBackground(210, 240, 240);
// The edits' maximum lengths, also used to cut the texts copied into the settings.
constexpr int NameLength = 12;
constexpr int CityLength = 10;

// A character the name and city may hold: one Windows-1251 byte that passes the check.
bool FieldChar(QChar c) {
    // A character counts only if it converts to exactly one byte, converts back to itself, and
    // that byte alone is not rejected by the check in mode 0.
    const std::string byte = ToAnsi(QString(c));
    return byte.size() == 1 && FromAnsi(byte) == QString(c) && CheckFieldText(byte, 0) != ftInvalid;
}

// Characters outside Windows-1251 would travel as "?", so they make a text invalid.
FieldTextKind CheckEditText(const QString& text, int mode) {
    const std::string bytes = ToAnsi(text);
    // The round trip catches characters that were replaced during conversion before the text is
    // checked in the caller's mode: 1 for the nick, 2 for the city.
    if (FromAnsi(bytes) != text)
        return ftInvalid;
    return CheckFieldText(bytes, mode);
}

// Drops what the player types, pastes or drops into the edit that the name and city may not
// hold; a text set by the program (the stored value) is shown as it is.
class FieldTextFilter : public QObject {
public:
    // The filter is parented to the edit, so it is deleted with it. textEdited comes only from the
    // player's edits, while textChanged also follows the program's setText, which keeps last_ as
    // the text from before the next edit.
    explicit FieldTextFilter(QLineEdit* edit) : QObject(edit), edit_(edit) {
        connect(edit, &QLineEdit::textEdited, this, [this] { FilterInsertion(); });
        connect(edit, &QLineEdit::textChanged, this, [this] { last_ = edit_->text(); });
    }

private:
    // Finds what the edit changed from the longest common prefix and then the longest common
    // suffix of the old and new text; the suffix is bounded by common - prefix so the two never
    // overlap. For example, if last_ is "Anna" and the player types between the two n's one
    // character that FieldChar rejects, prefix and suffix are both 2 and inserted is that
    // character. The edit then goes back to "Anna" with the cursor at 2.
    void FilterInsertion() {
        const QString now = edit_->text();
        const qsizetype common = std::min(now.size(), last_.size());
        qsizetype prefix = 0;
        while (prefix < common && now[prefix] == last_[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < common - prefix &&
               now[now.size() - 1 - suffix] == last_[last_.size() - 1 - suffix])
            ++suffix;
        const QString inserted = now.mid(prefix, now.size() - prefix - suffix);
        QString kept;
        for (QChar c : inserted)
            if (FieldChar(c))
                kept += c;
        // A deletion gives an empty insertion and, like an insertion of only allowed characters,
        // leaves the text untouched.
        if (kept == inserted)
            return;
        // setText does not emit textEdited, so this does not re-enter the filter; its textChanged
        // updates last_ to the filtered text.
        edit_->setText(now.left(prefix) + kept + now.right(suffix));
        // The cursor goes right after the kept characters, where the player was typing.
        edit_->setCursorPosition(int(prefix + kept.size()));
    }

    QLineEdit* edit_;
    QString last_;
};

// Sets all three background roles and all three text roles, so edits, lists and plain frames all
// pick up the colours.
void SetColours(QWidget* control, const QColor& background, const QColor& text) {
    QPalette palette = control->palette();
    for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, background);
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, text);
    control->setPalette(palette);
    // Drop-down lists in the colours of their box.
    if (auto* list = qobject_cast<QComboBox*>(control))
        list->view()->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, int x, int y) {
    auto* label = new QLabel(parent);
    label->setGeometry(x, y, 170, 26);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::Navy);
    label->setPalette(palette);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, int y, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(5, y, 170, 26);
    edit->setMaxLength(maxLength);
    new FieldTextFilter(edit);
    return edit;
}

} // namespace

// Offer builds the window on the stack, so unlike the statistics window it does not delete itself
// when closed. The controls are created here, while their texts, fonts and values come in
// FormShow.
TFormServerWrite::TFormServerWrite(ProgramState& program, ServiceSession& session, int score,
                                   QWidget* parent)
    : DialogBase(parent, 475, 360, Style{Background::AtOrigin, true, false}), program_(program),
      session_(session), score_(score) {
    CloseAfterRequests(program);
    setWindowTitle(QStringLiteral("World Top Ten"));

    image1_ = new PictureBox(this);
    image1_->setGeometry(5, 5, 48, 48);
    image5_ = new PictureBox(this);
    image5_->setGeometry(60, 5, 410, 45);
    panel1_ = new QFrame(this);
    panel1_->setGeometry(5, 55, 465, 6);
    // The frame is auto-filled with the Window colour that SetColours gives it, so it shows as a
    // solid blue strip under the title.
    panel1_->setAutoFillBackground(true);
    SetColours(panel1_, Palette::Blue, Palette::Blue);

    label1_ = MakeLabel(this, 5, 62);
    edit1_ = MakeEdit(this, 90, NameLength);
    label2_ = MakeLabel(this, 5, 122);
    comboBox1_ = new QComboBox(this);
    comboBox1_->setGeometry(5, 150, 205, 24);
    comboBox2_ = new CountryListBox(this);
    comboBox2_->setGeometry(5, 175, 205, 24);
    comboBox2_->SetItemHeight(18);
    label3_ = MakeLabel(this, 5, 202);
    edit2_ = MakeEdit(this, 230, CityLength);
    label4_ = MakeLabel(this, 5, 262);
    comboBox3_ = new QComboBox(this);
    comboBox3_->setGeometry(5, 290, 170, 24);

    image3_ = new PictureBox(this);
    image3_->setGeometry(180, 90, 24, 24);
    image4_ = new PictureBox(this);
    image4_->setGeometry(180, 230, 24, 24);
    image2_ = new PictureBox(this);
    image2_->setGeometry(215, 100, 250, 194);

    // Aqua on navy, grey while disabled; Enter in an edit sends nothing by itself.
    const ButtonSkin skin = WithHeight(NavyCommandSkin, THeightSB::D30);
    button1_ = MakeButton(this, {5, 325, 230, 30}, skin, 20);
    button2_ = MakeButton(this, {240, 325, 230, 30}, skin, 20);

    for (QWidget* field :
         std::initializer_list<QWidget*>{edit1_, edit2_, comboBox1_, comboBox2_, comboBox3_}) {
        SetColours(field, FieldBackground, Palette::Blue);
        field->setCursor(Qt::PointingHandCursor);
    }
    // The edits get the text cursor back after the loop gave every field the pointing hand.
    edit1_->setCursor(Qt::IBeamCursor);
    edit2_->setCursor(Qt::IBeamCursor);

    chooser_ = new CountryChooser(comboBox1_, comboBox2_, this);
    // Each chosen code is written to the settings at once, so Button1Click sends what the lists
    // show.
    connect(chooser_, &CountryChooser::CodeChosen, this,
            [this](const QString& code) { program_.SettingsValues.Country = code; });
    // These fire on the program's setText in FormShow too, not only on typing.
    connect(edit1_, &QLineEdit::textChanged, this, [this] { FieldChanged(edit1_); });
    connect(edit2_, &QLineEdit::textChanged, this, [this] { FieldChanged(edit2_); });
    connect(comboBox3_, &QComboBox::currentIndexChanged, this, [this](int item) {
        // Clearing the list reports -1, which is ignored; item 0 stores "M" and any other item
        // "W".
        if (item >= 0)
            program_.SettingsValues.Sex = item == 0 ? QStringLiteral("M") : QStringLiteral("W");
    });
    connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
}

int TFormServerWrite::Offer(ProgramState& program, ServiceSession& session, int score,
                            QWidget* parent) {
    // The window lives only for this call, and only Place() is read from it once the modal run
    // returns.
    TFormServerWrite window(program, session, score, parent);
    Modal::Run(&window);
    return window.Place();
}

void TFormServerWrite::FormShow() {
    // Read first: filling the lists reports their first items as choices.
    const Settings& settings = program_.SettingsValues;
    const QString nick = settings.Nick;
    const QString city = settings.City;
    const QString country = settings.Country;
    const QString sex = settings.Sex;

    const QFont labelFont = LayoutFont(Palette::ComicSans, 24, true);
    for (QLabel* label : {label1_, label2_, label3_, label4_})
        label->setFont(labelFont);
    const QFont fieldFont = LayoutFont(Palette::ComicSans, 18, true);
    for (QWidget* field :
         std::initializer_list<QWidget*>{edit1_, edit2_, comboBox1_, comboBox2_, comboBox3_})
        field->setFont(fieldFont);

    const QImage& background = DialogBackground();
    DrawOverBackground(*image5_, background, QImage());
    Canvas& title = image5_->GetCanvas();
    title.brush.clear = true;
    title.font.family = Palette::ComicSans;
    title.font.height = 40;
    title.font.bold = true;
    TextShadow(QStringLiteral("WORLD TOP TEN"), 0, image5_->width(), 1, title, Palette::Blue, 'c');
    image5_->update();
    DrawOverBackground(*image1_, background, LoadPngResource(QStringLiteral("Earth48")).ToImage());
    image1_->update();

    label1_->setText(W(WNick));
    label2_->setText(W(WCountry));
    label3_->setText(W(WCity));
    label4_->setText(W(WSex));
    button1_->setText(W(WSend));
    button2_->setText(W(WClose));
    chooser_->SetContinentTexts();
    // clear() reports -1; addItems then makes item 0 current and stores "M", which is why the
    // stored sex was copied above.
    comboBox3_->clear();
    comboBox3_->addItems({W(WMale), W(WFemale)});

    PaintScorePanel();

    // Setting the stored texts fires FieldChanged only if they differ from what the edits hold.
    // The checks below run anyway, so the lamps and entryValid_ are right even when nothing
    // changed, such as an empty nick on an empty edit.
    edit1_->setText(nick);
    edit2_->setText(city);
    const FieldTextKind nameKind = CheckEditText(edit1_->text(), 1);
    const FieldTextKind cityKind = CheckEditText(edit2_->text(), 2);
    SetLamp(image3_, nameKind);
    SetLamp(image4_, cityKind);
    entryValid_ = nameKind != ftInvalid && cityKind != ftInvalid;

    // ShowCode gets the copy read before the lists were filled, because filling them may already
    // have reported another code.
    chooser_->ShowCode(country);
    // The list reports the item it shows, so the letter sent is always the one shown.
    comboBox3_->setCurrentIndex(sex == QStringLiteral("M") ? 0 : 1);
    // Send is enabled only for a valid entry that has not yet been sent from this window.
    button1_->setEnabled(entryValid_ && !entrySent_);
}

// Both fields are checked on every change, since the button depends on both, but only the lamp of
// the changed field is redrawn.
void TFormServerWrite::FieldChanged(QLineEdit* changed) {
    const FieldTextKind name = CheckEditText(edit1_->text(), 1);
    const FieldTextKind city = CheckEditText(edit2_->text(), 2);
    SetLamp(changed == edit1_ ? image3_ : image4_, changed == edit1_ ? name : city);
    entryValid_ = name != ftInvalid && city != ftInvalid;
    // While either field is invalid, the settings keep their last valid pair.
    if (entryValid_) {
        // Both, so what is sent is always what the edits show.
        program_.SettingsValues.Nick = edit1_->text().left(NameLength);
        program_.SettingsValues.City = edit2_->text().left(CityLength);
    }
    button1_->setEnabled(entryValid_ && !entrySent_);
}

void TFormServerWrite::SetLamp(PictureBox* lamp, FieldTextKind kind) {
    // Cyrillic text gets "LampY24", Latin text "LampG24", and every other kind, invalid included,
    // "LampR24".
    const QString name = kind == ftCyrillic ? QStringLiteral("LampY24")
                         : kind == ftLatin  ? QStringLiteral("LampG24")
                                            : QStringLiteral("LampR24");
    DrawOverBackground(*lamp, DialogBackground(), LoadPngResource(name).ToImage());
    lamp->update();
}

// Paints from scratch over the scaled scroll picture each time, so the call after a send adds the
// place without drawing over the old text. The score's caption and number sit at y = 35 and 65,
// the place's at 100 and 130.
void TFormServerWrite::PaintScorePanel() {
    PngPicture scroll = LoadPngResource(QStringLiteral("SvitokBg"));
    ScalePng(scroll, image2_->width(), image2_->height());
    DrawOverBackground(*image2_, DialogBackground(), scroll.ToImage());
    Canvas& canvas = image2_->GetCanvas();
    canvas.brush.clear = true;
    canvas.font.family = Palette::ComicSans;
    canvas.font.height = 24;
    canvas.font.bold = false;
    const int width = image2_->width();
    canvas.font.color = Palette::Navy;
    TextCentered(W(WYourScore), 0, width, 35, canvas);
    canvas.font.color = Palette::Blue;
    TextCentered(QString::number(score_), 0, width, 65, canvas);
    // The place lines are drawn only while place_ is not -1; Button1Click sets place_ from the
    // service's answer.
    if (place_ != -1) {
        canvas.font.color = Palette::Navy;
        TextCentered(W(WYourPlace), 0, width, 100, canvas);
        canvas.font.color = Palette::Blue;
        TextCentered(QString::number(place_), 0, width, 130, canvas);
    }
    image2_->update();
}

void TFormServerWrite::Button1Click() {
    PlayClickSound();
    // The entry is built from the settings, which the edits, the country chooser and the sex list
    // keep in step with what the window shows; each text is converted to the single-byte encoding.
    const Settings& settings = program_.SettingsValues;
    WorldTopTenEntry entry;
    entry.Nick = ToAnsi(settings.Nick);
    entry.City = ToAnsi(settings.City);
    entry.Country = ToAnsi(settings.Country);
    entry.Score = score_;
    entry.Sex = ToAnsi(settings.Sex);
    bool ok = false;
    const std::int32_t place = session_.WorldTopTenWrite(entry, ok);
    // On failure a message is shown and the button stays enabled for another try.
    if (!ok) {
        Modal::MessageBox(W(WUnableToWriteResult));
        return;
    }
    place_ = place;
    // entrySent_ keeps FieldChanged and FormShow from enabling the button again.
    entrySent_ = true;
    button1_->setEnabled(false);
    // Repainted so the place now appears under the score.
    PaintScorePanel();
}

void TFormServerWrite::Button2Click() {
    PlayClickSound();
    close();
}
