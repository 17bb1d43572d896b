/*
 * The World Top Ten view paints everything into one picture, image2_: the title, the globe, the
 * two edition icons with a red frame round the one shown, up to ten rows and the total count.
 * Which table is read depends on program_.WorldTopTenAndroid, and the table is read again on every
 * paint. A click on the other edition's icon flips that setting and repaints. Pointer moves only
 * change the cursor. TextFitted keeps long names and cities inside their columns by shrinking the
 * font a little and then clipping.
 */
#include "club/world_top_ten_view.h"

#include "core/statistics.h"
#include "online/world_top_ten_table.h"
#include "platform/ansi_text.h"
#include "platform/fonts.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/country_lists.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QFontMetrics>

namespace {

// The picture's width, used as the right edge for the centred texts.
constexpr int PictureWidth = 450;
// Line height of the table's small font; the rows are this far apart.
constexpr int RowFontHeight = 18;
// TextFitted shrinks the font no further than this height, in font units.
constexpr int MinFittedFontHeight = 14;

// Text at (x, y) that must end before x = right: a long name is written a little smaller (on
// the same baseline), and what still does not fit is cut off rather than run into the next
// column.
void TextFitted(const QString& text, int x, int right, int y, Canvas& canvas) {
    // The caller's font height is restored at the end, so shrinking never leaks into the next text
    // drawn.
    const int height = canvas.font.height;
    // The baseline of the unshrunk font is kept so a shrunk name sits on the same line. For
    // example, if the ascent drops from 16 to 13, top moves down by 3.
    const int baseline = QFontMetrics(canvas.QtFont()).ascent();
    while (canvas.TextWidth(text) > right - x && canvas.font.height > MinFittedFontHeight)
        --canvas.font.height;
    const int top = y + baseline - QFontMetrics(canvas.QtFont()).ascent();
    // After shrinking, the text either fits whole or is clipped. When right is not beyond x, or
    // the canvas has no image, nothing is written.
    if (canvas.TextWidth(text) <= right - x) {
        canvas.TextOut(x, top, text);
    } else if (right > x && canvas.Image()) {
        // Clipped through a part copy in canvas units, so a 2x picture keeps its scale.
        const QRect area(x, top, right - x, canvas.TextHeight(text));
        // The text is written into a copy of just the target area at (0, 0), then copied back.
        // Whatever runs past the area's right edge is lost with the copy.
        QImage part = canvas.Copy(area);
        Canvas partCanvas(&part);
        partCanvas.font = canvas.font;
        partCanvas.brush = canvas.brush;
        partCanvas.TextOut(0, 0, text);
        canvas.CopyRect(area, partCanvas, QRect(QPoint(0, 0), area.size()));
    }
    canvas.font.height = height;
}

// Loads a picture resource and scales it to 32 by 32 for the edition icons.
QImage Icon32(const QString& name) {
    PngPicture picture = LoadPngResource(name);
    ScalePng(picture, 32, 32);
    return picture.ToImage();
}

} // namespace

TFormServerRead::TFormServerRead(ProgramState& program, ServiceSession& session, QWidget* parent)
    : DialogBase(parent, 460, 400), program_(program), session_(session) {
    // The window frees itself on closing, so a new one is built each time the view is opened.
    setAttribute(Qt::WA_DeleteOnClose);
    CloseAfterRequests(program);
    setWindowTitle(QStringLiteral("World Top Ten"));

    image2_ = new PictureBox(this);
    // Same size as the painted area; the OK button sits below it at y = 352.
    image2_->setGeometry(5, 0, 450, 350);
    connect(image2_, &PictureBox::MouseDown, this,
            [this](Qt::MouseButton button, int x, int y) { Image2MouseDown(button, x, y); });
    connect(image2_, &PictureBox::MouseMove, this, [this](int x, int y) { Image2MouseMove(x, y); });

    button1_ = AddOkButton({5, 352, 450, 45});
}

void TFormServerRead::FormShow() {
    // The button font is set before the first paint.
    button1_->setFont(LayoutFont(Palette::ComicSans, 24));
    PaintView();
}

