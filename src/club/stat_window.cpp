/*
 * Shows the statistics window: a two-column owner-drawn grid and a button that sends one like. The
 * left column holds captions and the right column holds the counters read from the statistics
 * session. TStatGrid keeps its texts in a fixed 2 × 15 array and repaints the whole table into an
 * off-screen image on every paint. TFStat builds its controls in the constructor, but the
 * captions, fonts and values are set only in FormShow, so the grid stays empty until then. A
 * successful like updates the grid cells directly and writes the liked flag to the settings file,
 * and later openings read that flag to keep the button disabled.
 */
#include "club/stat_window.h"

#include "core/field_check.h"
#include "core/statistics.h"
#include "files/settings_file.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The dialog's client size. DrawStretchedBackground scales the background to exactly this
// rectangle, so it must match the size given to DialogBase.
constexpr int ClientWidth = 410;
constexpr int ClientHeight = 565;

// Texts of column 0 below the four counters: the score ranges.
const char* const RangeTexts[] = {
    "0-99:",    "100-199:", "200-299:", "300-399:", "400-499:", "500-599:",
    "600-699:", "700-799:", "800-899:", "900-999:", ">=1000:"};

// The window's background is stretched over the client area; an image control gets the part
// of it that it covers, scaled the same way, so it blends in.
void DrawStretchedBackground(PictureBox& image) {
    // The picture gets its own bitmap at the control's size before anything is painted into it.
    image.EnsurePicture(image.width(), image.height());
    QPainter painter(&image.Picture());
    // Shifting the target by minus the control's position puts the background pixel under client
    // point (x, y) at the control's (0, 0); for image2_ at (55, 5) the drawing starts at (-55,
    // -5).
    painter.drawImage(QRect(-image.x(), -image.y(), ClientWidth, ClientHeight), DialogBackground());
}

// Gives row i of an h-row band, going linearly from top (i = 0) to bottom (i = h - 1) and rounded
// with nearbyint. Dividing by h - 1 needs h > 1, which SGDrawCell checks. For green going from 204
// to 255 over 24 rows, row 12 gives 204 + 51 · 12 / 23 ≈ 230.6, so 231.
int Channel(int top, int bottom, int i, int h) {
    return static_cast<int>(std::nearbyint(top - (top - bottom) * double(i) / (h - 1)));
}

} // namespace

