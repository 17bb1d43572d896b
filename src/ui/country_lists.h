#pragma once
// Flags, sex faces and the owner-drawn continent and country lists of the windows where a
// player says where they come from.

#include <QComboBox>
#include <QImage>
#include <QString>

#include <array>

class Canvas;
class QColor;
class QPainter;

constexpr int FlagWidth = 14;
constexpr int FlagHeight = 12;
constexpr int MaxCountryCount = 55; // the largest continent
// Rows the open country list shows at a time; it scrolls for the rest.
constexpr int CountryListRows = 12;

// The flag of a country code ("C-NNN") at (x, y). Draws nothing for a code that is not five
// characters with a continent digit 1..6 and three entry digits, or whose entry lies past the
// continent's list.
void DrawCountryFlag(const QString& code, int x, int y, Canvas& canvas);
// The man's face for exactly "M", the woman's for any other text.
void DrawSexIcon(const QString& sex, int x, int y, Canvas& canvas);

// Picture k of a continent's flag strip (14 x 12, k from 0); a null image past the end.
QImage ContinentFlag(int continent, int entry);

// A list flag bitmap with its pure red (255,0,0) shown as the given colour.
QImage ShowPureRedAs(const QImage& bitmap, const QColor& colour);

// The country list: owner-drawn items with the flag and the display name (English in every
// language). Pure red (255,0,0) in a flag shows as the list's background.
class CountryListBox : public QComboBox {
    Q_OBJECT
public:
    explicit CountryListBox(QWidget* parent = nullptr);

    // Fills the window's flag bitmaps with the continent's flags, one item per entry in table
    // order, then selects the entry (without reporting it as the player's choice); an entry
    // outside the list leaves nothing selected.
    void FillCountryList(int continent, int selectedEntry);
    int Continent() const { return continent_; }
    // The flag bitmap of item k: the flag over pure red, which the list shows as its
    // background. Null past the list.
    QImage ItemFlag(int item) const;
    // Item height of the drop-down list.
    void SetItemHeight(int height);
    int ItemHeight() const { return itemHeight_; }

    // Draws item k into rect as the drop-down list shows it, in the selection colours when
    // selected.
    void PaintItem(QPainter& painter, const QRect& rect, int item, bool selected) const;

protected:
    // The closed box shows the chosen item the way the list draws it.
    void paintEvent(QPaintEvent* event) override;

private:
    int continent_ = 1;
    int itemHeight_ = 18;
    // The window's 55 flag bitmaps, made with the list and freed with it.
    std::array<QImage, MaxCountryCount> flags_;
};

// The continent selector and the country list together, keeping a country code as the
// player chooses. Choosing continent i makes the code "i-000" and refills the country list
// with entry 0 selected; choosing entry k sets the code's entry digits.
class CountryChooser : public QObject {
    Q_OBJECT
public:
    CountryChooser(QComboBox* continents, CountryListBox* countries, QObject* parent = nullptr);

    // The continent names in the current language.
    void SetContinentTexts();
    // Shows the continent and entry of the code (continent 1 and no country for an invalid
    // one). The code is kept as it is until the player chooses.
    void ShowCode(const QString& code);
    QString Code() const { return code_; }

signals:
    // The code changed by the player's choice.
    void CodeChosen(const QString& code);

private:
    void ContinentChosen(int item);
    void CountryChosen(int item);

    QComboBox* continents_;
    CountryListBox* countries_;
    QString code_ = QStringLiteral("1-001");
    bool filling_ = false;
};

// The continent and entry of a code; continent 1 with no entry (-1) for an invalid code.
struct CountryCodeParts {
    int continent = 1;
    int entry = -1;
};
CountryCodeParts ParseCountryCode(const QString& code);
QString MakeCountryCode(int continent, int entry);
