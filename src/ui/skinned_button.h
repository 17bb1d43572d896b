#pragma once
// The glossy push button of every window: painted from small red slices recoloured into one
// of seven schemes, with a lit variant under the mouse and on focus. Everything but the
// painting is a standard QPushButton (click, Space/Enter, default button, focus, enabled).

#include "ui/recolor.h"

#include <QColor>
#include <QImage>
#include <QPushButton>

#include <cstdint>
#include <functional>

enum class THeightSB : std::uint8_t { D30, D45, D60 };

enum class TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Owner-draw item state: a combination of the flags below.
using TOwnerDrawState = unsigned;
inline constexpr TOwnerDrawState odSelected = 1;
inline constexpr TOwnerDrawState odDisabled = 4;
inline constexpr TOwnerDrawState odFocus = 16;

class TZarnSuperButton;
class QPainter;

// Called after each paint; Canvas() of the button draws on it meanwhile.
using TDrawButtonEvent =
    std::function<void(TZarnSuperButton* control, const QRect& rect, TOwnerDrawState state)>;

// End-slice width of a height family (30, 45 or 60).
int SliceWidth(int height);
// The nominal height of a height mode.
int NominalHeight(THeightSB mode);

class TZarnSuperButton : public QPushButton {
    Q_OBJECT
public:
    explicit TZarnSuperButton(QWidget* parent = nullptr);
    ~TZarnSuperButton() override;

    TColorSB ColorSB() const { return colorSB_; }
    void SetColorSB(TColorSB scheme);
    QColor ColorMouse() const { return colorMouse_; }
    void SetColorMouse(const QColor& color) { colorMouse_ = color; }
    bool LightFont() const { return lightFont_; }
    void SetLightFont(bool on) { lightFont_ = on; }
    bool LightRect() const { return lightRect_; }
    void SetLightRect(bool on) { lightRect_ = on; }
    bool GrayDis() const { return grayDis_; }
    void SetGrayDis(bool on) { grayDis_ = on; }
    THeightSB HeightSB() const { return heightSB_; }
    void SetHeightSB(THeightSB mode);
    // Lightening toward white in percent; values above 100 act as 100.
    int KLightSB() const { return kLightSB_; }
    void SetKLightSB(int light);
    bool Kontur() const { return kontur_; }
    void SetKontur(bool on) { kontur_ = on; }
    const TDrawButtonEvent& OnDrawButton() const { return onDrawButton_; }
    void SetOnDrawButton(TDrawButtonEvent handler) { onDrawButton_ = std::move(handler); }

    // Caption colour (the font colour); kept in the palette's button-text role.
    QColor FontColor() const;
    void SetFontColor(const QColor& color);

    // Glyph: drawn as it is, blended by its alpha; a picture without alpha treats the colour
    // of its bottom-left pixel as transparent.
    const QImage& Glyph() const { return glyph_; }
    void SetGlyph(const QImage& glyph);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    // -1: caption centred; otherwise left-aligned after the glyph.
    int Margin() const { return margin_; }
    void SetMargin(int margin);

    // The painter of the paint in progress (for OnDrawButton); null outside a paint.
    QPainter* Canvas() const { return canvas_; }

    bool MouseInPos() const { return mouseInPos_; }
    bool IsFocused() const { return isFocused_; }
    TOwnerDrawState ItemState() const;
    // Lit slices: under the mouse, or focused, when LightRect is on; never while disabled.
    bool Lit(TOwnerDrawState itemState) const;

    // Paints the whole button into rect of the painter's device.
    void DrawButton(QPainter& painter, const QRect& rect, TOwnerDrawState itemState);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void SetButtonStyle(bool isDefault);

private:
    struct Face {
        bool valid = false;
        TColorSB scheme = TColorSB::DRed;
        int light = 0;
        QSize size;
        qint64 glyphKey = 0;
        TButtonLayout layout = TButtonLayout::blGlyphLeft;
        QImage image;
    };
    const QImage& FaceImage(int width, int height, bool lit);
    // Draws the caption by the colour rules and returns its rectangle.
    QRect DrawCaption(QPainter& painter, const QRect& rect, TOwnerDrawState itemState) const;

    TColorSB colorSB_ = TColorSB::DRed;
    QColor colorMouse_ = Qt::black;
    bool lightFont_ = false;
    bool lightRect_ = false;
    bool grayDis_ = false;
    THeightSB heightSB_ = THeightSB::D30;
    int kLightSB_ = 0;
    bool kontur_ = true;
    bool mouseInPos_ = false;
    bool isFocused_ = false;
    TDrawButtonEvent onDrawButton_;
    QImage glyph_;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    int margin_ = -1;
    QPainter* canvas_ = nullptr;
    Face faces_[2]; // normal, lit
};

// The look settings the window layouts give for a button, applied in one go.
struct ButtonSkin {
    QColor fontColor;
    TColorSB colorSB;
    QColor colorMouse;
    bool lightFont;
    bool lightRect;
    bool grayDis;
    THeightSB heightSB;
    int kLightSB;
    bool kontur;
};

// Aqua caption on navy, yellow under the mouse: the "Ok" buttons of the small windows.
inline const ButtonSkin NavyOkSkin{QColor(0, 255, 255),
                                   TColorSB::DNavy,
                                   QColor(255, 255, 0),
                                   true,
                                   true,
                                   false,
                                   THeightSB::D45,
                                   0,
                                   true};
// The same, grey while disabled: the statistics and World Top Ten entry windows' commands.
inline const ButtonSkin NavyCommandSkin{QColor(0, 255, 255),
                                        TColorSB::DNavy,
                                        QColor(255, 255, 0),
                                        true,
                                        true,
                                        true,
                                        THeightSB::D45,
                                        0,
                                        true};
// Yellow caption on red, lime under the mouse, grey while disabled: the main window's and the
// club windows' commands.
inline const ButtonSkin RedCommandSkin{QColor(255, 255, 0),
                                       TColorSB::DRed,
                                       QColor(0, 255, 0),
                                       true,
                                       true,
                                       true,
                                       THeightSB::D45,
                                       0,
                                       true};
// The same, never grey: the club windows' buttons that work in every state ("Ok", "Close",
// the refresh buttons).
inline const ButtonSkin RedAlwaysOnSkin{QColor(255, 255, 0),
                                        TColorSB::DRed,
                                        QColor(0, 255, 0),
                                        true,
                                        true,
                                        false,
                                        THeightSB::D45,
                                        0,
                                        true};

// The skin in another height family.
inline ButtonSkin WithHeight(ButtonSkin skin, THeightSB height) {
    skin.heightSB = height;
    return skin;
}

void ApplySkin(TZarnSuperButton* button, const ButtonSkin& skin);

// A command button of the club windows as their layouts place it: skin, geometry, a hand
// pointer and the comic face at fontHeight. Enter in an edit does not press it by itself.
TZarnSuperButton* MakeButton(QWidget* parent, const QRect& geometry, const ButtonSkin& skin,
                             int fontHeight);
