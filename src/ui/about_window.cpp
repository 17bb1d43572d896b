/*
 * Builds and runs the about dialog. The constructor lays out every picture, label, link, animation
 * and the "Ok" button at fixed positions in the 436 by 395 client area. FormShow runs on each
 * showing, before the window appears. It sets fonts and the current language's texts, draws the
 * pictures over the shared dialog background, starts both animations and picks one of two site
 * addresses. The two link handlers open the site or a mail message. FormClose stops the animations
 * again, so every showing starts them afresh.
 */
#include "ui/about_window.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "core/random.h"
#include "core/statistics.h"
#include "platform/ansi_text.h"
#include "platform/click_label.h"
#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/skinned_button.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QFrame>
#include <QLabel>
#include <QUrl>

#include <functional>

namespace {

// Deciphers with the endpoint key, then converts the ANSI bytes to a QString.
QString Decipher(const char* enciphered) {
    return FromAnsi(CipherDecode(enciphered, kEndpointKey));
}

// Only the palette's WindowText role changes, so the label keeps every other colour of its parent.
void SetTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A centred, top-aligned plain-text label owned by parent, so text is never read as rich text.
QLabel* MakeLabel(QWidget* parent, const QRect& geometry, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    SetTextColor(label, color);
    return label;
}

// Same layout as MakeLabel, plus the hand cursor; the caller sets onClick.
ClickLabel* MakeLink(QWidget* parent, const QRect& geometry, const QColor& color) {
    auto* label = new ClickLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    SetTextColor(label, color);
    return label;
}

} // namespace

// Widgets created with panel1_ as parent take coordinates inside that panel, not the dialog.
TFormAbout::TFormAbout(QWidget* parent) : DialogBase(parent, 436, 395) {

    image1_ = new PictureBox(this);
    image1_->setGeometry(64, 5, 48, 48);
    imageCap_ = new PictureBox(this);
    imageCap_->setGeometry(180, 10, 250, 38);
    image2_ = new PictureBox(this);
    image2_->setGeometry(5, 108, 170, 210);
    image3_ = new PictureBox(this);
    image3_->setGeometry(60, 323, 64, 64);

    // The four ordinary labels; label07_ wraps because the thanks text can take several lines in
    // its 50-pixel height.
    label01_ = MakeLabel(this, {5, 60, 170, 20}, Palette::Blue);
    label02_ = MakeLabel(this, {5, 75, 170, 20}, Palette::Red);
    label06_ = MakeLabel(this, {180, 130, 255, 15}, Palette::Navy);
    label07_ = MakeLabel(this, {181, 145, 255, 50}, Palette::Blue);
    label07_->setWordWrap(true);

    panel1_ = new QFrame(this);
    panel1_->setGeometry(180, 200, 251, 126);
    panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1_->setLineWidth(2);
    panel1_->setAutoFillBackground(true);

    label08_ = MakeLabel(panel1_, {5, 35, 241, 20}, Palette::Navy);
    auto* site = MakeLink(panel1_, {5, 50, 241, 15}, Palette::Blue);
    // The handler is attached through the ClickLabel pointer before it is stored as a plain
    // QLabel.
    site->onClick = [this] { LabelSiteClick(); };
    labelSite_ = site;
    label09_ = MakeLabel(panel1_, {100, 81, 111, 20}, Palette::Maroon);
    auto* mail = MakeLink(panel1_, {100, 96, 111, 15}, Palette::Red);
    mail->onClick = [this] { LabelMailClick(); };
    labelMail_ = mail;
    // The mail address is set once here, while the site address is picked anew at every showing.
    labelMail_->setText(Decipher(kMailAddressEnc));

    // Both animations are loaded here but run only between FormShow and FormClose.
    rxGIFAn1_ = new GifPlayer(panel1_);
    rxGIFAn1_->setGeometry(60, 5, 130, 28);
    rxGIFAn1_->LoadFromResource(QStringLiteral("AboutAnim1"));
    rxGIFAn2_ = new GifPlayer(panel1_);
    rxGIFAn2_->setGeometry(56, 78, 35, 35);
    rxGIFAn2_->LoadFromResource(QStringLiteral("AboutAnim2"));

    auto* bevel = new QFrame(this);
    bevel->setGeometry(0, 58, 435, 2);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    // The button is wired to DialogBase::OkClick, which plays the click sound and closes the
    // dialog.
    button1_ = AddOkButton({180, 340, 250, 45});
}

