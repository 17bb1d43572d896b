/*
 * Draws flags and sex faces, and provides the owner-drawn country list with its continent
 * selector. Each flag is a 14 by 12 slice of a continent strip that is loaded once and cached.
 * FillCountryList paints each flag of a continent over pure red into the list's own bitmaps.
 * PaintItem, used both by the item delegate for the open list and by paintEvent for the closed
 * box, swaps that red for the row's background colour. CountryChooser links the continent box and
 * the country list. It turns the player's picks into "C-NNN" codes, and a filling_ flag keeps
 * refills it makes itself from being reported.
 */
#include "ui/country_lists.h"

#include "core/countries.h"
#include "platform/canvas.h"
#include "platform/resources.h"
#include "ui/words.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The key colour that marks transparent flag pixels in the list bitmaps.
const QColor PureRed(255, 0, 0);

// Flag strips of continents 1..6, loaded on first use.
const QImage& FlagStrip(int continent) {
    // Index continent - 1 picks the strip, so continent 1 is ILEuro and 6 is ILAfri; a strip is
    // loaded only while its cached image is still null.
    static const char* const names[] = {"ILEuro", "ILAsia", "ILNAme", "ILSAme", "ILOcea", "ILAfri"};
    static std::array<QImage, 6> strips;
    QImage& strip = strips[static_cast<std::size_t>(continent - 1)];
    if (strip.isNull())
        strip = PngResourceImage(QLatin1String(names[continent - 1]))
                    .convertToFormat(QImage::Format_ARGB32);
    return strip;
}

const QImage& Face(bool man) {
    // Both faces are loaded once, on the first call.
    static const QImage manFace = PngResourceImage(QStringLiteral("FaceMan16"));
    static const QImage womanFace = PngResourceImage(QStringLiteral("FaceWoman16"));
    return man ? manFace : womanFace;
}

// Listed in continent order 1 to 6, so combo item i is continent i + 1.
const Word ContinentWords[] = {WEurope, WAsia, WNorthAmerica, WSouthAmerica, WOceania, WAfrica};

// A drop-down list below the box, of ordinary length with a scroll bar. Some styles open a
// list over the box instead, as long as it has items, which for Africa is the whole screen.
class DropDownListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Returning 0 for SH_ComboBox_Popup makes the list open as an ordinary drop-down, which
    // honours setMaxVisibleItems.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for the whole run, owned by the application, so it outlives every list that uses it.
