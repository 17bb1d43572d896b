#include "club/results_tabs.h"

#include "club/account_window.h"
#include "club/tab_drawing.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/country_lists.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QFont>

#include <cfenv>
#include <cmath>

namespace {

const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor Maroon(128, 0, 0);
const QColor LightRed(255, 100, 100);
const QColor LightYellow(255, 255, 100);
const QColor LightGreen(100, 255, 100);
const QColor White(255, 255, 255);
const QString ComicSans = QStringLiteral("Comic Sans MS");
const QString NoConnect = QStringLiteral("No Connect");

constexpr int ResultStops[] = {10, 350, 692};
constexpr int TopStops[] = {10, 50, 250, 300, 350, 550, 692};
constexpr int TopColumns = 6;

void SetFont(Canvas& canvas, int height) {
    canvas.font.family = ComicSans;
    canvas.font.height = height;
    canvas.font.bold = true;
    canvas.font.italic = false;
    canvas.brush.clear = true;
}

// An unfilled cell border; right and bottom are excluded, so a cell ending one past the next
// one's start shares its border with it.
void CellBorder(int x1, int y1, int x2, int y2, Canvas& canvas) {
    canvas.pen.color = Maroon;
    canvas.pen.width = 1;
    canvas.brush.clear = true;
    canvas.Rectangle(x1, y1, x2, y2);
}

} // namespace