void TFormAbout::FormShow() {
    // Fonts are set at every showing, before the texts, so ShrinkFontToFit below starts from the
    // full 16-point size each time.
    QFont labelFont = LayoutFont(Palette::ComicSans, 16, true);
    for (QLabel* label :
         {label01_, label02_, label06_, label07_, label08_, label09_, labelSite_, labelMail_})
        label->setFont(labelFont);
    // The links get the same font with an underline; they are left out of the shrinking below.
    QFont linkFont = labelFont;
    linkFont.setUnderline(true);
    labelSite_->setFont(linkFont);
    labelMail_->setFont(linkFont);
    button1_->setFont(LayoutFont(Palette::ComicSans, 24));
    // The panel fills its background (set in the constructor) with this light cyan.
    QPalette panelPalette = panel1_->palette();
    panelPalette.setColor(QPalette::Window, QColor(210, 240, 240));
    panel1_->setPalette(panelPalette);
    rxGIFAn1_->Start();
    rxGIFAn2_->Start();

    setWindowTitle(W(WAbout));
    // Shows "V " followed by the built-in version text.
    label01_->setText(QStringLiteral("V ") + QLatin1String(VersionText));
    label02_->setText(W(WReleaseDate));
    label06_->setText(W(WSpecialThanks));
    label07_->setText(W(WThanksToAuthors));
    label08_->setText(W(WOfficialSite));
    label09_->setText(W(WEMail));
    // The layout's label sizes were measured for the English texts.
    for (QLabel* label : {label01_, label02_, label06_, label07_, label08_, label09_})
        ShrinkFontToFit(label);

    // Each picture is drawn over the same dialog background that the window paints behind it.
    const QImage& background = DialogBackground();
    // Language 1 takes the CapRUS title and every other value takes CapENG; the title is scaled to
    // the 250 by 38 box first.
    PngPicture title =
        LoadPngResource(LanguageIndex() == 1 ? QStringLiteral("CapRUS") : QStringLiteral("CapENG"));
    ScalePng(title, imageCap_->width(), imageCap_->height());
    DrawOverBackground(*imageCap_, background, title.ToImage());
    DrawOverBackground(*image1_, background, LoadPngResource(QStringLiteral("Icon48")).ToImage());
    DrawOverBackground(*image2_, background, LoadPngResource(QStringLiteral("AboutPic")).ToImage());
    DrawOverBackground(*image3_, background, LoadPngResource(QStringLiteral("Logo")).ToImage());

    // If Rng::Random(2) returns 0 the first address is shown, otherwise the second; the click
    // handler opens whichever text is shown.
    labelSite_->setText(Decipher(Rng::Random(2) == 0 ? kSiteAddress1Enc : kSiteAddress2Enc));
}

void TFormAbout::LabelSiteClick() {
    PlayClickSound();
    // Opens exactly the text the link label shows.
    OpenWebAddress(labelSite_->text());
}

void TFormAbout::LabelMailClick() {
    PlayClickSound();
    // The subject is percent-encoded from UTF-8, so its bytes are plain ASCII and fromLatin1 keeps
    // them unchanged; the body is a single encoded carriage return.
    const QString address =
        QStringLiteral("mailto:") + labelMail_->text() + QStringLiteral("?subject=") +
        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(kMailSubject))) +
        QStringLiteral("&body=%0d");
    // Only a false result from OpenWebAddress brings up the message box.
    if (!OpenWebAddress(address, true))
        Modal::MessageBox(QStringLiteral("Auto method failed."));
}

void TFormAbout::FormClose() {
    // Stopping here pairs with the Start calls in FormShow.
    rxGIFAn1_->Stop();
    rxGIFAn2_->Stop();
}