QStyle* DropDownStyle() {
    // The QPointer goes null if the style is ever destroyed, and the next call then builds a new
    // one.
    static QPointer<QStyle> style;
    if (!style) {
        // The base is a fresh copy of the application's current style, found by name, so only the
        // popup hint differs.
        style = new DropDownListStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

class CountryItemDelegate : public QStyledItemDelegate {
public:
    explicit CountryItemDelegate(CountryListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Every row is drawn by the list itself, in selection colours when Qt marks the row as
        // selected.
        list_->PaintItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // Width is flag, 8-pixel gap, text and 4 pixels of margin: a 60-pixel name gives 14 + 8 +
        // 60 + 4 = 86.
        const int textWidth =
            QFontMetrics(list_->font()).horizontalAdvance(index.data().toString());
        // Height is the list's item height, which defaults to 18.
        return {FlagWidth + 8 + textWidth + 4, list_->ItemHeight()};
    }

private:
    CountryListBox* list_;
};

} // namespace

// A code that ValidCountryCode rejects returns the default parts, continent 1 and entry -1.
CountryCodeParts ParseCountryCode(const QString& code) {
    const QByteArray bytes = code.toUtf8();
    if (!ValidCountryCode(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return {};
    // The first byte is the continent digit, and the text after the dash is the entry: "3-042"
    // gives continent 3 and entry 42.
    return {bytes[0] - '0', QString::fromLatin1(bytes.mid(2)).toInt()};
}

QString MakeCountryCode(int continent, int entry) {
    // The entry is zero-padded to three digits: (3, 7) gives "3-007".
    return QStringLiteral("%1-%2").arg(continent).arg(entry, 3, 10, QLatin1Char('0'));
}

QImage ContinentFlag(int continent, int entry) {
    // Returns null for a continent outside 1 to 6 or an entry outside the continent's count.
    if (continent < 1 || continent > 6 || entry < 0 || entry >= CountryCount(continent))
        return {};
    const QImage& strip = FlagStrip(continent);
    // Also null when the strip is too narrow: entry 2 needs at least (2 + 1) * 14 = 42 pixels.
    if ((entry + 1) * FlagWidth > strip.width())
        return {};
    // Entry k is the slice starting at x = k * 14.
    return strip.copy(entry * FlagWidth, 0, FlagWidth, FlagHeight);
}

void DrawCountryFlag(const QString& code, int x, int y, Canvas& canvas) {
    const CountryCodeParts parts = ParseCountryCode(code);
    // An invalid code (entry -1) draws nothing.
    if (parts.entry < 0)
        return;
    canvas.Draw(x, y, ContinentFlag(parts.continent, parts.entry));
}

void DrawSexIcon(const QString& sex, int x, int y, Canvas& canvas) {
    canvas.Draw(x, y, Face(sex == QStringLiteral("M")));
}

QImage ShowPureRedAs(const QImage& bitmap, const QColor& colour) {
    // In RGB32 every pixel has alpha 0xff, the same as PureRed.rgb(), so a plain equality test
    // matches exactly the red pixels.
    QImage shown = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb key = PureRed.rgb();
    const QRgb replacement = colour.rgb();
    for (int y = 0; y < shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if (line[x] == key)
                line[x] = replacement;
    }
    return shown;
}

CountryListBox::CountryListBox(QWidget* parent) : QComboBox(parent) {
    // Every flag bitmap is allocated once, at 14 by 12, and only refilled on later fills.
    for (QImage& flag : flags_)
        flag = QImage(FlagWidth, FlagHeight, QImage::Format_RGB32);
    // The style first: the list is made with the scroll bar the style asks for.
    setStyle(DropDownStyle());
    // The list opens CountryListRows rows tall and scrolls for the rest.
    setMaxVisibleItems(CountryListRows);
    setItemDelegate(new CountryItemDelegate(this));
}

void CountryListBox::FillCountryList(int continent, int selectedEntry) {
    // Blocks the list's own signals during clear, addItem and setCurrentIndex, so a refill never
    // looks like the player's choice.
    const QSignalBlocker quiet(this);
    // Out-of-range continents are clamped; 9 becomes 6 and 0 becomes 1.
    continent_ = std::clamp(continent, 1, 6);
    const int count = CountryCount(continent_);
    clear();
    int widest = 0;
    const QFontMetrics metrics(font());
    for (int k = 0; k < count; ++k) {
        // Transparent parts of the picture become pure red, which the list shows as its
        // background.
        QImage& flag = flags_[static_cast<std::size_t>(k)];
        // The red fill shows through wherever the flag is transparent; ShowPureRedAs later swaps
        // it for the row colour.
        flag.fill(PureRed);
        QPainter(&flag).drawImage(0, 0, ContinentFlag(continent_, k));
        // Names are taken from the table as Latin-1, the same in every language.
        const QString name = QString::fromLatin1(CountryNames(continent_, k).name);
        addItem(name);
        widest = std::max(widest, metrics.horizontalAdvance(name));
    }
    // The long names stay readable in the drop-down list, wider than the box if need be.
    view()->setMinimumWidth(FlagWidth + 8 + widest + 24);
    // An entry outside 0 to count-1, such as -1 from an invalid code, leaves nothing selected.
    setCurrentIndex(selectedEntry >= 0 && selectedEntry < count ? selectedEntry : -1);
}

QImage CountryListBox::ItemFlag(int item) const {
    // Checks both the current item count and the bitmap array's size.
    if (item < 0 || item >= count() || item >= MaxCountryCount)
        return {};
    return flags_[static_cast<std::size_t>(item)];
}

void CountryListBox::SetItemHeight(int height) {
    // Heights below 1 are raised to 1, and update repaints the closed box at the new height.
    itemHeight_ = std::max(1, height);
    update();
}

void CountryListBox::PaintItem(QPainter& painter, const QRect& rect, int item,
                               bool selected) const {
    const QPalette& colours = palette();
    // The same colour fills the row and replaces the flag's red, so the flag seems to have a
    // transparent background.
    const QColor brush = colours.color(selected ? QPalette::Highlight : QPalette::Base);
    painter.fillRect(rect, brush);
    int textLeft = rect.left();
    const QImage flag = ItemFlag(item);
    if (!flag.isNull()) {
        // The flag sits 2 pixels in from the row's corner, and the text starts 8 pixels past its
        // right edge.
        painter.drawImage(rect.left() + 2, rect.top() + 2, ShowPureRedAs(flag, brush));
        textLeft += flag.width() + 8;
    }
    painter.setFont(font());
    painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The text rectangle runs from textLeft to the row's right edge inclusive, hence the + 1.
    painter.drawText(QRect(textLeft, rect.top(), rect.right() - textLeft + 1, rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, itemText(item));
}

void CountryListBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Clearing the text and icon leaves the style to draw only the frame and arrow; the item is
    // drawn over them.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no current item the box stays empty.
    if (currentIndex() < 0)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setClipRect(field);
    // The item is centred vertically in the edit field: a 22-pixel field and 18-pixel items give
    // an offset of 2.
    const QRect item(field.left(), field.top() + (field.height() - itemHeight_) / 2, field.width(),
                     itemHeight_);
    // The closed box uses the selection colours while it has focus.
    PaintItem(painter, item, currentIndex(), hasFocus());
}

CountryChooser::CountryChooser(QComboBox* continents, CountryListBox* countries, QObject* parent)
    : QObject(parent), continents_(continents), countries_(countries) {
    // Index changes made while filling_ is set come from this class's own refills and are ignored.
    connect(continents_, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!filling_)
            ContinentChosen(item);
    });
    connect(countries_, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!filling_)
            CountryChosen(item);
    });
}

