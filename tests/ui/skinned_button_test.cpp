/*
 * Tests TZarnSuperButton by grabbing it to an image and checking pixels. Body rows are compared
 * with the recoloured row tables for each height, and the left end with the recoloured slice
 * resource. The caption colour is checked in each state, and so are the focus contour, the
 * one-pixel press shift, glyph placement, clicks and the OnDrawButton hook. The fixture puts a
 * 150x45 button in a 400x200 window. It uses a bold 24 px font without antialiasing, a yellow
 * caption and a lime hover colour, so caption pixels have exact colours.
 */
#include "ui/skinned_button.h"

#include "platform/resources.h"
#include "ui/button_row_colors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Lime = qRgb(0, 255, 0);
const QRgb Silver = qRgb(192, 192, 192);

// Copies a row colour table into Rgb values in the same row order.
template <std::size_t N> std::vector<Rgb> Rows(const std::array<ButtonRowColor, N>& table) {
    std::vector<Rgb> out;
    for (const ButtonRowColor& c : table)
        out.push_back(Rgb{c.r, c.g, c.b});
    return out;
}

// Heights 30 and 45 have their own tables; every other height falls back to the 60 px tables.
std::vector<Rgb> RowTable(int height, bool lit) {
    switch (height) {
    case 30:
        return lit ? Rows(RowColors30Lit) : Rows(RowColors30);
    case 45:
        return lit ? Rows(RowColors45Lit) : Rows(RowColors45);
    default:
        return lit ? Rows(RowColors60Lit) : Rows(RowColors60);
    }
}

QRgb Opaque(Rgb c) {
    return qRgb(c.r, c.g, c.b);
}

int CountColor(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xff000000u) == color && qAlpha(image.pixel(x, y)) == 255;
    return n;
}

class SkinnedButtonTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        button = new TZarnSuperButton(window.get());
        button->setGeometry(10, 10, 150, 45);
        button->SetHeightSB(THeightSB::D45);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        font.setBold(true);
        // Exact caption colours need whole pixels, not blended edges.
        font.setStyleStrategy(QFont::NoAntialias);
        button->setFont(font);
        button->setText(QStringLiteral("MMMM"));
        button->SetFontColor(QColor::fromRgb(Yellow));
        button->SetColorMouse(QColor::fromRgb(Lime));
    }

    // grab renders the button offscreen; ARGB32 makes pixel() return straight, not premultiplied,
    // values.
    QImage Grab() { return button->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    void Hover(bool in) {
        if (in) {
            // Local position (5, 5) and window position (15, 15) match the button at (10, 10).
            // Sending the event directly sets MouseInPos without moving the real cursor.
            QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
            QApplication::sendEvent(button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        }
    }

    void Focus() {
        window->show();
        // The window must be active for setFocus to take effect. A failed ASSERT here returns only
        // from Focus.
        QApplication::setActiveWindow(window.get());
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
    }

    // Expects body rows 1.. to show the recoloured row table of the variant, at column x.
    void ExpectBody(const QImage& image, int height, bool lit, TColorSB scheme, int light, int x) {
        const std::vector<Rgb> rows = RowTable(height, lit);
        // Normal tables have height - 4 rows and lit ones height - 3, so a 45 px button has 41
        // normal or 42 lit rows. They are compared from row 1 down.
        ASSERT_EQ(int(rows.size()), lit ? height - 3 : height - 4);
        for (int y = 1; y <= int(rows.size()); ++y)
            ASSERT_EQ(image.pixel(x, y), Opaque(Recolor(rows[y - 1], scheme, light)))
                << "row " << y << (lit ? " lit" : " normal");
    }

    std::unique_ptr<QWidget> window;
    TZarnSuperButton* button = nullptr;
};

TEST_F(SkinnedButtonTest, StartsAsSmallRedButton) {
    TZarnSuperButton fresh;
    // A default-built button is 100x30, red, of the 30 px mode, with light 0. Its contour is on,
    // light font, light rect and grey-when-disabled are off, and the mouse colour is black.
    EXPECT_EQ(fresh.size(), QSize(100, 30));
    EXPECT_EQ(fresh.ColorSB(), TColorSB::DRed);
    EXPECT_EQ(fresh.HeightSB(), THeightSB::D30);
    EXPECT_EQ(fresh.KLightSB(), 0);
    EXPECT_TRUE(fresh.Kontur());
    EXPECT_FALSE(fresh.LightFont() || fresh.LightRect() || fresh.GrayDis());
    EXPECT_EQ(fresh.ColorMouse(), QColor(Qt::black));
}

struct LookCase {
    THeightSB mode;
    TColorSB scheme;
    int light;
};

class ButtonLooks : public SkinnedButtonTest, public testing::WithParamInterface<LookCase> {};

TEST_P(ButtonLooks, BodyAndEndsFollowSchemeAndLight) {
    const LookCase& c = GetParam();
    button->SetHeightSB(c.mode);
    button->SetColorSB(c.scheme);
    button->SetKLightSB(c.light);
    // An empty caption keeps text off the middle column checked by ExpectBody.
    button->setText(QString());
    const int h = NominalHeight(c.mode);
    ASSERT_EQ(button->height(), h);
    const QImage image = Grab();
    ExpectBody(image, h, false, c.scheme, c.light, button->width() / 2);

    // The left end is the recoloured slice; compare where the slice is opaque.
    const char* prefix = h == 30 ? "R29" : h == 45 ? "R44" : "R59";
    const QImage left = PngResourceImage(QString::fromLatin1(prefix) + QStringLiteral("_Left"))
                            .convertToFormat(QImage::Format_ARGB32);
    // The slice is SliceWidth(h) wide and h - 1 tall. Only its opaque pixels in rows 1 to height -
    // 3 are compared.
    ASSERT_EQ(left.size(), QSize(SliceWidth(h), h - 1));
    int compared = 0;
    for (int y = 1; y < left.height() - 2; ++y)
        for (int x = 0; x < left.width(); ++x)
            if (qAlpha(left.pixel(x, y)) == 255) {
                ASSERT_EQ(image.pixel(x, y), Recolor(left.pixel(x, y), c.scheme, c.light))
                    << x << "," << y;
                ++compared;
            }
    // Requiring more than a third of the slice area stops a mostly transparent slice from passing
    // on too few pixels.
    EXPECT_GT(compared, left.width() * left.height() / 3);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ButtonLooks,
                         testing::Values(LookCase{THeightSB::D30, TColorSB::DRed, 0},
                                         LookCase{THeightSB::D45, TColorSB::DGreen, 0},
                                         LookCase{THeightSB::D45, TColorSB::DNavy, 30},
                                         LookCase{THeightSB::D60, TColorSB::DOrang, 0},
                                         LookCase{THeightSB::D60, TColorSB::DViolet, 50}));

TEST_F(SkinnedButtonTest, HoverSwitchesToLitSlicesOnlyWithLightRect) {
    button->SetColorSB(TColorSB::DBlue);
    button->setText(QString());
    const int x = 40;
    button->SetLightRect(true);
    Hover(true);
    EXPECT_TRUE(button->MouseInPos());
    // With LightRect on, hovering switches the body to the lit table and leaving switches it back.
    // With LightRect off, hovering changes nothing.
    ExpectBody(Grab(), 45, true, TColorSB::DBlue, 0, x);
    Hover(false);
    EXPECT_FALSE(button->MouseInPos());
    ExpectBody(Grab(), 45, false, TColorSB::DBlue, 0, x);

    button->SetLightRect(false);
    Hover(true);
    ExpectBody(Grab(), 45, false, TColorSB::DBlue, 0, x);
}

// A disabled button under the pointer or with the focus keeps its normal slices: it does not
// answer, so it must not light up as if it would; enabled again, the pointer lights it.
TEST_F(SkinnedButtonTest, DisabledButtonStaysUnlitUnderThePointerAndWithFocus) {
    button->SetColorSB(TColorSB::DBlue);
    button->SetLightRect(true);
    button->setText(QString());
    const int x = 40;
    Focus();
    button->setEnabled(false);
    Hover(true);
    EXPECT_TRUE(button->MouseInPos());
    // Lit answers false for a disabled button even when the focus flag is added to its state.
    EXPECT_FALSE(button->Lit(button->ItemState() | odFocus));
    ExpectBody(Grab(), 45, false, TColorSB::DBlue, 0, x);

    button->setEnabled(true);
    // No leave event was sent, so the pointer still counts as inside, and enabling the button
    // lights it.
    ExpectBody(Grab(), 45, true, TColorSB::DBlue, 0, x);
}

struct CaptionCase {
    bool lightFont;
    bool mouseOver;
    bool enabled;
    bool grayDis;
    QRgb expected;
};

class CaptionColours : public SkinnedButtonTest, public testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionColours, FollowMouseAndEnabledState) {
    const CaptionCase& c = GetParam();
    button->SetLightFont(c.lightFont);
    button->SetGrayDis(c.grayDis);
    button->setEnabled(c.enabled);
    Hover(c.mouseOver);
    const QImage image = Grab();
    // More than 20 caption pixels must have the expected colour, and none may have either of the
    // other two colours.
    EXPECT_GT(CountColor(image, c.expected), 20);
    for (QRgb other : {Yellow, Lime, Silver}) {
        if (other != c.expected) {
            EXPECT_EQ(CountColor(image, other), 0);
        }
    }
}

