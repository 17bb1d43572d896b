/*
 * Paints the account window's second and third tabs, the member's game results and the club's top
 * ten, as bordered gradient tables on the tab picture. Each table's column edges come from a stop
 * list. Each cell border reaches one pixel past its right stop, so adjacent cells share a line.
 * Ratings in both tables use one format, with a comma and at least three decimals. Each tab's
 * refresh button rereads its data before repainting; the results tab does so only when logged in.
 */
#include "club/results_tabs.h"

#include "club/tab_drawing.h"
#include "online/club_sequences.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/country_lists.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <cfenv>
#include <cmath>

namespace {

// In the results table, the label column runs from 10 to 350 and the value column from 350 to 692.
constexpr int ResultStops[] = {10, 350, 692};
// The top-ten columns are: place 10 to 50, nick 50 to 250, country 250 to 300, sex 300 to 350,
// city 350 to 550, and rating 550 to 692. TopColumns counts the gaps between these seven stops.
constexpr int TopStops[] = {10, 50, 250, 300, 350, 550, 692};
constexpr int TopColumns = 6;

// An unfilled cell border; right and bottom are excluded, so a cell ending one past the next
// one's start shares its border with it.
void CellBorder(int x1, int y1, int x2, int y2, Canvas& canvas) {
    canvas.pen.color = Palette::Maroon;
    canvas.pen.width = 1;
    canvas.brush.clear = true;
    canvas.Rectangle(x1, y1, x2, y2);
}

} // namespace

QString FormatRating(double rating) {
    // Halves to even, whatever rounding mode someone left behind.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // Scaling by 1000 before nearbyint keeps three decimals, and the caller's rounding mode is
    // restored straight after.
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
    // Only a shorter fraction is padded; for example, "2,5" becomes "2,500".
    return decimals >= 3 ? text : text + QString(3 - decimals, QLatin1Char('0'));
}

ResultsTab::ResultsTab(ProgramState& program, ServiceSession& session)
    : ClubTab(program, session), buttonRef2_(AddRefreshButton(325, 400)) {
    buttonRef2_->setObjectName(QStringLiteral("ButtonRef2"));
    connect(buttonRef2_, &QPushButton::clicked, this, &ResultsTab::ButtonRef2Click);
}

void ResultsTab::refresh() {
    PictureBox* image = Image();
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    SetTabFont(canvas, 36);
    TextShadow(W(WInfoAboutGames), 10, 692, 10, canvas, Palette::Yellow, 'c');

    SetTabFont(canvas, 30);
    const QString colon = QStringLiteral(":");
    const QString labels[] = {W(WGame),  W(WPlayer),      W(WRating),
                              W(WPlace), W(WPlayedGames), W(WMyBestScore)};
    // Draws six 55-pixel bands from y 60, alternating yellow and red. Each band gets a label cell
    // and a value cell, whose borders reach one pixel lower so that rows share lines.
    for (int i = 0; i < 6; ++i) {
        const int top = 60 + 55 * i;
        PaintGradient(i % 2 ? Palette::LightRed : Palette::LightYellow, Palette::White,
                      ResultStops[0], top, ResultStops[2], top + 55, canvas);
        CellBorder(ResultStops[0], top, ResultStops[1] + 1, top + 56, canvas);
        CellBorder(ResultStops[1], top, ResultStops[2] + 1, top + 56, canvas);
        TextShadow(labels[i] + colon, 20, 20, top + 12, canvas, Palette::Red, 'l');
    }

    // Values sit 12 pixels below their band's top, level with the labels, and are right-aligned at
    // x 682.
    const auto valueY = [](int row) { return 72 + 55 * row; };
    TextShadow(W(WProductName), 682, 682, valueY(0), canvas, Palette::Red, 'r');
    const ClubValues& club = program_.Club;
    // Row 0 always shows the product name. Without a game record, the five value rows show the
    // no-connection text. With a record but no nick or no login, they stay blank.
    if (!club.GameRecordOk) {
        for (int row = 1; row < 6; ++row)
            TextShadow(W(WNoConnect), ResultStops[1], ResultStops[2], valueY(row), canvas,
                       Palette::Red, 'c');
    } else if (!club.ClubUser.Nick.empty() && club.ClubState > ClubValues::NotLoggedIn) {
        const TZarnGame& game = club.ClubGame;
        // In row order these are the player's nick, the rating and the place, then Kon under
        // played games and Best under best score.
        const QString values[] = {FromAnsi(club.ClubUser.Nick), FormatRating(game.Rating),
                                  QString::number(game.Place), QString::number(game.Kon),
                                  QString::number(game.Best)};
        for (int row = 1; row < 6; ++row)
            TextShadow(values[row - 1], 682, 682, valueY(row), canvas, Palette::Red, 'r');
    }
    DrawPlatformBadges(canvas);
    image->update();
}