TStatGrid::TStatGrid(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

// Row 1 maps to index 0. Anything outside columns 0–1 or rows 1–15 gives an empty text instead of
// reading outside the array.
QString TStatGrid::Cells(int col, int row) const {
    if (col < 0 || col >= ColCount || row < 1 || row > RowCount)
        return {};
    return cells_[size_t(col)][size_t(row - 1)];
}

// Out-of-range cells are ignored without notice; a valid write schedules a repaint of the whole
// grid.
void TStatGrid::SetCells(int col, int row, const QString& text) {
    if (col < 0 || col >= ColCount || row < 1 || row > RowCount)
        return;
    cells_[size_t(col)][size_t(row - 1)] = text;
    update();
}

void TStatGrid::ClearColumn(int col) {
    for (int row = 1; row <= RowCount; ++row)
        SetCells(col, row, QString());
}

// Each cell is followed by one pixel of grid line, so the step is 199 across and 25 down: column
// 1, row 3 starts at (199, 50) and is 198 × 24.
QRect TStatGrid::CellRect(int col, int row) {
    return QRect(col * (DefaultColWidth + GridLineWidth),
                 (row - 1) * (DefaultRowHeight + GridLineWidth), DefaultColWidth, DefaultRowHeight);
}

// Rows 1–2 (starts and unique starts) share one colour, rows 3–4 (likes and last like) another,
// and every range row from 5 down a third, which groups the table visually.
QColor TStatGrid::RowColor(int row) {
    if (row <= 2)
        return QColor(255, 204, 204);
    if (row <= 4)
        return QColor(204, 255, 204);
    return QColor(204, 204, 255);
}

void TStatGrid::SetCellFontFamily(const QString& family) {
    cellFont_.family = family;
    update();
}

void TStatGrid::SGDrawCell(int col, int row, const QRect& rect, Canvas& canvas) const {
    // The cell reaches 4 pixels to the left, over the grid line and the neighbour's edge.
    const int x1 = rect.left() - 4;
    const int y1 = rect.top();
    const int x2 = rect.left() + rect.width();
    const int y2 = rect.top() + rect.height();
    const QColor top = RowColor(row);
    const QColor bottom(255, 255, 255);

    canvas.brush.clear = true;
    canvas.pen.color = Palette::Gray;
    // The grey outline lies one pixel outside the widened cell on every side, over the rules
    // painted before it.
    canvas.Rectangle(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    const int h = y2 - y1;
    // Each pixel row gets one horizontal line, which builds the vertical gradient; for the grid's
    // own cells h is 24.
    for (int i = 0; i < h; ++i) {
        // The h == 1 branch keeps Channel from dividing by zero.
        canvas.pen.color = h == 1 ? top
                                  : QColor(Channel(top.red(), bottom.red(), i, h),
                                           Channel(top.green(), bottom.green(), i, h),
                                           Channel(top.blue(), bottom.blue(), i, h));
        canvas.MoveTo(x1, y1 + i);
        canvas.LineTo(x2, y1 + i);
    }

    // The font is copied for every cell, so a family set through SetCellFontFamily takes effect at
    // the next paint; only the colour is forced to black.
    canvas.font = cellFont_;
    canvas.font.color = QColor(0, 0, 0);
    // The index is not range-checked, so callers must pass columns 0–1 and rows 1–15, as
    // paintEvent does. Column 1 is right-aligned to x2 - 5, for example 397 - 5 = 392.
    const QString& text = cells_[size_t(col)][size_t(row - 1)];
    // The text keeps 5 pixels from the painted part's left edge; in the first column that
    // part starts at the grid's edge, the widening lying outside the grid.
    if (col == 0)
        canvas.TextOut(std::max(x1, 0) + 5, y1 + 5, text);
    else
        TextRight(text, x2 - 5, y1 + 5, canvas);
}

// Lets the frame paint its border first, then composes the rules and cells in a white RGB32 image
// and copies it onto the widget in one step.
void TStatGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    // A frame with no room inside has nothing to paint.
    if (area.isEmpty())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    Canvas canvas(&image);
    // The grid rules come first; the cells then paint over them.
    canvas.pen.color = Palette::Silver;
    for (int col = 0; col < ColCount; ++col) {
        // The vertical rule after column c sits at c · 199 + 198, that is at x = 198 and x = 397.
        const int x = CellRect(col, 1).left() + DefaultColWidth;
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, area.height());
    }
    for (int row = 1; row <= RowCount; ++row) {
        // The horizontal rules fall at y = 24, 49, … 374, one below each row.
        const int y = CellRect(0, row).top() + DefaultRowHeight;
        canvas.MoveTo(0, y);
        canvas.LineTo(area.width(), y);
    }
    for (int row = 1; row <= RowCount; ++row)
        for (int col = 0; col < ColCount; ++col)
            SGDrawCell(col, row, CellRect(col, row), canvas);
    // The image was laid out from (0, 0), so it is placed at the contents rectangle's corner to
    // land inside the border.
    QPainter(this).drawImage(area.topLeft(), image);
}

TFStat::TFStat(ProgramState& program, ServiceSession& session, QWidget* parent)
    : DialogBase(parent, ClientWidth, ClientHeight, {Background::Stretched, true, true}),
      program_(program), session_(session) {
    // The window frees itself when closed, so each opening builds a new one and reads the counters
    // afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    CloseAfterRequests(program);

    image1_ = new PictureBox(this);
    image1_->setGeometry(5, 1, 48, 48);
    image2_ = new PictureBox(this);
    image2_->setGeometry(55, 5, 300, 40);

    sg_ = new TStatGrid(this);
    sg_->setGeometry(5, 50, 400, 378);

    label1_ = new QLabel(this);
    label1_->setGeometry(5, 435, 400, 25);
    label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1_->setWordWrap(true);
    label1_->setTextFormat(Qt::PlainText);
    QPalette palette = label1_->palette();
    palette.setColor(QPalette::WindowText, Palette::Blue);
    label1_->setPalette(palette);

    button2_ = new TZarnSuperButton(this);
    button2_->setGeometry(5, 465, 400, 45);
    button2_->setCursor(Qt::PointingHandCursor);
    ApplySkin(button2_, NavyCommandSkin);
    connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });

    button1_ = AddOkButton({5, 515, 400, 45});
    ApplySkin(button1_, NavyCommandSkin);

    // Both columns of 198 and their rules fit inside the border only one pixel wider.
    sg_->resize(sg_->width() + 1, sg_->height());

    // The icon's picture first gets the part of the background it covers, and the icon is drawn
    // over that, so the icon sits on the same background the window shows around it.
    DrawStretchedBackground(*image1_);
    image1_->GetCanvas().Draw(0, 0, LoadPngResource(QStringLiteral("Stat48")).ToImage());
}

