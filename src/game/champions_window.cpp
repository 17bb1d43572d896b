/*
 * Draws the champions window's content into one picture box each time the window is shown. It
 * paints the scroll over the dialog background and a centred title, then one shadowed line per row
 * of a freshly read file.
 */
#include "game/champions_window.h"

#include "files/champions_file.h"
#include "platform/ansi_text.h"
#include "platform/fonts.h"
#include "platform/picture_box.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

namespace {

const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);

} // namespace

TFormCh::TFormCh(QWidget* parent) : DialogBase(parent, 460, 400) {
    image1_ = new PictureBox(this);
    image1_->setGeometry(5, 5, 450, 350);

    button1_ = AddOkButton({45, 350, 370, 45});
}

void TFormCh::FormShow() {
    button1_->setFont(LayoutFont(QStringLiteral("Comic Sans MS"), 24));
    setWindowTitle(W(WChampions));

    DrawOverBackground(*image1_, DialogBackground(),
                       LoadPngResource(QStringLiteral("SvitokBg")).ToImage());
    // The title is drawn whether or not this read succeeds. When the file cannot be read, the
    // table is left empty.
    const auto lines = ReadChampionsLines(ChampionsFileName);

    Canvas& canvas = image1_->GetCanvas();
    canvas.brush.clear = true;
    canvas.font.family = QStringLiteral("Comic Sans MS");
    canvas.font.height = 40;
    canvas.font.bold = true;
    canvas.font.italic = false;
    canvas.font.color = Navy;
    TextCentered(W(WChampions), 0, 450, 50, canvas);

    if (!lines)
        return;
    canvas.font.height = 30;
    canvas.font.bold = false;
    for (int p = 1; p <= ChampionsRowCount; ++p) {
        const std::string& row = (*lines)[size_t(p - 1)];
        // Rows step 20 px down, from y 85 for row 1 to 265 for row 10.
        const int y = 65 + 20 * p;
        TextShadow(QString::number(p) + QLatin1Char('.'), 80, 80, y, canvas, Blue, 'l');
        TextShadow(FromAnsi(row.substr(0, ChampionNameWidth)), 120, 120, y, canvas, Blue, 'l');
        // Scores are right-aligned at x 370 so their last digits line up, while places and names
        // are left-aligned at 80 and 120.
        TextShadow(QString::number(ChampionRowScore(row)), 370, 370, y, canvas, Blue, 'r');
    }
    image1_->update();
}

void TFormCh::Button1Click() {
    OkClick();
}
