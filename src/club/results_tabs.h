#pragma once
// The account window's "My results" and "Top 10" tabs: tables painted from the club values in
// memory, each with a refresh button that reads its data again.

#include "club/club_tab.h"

#include <QString>

// A rating with exactly three decimals after a comma, whatever the system's separator
// (rounded half to even at the third decimal): 7 gives "7,000", 3.14159 gives "3,142".
QString FormatRating(double rating);

// The member's record for this game: rating, place, games played and best score.
class ResultsTab : public ClubTab {
    Q_OBJECT
public:
    ResultsTab(ProgramState& program, ServiceSession& session);

    TZarnSuperButton* ButtonRef2() const { return buttonRef2_; }

    void refresh() override;
    // Reads the member's record and place again (only while logged in).
    void ButtonRef2Click();

private:
    TZarnSuperButton* buttonRef2_;
};

// The club's ten best rated members of this game.
class TopTenTab : public ClubTab {
    Q_OBJECT
public:
    TopTenTab(ProgramState& program, ServiceSession& session);

    TZarnSuperButton* ButtonRef3() const { return buttonRef3_; }

    void refresh() override;
    // Reads the club's top ten again.
    void ButtonRef3Click();

private:
    TZarnSuperButton* buttonRef3_;
};