// Lime appears only when light font is on, the pointer is over the button and it is enabled.
// Silver appears whenever the button is disabled with GrayDis. Disabled without GrayDis keeps the
// yellow caption.
INSTANTIATE_TEST_SUITE_P(Rules, CaptionColours,
                         testing::Values(CaptionCase{true, false, true, false, Yellow},
                                         CaptionCase{true, true, true, false, Lime},
                                         CaptionCase{false, true, true, false, Yellow},
                                         CaptionCase{true, true, false, true, Silver},
                                         CaptionCase{true, true, false, false, Yellow},
                                         CaptionCase{false, false, false, true, Silver}));

TEST_F(SkinnedButtonTest, PressedButtonShiftsOnePixelRightAndDown) {
    const QImage normal = Grab();
    button->setDown(true);
    const QImage pressed = Grab();
    button->setDown(false);
    // The pressed image equals the normal one shifted by (1, 1); the normal image's last row and
    // column are not compared.
    for (int y = 0; y + 1 < normal.height(); ++y)
        for (int x = 0; x + 1 < normal.width(); ++x)
            ASSERT_EQ(pressed.pixel(x + 1, y + 1), normal.pixel(x, y)) << x << "," << y;
}

TEST_F(SkinnedButtonTest, FocusContourOnlyWhenFocusedWithoutLightRect) {
    button->SetColorSB(TColorSB::DOrang);
    button->setText(QString());
    // Contour colour used with the orange scheme.
    const QRgb contour = qRgb(255, 128, 64);
    // 45 px: corners 20,6 and W-20,H-6; the left side runs down column 20.
    const QPoint leftSide(20, 22);
    const QPoint topSide(75, 6);

    EXPECT_NE(Grab().pixel(leftSide), contour);
    Focus();
    QImage image = Grab();
    EXPECT_EQ(image.pixel(leftSide), contour);
    EXPECT_EQ(image.pixel(topSide), contour);
    // The right side runs down column 150 - 21 = 129 and the bottom along row 45 - 7 = 38; column
    // 19 lies just outside the left side.
    EXPECT_EQ(image.pixel(150 - 21, 22), contour);
    EXPECT_EQ(image.pixel(75, 45 - 7), contour);
    EXPECT_NE(image.pixel(19, 22), contour);

    button->setDown(true);
    image = Grab();
    button->setDown(false);
    // Pressing shifts the contour with everything else by one pixel.
    EXPECT_EQ(image.pixel(leftSide + QPoint(1, 1)), contour);
    EXPECT_NE(image.pixel(leftSide), contour);

    button->SetKontur(false);
    EXPECT_NE(Grab().pixel(leftSide), contour);
    button->SetKontur(true);

    // With LightRect on, a focused button shows the lit body instead of the contour.
    button->SetLightRect(true);
    image = Grab();
    EXPECT_NE(image.pixel(leftSide), contour);
    ExpectBody(image, 45, true, TColorSB::DOrang, 0, 40);

    button->SetLightRect(false);
    button->clearFocus();
    EXPECT_NE(Grab().pixel(leftSide), contour);
}