QString FormatRating(double rating) {
    // Halves to even, whatever rounding mode someone left behind.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(rating * 1000.0) / 1000.0;
    std::fesetround(mode);
    rounded += 0.0; // no "-0"
    // QString::number ignores the locale: the point is always a point here.
    QString text = QString::number(rounded, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return text + QStringLiteral(",000");
    const qsizetype decimals = text.size() - comma - 1;
    return decimals >= 3 ? text : text + QString(3 - decimals, QLatin1Char('0'));
}

TZarnSuperButton* MakeRefreshButton(QWidget* page, int x, int y) {
    auto* button = new TZarnSuperButton(page);
    ApplySkin(button, ClubAlwaysOnSkin);
    button->setGeometry(x, y, 54, 45);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(LayoutFont(ComicSans, 16));
    button->setAutoDefault(false);
    button->SetGlyph(LoadPngResource(QStringLiteral("Refresh24")).ToImage());
    button->SetLayout(TButtonLayout::blGlyphBottom);
    button->setToolTip(W(WRefresh));
    return button;
}

void PaintResultsTab(TFAcc1& window) {
    PictureBox* image = window.ImageN(TFAcc1::TabResults);
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    SetFont(canvas, 36);
    TextShadow(W(WInfoAboutGames), 10, 692, 10, canvas, Yellow, 'c');

    SetFont(canvas, 30);
    const QString colon = QStringLiteral(":");
    const QString labels[] = {W(WGame),  W(WPlayer),      W(WRating),
                              W(WPlace), W(WPlayedGames), W(WMyBestScore)};
    for (int i = 0; i < 6; ++i) {
        const int top = 60 + 55 * i;
        PaintGradient(i % 2 ? LightRed : LightYellow, White, ResultStops[0], top, ResultStops[2],
                      top + 55, canvas);
        CellBorder(ResultStops[0], top, ResultStops[1] + 1, top + 56, canvas);
        CellBorder(ResultStops[1], top, ResultStops[2] + 1, top + 56, canvas);
        TextShadow(labels[i] + colon, 20, 20, top + 12, canvas, Red, 'l');
    }

    const auto valueY = [](int row) { return 72 + 55 * row; };
    TextShadow(W(WProductName), 682, 682, valueY(0), canvas, Red, 'r');
    const ClubValues& club = window.Program().Club;
    if (!club.GameRecordOk) {
        for (int row = 1; row < 6; ++row)
            TextShadow(NoConnect, ResultStops[1], ResultStops[2], valueY(row), canvas, Red, 'c');
    } else if (!club.ClubUser.Nick.empty() && club.ClubState > ClubValues::NotLoggedIn) {
        const TZarnGame& game = club.ClubGame;
        const QString values[] = {FromAnsi(club.ClubUser.Nick), FormatRating(game.Rating),
                                  QString::number(game.Place), QString::number(game.Kon),
                                  QString::number(game.Best)};
        for (int row = 1; row < 6; ++row)
            TextShadow(values[row - 1], 682, 682, valueY(row), canvas, Red, 'r');
    }
    DrawPlatformBadges(canvas);
    image->update();
}

void PaintTopTenTab(TFAcc1& window) {
    PictureBox* image = window.ImageN(TFAcc1::TabTopTen);
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    SetFont(canvas, 36);
    TextShadow(W(WTop10Rated), 10, 692, 10, canvas, Yellow, 'c');

    SetFont(canvas, 20);
    for (int i = 0; i <= ClubTopCount; ++i) {
        const int top = 60 + 30 * i;
        const QColor& topColour = i == 0 ? LightRed : (i % 2 ? LightGreen : LightYellow);
        PaintGradient(topColour, White, TopStops[0], top, TopStops[TopColumns], top + 30, canvas);
        for (int c = 0; c < TopColumns; ++c)
            CellBorder(TopStops[c], top, TopStops[c + 1] + 1, top + 31, canvas);
    }

    const QString header[TopColumns] = {
        QStringLiteral("№"), W(WNick), QStringLiteral("C"), W(WSex), W(WCity), W(WRating)};
    for (int c = 0; c < TopColumns; ++c)
        TextShadow(header[c], TopStops[c], TopStops[c + 1], 65, canvas, Red, 'c');

    const ClubValues& club = window.Program().Club;
    for (int i = 1; i <= ClubTopCount; ++i) {
        const int y = 65 + 30 * i;
        if (!club.Top10Ok) {
            TextShadow(NoConnect, TopStops[1], TopStops[2], y, canvas, Red, 'c');
            continue;
        }
        const TZarnTop10& row = club.ClubTop10[size_t(i - 1)];
        if (row.Nick.empty())
            continue; // fewer than ten members with results
        TextShadow(QString::number(i) + QStringLiteral("."), TopStops[0], TopStops[1], y, canvas,
                   Red, 'c');
        TextShadow(FromAnsi(row.Nick), 55, 55, y, canvas, Red, 'l');
        DrawCountryFlag(FromAnsi(row.Country), 268, 70 + 30 * i, canvas);
        DrawSexIcon(FromAnsi(row.Sex), 318, 68 + 30 * i, canvas);
        TextShadow(FromAnsi(row.City), 355, 355, y, canvas, Red, 'l');
        TextShadow(FormatRating(row.Rating), 687, 687, y, canvas, Red, 'r');
    }
    DrawPlatformBadges(canvas);
    image->update();
}

void ButtonRef2Click(TFAcc1& window) {
    PlayClickSound();
    if (window.Program().Club.ClubState > ClubValues::NotLoggedIn)
        window.ReadGameRecord(false);
    window.PaintResultsTab();
}

void ButtonRef3Click(TFAcc1& window) {
    PlayClickSound();
    ClubValues& club = window.Program().Club;
    club.Top10Ok = window.Session().ClubReadTop10(club.ClubTop10);
    window.PaintTopTenTab();
}

void InstallResultsTabs(TFAcc1& window) {
    TZarnSuperButton* ref2 = MakeRefreshButton(window.TabSheet(TFAcc1::TabResults), 325, 400);
    ref2->setObjectName(QStringLiteral("ButtonRef2"));
    TZarnSuperButton* ref3 = MakeRefreshButton(window.TabSheet(TFAcc1::TabTopTen), 325, 400);
    ref3->setObjectName(QStringLiteral("ButtonRef3"));
    TFAcc1* w = &window;
    QObject::connect(ref2, &QPushButton::clicked, w, [w] { ButtonRef2Click(*w); });
    QObject::connect(ref3, &QPushButton::clicked, w, [w] { ButtonRef3Click(*w); });
    window.SetTabPainter(TFAcc1::TabResults, [w] { PaintResultsTab(*w); });
    window.SetTabPainter(TFAcc1::TabTopTen, [w] { PaintTopTenTab(*w); });
}
