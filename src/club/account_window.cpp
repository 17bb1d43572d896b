/*
 * Builds the club window: a status icon, a title strip and a six-page tab widget, each page a
 * ClubTab kept in tabs_ by its position. FormCreate reads the club values and loads the
 * background. FormShow fits the page control, draws the icon and title, shows the stored country
 * and captions, then refreshes the current tab. TabSheet, ImageN and ShowTab number tabs from 1,
 * while the tab widget counts from 0. A language change while visible redraws the title, captions
 * and current tab.
 */
#include "club/account_window.h"

#include "club/account_tab.h"
#include "club/profile_tabs.h"
#include "club/results_tabs.h"
#include "club/tab_drawing.h"
#include "club/zarns_tab.h"
#include "online/club_sequences.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

#include <QEvent>
#include <QPainter>
#include <QTabWidget>

namespace {

constexpr int ClientWidth = 730;
constexpr int ClientHeight = 610;

// Uses the same state order as the account tab's star: RatedPlay and above, LoggedIn, and every
// other state each get a lamp.
QString StateLampName(std::uint8_t clubState) {
    if (clubState >= ClubValues::RatedPlay)
        return QStringLiteral("LampG24");
    return clubState == ClubValues::LoggedIn ? QStringLiteral("LampY24")
                                             : QStringLiteral("LampR24");
}

} // namespace

TFAcc1::TFAcc1(ProgramState& program, ServiceSession& session, QWidget* parent)
    : DialogBase(parent, ClientWidth, ClientHeight, Style{Background::None, true, true, true}),
      program_(program), session_(session) {
    // The window deletes itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    CloseAfterRequests(program);
    setFont(LayoutFont(Palette::Tahoma, 11));

    imageIco_ = new PictureBox(this);
    imageIco_->setGeometry(5, 5, 48, 48);
    imageCap_ = new PictureBox(this);
    imageCap_->setGeometry(58, 5, 605, 48);

    pageControl1_ = new QTabWidget(this);
    pageControl1_->setGeometry(5, 60, 710, 480);
    AddTab(tabSheet1_ = new AccountTab(program, session));
    // Made before the other tabs' controls, so the keyboard reaches "Ok" right after the
    // first tab's fields and before the controls of the tab shown.
    buttonOk_ = AddOkButton({5, 550, 710, 45});
    ApplySkin(buttonOk_, RedAlwaysOnSkin);
    buttonOk_->setFont(LayoutFont(Palette::ComicSans, 16));
    buttonOk_->setAutoDefault(false);
    AddTab(tabSheet2_ = new ResultsTab(program, session));
    AddTab(tabSheet3_ = new TopTenTab(program, session));
    AddTab(tabSheet4_ = new ZarnsTab(program, session));
    AddTab(tabSheet5_ = new AboutMeTab(program, session));
    AddTab(tabSheet6_ = new ChairmanTab(program, session));

    connect(tabSheet1_, &AccountTab::ClubStateChanged, this, &TFAcc1::ShowStatusIcon);
    connect(pageControl1_, &QTabWidget::currentChanged, this,
            [this](int index) { ShowTab(index + 1); });

    FormCreate();
}

TFAcc1::~TFAcc1() = default;

void TFAcc1::AddTab(ClubTab* tab) {
    // The slot is the count before this tab is added, so the first tab added sits in slot 0 and
    // the sixth in slot 5.
    tabs_[size_t(pageControl1_->count())] = tab;
    pageControl1_->addTab(tab, QString());
}

void TFAcc1::FormCreate() {
    ClubSequences(session_, program_.Club).ReadClub();
    pageControl1_->setCurrentIndex(0);
    background_ = LoadJpegResource(QStringLiteral("BGAccount"));
}

ClubTab* TFAcc1::TabSheet(int tab) const {
    // Numbers outside 1..TabCount give nullptr, which ImageN passes on and ShowTab skips. For
    // example, currentChanged with -1 (no current tab) becomes ShowTab(0), which does nothing.
    return tab >= 1 && tab <= TabCount ? tabs_[size_t(tab - 1)] : nullptr;
}

PictureBox* TFAcc1::ImageN(int tab) const {
    ClubTab* sheet = TabSheet(tab);
    return sheet ? sheet->Image() : nullptr;
}

void TFAcc1::FormShow() {
    FitPagesToPictures();
    ShowStatusIcon(program_.Club.ClubState);
    DrawTitleStrip();
    tabSheet1_->ShowStoredCountry();
    ApplyCaptions();
    ShowTab(pageControl1_->currentIndex() + 1);
}

void TFAcc1::FitPagesToPictures() {
    // How much of the page control the tab row and the frame take depends on the style; the
    // page control gives up what the pages have beyond the pictures, so they fill the tabs.
    const QSize page = tabSheet1_->size();
    // For example, pages 4 pixels wider and 6 taller than the pictures shrink the page control by
    // 4 and 6. Pages not yet sized, or already matching, leave it as it is.
    const QSize spare = page - QSize(TabPictureWidth, TabPictureHeight);
    if (!page.isEmpty() && !spare.isNull())
        pageControl1_->resize(pageControl1_->size() - spare);
}

void TFAcc1::ApplyCaptions() {
    setWindowTitle(W(WClubCaption));
    // Captions in tab order; "Top 10" and "Zarns" are not translated.
    const QString captions[TabCount] = {
        W(WMyAccount),           W(WMyResults), QStringLiteral("Top 10"),
        QStringLiteral("Zarns"), W(WAboutMe),   W(WTheChairman)};
    for (int i = 0; i < TabCount; ++i)
        pageControl1_->setTabText(i, captions[i]);
}

void TFAcc1::DrawTitleStrip() {
    imageCap_->EnsurePicture(imageCap_->width(), imageCap_->height());
    Canvas& canvas = imageCap_->GetCanvas();
    // The background is drawn shifted by the strip's position so it lines up with the window
    // background behind it. The icon does the same.
    canvas.Draw(-imageCap_->x(), -imageCap_->y(), background_);
    SetTabFont(canvas, 40);
    TextShadow(W(WClubCaption), 0, imageCap_->width(), 5, canvas, Palette::Yellow, 'c');
    imageCap_->update();
}

void TFAcc1::ShowStatusIcon(std::uint8_t clubState) {
    imageIco_->EnsurePicture(imageIco_->width(), imageIco_->height());
    Canvas& canvas = imageIco_->GetCanvas();
    canvas.Draw(-imageIco_->x(), -imageIco_->y(), background_);
    canvas.Draw(0, 0, LoadPngResource(QStringLiteral("Account48")).ToImage());
    // The state lamp sits at the top right of the 48-pixel account picture.
    canvas.Draw(24, 0, LoadPngResource(StateLampName(clubState)).ToImage());
    imageIco_->update();
}

void TFAcc1::ShowTab(int tab) {
    if (ClubTab* sheet = TabSheet(tab)) {
        // Each tab gets Shown before its refresh.
        sheet->Shown();
        sheet->refresh();
    }
}

void TFAcc1::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, background_);
}

void TFAcc1::changeEvent(QEvent* event) {
    // A hidden window is left alone, since FormShow draws all of this when it is shown. The base
    // class still receives every event.
    if (event->type() == QEvent::LanguageChange && isVisible()) {
        DrawTitleStrip();
        ApplyCaptions();
        ShowTab(pageControl1_->currentIndex() + 1);
    }
    DialogBase::changeEvent(event);
}
