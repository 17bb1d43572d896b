/*
 * Builds the account window, installs its results, Zarns and profile tabs, and returns it to the
 * caller.
 */
#include "club/account_windows.h"

#include "club/account_window.h"
#include "club/profile_tabs.h"
#include "club/results_tabs.h"
#include "club/zarns_tab.h"

TFAcc1* NewAccountWindow(ProgramState& program, ServiceSession& session, QWidget* parent) {
    auto* window = new TFAcc1(program, session, parent);
    InstallResultsTabs(*window);
    InstallZarnsTab(*window);
    InstallProfileTabs(*window);
    return window;
}