void ResultsTab::ButtonRef2Click() {
    PlayClickSound();
    // When not logged in, the button only repaints what is already in memory.
    if (program_.Club.ClubState > ClubValues::NotLoggedIn)
        ClubSequences(session_, program_.Club).ReadGameRecord();
    refresh();
}

TopTenTab::TopTenTab(ProgramState& program, ServiceSession& session)
    : ClubTab(program, session), buttonRef3_(AddRefreshButton(325, 400)) {
    buttonRef3_->setObjectName(QStringLiteral("ButtonRef3"));
    connect(buttonRef3_, &QPushButton::clicked, this, &TopTenTab::ButtonRef3Click);
}

void TopTenTab::refresh() {
    PictureBox* image = Image();
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    SetTabFont(canvas, 36);
    TextShadow(W(WTop10Rated), 10, 692, 10, canvas, Palette::Yellow, 'c');

    SetTabFont(canvas, 20);
    // Draws one header band plus one band per entry, each 30 pixels high from y 60. The header
    // band is red, and the entries alternate green and yellow.
    for (int i = 0; i <= ClubTopCount; ++i) {
        const int top = 60 + 30 * i;
        const QColor& topColour =
            i == 0 ? Palette::LightRed : (i % 2 ? Palette::LightGreen : Palette::LightYellow);
        PaintGradient(topColour, Palette::White, TopStops[0], top, TopStops[TopColumns], top + 30,
                      canvas);
        for (int c = 0; c < TopColumns; ++c)
            CellBorder(TopStops[c], top, TopStops[c + 1] + 1, top + 31, canvas);
    }

    const QString header[TopColumns] = {
        QStringLiteral("№"), W(WNick), QStringLiteral("C"), W(WSex), W(WCity), W(WRating)};
    for (int c = 0; c < TopColumns; ++c)
        TextShadow(header[c], TopStops[c], TopStops[c + 1], 65, canvas, Palette::Red, 'c');

    const ClubValues& club = program_.Club;
    for (int i = 1; i <= ClubTopCount; ++i) {
        const int y = 65 + 30 * i;
        // After a failed read, each entry row shows the no-connection text in the nick column and
        // nothing else.
        if (!club.Top10Ok) {
            TextShadow(W(WNoConnect), TopStops[1], TopStops[2], y, canvas, Palette::Red, 'c');
            continue;
        }
        const TZarnTop10& row = club.ClubTop10[size_t(i - 1)];
        if (row.Nick.empty())
            continue; // fewer than ten members with results
        TextShadow(QString::number(i) + QStringLiteral("."), TopStops[0], TopStops[1], y, canvas,
                   Palette::Red, 'c');
        TextShadow(FromAnsi(row.Nick), 55, 55, y, canvas, Palette::Red, 'l');
        // Texts sit 5 pixels below each band's top, while the flag and the sex icon sit 10 and 8
        // pixels below it.
        DrawCountryFlag(FromAnsi(row.Country), 268, 70 + 30 * i, canvas);
        DrawSexIcon(FromAnsi(row.Sex), 318, 68 + 30 * i, canvas);
        TextShadow(FromAnsi(row.City), 355, 355, y, canvas, Palette::Red, 'l');
        TextShadow(FormatRating(row.Rating), 687, 687, y, canvas, Palette::Red, 'r');
    }
    DrawPlatformBadges(canvas);
    image->update();
}

void TopTenTab::ButtonRef3Click() {
    PlayClickSound();
    ClubValues& club = program_.Club;
    // The top ten is reread whatever the login state, and the flag takes the read's result, so a
    // failed read repaints every entry row as no connection.
    club.Top10Ok = session_.ClubReadTop10(club.ClubTop10);
    refresh();
}
