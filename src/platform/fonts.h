#pragma once
// Registers the embedded fonts and maps the family names the layouts use onto them:
// "Comic Sans MS" -> Comic Neue, "Arial" -> Liberation Sans, "Tahoma" -> DejaVu Sans.
// Comic Neue has no Cyrillic: while the program speaks Russian, Eurofurence takes the comic
// face's place for every text, so no line mixes two faces; in English it only stands in for
// the Cyrillic letters of a name or a city.

#include <QFont>
#include <QString>

// The comic role's faces alone (Comic Neue and the Cyrillic face): all the intro's first frame
// writes with, in either language.
void RegisterComicFonts();
// Every embedded face, the comic ones included; the substitutions above.
void RegisterFonts();

// The family whose role the comic face plays in the layouts.
inline const QString ComicFamily = QStringLiteral("Comic Sans MS");

// Switches the face drawing the comic family's texts: the Cyrillic one for Russian, Comic Neue
// otherwise. Fonts already set on widgets follow at once.
void UseCyrillicComicFace(bool cyrillic);
bool CyrillicComicFace();
// The embedded face that now draws texts asked for in the comic family.
QString ComicFaceFamily();
// The embedded face that draws Russian texts.
inline const QString CyrillicFaceFamily = QStringLiteral("eurofurence");

// The font a layout means by "height N": N is the pixel height of a line of text (ascent plus
// descent), as the window layouts were measured, not the em size. Texts then fit the rows and
// labels they were laid out for. The comic family is measured on Comic Neue in both languages:
// the Cyrillic face matches its letter heights at the same em size, so a layout keeps its sizes
// when the language changes.
QFont LayoutFont(const QString& family, int height, bool bold = false, bool italic = false);
