/*
 * Drives the main window's side panel. The constructor connects each present icon to its handler,
 * and each click is dropped while the game reports busy. ShowChampionScroll switches which figure
 * animates, redraws the scroll with the name shrunk to fit and the score beneath it, then repaints
 * the icons and the account lamp. The click handlers open modal windows, show notices, run a save
 * dialog and download, or open a web address. The links given to SetLinks decide whether the store
 * icon is shown and whether a download is offered.
 */
#include "game/side_panel.h"

#include "build_settings.h"
#include "club/account_window.h"
#include "club/stat_window.h"
#include "club/world_top_ten_view.h"
#include "core/cipher.h"
#include "core/random.h"
#include "core/rules.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/gif_player.h"
#include "platform/http_client.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "state/program_state.h"
#include "ui/dialog_base.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/sounds.h"
#include "ui/words.h"

namespace {

const QColor Maroon(128, 0, 0);

void Click() {
    PlayClickSound();
}

void DrawIcon(PictureBox* icon, const QString& resource) {
    if (icon)
        DrawOverBackground(*icon, MainBackground(), LoadPngResource(resource).ToImage());
}

void SetScrollFont(Canvas& canvas, int height) {
    // The clear brush lets the text go straight onto the scroll picture, with no box behind it.
    canvas.brush.clear = true;
    canvas.font.family = QStringLiteral("Comic Sans MS");
    canvas.font.color = Maroon;
    canvas.font.bold = true;
    canvas.font.italic = true;
    canvas.font.underline = false;
    canvas.font.height = height;
}

QString QuotedProductName() {
    return QLatin1Char('"') + W(WProductName) + QLatin1Char('"');
}

} // namespace

SidePanel::SidePanel(const SidePanelControls& controls, ProgramState& program,
                     ServiceSession& session, const GameState* game, QObject* parent)
    : QObject(parent), c_(controls), program_(program), session_(session), game_(game) {
    // Each icon is paired with its handler; missing icons are skipped.
    const std::pair<PictureBox*, void (SidePanel::*)()> handlers[] = {
        {c_.ImageWT, &SidePanel::ImageWTClick}, {c_.ImageAn, &SidePanel::ImageAnClick},
        {c_.ImageGP, &SidePanel::ImageGPClick}, {c_.ImageSt, &SidePanel::ImageStClick},
        {c_.ImageHp, &SidePanel::ImageHpClick}, {c_.ImAc, &SidePanel::ImAcClick},
        {c_.ImName, &SidePanel::ImNameClick}};
    for (auto [icon, handler] : handlers)
        if (icon)
            connect(icon, &PictureBox::Clicked, this, [this, handler = handler] {
                // The busy flag is read at click time, so a move that starts after the connection
                // still blocks the click.
                if (!game_ || !game_->Busy)
                    (this->*handler)();
            });
}

void SidePanel::SetLinks(const QString& downloadLink, const QString& storeLink) {
    downloadLink_ = downloadLink;
    storeLink_ = storeLink;
}

int SidePanel::ScrollNameHeight(const QString& name) const {
    // The text is measured on a 1x1 scratch image. The height drops by one from 20 until the name
    // fits 100 pixels or the height reaches 1.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    Canvas canvas(&scratch);
    int height = ScrollFontHeight;
    SetScrollFont(canvas, height);
    while (height > 1 && canvas.TextWidth(name) > ScrollNameWidth)
        SetScrollFont(canvas, --height);
    return height;
}

void SidePanel::ShowChampionScroll(bool playerIsMale, const QString& name,
                                   const QString& scoreText) {
    // The figures are switched only when both exist; the scroll text is drawn either way.
    if (c_.RxGIFAn1 && c_.RxGIFAn2) {
        GifPlayer* shown = playerIsMale ? c_.RxGIFAn1 : c_.RxGIFAn2;
        GifPlayer* hidden = playerIsMale ? c_.RxGIFAn2 : c_.RxGIFAn1;
        // Each figure is decoded when it is first shown, not while the intro is up.
        if (!shown->HasAnimation())
            shown->LoadFromResource(playerIsMale ? QStringLiteral("Man") : QStringLiteral("Woman"));
        // The other figure is hidden and stopped, so only one animates.
        hidden->hide();
        hidden->Stop();
        shown->show();
        shown->Start();
    }

    if (c_.ImName) {
        // Redrawing the blank scroll first erases the previous name and score.
        DrawIcon(c_.ImName, QStringLiteral("Svitok3"));
        QString shownName = name;
        // Trailing spaces are cut but one character is always left: a name of three spaces becomes
        // a single space.
        while (shownName.size() > 1 && shownName.endsWith(QLatin1Char(' ')))
            shownName.chop(1);
        Canvas& canvas = c_.ImName->GetCanvas();
        SetScrollFont(canvas, ScrollNameHeight(shownName));
        TextCentered(shownName, 0, c_.ImName->width(), 7, canvas);
        SetScrollFont(canvas, ScrollFontHeight);
        // The score line always uses the full font height, whatever height the name needed.
        TextCentered(scoreText, 0, c_.ImName->width(), 23, canvas);
        c_.ImName->update();
    }

    DrawIcon(c_.ImageWT, QStringLiteral("Earth48"));
    DrawIcon(c_.ImageAn, QStringLiteral("Android"));
    DrawIcon(c_.ImageGP, QStringLiteral("GPlay48"));
    DrawIcon(c_.ImageSt, QStringLiteral("Stat48"));
    DrawIcon(c_.ImageHp, QStringLiteral("Help"));
    if (c_.ImageAn)
        c_.ImageAn->show();
    // The store icon shows only when there is a store link. The download icon always shows, and
    // without a link its click gives a notice.
    if (c_.ImageGP)
        c_.ImageGP->setVisible(!storeLink_.isEmpty());
    if (c_.ImageHp)
        c_.ImageHp->show();
    for (PictureBox* icon : {c_.ImageWT, c_.ImageAn, c_.ImageGP, c_.ImageSt, c_.ImageHp})
        if (icon)
            icon->update();

    ShowAccountLamp(program_.Club.ClubState);
}

