#pragma once
// The account window's "Zarns" tab: the member's balance, the refill through the payment page
// and the transfer of Zarns to another club member.

#include <QString>

#include <cstdint>
#include <string>

class TFAcc1;
struct ProgramState;

// Creates the tab's controls (ButtonRef4, ButtonZarnsAddMe, SpinZarnsAddUs, EditZarnsAddUs,
// ButtonZarnsAddUs, RxGIFAnD) and installs the painter and the show action.
void InstallZarnsTab(TFAcc1& window);

// The balance's font height and how far it is lowered, by the number of its digits.
struct BalanceFont {
    int height;
    int offset;
};
BalanceFont BalanceFontFor(std::int32_t balance);

// The payment page's address with the amount appended; empty when the setting is no http or
// https address.
QString PaymentPageAddress();

// The painter: the picture and the controls' state.
void PaintZarnsTab(TFAcc1& window);

// Handlers.
void ButtonRef4Click(TFAcc1& window);
void ButtonZarnsAddMeClick(TFAcc1& window);
void ButtonZarnsAddUsClick(TFAcc1& window);
