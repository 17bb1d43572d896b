/*
 * Paints the fifth and sixth tabs of the account window from the club values: the member's own
 * profile and the chairman's. Both tabs draw a framed photo and one gradient band per profile
 * field. Each band's icon is loaded once and cached at a fixed size. The member's texts show only
 * after login, and the member's button opens the profile editor, then rereads the chairman before
 * repainting. The chairman tab maps pointer positions to its twelve contact rows, so the row
 * geometry in refresh and in the hit tests must stay in step.
 */
#include "club/profile_tabs.h"

#include "club/profile_window.h"
#include "club/tab_drawing.h"
#include "online/club_sequences.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "state/program_state.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QMap>

namespace {

// Odd bands are yellow and even bands are red, so neighbouring rows alternate.
const QColor& OddBand = Palette::LightYellow;
const QColor& EvenBand = Palette::LightRed;

constexpr int IconSize = 27;
constexpr int BandLeft = 260;
constexpr int BandRight = 700;
// Each band is 31 pixels high, and the chairman hit tests divide by this same height.
constexpr int RowHeight = 31;
// The chairman's rows start below the title.
constexpr int ChairmanTop = 40;
constexpr int ChairmanRows = 12;
// The chairman's rows are the profile's from "about" on; the names stand under the photo.
constexpr int ChairmanFirstField = 2;

// What a click on a chairman row does with its text.
enum class RowAction { Copy, Open };
// There is one entry per chairman row, indexed k-1, in ProfileFields order from ChairmanFirstField
// on, so the two lists must stay aligned.
constexpr RowAction ChairmanActions[ChairmanRows] = {
    RowAction::Copy, // about
    RowAction::Copy, // telephone
    RowAction::Copy, // e-mail
    RowAction::Open, // web site
    RowAction::Copy, // Skype
    RowAction::Open, // OK
    RowAction::Open, // VK
    RowAction::Copy, // Telegram
    RowAction::Open, // Facebook
    RowAction::Open, // Twitter
    RowAction::Open, // Instagram
    RowAction::Open, // YouTube
};

// The first request for a name loads the resource, scales it to 27 by 27 and stores it in a static
// map; later requests return the stored image.
const QImage& RowIcon(const char* name) {
    static QMap<QString, QImage> icons;
    const QString key = QString::fromLatin1(name);
    auto found = icons.find(key);
    if (found == icons.end()) {
        PngPicture icon = LoadPngResource(key);
        ScalePng(icon, IconSize, IconSize);
        found = icons.insert(key, icon.ToImage());
    }
    return *found;
}

void SetTextFont(Canvas& canvas, int height) {
    SetTabFont(canvas, height);
    canvas.font.color = Palette::Red;
}

// The frame is drawn after the photo and 20 pixels up and left of it, so it lies over the photo's
// edges.
void DrawPhotoBox(Canvas& canvas, int x, int y, const QImage& photo) {
    canvas.Draw(x, y, photo);
    canvas.Draw(x - 20, y - 20, ProfileFrame());
}

// A band with the icon of a profile row, its top at y; the text beside it when shown.
void DrawProfileRow(Canvas& canvas, int top, bool odd, const ProfileField& field,
                    const QString* text) {
    // The band runs from x 260 to 700 and fades to white; the icon sits 2 pixels below the band's
    // top and the text 4 pixels below.
    PaintGradient(odd ? OddBand : EvenBand, Palette::White, BandLeft, top, BandRight,
                  top + RowHeight, canvas);
    canvas.Draw(265, top + 2, RowIcon(field.icon));
    // A null text draws only the band and icon, which is what the About me tab does before login.
    if (text)
        TextShadow(*text, 300, 300, top + 4, canvas, Palette::Red, 'l');
}

} // namespace

AboutMeTab::AboutMeTab(ProgramState& program, ServiceSession& session)
    : ClubTab(program, session),
      buttonAva1_(MakeButton(this, {10, 364, 240, 45}, RedCommandSkin, 16)) {
    buttonAva1_->setObjectName(QStringLiteral("ButtonAva1"));
    buttonAva1_->setText(W(WRefresh));
    connect(buttonAva1_, &QPushButton::clicked, this, &AboutMeTab::ButtonAva1Click);
}

void AboutMeTab::refresh() {
    const ClubValues& club = program_.Club;
    // Any state above NotLoggedIn counts as logged in; both the button and the row texts depend on
    // it.
    const bool loggedIn = club.ClubState > ClubValues::NotLoggedIn;
    buttonAva1_->setEnabled(loggedIn);
    buttonAva1_->setText(W(WRefresh));

    PictureBox* image = Image();
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    DrawPhotoBox(canvas, 30, 50, ProfilePicture(club.OwnPhotoOk, club.OwnPhoto, club.ClubUser.Sex));

    SetTextFont(canvas, 22);
    // Field i goes at top 31*i-21, so the first band starts at y 10 and the fourteenth at y 413.
    for (int i = 1; i <= ProfileFieldCount; ++i) {
        const ProfileField& field = ProfileFields()[size_t(i - 1)];
        const QString text = FromAnsi(club.ClubUser.Info.*field.field);
        DrawProfileRow(canvas, RowHeight * i - 21, i % 2 == 1, field, loggedIn ? &text : nullptr);
    }
    image->update();
}

