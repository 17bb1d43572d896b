#pragma once
// The account window's "My results" and "Top 10" tabs: tables painted from the club values in
// memory, each with a refresh button that reads its data again.

#include <QString>

class TFAcc1;
class TZarnSuperButton;
class QWidget;

// A rating with exactly three decimals after a comma, whatever the system's separator
// (rounded half to even at the third decimal): 7 gives "7,000", 3.14159 gives "3,142".
QString FormatRating(double rating);

// Creates ButtonRef2 and ButtonRef3 on tabs 2 and 3 and installs both painters.
void InstallResultsTabs(TFAcc1& window);

// The small refresh button of the club tabs: a circular-arrow picture at the foot of the face,
// no caption. Shared with the Zarns tab.
TZarnSuperButton* MakeRefreshButton(QWidget* page, int x, int y);

// The painters, also run after each refresh.
void PaintResultsTab(TFAcc1& window);
void PaintTopTenTab(TFAcc1& window);

// The refresh buttons' handlers: the member's record and place (only while logged in), the
// club's top ten.
void ButtonRef2Click(TFAcc1& window);
void ButtonRef3Click(TFAcc1& window);
