/*
 * Builds and runs a modal notice: an attention icon, up to three one-line texts and an Ok button.
 * The constructor lays out the controls at the narrow width. FormShow then fills in the texts,
 * widens the window when any text is long, and hides the empty lines. The third line is a
 * clickable label that opens the link's address, and the window deletes itself when it is closed.
 */
#include "ui/notice_window.h"

#include "platform/click_label.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "ui/media.h"
#include "ui/palette.h"
#include "ui/sounds.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

// The client height, the same in both widths.
constexpr int ClientHeight = 90;

QLabel* MakeLabel(QWidget* parent, int left, int top) {
    auto* label = new QLabel(parent);
    label->move(left, top);
    // Plain text, so a text containing markup is shown exactly as it is.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TFormLink::TFormLink(const QString& text1, const QString& text2, const QString& link,
                     QWidget* parent)
    : DialogBase(parent, NarrowWidth, ClientHeight, {Background::None, true, true}), text1_(text1),
      text2_(text2), link_(link) {
    // ShowNotice relies on this, because it never deletes the window itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Attention"));

    image1_ = new PictureBox(this);
    image1_->setGeometry(5, 5, 48, 48);
    image1_->SetTransparent(true);
    image1_->SetPicture(LoadPngResource(QStringLiteral("Attention48")).ToImage());

    label1_ = MakeLabel(this, 59, 5);
    label2_ = MakeLabel(this, 59, 21);
    auto* link3 = new ClickLabel(this);
    link3->move(59, 37);
    link3->setTextFormat(Qt::PlainText);
    link3->setCursor(Qt::PointingHandCursor);
    QPalette palette = link3->palette();
    palette.setColor(QPalette::WindowText, Palette::Blue);
    link3->setPalette(palette);
    QFont font = link3->font();
    font.setUnderline(true);
    link3->setFont(font);
    link3->onClick = [this] { Label3Click(); };
    label3_ = link3;

    button1_ = new QPushButton(QStringLiteral("Ok"), this);
    // 390 is NarrowWidth less 5 px on each side. FormShow keeps that margin when it widens the
    // window.
    button1_->setGeometry(5, 58, 390, 27);
    button1_->setCursor(Qt::PointingHandCursor);
    button1_->setDefault(true);
    connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TFormLink::FormShow() {
    // The sizes are counted in UTF-16 units, so a text of 51 units switches the window to the
    // 620-pixel width.
    if (text1_.size() > WideAbove || text2_.size() > WideAbove || link_.size() > WideAbove) {
        setFixedSize(WideWidth, ClientHeight);
        button1_->resize(WideWidth - 10, button1_->height());
    }
    const std::pair<QLabel*, const QString*> labels[] = {
        {label1_, &text1_}, {label2_, &text2_}, {label3_, &link_}};
    for (auto [label, text] : labels) {
        label->setText(*text);
        label->adjustSize();
        // An empty text hides its line, so a notice without a link shows no blank blue line.
        label->setVisible(!text->isEmpty());
    }
}

void TFormLink::Label3Click() {
    OpenWebAddress(link_);
}

void TFormLink::Button1Click() {
    PlayClickSound();
    // Closing destroys the window because of WA_DeleteOnClose.
    close();
}

void ShowNotice(const QString& text1, const QString& text2, const QString& link) {
    auto* window = new TFormLink(text1, text2, link, DialogBase::MainWindow());
    Modal::Run(window);
}