TEST_F(SkinnedButtonTest, ContourColourAndCornersFollowSchemeAndHeight) {
    button->SetHeightSB(THeightSB::D30);
    button->SetColorSB(TColorSB::DViolet);
    button->setText(QString());
    Focus();
    const QImage image = Grab();
    // For the 30 px violet button the contour is (255, 255, 200), its left side on column 10 and
    // top on row 4.
    EXPECT_EQ(image.pixel(10, 15), qRgb(255, 255, 200));
    EXPECT_EQ(image.pixel(75, 4), qRgb(255, 255, 200));
    // The rounded corner leaves the very corner pixel out.
    EXPECT_NE(image.pixel(10, 4), qRgb(255, 255, 200));
}

TEST_F(SkinnedButtonTest, HeightModeD60ResizesAndUsesTallSlices) {
    button->setText(QString());
    // Changing the height mode resizes the height only; the width stays 150.
    button->SetHeightSB(THeightSB::D60);
    EXPECT_EQ(button->height(), 60);
    EXPECT_EQ(button->width(), 150);
    ExpectBody(Grab(), 60, false, TColorSB::DRed, 0, 40);
    button->SetHeightSB(THeightSB::D30);
    EXPECT_EQ(button->height(), 30);
}

TEST_F(SkinnedButtonTest, LightAboveHundredActsAsWhite) {
    // The setter clamps 150 to 100, and the body matches Recolor at 100, which makes every channel
    // 255.
    button->SetKLightSB(150);
    EXPECT_EQ(button->KLightSB(), 100);
    button->setText(QString());
    ExpectBody(Grab(), 45, false, TColorSB::DRed, 100, 75);
}

TEST_F(SkinnedButtonTest, GlyphAtBottomLayoutIsCentred) {
    button->setGeometry(10, 10, 54, 45);
    button->setText(QString());
    QImage glyph(20, 20, QImage::Format_RGB32);
    // The glyph's bottom-left colour is treated as transparent. So its white border disappears,
    // and only the 12x12 = 144 blue pixels show.
    glyph.fill(qRgb(255, 255, 255)); // the bottom-left colour: transparent
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x)
            glyph.setPixel(x, y, qRgb(0, 0, 255));
    button->SetGlyph(glyph);
    button->SetLayout(TButtonLayout::blGlyphBottom);
    const QImage image = Grab();
    // Left 17 = (54 - 20) / 2, top 12 = (44 - 20) / 2.
    EXPECT_EQ(image.pixel(17 + 4, 12 + 4), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(17 + 15, 12 + 15), qRgb(0, 0, 255));
    EXPECT_NE(image.pixel(17 + 3, 12 + 4), qRgb(0, 0, 255));
    EXPECT_EQ(CountColor(image, qRgb(255, 255, 255)), 0);
    EXPECT_EQ(CountColor(image, qRgb(0, 0, 255)), 144);
}

