// The Zarns tab's transfer against the running reference server: both balances as the server
// holds them before and after, and what the member is told when the server's balance or the
// recipient is not what the window assumed.

#include "reference_server.h"

#include "club/account_window.h"
#include "club/zarns_tab.h"
#include "online/service_session.h"
#include "platform/modal.h"
#include "state/program_state.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// SetUp registers Anna and Boris and has the operator credit Anna 40. It then logs Anna in on the
// window's session and opens TFAcc1 on TabSheet4. The text of every notice window shown is
// appended to notices; other windows, such as the confirmation, are ignored.
class ZarnsE2e : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        MoveClubHere();
        session = MakeSession(program);
        // Both accounts must be newly created on the server; an existing account would make the
        // starting balances unknown.
        for (const char* nick : {"Anna", "Boris"})
            ASSERT_EQ(session->ClubCreateAccount(Member(nick)), CreateStatus::Created);
        Credit("Anna", 40);
        ASSERT_TRUE(session->ClubLogin("Anna", "secret1", program.Club.ClubUser));
        program.Club.ClubState = ClubValues::LoggedIn;
        // The logged-in user's R04 already holds the credited 40, which the window shows as the
        // balance.
        ASSERT_EQ(program.Club.ClubUser.R04, 40);
        program.Club.TransferAmount = 0;
        program.Club.TransferNick.clear();
        // Label1's text of each TFormLink notice is collected, so a test compares exactly what the
        // member was told.
        Modal::SetWindowHandler([this](QWidget* shown) {
            if (auto* notice = qobject_cast<TFormLink*>(shown))
                notices.push_back(notice->Label1()->text());
        });
        window = new TFAcc1(program, *session);
        window->TabSheet4Show();
    }
    void TearDown() override {
        // The window is deleted first, while the handler is still set. Posted deferred deletes are
        // then flushed so no object queued with deleteLater outlives the server.
        delete window;
        Modal::SetWindowHandler(nullptr);
        program.Club.TransferAmount = 0;
        program.Club.TransferNick.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReferenceServer::TearDown();
    }

    // Every member shares the password secret1, which ServerBalance relies on to log in as any of
    // them.
    static TZarnUser Member(const std::string& nick) {
        TZarnUser user;
        user.Nick = nick;
        user.Pw = "secret1";
        user.City = "Kazan";
        user.EMail = nick + "@nomail.org";
        user.DateR = "15.12.2026";
        user.R01 = user.R02 = user.R03 = std::string("xxx");
        return user;
    }
    // The operator books Zarns for a member.
    void Credit(const char* nick, int amount) {
        const zentiro::test::Finished booked = AdminCredit(nick, amount);
        // A non-zero code means the credit was not booked; err is printed with the failure.
        ASSERT_EQ(booked.code, 0) << booked.err;
    }
    // A member's balance as the server holds it, read in that member's own session.
    std::int32_t ServerBalance(const std::string& nick) {
        // A separate ProgramState and session, so the balance comes from the server and not from
        // the window's cached ClubUser values.
        ProgramState other;
        auto own = MakeSession(other);
        TZarnUser user;
        EXPECT_TRUE(own->ClubLogin(nick, "secret1", user));
        bool ok = false;
        const std::int32_t balance = own->ClubReadZarns(nick, ok);
        EXPECT_TRUE(ok);
        return balance;
    }
    // Ordered as (Anna, Boris).
    std::pair<std::int32_t, std::int32_t> Balances() {
        return {ServerBalance("Anna"), ServerBalance("Boris")};
    }

    TZarnSuperButton* TransferButton() const { return window->TabSheet4()->ButtonZarnsAddUs(); }
    // Fills the amount and nick without clicking, so tests can check the button's enabled state on
    // its own.
    void Prepare(int amount, const QString& nick) {
        window->TabSheet4()->SpinZarnsAddUs()->setValue(amount);
        window->TabSheet4()->EditZarnsAddUs()->setText(nick);
    }
    // The confirmation is scripted to answer yes. Only notices shown during the click are
    // returned, because the list is cleared right before it.
    std::vector<QString> Transfer(int amount, const QString& nick) {
        Prepare(amount, nick);
        notices.clear();
        Modal::ScriptConfirm(true);
        TransferButton()->click();
        return notices;
    }

    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    TFAcc1* window = nullptr;
    std::vector<QString> notices;
};

