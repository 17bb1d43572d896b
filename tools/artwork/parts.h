#pragma once
// The generator's sections; each writes its own resources.

#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <vector>

namespace art {

// Pieces: set 1 glossy rounded squares, set 2 round gems; number 2..6; any size.
QImage PieceImage(int set, int number, int size);
QColor PieceColor(int set, int number);
QImage EmblemImage(int size); // the program's emblem (logo, icons)

void MakeBoard();       // Board, CellLight, CellDark, Fi*, Ni*, Sprites, Logo, icons
void MakeCounters();    // DigitsG, DigitsR, Clock, Svitok*, N0..N9
void MakeBackgrounds(); // BG, BGA, BGAccount
void MakeSounds();
void MakeButtons();    // skinned button slices and src/ui/button_row_colors.h
void MakeIcons();      // side panel, lamps, faces, language pictures, misc
void MakeClub();       // account window pictures
void MakeFlags();      // continent flag strips
void MakeAnimations(); // GIFs
void MakeSheet(const QString& buildDir);

QImage GlobeImage(int size, double spin); // lit globe turned by spin radians
QImage TrophyImage(double scale);         // 80 x 80 at scale 1
QImage CoinImage(int size);               // a Zarn coin

// Body row colours of the skinned button (rows 1..H-4 normal, 1..H-3 lit).
std::vector<std::array<int, 3>> ButtonRowTable(int height, bool lit);

// Parchment scroll pieces shared by several pictures.
QImage ScrollImage(int w, int h, bool vertical, int seed);

} // namespace art
