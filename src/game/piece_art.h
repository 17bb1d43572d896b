#pragma once
// The pieces drawn from their shapes rather than from the 1x pictures, for screens with a
// pixel ratio above 1. Same design as the embedded pictures: set 1 glossy rounded squares,
// set 2 round gems, numbers 2..6.

#include <QImage>

// A piece of size x size logical pixels at the given pixel ratio.
QImage VectorPiece(int set, int number, int size, qreal ratio);
