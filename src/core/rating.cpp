#include "core/rating.h"

double RatingAfterNewGame(std::int32_t kon, double rating) {
    const double n = kon < 0 ? 0.0 : kon;
    return ((rating - n) * n) / (n + 1.0) + (n + 1.0);
}

double RatingAfterGameEnd(std::int32_t kon, std::int32_t score, double rating) {
    // Without a started game there is nothing to put the score into.
    if (kon <= 0)
        return rating;
    const double n = kon;
    return ((rating - n) * n + score) / n + n;
}
