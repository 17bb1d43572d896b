#pragma once
// The account window's fifth and sixth tabs: the member's own profile with the button that
// opens the profile editor, and the chairman's profile (row 1 of the club's top ten), whose
// contact rows copy their text or open it as a web address when clicked.

#include "club/club_tab.h"

#include <Qt>

// The chairman's contact row (1..12) under a point of the sixth tab's picture; 0 for none
// (the pixel rows between two rows belong to neither).
int ChairmanRowAt(int x, int y);
// The pointer is a hand over the contact rows.
bool ChairmanHandAt(int x, int y);

class AboutMeTab : public ClubTab {
    Q_OBJECT
public:
    AboutMeTab(ProgramState& program, ServiceSession& session);

    TZarnSuperButton* ButtonAva1() const { return buttonAva1_; }

    void refresh() override;
    // Opens the profile editor modally, then reads the chairman again (the member may be the
    // chairman) and repaints.
    void ButtonAva1Click();

private:
    TZarnSuperButton* buttonAva1_;
};

class ChairmanTab : public ClubTab {
    Q_OBJECT
public:
    ChairmanTab(ProgramState& program, ServiceSession& session);

    void refresh() override;
    // The pointer over the picture: a hand over the contact rows.
    void ImageMouseMove(int x, int y);
    // A click with any button: copies the row's text (with a notice) or opens it as a web
    // address.
    void ImageMouseUp(Qt::MouseButton button, int x, int y);
};