using Pair = std::pair<std::int32_t, std::int32_t>;

TEST_F(ZarnsE2e, TransferMovesTheAmountBetweenBothBalances) {
    // Anna starts with the credited 40 and Boris with nothing.
    EXPECT_EQ(Balances(), Pair(40, 0));
    EXPECT_EQ(Transfer(15, "Boris"),
              std::vector<QString>{QStringLiteral("Transfer is successful!")});
    // 40 − 15 = 25 for Anna and 15 for Boris. The window's cached balance and the spin box maximum
    // follow the new 25.
    EXPECT_EQ(Balances(), Pair(25, 15));
    EXPECT_EQ(program.Club.ClubUser.R04, 25);
    EXPECT_EQ(window->TabSheet4()->SpinZarnsAddUs()->maximum(), 25);
    // The whole balance may go.
    EXPECT_EQ(Transfer(25, "Boris"),
              std::vector<QString>{QStringLiteral("Transfer is successful!")});
    // 25 − 25 leaves Anna 0 and Boris 15 + 25 = 40. With nothing left to send, the button is
    // disabled.
    EXPECT_EQ(Balances(), Pair(0, 40));
    EXPECT_FALSE(TransferButton()->isEnabled());
}

TEST_F(ZarnsE2e, BalanceThatDroppedMeanwhileIsCheckedAfterYes) {
    // The member spends from another computer while the window still shows 40.
    ProgramState elsewhere;
    auto other = MakeSession(elsewhere);
    TZarnUser user;
    ASSERT_TRUE(other->ClubLogin("Anna", "secret1", user));
    bool ok = false;
    // Boris gains 30 and Anna loses 30 through the other session. The server now holds 10 for Anna
    // while the window's cache still says 40.
    ASSERT_TRUE(other->ClubAddZarns("Boris", ok, 30));
    ASSERT_TRUE(other->ClubAddZarns("Anna", ok, -30));
    ASSERT_EQ(program.Club.ClubUser.R04, 40);

    // The 15 asked for is checked against the server's 10 only after yes. The transfer is refused,
    // the cache is corrected to 10, and neither server balance moves.
    EXPECT_EQ(Transfer(15, "Boris"),
              std::vector<QString>{QStringLiteral("You do not have enough Zarns to transfer!")});
    EXPECT_EQ(program.Club.ClubUser.R04, 10);
    EXPECT_EQ(Balances(), Pair(10, 30));
}

TEST_F(ZarnsE2e, RecipientsTheServerRefusesDebitNothing) {
    struct Case {
        const char* label;
        QString nick;
    };
    const Case cases[] = {
        {"no such member", QStringLiteral("Nobody")},
        {"own nick in other letter case", QStringLiteral("anna")},
        {"the other member's nick in other letter case", QStringLiteral("boris")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Prepare(5, c.nick);
        // Each nick differs from Anna's own exactly as written, so the window accepts it and only
        // the server can refuse it.
        EXPECT_TRUE(TransferButton()->isEnabled());
        // The server knows nicks only as they were registered.
        EXPECT_EQ(Transfer(5, c.nick),
                  std::vector<QString>{QStringLiteral("There is no club member with that nick!")});
        // A refused recipient leaves both server balances and the cached balance at their starting
        // values.
        EXPECT_EQ(Balances(), Pair(40, 0));
        EXPECT_EQ(program.Club.ClubUser.R04, 40);
    }
}

TEST_F(ZarnsE2e, OwnNickCannotBeChosen) {
    Prepare(5, QStringLiteral("Anna"));
    // The own nick, spelled exactly as registered, disables the button before any request is made.
    EXPECT_FALSE(TransferButton()->isEnabled());
    notices.clear();
    // Clicking a disabled button does nothing, so no confirmation needs scripting and no notice
    // appears.
    TransferButton()->click();
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(Balances(), Pair(40, 0));
}

} // namespace
