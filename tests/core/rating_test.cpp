/*
 * Checks the rating update, which the cases show is the average score over the games started plus
 * their count: RatingAfterNewGame(kon, rating) runs before a game and RatingAfterGameEnd(kon,
 * score, rating) after it.
 */
#include "core/rating.h"

#include <gtest/gtest.h>

namespace {

TEST(RatingTest, FirstGame) {
    const double started = RatingAfterNewGame(0, 0.0);
    EXPECT_DOUBLE_EQ(started, 1.0);
    EXPECT_DOUBLE_EQ(RatingAfterGameEnd(1, 250, started), 251.0);
}

TEST(RatingTest, AverageScorePlusGames) {
    // Three games summing to 300: 300 / 3 + 3 = 103.
    const double started = RatingAfterNewGame(3, 103.0);
    EXPECT_DOUBLE_EQ(started, 79.0); // 300 / 4 + 4
    EXPECT_DOUBLE_EQ(RatingAfterGameEnd(4, 100, started), 104.0);
}

TEST(RatingTest, UnfinishedGamesCountWithZero) {
    double rating = 0.0;
    int kon = 0;
    for (int score : {120, 0, 60}) {
        rating = RatingAfterNewGame(kon, rating);
        ++kon;
        if (score > 0)
            rating = RatingAfterGameEnd(kon, score, rating);
    }
    // Scores 120, 0 and 60 sum to 180 over three started games, so the unfinished game lowers the
    // average but still adds one to the count.
    EXPECT_NEAR(rating, 180.0 / 3.0 + 3.0, 1e-9);
}

TEST(RatingTest, EndWithoutStartKeepsRating) {
    // With a game count of 0 the score of 500 is ignored and the rating given comes back as it
    // was.
    EXPECT_DOUBLE_EQ(RatingAfterGameEnd(0, 500, 12.5), 12.5);
}

} // namespace
