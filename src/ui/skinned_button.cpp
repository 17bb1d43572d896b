/*
 * Draws TZarnSuperButton from sliced artwork: two end slices, tiled top and bottom edges, and
 * one-pixel body rows, all recoloured to the button's scheme and light. The slice pictures are
 * cached statically per scheme, light, height family and lit variant. FaceImage composes the face
 * without its caption from them and keeps one lit and one unlit face, rebuilt only when their look
 * or size changes. Each paint draws the face, shifted one pixel down-right when pressed, then the
 * caption, an optional callback and a focus contour. Pointer and focus events set the flags that
 * choose the face and the caption colour.
 */
#include "ui/skinned_button.h"

#include "platform/fonts.h"
#include "platform/resources.h"
#include "ui/button_row_colors.h"

#include <QEnterEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

// The slice pictures come in three height families.
enum class Family { H30, H45, H60 };

// Heights up to 30 use H30, 31 to 45 use H45, and anything taller uses H60. For example, a height
// of 40 uses H45.
Family FamilyOf(int height) {
    if (height <= 30)
        return Family::H30;
    if (height <= 45)
        return Family::H45;
    return Family::H60;
}

int FamilyIndex(Family f) {
    return static_cast<int>(f);
}

// Halves go to even in the default rounding mode, so 6.5 → 6 and 34.5 → 34.
int Round(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// Distance of a glyph from the near end: 15, 18 or 20; the caption starts 10 px after it.
constexpr int GlyphInset[] = {15, 18, 20};

struct ContourShape {
    int inset; // left and right
    int top;   // top and bottom
    int corner;
};
// Indexed by family, in the order of the enum.
constexpr ContourShape Contours[] = {{10, 4, 7}, {20, 6, 9}, {25, 7, 11}};

// Indexed by the scheme's enum value, one entry for each of the SchemeCount schemes.
constexpr QRgb ContourColors[SchemeCount] = {
    qRgb(255, 200, 200), // DRed
    qRgb(200, 200, 255), // DGreen
    qRgb(200, 255, 200), // DBlue
    qRgb(200, 255, 200), // DNavy
    qRgb(255, 200, 200), // DYellow
    qRgb(255, 255, 200), // DViolet
    qRgb(255, 128, 64),  // DOrang
};

template <std::size_t N> std::vector<Rgb> ToRgb(const std::array<ButtonRowColor, N>& table) {
    std::vector<Rgb> out;
    out.reserve(N);
    for (const ButtonRowColor& c : table)
        out.push_back(Rgb{c.r, c.g, c.b});
    return out;
}

// Body colours of rows 1, 2, ... of a family and variant.
std::vector<Rgb> RowColorsOf(Family family, bool lit) {
    switch (family) {
    case Family::H30:
        return lit ? ToRgb(RowColors30Lit) : ToRgb(RowColors30);
    case Family::H45:
        return lit ? ToRgb(RowColors45Lit) : ToRgb(RowColors45);
    case Family::H60:
        break;
    }
    return lit ? ToRgb(RowColors60Lit) : ToRgb(RowColors60);
}

// Decoded and recoloured pictures of one scheme, light, family and variant.
struct Slices {
    // Recolouring works on straight ARGB, and only the finished slices are premultiplied.
    QImage left, right, top, bottom; // premultiplied, ready to draw
    std::vector<QRgb> rows;          // body colour of rows 1, 2, ...
};

QImage LoadSlice(const QString& name, TColorSB scheme, int light) {
    return RecolorImage(PngResourceImage(name), scheme, light)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pictures never change while the program runs, so each combination is loaded once.
const Slices& SlicesFor(TColorSB scheme, int light, Family family, bool lit) {
    // std::map keeps references to its elements valid across later insertions, so the returned
    // reference outlives further loads. Light is already clamped by the setter, so the keys stay
    // bounded.
    static std::map<std::tuple<int, int, int, bool>, Slices> cache;
    const auto key = std::make_tuple(int(scheme), light, FamilyIndex(family), lit);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    static const char* const prefixes[] = {"R29", "R44", "R59"};
    const QString prefix = QString::fromLatin1(prefixes[FamilyIndex(family)]);
    const QString variant = lit ? QStringLiteral("L") : QString();
    Slices s;
    s.left = LoadSlice(prefix + QStringLiteral("_Left") + variant, scheme, light);
    s.right = LoadSlice(prefix + QStringLiteral("_Right") + variant, scheme, light);
    // The lit variant uses the same top slice for both edges. Both variants take their top slice
    // from the 29-pixel set whatever the family.
    if (lit) {
        s.top = LoadSlice(QStringLiteral("R29_TeloL1"), scheme, light);
        s.bottom = s.top;
    } else {
        s.top = LoadSlice(QStringLiteral("R29_Telo1"), scheme, light);
        s.bottom = LoadSlice(prefix + QStringLiteral("_Telo2"), scheme, light);
    }
    // The body rows are recoloured with the same scheme and light as the slices, so they match.
    for (const Rgb& c : RowColorsOf(family, lit)) {
        const Rgb out = Recolor(c, scheme, light);
        s.rows.push_back(qRgb(out.r, out.g, out.b));
    }
    return cache.emplace(key, std::move(s)).first->second;
}

QImage PrepareGlyph(const QImage& glyph) {
    if (glyph.isNull())
        return {};
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    if (!glyph.hasAlphaChannel()) {
        // A glyph without alpha uses its bottom-left pixel's colour as the transparent key, and
        // every pixel of that exact colour is cleared.
        const QRgb transparent = out.pixel(0, out.height() - 1);
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                if (line[x] == transparent)
                    line[x] = 0;
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

int SliceWidth(int height) {
    constexpr int widths[] = {16, 26, 34};
    // Example: a height of 45 falls in H45, so the end slices are 26 px wide.
    return widths[FamilyIndex(FamilyOf(height))];
}

int NominalHeight(THeightSB mode) {
    constexpr int heights[] = {30, 45, 60};
    // Indexed by THeightSB's enum order.
    return heights[static_cast<int>(mode)];
}

TZarnSuperButton::TZarnSuperButton(QWidget* parent) : QPushButton(parent) {
    // Enter on a focused button clicks it, in any window.
    setAutoDefault(true);
    resize(100, 30);
}

TZarnSuperButton::~TZarnSuperButton() = default;

void TZarnSuperButton::SetColorSB(TColorSB scheme) {
    // Each setter returns early on an unchanged value, so no repaint is queued.
    if (scheme == colorSB_)
        return;
    colorSB_ = scheme;
    update();
}

void TZarnSuperButton::SetKLightSB(int light) {
    light = std::clamp(light, 0, MaxLight);
    if (light == kLightSB_)
        return;
    kLightSB_ = light;
    update();
}

void TZarnSuperButton::SetHeightSB(THeightSB mode) {
    if (mode == heightSB_)
        return;
    heightSB_ = mode;
    // The width is kept and the height snaps to the mode's nominal height.
    resize(width(), NominalHeight(mode));
    update();
}

QColor TZarnSuperButton::FontColor() const {
    return palette().color(QPalette::ButtonText);
}

void TZarnSuperButton::SetFontColor(const QColor& color) {
    QPalette p = palette();
    // Every colour group is set, so an inactive or disabled button keeps this colour unless
    // DrawCaption replaces it.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::ButtonText, color);
    setPalette(p);
    update();
}

void TZarnSuperButton::SetGlyph(const QImage& glyph) {
    glyph_ = PrepareGlyph(glyph);
    update();
}

void TZarnSuperButton::SetLayout(TButtonLayout layout) {
    layout_ = layout;
    update();
}

void TZarnSuperButton::SetMargin(int margin) {
    margin_ = margin;
    update();
}

TOwnerDrawState TZarnSuperButton::ItemState() const {
    TOwnerDrawState state = 0;
    // The flags as an owner-drawn button would report them: pressed, disabled and focused.
    if (isDown())
        state |= odSelected;
    if (!isEnabled())
        state |= odDisabled;
    if (hasFocus())
        state |= odFocus;
    return state;
}

bool TZarnSuperButton::Lit(TOwnerDrawState itemState) const {
    // A disabled button does not answer the pointer, so it must not look as if it would.
    if (itemState & odDisabled)
        return false;
    // Lighting needs lightRect_, and then either the pointer over the button or focus.
    return lightRect_ && (mouseInPos_ || (isFocused_ && (itemState & odFocus)));
}

// The button without its caption: end slices, edge tiles, body rows and glyph, composed once
// per size and look and reused by every paint.
const QImage& TZarnSuperButton::FaceImage(int width, int height, bool lit) {
    Face& face = faces_[lit ? 1 : 0];
    const QSize size(width, height);
    const qint64 glyphKey = glyph_.cacheKey();
    // The face is rebuilt when the scheme, light, size, glyph or layout differ. The caption's font
    // and colour are not in the key, since the caption is drawn separately.
    if (face.valid && face.scheme == colorSB_ && face.light == kLightSB_ && face.size == size &&
        face.glyphKey == glyphKey && face.layout == layout_)
        return face.image;

    const Family family = FamilyOf(height);
    const Slices& slices = SlicesFor(colorSB_, kLightSB_, family, lit);
    const int s = SliceWidth(height);
    const int h = height;
    const int w = width;

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The last column and the last row stay transparent, so the face shifted by one pixel when
    // pressed loses nothing to clipping.
    p.drawImage(QRect(0, 0, s, h - 1), slices.left);
    p.drawImage(QRect(w - s - 1, 0, s, h - 1), slices.right);

    // Tiles are placed at 2-pixel steps between the end slices. Example: w = 100 and s = 16 give
    // 34 tiles, and a 69-pixel gap rounds 34.5 down to 34.
    const int tiles = Round((w - 2 * s) / 2.0);
    const int bottomGap = lit ? 1 : 2;
    for (int i = 0; i < tiles; ++i)
        p.drawImage(s + 2 * i, 0, slices.top);
    for (int i = 0; i < tiles; ++i)
        p.drawImage(s + 2 * i, h - bottomGap - 1, slices.bottom);

    // Example: h = 30 unlit gives a bottom gap of 2, body rows 1 to 26, and the bottom edge at y =
    // 27.
    const int lastRow = h - bottomGap - 2;
    // The body needs w ≥ 2s + 2, so its fill width, w - 2s - 1, is at least 1 and ends where the
    // right slice starts.
    if (w - s - 2 >= s) {
        for (int y = 1; y <= lastRow && !slices.rows.empty(); ++y) {
            // Rows beyond the colour table reuse its last colour.
            const std::size_t index = std::min<std::size_t>(y - 1, slices.rows.size() - 1);
            p.fillRect(QRect(s, y, w - 2 * s - 1, 1), QColor::fromRgb(slices.rows[index]));
        }
    }

    if (!glyph_.isNull()) {
        const int inset = GlyphInset[FamilyIndex(family)];
        // Centred within h - 1. Example: h = 30 and a 16-pixel glyph give round(6.5) = 6.
        const int gy = Round((h - 1 - glyph_.height()) / 2.0);
        switch (layout_) {
        case TButtonLayout::blGlyphLeft:
            p.drawImage(inset, gy, glyph_);
            break;
        case TButtonLayout::blGlyphRight:
            p.drawImage(w - glyph_.width() - inset, gy, glyph_);
            break;
        case TButtonLayout::blGlyphBottom:
            p.drawImage(Round((w - glyph_.width()) / 2.0), gy, glyph_);
            break;
        // A top layout draws no glyph on the face.
        case TButtonLayout::blGlyphTop:
            break;
        }
    }
    p.end();

    face = Face{true, colorSB_, kLightSB_, size, glyphKey, layout_, std::move(image)};
    return face.image;
}

void TZarnSuperButton::DrawButton(QPainter& painter, const QRect& rect, TOwnerDrawState itemState) {
    const int h = height();
    const Family family = FamilyOf(h);
    // A pressed button draws its face and caption one pixel down and to the right.
    const int o = (itemState & odSelected) ? 1 : 0;

    painter.drawImage(rect.topLeft() + QPoint(o, o), FaceImage(rect.width(), h, Lit(itemState)));

    const QRect textRect = DrawCaption(painter, rect, itemState);

    if (onDrawButton_) {
        // The painter is exposed through canvas_ only while the callback runs.
        canvas_ = &painter;
        onDrawButton_(this, textRect, itemState);
        canvas_ = nullptr;
    }

    // The contour marks focus only when the lit face does not already mark it, and only when
    // kontur_ is set.
    if (isFocused_ && (itemState & odFocus) && !lightRect_ && kontur_) {
        const ContourShape& c = Contours[FamilyIndex(family)];
        const int w = rect.width();
        // Outlines the pixels left..right-1 and top..bottom-1, corners c.corner across.
        const QRect outline(rect.left() + c.inset + o, rect.top() + c.top + o, w - 2 * c.inset - 1,
                            h - 2 * c.top - 1);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor::fromRgb(ContourColors[int(colorSB_)]), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, c.corner / 2.0, c.corner / 2.0);
        painter.restore();
    }
}

QRect TZarnSuperButton::DrawCaption(QPainter& painter, const QRect& rect,
                                    TOwnerDrawState itemState) const {
    const bool disabled = itemState & odDisabled;
    const int o = (itemState & odSelected) ? 1 : 0;
    QColor color = FontColor();
    if (disabled) {
        // A disabled caption turns silver only with grayDis_; otherwise it keeps the font colour.
        if (grayDis_)
            color = QColor(192, 192, 192);
    } else if (lightFont_ && mouseInPos_) {
        color = colorMouse_;
    }
    QRect textRect = rect.translated(o, o);
    int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    // A margin of -1 centres the caption. Any other value aligns it left, clear of a left or right
    // glyph by the glyph's width, the family inset and 10 px.
    if (margin_ == -1) {
        flags |= Qt::AlignCenter;
    } else {
        flags |= Qt::AlignLeft | Qt::AlignVCenter;
        const int shift = glyph_.width() + GlyphInset[FamilyIndex(FamilyOf(height()))] + 10;
        if (layout_ == TButtonLayout::blGlyphLeft)
            textRect.setLeft(textRect.left() + shift);
        else if (layout_ == TButtonLayout::blGlyphRight)
            textRect.setRight(textRect.right() - shift);
    }
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(textRect, flags, text());

    return textRect;
}

void TZarnSuperButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // If the slices cannot be loaded, the caption is drawn on its own, so an exception does not
    // escape the event handler.
    try {
        DrawButton(painter, rect(), ItemState());
    } catch (const ResourceError&) {
        // An exception must not leave a Qt event handler; the button keeps working, and
        // shows at least its caption.
        DrawCaption(painter, rect(), ItemState());
    }
}

void TZarnSuperButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    mouseInPos_ = true;
    // repaint draws at once, so the lit face follows the pointer without waiting for the event
    // loop.
    repaint();
}

void TZarnSuperButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    mouseInPos_ = false;
    repaint();
}

void TZarnSuperButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    SetButtonStyle(true);
}

void TZarnSuperButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    SetButtonStyle(false);
}

void TZarnSuperButton::SetButtonStyle(bool isDefault) {
    // This is called on focus in and out, and it repaints only when the focus flag changes.
    if (isDefault == isFocused_)
        return;
    isFocused_ = isDefault;
    repaint();
}

void ApplySkin(TZarnSuperButton* button, const ButtonSkin& skin) {
    button->SetFontColor(skin.fontColor);
    button->SetColorSB(skin.colorSB);
    button->SetColorMouse(skin.colorMouse);
    button->SetLightFont(skin.lightFont);
    button->SetLightRect(skin.lightRect);
    button->SetGrayDis(skin.grayDis);
    // SetHeightSB resizes the button, so MakeButton sets the geometry afterwards and the
    // geometry's height is the one that stays.
    button->SetHeightSB(skin.heightSB);
    button->SetKLightSB(skin.kLightSB);
    button->SetKontur(skin.kontur);
}

TZarnSuperButton* MakeButton(QWidget* parent, const QRect& geometry, const ButtonSkin& skin,
                             int fontHeight) {
    auto* button = new TZarnSuperButton(parent);
    ApplySkin(button, skin);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(LayoutFont(ComicFamily, fontHeight));
    // This turns off the automatic default that the constructor switched on, for buttons made
    // here.
    button->setAutoDefault(false);
    return button;
}
