#pragma once
// The account window's "Zarns" tab: the member's balance, the refill through the payment page
// and the transfer of Zarns to another club member.

#include "club/club_tab.h"
#include "online/club_sequences.h"

#include <QString>

#include <cstdint>
#include <string>

class GifPlayer;
class QLineEdit;
class QSpinBox;

// The balance's font height and how far it is lowered, by the number of its digits.
struct BalanceFont {
    int height;
    int offset;
};
BalanceFont BalanceFontFor(std::int32_t balance);

// The payment page's address with the amount appended; empty when the setting is no http or
// https address.
QString PaymentPageAddress();

class ZarnsTab : public ClubTab, private ClubView {
    Q_OBJECT
public:
    ZarnsTab(ProgramState& program, ServiceSession& session);

    GifPlayer* RxGIFAnD() const { return rxGIFAnD_; }
    TZarnSuperButton* ButtonRef4() const { return buttonRef4_; }
    TZarnSuperButton* ButtonZarnsAddMe() const { return buttonZarnsAddMe_; }
    QSpinBox* SpinZarnsAddUs() const { return spinZarnsAddUs_; }
    QLineEdit* EditZarnsAddUs() const { return editZarnsAddUs_; }
    TZarnSuperButton* ButtonZarnsAddUs() const { return buttonZarnsAddUs_; }

    // Starts the globe.
    void Shown() override;
    // The picture and the controls' state; the prepared transfer is shown, not changed.
    void refresh() override;

    // Reads the own balance again (only while logged in).
    void ButtonRef4Click();
    // Copies the payment comment and opens the payment page (only while logged in).
    void ButtonZarnsAddMeClick();
    // Transfers the prepared amount to the prepared nick, and tells how it went.
    void ButtonZarnsAddUsClick();
    void SpinZarnsAddUsChange(int value);
    void EditZarnsAddUsChange(const QString& text);

private:
    bool ConfirmTransfer(const std::string& nick, std::int32_t amount) override;

    GifPlayer* rxGIFAnD_;
    TZarnSuperButton* buttonRef4_;
    TZarnSuperButton* buttonZarnsAddMe_;
    QSpinBox* spinZarnsAddUs_;
    QLineEdit* editZarnsAddUs_;
    TZarnSuperButton* buttonZarnsAddUs_;
};