QString TFStat::Cell(int col, int row) const {
    return sg_->Cells(col, row);
}

void TFStat::FormShow() {
    sg_->SetCellFontFamily(Palette::ComicSans);
    label1_->setFont(LayoutFont(Palette::ComicSans, 20, true));
    button1_->setFont(LayoutFont(Palette::ComicSans, 24));
    button2_->setFont(LayoutFont(Palette::ComicSans, 24));

    setWindowTitle(W(WStatistics));
    label1_->setText(W(WStatisticSince));
    ShrinkFontToFit(label1_); // measured for the English text
    button2_->setText(W(WILikeThisGame));

    const QString counters[] = {W(WNumberOfStarts), W(WNumberOfUniqueStarts), W(WLikes),
                                W(WLastLike)};
    // Rows 1–4 get the four counter captions with a colon. Rows 5–15 get the eleven score ranges
    // of RangeTexts, at index row - 5.
    for (int row = 1; row <= 4; ++row)
        sg_->SetCells(0, row, counters[row - 1] + QLatin1Char(':'));
    for (int row = 5; row <= TStatGrid::RowCount; ++row)
        sg_->SetCells(0, row, QString::fromLatin1(RangeTexts[row - 5]));
    // The column is emptied before the read, so a failed read leaves only the no-connection text
    // in row 1 and blank values below it.
    sg_->ClearColumn(1);

    TZarnStat stat;
    // On success each counter goes to its own row: Stat1–Stat3 as numbers, Stat4 as text converted
    // from the single-byte encoding, and StatX[0..10] into rows 5–15.
    if (session_.StatRead(stat)) {
        sg_->SetCells(1, 1, QString::number(stat.Stat1));
        sg_->SetCells(1, 2, QString::number(stat.Stat2));
        sg_->SetCells(1, 3, QString::number(stat.Stat3));
        sg_->SetCells(1, 4, FromAnsi(stat.Stat4));
        for (int row = 5; row <= TStatGrid::RowCount; ++row)
            sg_->SetCells(1, row, QString::number(stat.StatX[size_t(row - 5)]));
    } else {
        sg_->SetCells(1, 1, W(WNoConnect));
    }

    // Once a like is stored in the settings, the button stays disabled in every later opening.
    button2_->setEnabled(!program_.SettingsValues.Liked);

    DrawTitle();
}

// Repaints the title picture from scratch: first the background part, then the shadowed caption
// across the picture's full width. Drawing it again therefore does not stack text.
void TFStat::DrawTitle() {
    DrawStretchedBackground(*image2_);
    Canvas& canvas = image2_->GetCanvas();
    canvas.font.family = Palette::ComicSans;
    canvas.font.height = 40;
    canvas.font.bold = false;
    canvas.font.italic = false;
    canvas.brush.clear = true;
    TextShadow(QStringLiteral("WORLD STATS"), 0, image2_->width(), 1, canvas, Palette::Blue, 'c');
    image2_->update();
}

// Sends one like under the player's nick. If the nick is the placeholder "Incognito", the player
// is asked until the entry passes the field check in mode 1. The result is cut to 12 characters
// and stored in the settings before the request is sent.
void TFStat::Button2Click() {
    PlayClickSound();
    Settings& settings = program_.SettingsValues;
    QString nick = settings.Nick;
    if (nick == QLatin1String("Incognito")) {
        // A cancelled box keeps the proposed nick, which passes the check.
        do
            nick = Modal::InputBox(W(WNick), W(WNick), settings.Nick).value_or(settings.Nick);
        while (CheckFieldText(ToAnsi(nick), 1) == ftInvalid);
    }
    settings.Nick = nick.left(12);

    // If the request fails, the method returns with the button still enabled, so the like can be
    // tried again; the nick chosen above stays in memory but is not written to the file.
    if (!session_.StatLike(settings.Nick))
        return;
    button2_->setEnabled(false);
    // An empty cell (the counters could not be read) counts as no likes yet.
    sg_->SetCells(1, 3, QString::number(sg_->Cells(1, 3).toLongLong() + 1));
    // Row 4 now shows the nick just sent as the last like, with no new read from the service.
    sg_->SetCells(1, 4, settings.Nick);
    // Writing Liked to the file is what disables the button when FormShow runs in later openings.
    settings.Liked = true;
    WriteSettings(settings);
}
