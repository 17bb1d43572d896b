#pragma once
// Club rating: the average score of the rated games plus their number.

#include <cstdint>

// A rated game starts: it counts with a score of 0. kon is the number of games before it.
double RatingAfterNewGame(std::int32_t kon, double rating);
// A rated game ends with score; kon already counts this game.
double RatingAfterGameEnd(std::int32_t kon, std::int32_t score, double rating);