void TFormServerRead::PaintView() {
    const bool android = program_.WorldTopTenAndroid;
    // The table and its count come from the session each time the view is painted, including after
    // every switch of edition.
    const WorldTopTenTable table = ReadWorldTopTen(session_, android ? AndroidGameId : GameId);

    DrawOverBackground(*image2_, DialogBackground(),
                       LoadPngResource(QStringLiteral("SvitokBg")).ToImage());
    Canvas& canvas = image2_->GetCanvas();
    canvas.brush.clear = true;
    canvas.font.family = Palette::ComicSans;
    canvas.font.italic = false;
    canvas.font.underline = false;

    canvas.font.height = 34;
    canvas.font.bold = true;
    TextShadow(QStringLiteral("WORLD TOP TEN"), 0, PictureWidth, 50, canvas, Palette::Blue, 'c');

    canvas.Draw(70, 40, LoadPngResource(QStringLiteral("Earth48")).ToImage());
    canvas.Draw(73, 274, Icon32(QStringLiteral("Windows")));
    canvas.Draw(345, 274, Icon32(QStringLiteral("Android")));

    canvas.pen = {Palette::Red, 2};
    // The red frame goes round the icon of the table being shown, two pixels outside its 33-pixel
    // box.
    if (android)
        canvas.RoundRect(343, 272, 379, 308, 7, 7);
    else
        canvas.RoundRect(71, 272, 107, 308, 7, 7);

    canvas.font.height = RowFontHeight;
    canvas.font.bold = false;
    canvas.font.color = Palette::Blue;
    if (table.rowsOk) {
        // Rows are placed by their slot k, so an unfilled row leaves its gap. k = 1 lands at y =
        // 88 and k = 10 at y = 250.
        for (int k = 1; k <= WorldTopTenRowCount; ++k) {
            const TZarnRecord& row = table.rows[std::size_t(k - 1)];
            if (!row.Filled())
                continue;
            const int y = 70 + 18 * k;
            const QString score = QString::number(row.Score);
            // The score is right-aligned at x = 380. The text before it must end 4 pixels earlier;
            // for example, a score 50 wide gives scoreLeft 330, so the text must end by 326.
            const int scoreLeft = 380 - canvas.TextWidth(score);
            canvas.TextOut(68, y, QString::number(row.Place) + QLatin1Char('.'));
            // Only desktop rows show flag, sex icon and city. On Android the nick runs right up to
            // the score.
            if (!android) {
                DrawCountryFlag(FromAnsi(row.Country), 93, y + 2, canvas);
                DrawSexIcon(FromAnsi(row.R07), 113, y, canvas);
            }
            TextFitted(FromAnsi(row.Nick), 133, android ? scoreLeft - 4 : 236, y, canvas);
            if (!android)
                TextFitted(FromAnsi(row.City), 240, scoreLeft - 4, y, canvas);
            TextRight(score, 380, y, canvas);
        }
    } else {
        // If the rows could not be read, a no-connection line replaces them. The count below is
        // still drawn whenever it was read.
        TextCentered(W(WNoConnect), 0, PictureWidth, 200, canvas);
    }

    canvas.font.color = Palette::Purple;
    canvas.font.bold = true;
    if (table.counted)
        TextCentered(W(WAllGames) + QLatin1Char(' ') + QString::number(table.count), 0,
                     PictureWidth, 278, canvas);
    image2_->update();
}

// Only the icon of the table not shown reacts, so clicking the current one does nothing.
bool TFormServerRead::OverOtherIcon(int x, int y) const {
    const QRect other = program_.WorldTopTenAndroid ? WindowsIconBox() : AndroidIconBox();
    return other.contains(x, y);
}

void TFormServerRead::Image2MouseDown(Qt::MouseButton, int x, int y) {
    if (!OverOtherIcon(x, y))
        return;
    PlayClickSound();
    program_.WorldTopTenAndroid = !program_.WorldTopTenAndroid;
    PaintView();
    // After repainting, the pointer is now over the shown icon, so the cursor goes back to the
    // arrow.
    Image2MouseMove(x, y);
}

void TFormServerRead::Image2MouseMove(int x, int y) {
    image2_->SetCursorShape(OverOtherIcon(x, y) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
