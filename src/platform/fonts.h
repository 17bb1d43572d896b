#pragma once
// Registers the embedded fonts and maps the family names the layouts use onto them:
// "Comic Sans MS" -> Comic Neue (Liberation Sans for letters it lacks), "Arial" -> Liberation
// Sans, "Tahoma" -> DejaVu Sans.

#include <QFont>
#include <QString>

void RegisterFonts();

// The font a layout means by "height N": N is the pixel height of a line of text (ascent plus
// descent), as the window layouts were measured, not the em size. Texts then fit the rows and
// labels they were laid out for.
QFont LayoutFont(const QString& family, int height, bool bold = false, bool italic = false);