void AboutMeTab::ButtonAva1Click() {
    PlayClickSound();
    Modal::Run(new TFAcc2(program_, session_, window()));
    // The member may be the chairman.
    ClubSequences(session_, program_.Club).ReadChairman();
    // Repaints from the club values as they stand after the editor and the chairman reread.
    refresh();
}

ChairmanTab::ChairmanTab(ProgramState& program, ServiceSession& session)
    : ClubTab(program, session) {
    // Pointer events on the picture drive both the hand cursor and the row clicks.
    connect(Image(), &PictureBox::MouseMove, this, &ChairmanTab::ImageMouseMove);
    connect(Image(), &PictureBox::MouseUp, this, &ChairmanTab::ImageMouseUp);
}

void ChairmanTab::refresh() {
    const ClubValues& club = program_.Club;
    // The chairman's nick, city and sex come from the first top-ten entry; the other texts come
    // from ChairmanInfo.
    const TZarnTop10& chairman = club.ClubTop10[0];
    const TInfo14& info = club.ChairmanInfo;

    PictureBox* image = Image();
    Canvas& canvas = image->GetCanvas();
    PaintTabBackground(canvas);
    SetTextFont(canvas, 24);
    const QString quote = QStringLiteral("\"");
    // The title is centred across x 0 to 700 at y 10, above the first row's top of 40.
    TextShadow(W(WChairmanLine) + QStringLiteral(" ") + quote + W(WProductName) + quote, 0, 700, 10,
               canvas, Palette::Yellow, 'c');

    DrawPhotoBox(canvas, 30, 60,
                 ProfilePicture(club.ChairmanPhotoOk, club.ChairmanPhoto, chairman.Sex));

    SetTextFont(canvas, 22);
    // The four lines under the photo are 20 pixels apart from y 331: first name, last name, nick,
    // city.
    const std::string* underPhoto[] = {&info.Name1, &info.Name2, &chairman.Nick, &chairman.City};
    for (int line = 0; line < 4; ++line)
        TextShadow(FromAnsi(*underPhoto[line]), 10, 250, 331 + 20 * line, canvas, Palette::Red,
                   'c');

    // Rows k from 1 to 12 show the third to the fourteenth field, about to YouTube. Band tops are
    // at 31*k+9, so row 1 starts at y 40 and row 12 at y 381.
    for (int k = 1; k <= ChairmanRows; ++k) {
        const ProfileField& field = ProfileFields()[size_t(ChairmanFirstField + k - 1)];
        const QString text = FromAnsi(info.*field.field);
        DrawProfileRow(canvas, RowHeight * k + 9, k % 2 == 1, field, &text);
    }
    image->update();
}

// Finds the row from the offset below y 40. For example, y 71 gives offset 31, a boundary, so 0; y
// 72 gives offset 32, so row 2. Points left of 260, right of 700, at or above 40, or past row 12
// also give 0.
int ChairmanRowAt(int x, int y) {
    if (x < BandLeft || x > BandRight || y <= ChairmanTop)
        return 0;
    const int offset = y - ChairmanTop;
    const int k = offset / RowHeight + 1;
    if (offset % RowHeight == 0 || k > ChairmanRows)
        return 0;
    return k;
}

// Both bounds are inclusive, covering y 40 through 412 and x 260 through 700; unlike the row
// lookup, this test counts boundary pixels.
bool ChairmanHandAt(int x, int y) {
    return x >= BandLeft && x <= BandRight && y >= ChairmanTop &&
           y <= ChairmanTop + RowHeight * ChairmanRows;
}

void ChairmanTab::ImageMouseMove(int x, int y) {
    Image()->SetCursorShape(ChairmanHandAt(x, y) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The button is not checked, so a release of any button acts. Row k reads the same field index
// that refresh drew.
void ChairmanTab::ImageMouseUp(Qt::MouseButton, int x, int y) {
    const int k = ChairmanRowAt(x, y);
    if (k == 0)
        return;
    const ProfileField& field = ProfileFields()[size_t(ChairmanFirstField + k - 1)];
    // Another member's text: shown and copied as it is, opened only as a web address.
    const QString text = FromAnsi(program_.Club.ChairmanInfo.*field.field);
    // Copy rows put the text on the clipboard and confirm with a notice; Open rows pass the text
    // to the web opener with no notice.
    if (ChairmanActions[k - 1] == RowAction::Copy) {
        SetClipboardText(text);
        ShowNotice(W(WCopiedToClipboard));
    } else {
        OpenWebAddress(text);
    }
}
