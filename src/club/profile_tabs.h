#pragma once
// The account window's fifth and sixth tabs: the member's own profile with the button that
// opens the profile editor, and the chairman's profile (row 1 of the club's top ten), whose
// contact rows copy their text or open it as a web address when clicked.

class TFAcc1;

// Creates "Refresh" on the fifth tab (object name "ButtonAva1") and sets both tabs' painters
// and the chairman tab's pointer and click handling.
void InstallProfileTabs(TFAcc1& window);

void PaintAboutMeTab(TFAcc1& window);
void PaintChairmanTab(TFAcc1& window);
// Opens the profile editor modally, then reads the chairman again and repaints "About me".
void ButtonAva1Click(TFAcc1& window);

// The chairman's contact row (1..12) under a point of the sixth tab's picture; 0 for none
// (the pixel rows between two rows belong to neither).
int ChairmanRowAt(int x, int y);
// The pointer is a hand over the contact rows.
bool ChairmanHandAt(int x, int y);
// A click with any button: copies the row's text (with a notice) or opens it as a web address.
void ChairmanRowClick(TFAcc1& window, int x, int y);