void CountryChooser::SetContinentTexts() {
    // Clearing and adding items changes the current index; filling_ keeps those changes from being
    // read as a choice.
    filling_ = true;
    const int count = int(std::size(ContinentWords));
    // When the count already matches, only the texts are replaced, so the current continent stays
    // selected.
    if (continents_->count() != count) {
        continents_->clear();
        for (const Word& word : ContinentWords)
            continents_->addItem(W(word));
    } else {
        for (int i = 0; i < count; ++i)
            continents_->setItemText(i, W(ContinentWords[i]));
    }
    filling_ = false;
}

void CountryChooser::ShowCode(const QString& code) {
    const CountryCodeParts parts = ParseCountryCode(code);
    // The continent names are filled on first use.
    if (continents_->count() == 0)
        SetContinentTexts();
    filling_ = true;
    // An invalid code gives continent 1 and entry -1, so the first continent is shown with no
    // country selected.
    continents_->setCurrentIndex(parts.continent - 1);
    countries_->FillCountryList(parts.continent, parts.entry);
    filling_ = false;
    // The code is stored exactly as given, even when it is invalid, until the player picks
    // something.
    code_ = code;
}

void CountryChooser::ContinentChosen(int item) {
    // Index -1, as set by clear, is not a choice.
    if (item < 0)
        return;
    const int continent = item + 1;
    // Item 2 gives continent 3 and code "3-000", and the refilled list selects entry 0.
    code_ = MakeCountryCode(continent, 0);
    filling_ = true;
    countries_->FillCountryList(continent, 0);
    filling_ = false;
    emit CodeChosen(code_);
}

void CountryChooser::CountryChosen(int item) {
    // Nothing selected (an invalid stored code) changes nothing.
    if (item < 0)
        return;
    // The continent comes from the list, since the list was filled for the continent it shows.
    code_ = MakeCountryCode(countries_->Continent(), item);
    emit CodeChosen(code_);
}