TEST_F(SkinnedButtonTest, GlyphLeftAndRightSitAtTheirInsets) {
    QImage glyph(10, 10, QImage::Format_ARGB32);
    glyph.fill(qRgba(0, 0, 255, 255));
    button->setText(QString());
    button->SetGlyph(glyph);
    button->SetLayout(TButtonLayout::blGlyphLeft);
    QImage image = Grab();
    // 45 px: 18 from the end; vertically round(34 / 2) = 17.
    EXPECT_EQ(image.pixel(18, 17), qRgb(0, 0, 255));
    EXPECT_NE(image.pixel(17, 17), qRgb(0, 0, 255));
    button->SetLayout(TButtonLayout::blGlyphRight);
    image = Grab();
    // For the right layout the glyph's left edge is 150 - 10 - 18 = 122 and its last column 131;
    // column 132 stays clear.
    EXPECT_EQ(image.pixel(150 - 10 - 18, 17), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(150 - 18 - 1, 26), qRgb(0, 0, 255));
    EXPECT_NE(image.pixel(150 - 18, 17), qRgb(0, 0, 255));
    button->SetLayout(TButtonLayout::blGlyphTop);
    // With the top layout the grab contains no blue pixel.
    EXPECT_EQ(CountColor(Grab(), qRgb(0, 0, 255)), 0);
}

TEST_F(SkinnedButtonTest, MarginPutsCaptionAfterGlyph) {
    QImage glyph(10, 10, QImage::Format_ARGB32);
    glyph.fill(qRgba(0, 0, 255, 255));
    button->SetGlyph(glyph);
    button->setText(QStringLiteral("M"));
    // With margin 0 the caption is laid out after the glyph, not centred over it.
    button->SetMargin(0);
    const QImage image = Grab();
    int firstCaptionColumn = -1;
    // Columns are scanned from the left and the scan stops at the first yellow pixel.
    for (int x = 0; x < image.width() && firstCaptionColumn < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == Yellow) {
                firstCaptionColumn = x;
                break;
            }
    // The caption rectangle starts 10 px after the glyph (18 + 10 + 10 = 38).
    EXPECT_GE(firstCaptionColumn, 38);
    // The 6 px window allows for the glyph's side bearing before the first inked column.
    EXPECT_LT(firstCaptionColumn, 38 + 6);
}

TEST_F(SkinnedButtonTest, KeyboardAndMouseClickLikeAStandardButton) {
    // Space, Return and a mouse click each emit clicked once; a click on the disabled button emits
    // nothing.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(75, 20));
    EXPECT_EQ(clicked.count(), 3);
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(75, 20));
    EXPECT_EQ(clicked.count(), 3);
}

TEST_F(SkinnedButtonTest, OnDrawButtonRunsAfterPaintWithCanvas) {
    QRect seenRect;
    TOwnerDrawState seenState = 0;
    bool hadCanvas = false;
    button->SetOnDrawButton(
        [&](TZarnSuperButton* control, const QRect& rect, TOwnerDrawState state) {
            EXPECT_EQ(control, button);
            seenRect = rect;
            seenState = state;
            hadCanvas = control->Canvas() != nullptr;
            // The hook draws through Canvas during the paint. Canvas is null again afterwards, and
            // the fill survives at (1, 1), so the hook runs after the button has painted itself.
            control->Canvas()->fillRect(QRect(0, 0, 3, 3), QColor(1, 2, 3));
        });
    button->setEnabled(false);
    button->setDown(true);
    const QImage image = Grab();
    EXPECT_TRUE(hadCanvas);
    EXPECT_EQ(button->Canvas(), nullptr);
    // With the button pressed and disabled, the hook sees the rect (1, 1, 150, 45) and the state
    // odSelected | odDisabled.
    EXPECT_EQ(seenRect, QRect(1, 1, 150, 45));
    EXPECT_EQ(seenState, odSelected | odDisabled);
    EXPECT_EQ(image.pixel(1, 1), qRgb(1, 2, 3));
}

} // namespace