void SidePanel::ShowAccountLamp(std::uint8_t clubState) {
    if (!c_.ImAc)
        return;
    static const char* const Lamps[] = {"LampR24", "LampY24", "LampG24"};
    static const Word* const Hints[] = {&WNotLoggedIn, &WGameNotOnRating, &WGameOnRating};
    // Club state 3 gives the green lamp, 2 the yellow one and any other value the red one; the
    // same index picks the hint.
    const int index = clubState == 3 ? 2 : clubState == 2 ? 1 : 0;
    DrawIcon(c_.ImAc, QStringLiteral("Account48"));
    // The lamp picture goes at x = 24, over the account icon just drawn.
    c_.ImAc->GetCanvas().Draw(24, 0, LoadPngResource(QString::fromLatin1(Lamps[index])).ToImage());
    c_.ImAc->SetHint(W(*Hints[index]));
    c_.ImAc->show();
    c_.ImAc->update();
}

void SidePanel::ImageWTClick() {
    Click();
    if (program_.WorldTopTenOpen) {
        Modal::Run(new TFormServerRead(program_, session_, DialogBase::MainWindow()));
        return;
    }
    Modal::MessageBox(W(WTopTenUnavailable));
}

QString SidePanel::DownloadFileName(const QString& link) {
    QString name = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
    // Only a plain file name: no folders, no hidden file.
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

QString SidePanel::DownloadFilter(const QString& link) {
    const QString extension = link.mid(link.lastIndexOf(QLatin1Char('.')) + 1);
    // For example, "x/game.apk" gives "apk|*.apk|".
    return extension + QStringLiteral("|*.") + extension + QLatin1Char('|');
}

void SidePanel::ImageAnClick() {
    Click();
    if (downloadLink_.isEmpty()) {
        ShowNotice(QuotedProductName() + QLatin1Char(' ') + W(WApkUnavailable));
        return;
    }
    const QString path = Modal::SaveFile(DownloadFileName(downloadLink_),
                                         DownloadFilter(downloadLink_), ProgramFolder());
    // An empty path means the dialog was cancelled, so nothing is downloaded.
    if (!path.isEmpty())
        DownloadToFile(downloadLink_, path);
}

void SidePanel::ImageGPClick() {
    Click();
    if (storeLink_.isEmpty()) {
        ShowNotice(QuotedProductName() + W(WOn) + W(WGooglePlayUnavailable));
        return;
    }
    OpenWebAddress(storeLink_);
}

void SidePanel::ImageStClick() {
    Click();
    Modal::Run(new TFStat(program_, session_, DialogBase::MainWindow()));
}

void SidePanel::ImageHpClick() {
    Click();
    // Each click picks one of the two help addresses at random and deciphers it before opening.
    const char* address = Rng::Random(2) == 0 ? kHelpAddress1Enc : kHelpAddress2Enc;
    OpenWebAddress(FromAnsi(CipherDecode(address, kEndpointKey)));
}

void SidePanel::ImAcClick() {
    Click();
    // The flag is cleared so the account window is not treated as opened at a new game.
    program_.OpenedAtNewGame = false;
    Modal::Run(new TFAcc1(program_, session_, DialogBase::MainWindow()));
    // The lamp is redrawn after the modal window returns, since the club state may have changed
    // while it was open.
    ShowAccountLamp(program_.Club.ClubState);
}

void SidePanel::ApplyLanguageTexts() {
    auto setHint = [](PictureBox* icon, const QString& hint) {
        if (icon)
            icon->SetHint(hint);
    };
    const QString quote = QStringLiteral("\"");
    setHint(c_.ImageWT, QStringLiteral("World Top Ten"));
    // The download is the English-named package in both languages.
    setHint(c_.ImageAn, W(WDownload) + QStringLiteral(" ") + quote + W(WProductName, 0) +
                            QStringLiteral(".apk") + quote);
    setHint(c_.ImageGP, quote + W(WProductName) + quote + W(WOn) + QStringLiteral("Google Play!"));
    setHint(c_.ImageSt, W(WStatistics));
    setHint(c_.ImageHp, W(WHelp));
}
