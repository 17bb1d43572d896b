#pragma once
// The generator's sections; each writes its own resources.

#include <QColor>
#include <QImage>
#include <QString>

namespace art {

// Pieces: set 1 glossy rounded squares, set 2 round gems; number 2..6; any size.
QImage PieceImage(int set, int number, int size);
QColor PieceColor(int set, int number);
QImage EmblemImage(int size); // the program's emblem (logo, icons)

void MakeBoard();      // Board, CellLight, CellDark, Fi*, Ni*, Sprites, Logo, icons
void MakeCounters();   // DigitsG, DigitsR, Clock, Svitok*, N0..N9
void MakeBackgrounds(); // BG, BGA, BGAccount
void MakeSounds();
void MakeButtons();    // skinned button slices and src/ui/button_row_colors.h
void MakeIcons();      // side panel, lamps, faces, language pictures, misc
void MakeClub();       // account window pictures
void MakeFlags();      // continent flag strips
void MakeAnimations(); // GIFs
void MakeSheet(const QString& buildDir);

// Parchment scroll pieces shared by several pictures.
QImage ScrollImage(int w, int h, bool vertical, int seed);

} // namespace art
