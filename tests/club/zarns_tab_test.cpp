// The "Zarns" tab against a club service in the process: the balance's font, the rules of the
// controls, the refill, and the transfer's requests, their order and the notices for each
// answer, including an answer that never arrives.

#include "club/zarns_tab.h"

#include "build_settings.h"
#include "club/account_window.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/canvas.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/shell.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "support/test_http_server.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

// The cases show the rule: one digit gives height 48 and offset 0, and every further digit takes 4
// off the height and adds 2 to the offset, down to 24 and 12 at seven digits. Larger numbers keep
// 24 and 12, and -5 is treated like one digit. For example, 123456 has six digits, giving 48 - 4 ×
// 5 = 28 and offset 10.
TEST(BalanceFont, SmallerAndLowerForEveryFurtherDigit) {
    struct Case {
        std::int32_t balance;
        int height, offset;
    };
    // Each pair of cases is the lowest and highest number of a digit count, so both ends of every
    // step are covered.
    const Case cases[] = {
        {0, 48, 0},       {9, 48, 0},       {10, 44, 2},       {99, 44, 2},          {100, 40, 4},
        {999, 40, 4},     {1000, 36, 6},    {9999, 36, 6},     {10000, 32, 8},       {99999, 32, 8},
        {100000, 28, 10}, {999999, 28, 10}, {1000000, 24, 12}, {2147483647, 24, 12}, {-5, 48, 0},
    };
    for (const Case& c : cases) {
        const BalanceFont font = BalanceFontFor(c.balance);
        EXPECT_EQ(font.height, c.height) << c.balance;
        EXPECT_EQ(font.offset, c.offset) << c.balance;
    }
}

// An answer: the body, or a failure status (no answer for the program).
struct Reply {
    // An empty body with status 500 gives the program no answer. The default status 200 with a
    // body is a normal answer.
    std::string body;
    int status = 200;
};

using Kinds = std::vector<std::string>;

// The fixture answers club requests from queues of replies per kind and records the kinds in
// order. It also collects the texts of notice windows and opens the Zarns tab of a new account
// window.
class ZarnsTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each request is recorded by its kind, for example "read Vera" or "add Bob 5", and
        // answered with the first reply queued for that kind. With none queued, the empty default
        // Reply is sent with status 200.
        server.Post("/club", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // The mutex is taken because the handler and the test's Queue and TakeKinds use the
            // same containers.
            const std::string kind = ClubRequestKind(req.body);
            kinds.push_back(kind);
            Reply reply;
            if (auto queued = queues.find(kind);
                queued != queues.end() && !queued->second.empty()) {
                reply = queued->second.front();
                // The used reply is removed, so replies queued twice for one kind answer two
                // requests in turn.
                queued->second.erase(queued->second.begin());
            }
            res.status = reply.status;
            res.set_content(reply.body, "text/html");
        });
        // ServeClubPathList adds its routes before the server starts.
        ServeClubPathList(server);
        server.Start();
        // The session is built from this server and program, so the tab's requests reach the
        // handler above.
        session = ClubSessionOf(server, program);
        // The transfer's amount and nick live in the program state and are shown again on
        // reopening. They are cleared so no test starts with another's transfer.
        program.Club.TransferAmount = 0;
        program.Club.TransferNick.clear();
        Modal::ClearHistory();
        // Only notice windows are recorded, by their text. Confirm questions go to Modal's history
        // instead.
        Modal::SetWindowHandler([this](QWidget* shown) {
            if (auto* notice = qobject_cast<TFormLink*>(shown))
                notices.push_back(notice->Label1()->text());
        });
        ClearOpenedAddresses();
        Open();
    }
    // The window is deleted before the handler is removed. The transfer values are then cleared
    // again, the language reset, and deferred deletions carried out.
    void TearDown() override {
        delete window;
        Modal::SetWindowHandler(nullptr);
        program.Club.TransferAmount = 0;
        program.Club.TransferNick.clear();
        SetLanguageIndex(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Any earlier window is deleted first, so reopening shows what a fresh window takes from the
    // program state. Requests made while building the window are dropped, and TabSheet4Show runs
    // what showing the tab runs.
    void Open() {
        delete window;
        window = new TFAcc1(program, *session);
        TakeKinds();
        window->TabSheet4Show();
    }
    // Replies for one kind are used in the order they are queued.
    void Queue(const std::string& kind, Reply reply) {
        std::lock_guard lock(mutex);
        queues[kind].push_back(std::move(reply));
    }
    // Swapping empties the record, so each call returns the kinds since the previous call.
    Kinds TakeKinds() {
        std::lock_guard lock(mutex);
        Kinds taken;
        taken.swap(kinds);
        return taken;
    }
    std::vector<QString> TakeNotices() {
        std::vector<QString> taken;
        taken.swap(notices);
        return taken;
    }
    // R04 holds the balance the tab shows and caps the amount by. refresh applies the new state to
    // the controls.
    void LogIn(std::int32_t balance) {
        ClubValues& club = program.Club;
        club.ClubState = ClubValues::LoggedIn;
        club.ClubUser.Nick = "Vera";
        club.ClubUser.Pw = "secret";
        club.ClubUser.R04 = balance;
        Tab()->refresh();
    }
    // Controls are found by object name inside the Zarns tab sheet.
    template <typename T> T* Find(const char* name) const {
        return window->TabSheet(TFAcc1::TabZarns)->findChild<T*>(QString::fromLatin1(name));
    }
    ZarnsTab* Tab() const { return window->TabSheet4(); }
    QSpinBox* Spin() const { return Tab()->SpinZarnsAddUs(); }
    QLineEdit* Edit() const { return Tab()->EditZarnsAddUs(); }
    // The spin box is clamped to the balance, so the amount is set after logging in with enough
    // balance.
    void Prepare(int amount, const QString& nick) {
        Spin()->setValue(amount);
        Edit()->setText(nick);
    }

    TestHttpServer server;
    std::mutex mutex;
    Kinds kinds;
    std::map<std::string, std::vector<Reply>> queues;
    std::vector<QString> notices;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    TFAcc1* window = nullptr;
};

// Each control's geometry is checked at its place on the tab.
TEST_F(ZarnsTabTest, ControlsAtTheirPlaces) {
    struct Place {
        const char* name;
        QRect geometry;
    };
    for (const Place& p :
         {Place{"ButtonRef4", {200, 40, 54, 45}}, Place{"ButtonZarnsAddMe", {250, 138, 200, 45}},
          Place{"SpinZarnsAddUs", {500, 95, 180, 35}}, Place{"EditZarnsAddUs", {500, 140, 180, 33}},
          Place{"ButtonZarnsAddUs", {500, 187, 180, 30}}, Place{"RxGIFAnD", {630, 365, 60, 75}}}) {
        SCOPED_TRACE(p.name);
        auto* control = Find<QWidget>(p.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), p.geometry);
    }
    // The animation was started by TabSheet4Show in Open.
    EXPECT_TRUE(Tab()->RxGIFAnD()->Animating()) << "started when the tab is shown";
    EXPECT_EQ(Tab()->ButtonZarnsAddUs()->HeightSB(), THeightSB::D30);
    EXPECT_TRUE(Tab()->ButtonZarnsAddUs()->GrayDis());
    EXPECT_FALSE(Tab()->ButtonRef4()->GrayDis());
    EXPECT_EQ(Tab()->ButtonZarnsAddMe()->text(), QStringLiteral("Add Zarns to Your account"));
    EXPECT_EQ(Spin()->toolTip(), QStringLiteral("Transfer amount"));
}

// The cases bear out these rules. Refill needs any state but NotLoggedIn, RatedPlay included. The
// amount and nick fields also need a balance above 0. Transfer further needs an amount above 0 and
// a nick that is not empty and not exactly the own nick; "vera" counts as different. Refresh stays
// enabled throughout.
TEST_F(ZarnsTabTest, EnablingFollowsStateBalanceAmountAndNick) {
    struct Case {
        const char* label;
        std::uint8_t state;
        std::int32_t balance;
        int amount;
        QString nick;
        bool refill, fields, transfer;
    };
    const Case cases[] = {
        {"not logged in", ClubValues::NotLoggedIn, 20, 5, "Bob", false, false, false},
        {"balance 0", ClubValues::LoggedIn, 0, 0, "Bob", true, false, false},
        {"amount 0", ClubValues::LoggedIn, 20, 0, "Bob", true, true, false},
        {"no nick", ClubValues::LoggedIn, 20, 5, "", true, true, false},
        {"own nick", ClubValues::LoggedIn, 20, 5, "Vera", true, true, false},
        {"own nick in other letter case", ClubValues::LoggedIn, 20, 5, "vera", true, true, true},
        {"ready", ClubValues::LoggedIn, 20, 5, "Bob", true, true, true},
        {"rated play", ClubValues::RatedPlay, 1, 1, "Bob", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fields are filled while logged in with the case's balance. Only then is the state
        // set and refresh called, so the rules are applied to filled fields.
        LogIn(c.balance);
        Prepare(c.amount, c.nick);
        program.Club.ClubState = c.state;
        Tab()->refresh();
        EXPECT_EQ(Tab()->ButtonZarnsAddMe()->isEnabled(), c.refill);
        EXPECT_EQ(Spin()->isEnabled(), c.fields);
        EXPECT_EQ(Edit()->isEnabled(), c.fields);
        EXPECT_EQ(Tab()->ButtonZarnsAddUs()->isEnabled(), c.transfer);
        EXPECT_TRUE(Tab()->ButtonRef4()->isEnabled());
        // The spin box's maximum follows the balance in every case, even when not logged in.
        EXPECT_EQ(Spin()->maximum(), c.balance);
    }
}

// Setting 50 is clamped to the balance 12, and the clamped value is what the program state stores.
TEST_F(ZarnsTabTest, AmountIsHeldByTheBalanceAndTheNickByItsCharacters) {
    LogIn(12);
    Spin()->setValue(50);
    EXPECT_EQ(Spin()->value(), 12);
    EXPECT_EQ(program.Club.TransferAmount, 12);
    Edit()->setFocus();
    for (const QChar c : QStringLiteral("Bo b€√Ёжик1234567"))
        QTest::sendKeyEvent(QTest::Click, Edit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    // No blank, nothing outside the code page, at most twelve characters.
    EXPECT_EQ(Edit()->text(), QStringLiteral("BobЁжик12345"));
    // The nick is stored in the code page's bytes, so converting it back must give the edit's
    // text. Of the typed text the blank, "€" and "√" are dropped. "BobЁжик" plus five digits
    // reaches the limit of 12.
    EXPECT_EQ(FromAnsi(program.Club.TransferNick), Edit()->text());
}

// The amount and nick are kept in the program state, so the new window fills them in again and
// Transfer is enabled at once.
TEST_F(ZarnsTabTest, PreparedTransferIsStillFilledInAfterReopening) {
    LogIn(30);
    Prepare(7, "Bob");
    Open();
    EXPECT_EQ(Spin()->value(), 7);
    EXPECT_EQ(Edit()->text(), QStringLiteral("Bob"));
    EXPECT_TRUE(Tab()->ButtonZarnsAddUs()->isEnabled());
    // Signed out meanwhile: the window shows it but keeps it for later.
    program.Club.ClubState = ClubValues::NotLoggedIn;
    program.Club.ClubUser.R04 = 0;
    // The reopened window shows the stored nick, and the stored amount stays 7. The spin box is
    // disabled, as the logged-out rules require.
    Open();
    EXPECT_EQ(Edit()->text(), QStringLiteral("Bob"));
    EXPECT_EQ(program.Club.TransferAmount, 7);
    EXPECT_FALSE(Spin()->isEnabled());
}

// The plate's yellow ink is found in the region x 287 to 415, y 0 to 139. Its box is compared with
// where the balance's font would put the digits.
TEST_F(ZarnsTabTest, BalanceIsDrawnOnThePlateInItsFont) {
    // The yellow text's ink must sit where the table's font at the table's height puts it.
    for (const std::int32_t balance : {0, 9, 10, 123456, 1000000}) {
        SCOPED_TRACE(balance);
        LogIn(balance);
        const QImage& picture = window->ImageN(TFAcc1::TabZarns)->Picture();
        // The starting values lie outside the scanned region, so any yellow pixel replaces them.
        // bottom stays -1 if none is found.
        int top = 1000, bottom = -1, left = 1000, right = -1;
        for (int y = 0; y < 140; ++y)
            for (int x = 287; x < 416; ++x)
                if (picture.pixel(x, y) == qRgb(255, 255, 0)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0);
        // The expected text top is y 35 plus the font's offset, and the baseline lies one ascent
        // below. For balance 10 the offset is 2, so the baseline is 37 + ascent.
        const BalanceFont expected = BalanceFontFor(balance);
        Canvas probe;
        probe.font.family = QStringLiteral("Comic Sans MS");
        probe.font.bold = true;
        probe.font.height = expected.height;
        const QFontMetrics metrics(probe.QtFont());
        const QRect ink = metrics.tightBoundingRect(QString::number(balance));
        const int y = 35 + expected.offset + metrics.ascent();
        // The topmost row of a glyph is often only partly covered, so not pure yellow.
        EXPECT_NEAR(top, y + ink.top(), 2);
        // The bottom row is matched within 1 pixel, and the horizontal middle of the ink within 3
        // pixels of x 351.
        EXPECT_NEAR(bottom, y + ink.bottom(), 1);
        EXPECT_NEAR((left + right) / 2.0, 351, 3);
    }
}

// Logged out, the refresh button sends nothing. Logged in, it reads the own balance.
TEST_F(ZarnsTabTest, RefreshReadsTheOwnBalanceOnlyWhileLoggedIn) {
    // Here the tab is still logged out from Open, so the click must send nothing.
    Tab()->ButtonRef4()->click();
    EXPECT_TRUE(TakeKinds().empty());

    LogIn(3);
    // The answer "$41$" becomes the balance 41, and the spin box's maximum follows it.
    Queue("read Vera", {"$41$"});
    Tab()->ButtonRef4()->click();
    EXPECT_EQ(TakeKinds(), Kinds{"read Vera"});
    EXPECT_EQ(program.Club.ClubUser.R04, 41);
    EXPECT_EQ(Spin()->maximum(), 41);
    // A failed read leaves the last balance.
    Queue("read Vera", {"no"});
    // The answer "no" is not a framed number. The balance stays 41 and no notice is shown.
    Tab()->ButtonRef4()->click();
    EXPECT_EQ(program.Club.ClubUser.R04, 41);
    EXPECT_TRUE(TakeNotices().empty());
}

// The payment page is opened and a comment is put on the clipboard, in the current language. A
// single notice asks the user to paste it.
TEST_F(ZarnsTabTest, RefillCopiesTheCommentAndOpensThePaymentPage) {
    ASSERT_FALSE(PaymentPageAddress().isEmpty());
    // The payment page address must end in "100".
    EXPECT_TRUE(PaymentPageAddress().endsWith(QStringLiteral("100")));
    for (const std::uint8_t language : {std::uint8_t(0), std::uint8_t(1)}) {
        SCOPED_TRACE(int(language));
        SetLanguageIndex(language);
        LogIn(0);
        ClearOpenedAddresses();
        // The clipboard is emptied first, so the check sees the text the click put there.
        SetClipboardText(QString());
        Tab()->ButtonZarnsAddMe()->click();
        EXPECT_EQ(ClipboardText(), language == 0 ? QStringLiteral("Vera#Refill")
                                                 : QStringLiteral("Vera#Пополнение счёта"));
        EXPECT_EQ(OpenedAddresses(), QStringList{PaymentPageAddress()});
        const auto shown = TakeNotices();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], language == 0 ? QStringLiteral("Add a comment when you pay, simply by "
                                                           "inserting it from the clipboard!")
                                          : QStringLiteral("Добавьте при оплате комментарий, "
                                                           "просто вставив его из буфера обмена!"));
        // TakeKinds was emptied by LogIn's refresh before the click? No request is sent by
        // refilling, so the record stays empty.
        EXPECT_TRUE(TakeKinds().empty()) << "the balance is not read again";
    }
    // Not logged in: the handler does nothing even when called.
    program.Club.ClubState = ClubValues::NotLoggedIn;
    ClearOpenedAddresses();
    // The handler is called directly, past the button's enabled state, to show that it checks the
    // login itself.
    Tab()->ButtonZarnsAddMeClick();
    EXPECT_TRUE(OpenedAddresses().isEmpty());
    EXPECT_TRUE(TakeNotices().empty());
}

// The cases bear out this order. First the own balance is read. A failed read gives "No Connect!"
// and a balance below the amount gives the not-enough notice. Then the recipient is credited: "no"
// means no such member and a lost answer means "No Connect!", and nothing more is sent either way.
// After the credit the own account is debited, and the balance is read again whether or not the
// debit's answer arrived.
TEST_F(ZarnsTabTest, TransferRequestsAndNoticesForEachAnswer) {
    const QString success = QStringLiteral("Transfer is successful!");
    const QString noMember = QStringLiteral("There is no club member with that nick!");
    const QString notEnough = QStringLiteral("You do not have enough Zarns to transfer!");
    const QString noConnect = QStringLiteral("No Connect!");
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, Reply>> replies;
        Kinds requests;
        std::vector<QString> notices;
        std::int32_t balanceAfter;
    };
    // balanceAfter is whatever the last successful read gave, or the 20 from LogIn when no read
    // succeeded.
    const Case cases[] = {
        {"both succeed",
         {{"read Vera", {"$20$"}},
          {"add Bob 5", {"ok"}},
          {"add Vera -5", {"ok"}},
          {"read Vera", {"$15$"}}},
         {"read Vera", "add Bob 5", "add Vera -5", "read Vera"},
         {success},
         15},
        {"balance dropped meanwhile", {{"read Vera", {"$4$"}}}, {"read Vera"}, {notEnough}, 4},
        {"balance read fails", {{"read Vera", {"", 500}}}, {"read Vera"}, {noConnect}, 20},
        {"recipient refused",
         {{"read Vera", {"$20$"}}, {"add Bob 5", {"no"}}},
         {"read Vera", "add Bob 5"},
         {noMember},
         20},
        {"credit's answer lost",
         {{"read Vera", {"$20$"}}, {"add Bob 5", {"", 500}}},
         {"read Vera", "add Bob 5"},
         {noConnect},
         20},
        {"debit fails",
         {{"read Vera", {"$20$"}},
          {"add Bob 5", {"ok"}},
          {"add Vera -5", {"", 500}},
          {"read Vera", {"$15$"}}},
         {"read Vera", "add Bob 5", "add Vera -5", "read Vera"},
         {noConnect},
         15},
    };
    // The queues are cleared and the same transfer of 5 Zarns to "Bob" from a balance of 20 is
    // prepared anew for each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Replies left unused by an earlier case must not answer this one.
        queues.clear();
        LogIn(20);
        Prepare(5, "Bob");
        TakeKinds();
        Modal::ClearHistory();
        for (const auto& [kind, reply] : c.replies)
            Queue(kind, reply);
        // The confirm question is answered yes, and it becomes the first entry in Modal's history.
        Modal::ScriptConfirm(true);
        Tab()->ButtonZarnsAddUs()->click();
        EXPECT_EQ(TakeKinds(), c.requests);
        EXPECT_EQ(TakeNotices(), c.notices);
        // The balance in the program state is the last one read from the server.
        EXPECT_EQ(program.Club.ClubUser.R04, c.balanceAfter);
        ASSERT_FALSE(Modal::History().empty());
        EXPECT_EQ(Modal::History()[0].kind, QStringLiteral("confirm"));
        // The spin box's maximum shows the tab was refreshed with the new balance.
        EXPECT_EQ(Spin()->maximum(), c.balanceAfter) << "repainted";
    }
}

// Declining the question sends nothing. Called directly, the handler also refuses an amount of 0
// and an amount above the stored balance, without any request.
TEST_F(ZarnsTabTest, TransferIsCheckedAndConfirmedBeforeAnythingIsSent) {
    LogIn(20);
    struct Case {
        const char* label;
        std::uint8_t language;
        bool yes;
        QString question;
    };
    // The question names the nick in quotes and the amount, in the chosen language.
    const Case cases[] = {
        {"declined", 0, false,
         QStringLiteral("Do you really want to transfer to a club member \"Bob\" 5 Zarns?")},
        {"declined in Russian", 1, false,
         QStringLiteral("Вы действительно хотите перевести члену клуба \"Bob\" 5 Зарнов?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetLanguageIndex(c.language);
        Prepare(5, "Bob");
        Modal::ClearHistory();
        // Declining means no request may follow.
        Modal::ScriptConfirm(c.yes);
        Tab()->ButtonZarnsAddUs()->click();
        ASSERT_EQ(Modal::History().size(), 1u);
        EXPECT_EQ(Modal::History()[0].text, c.question);
        EXPECT_TRUE(TakeKinds().empty());
    }
    SetLanguageIndex(0);
    // Past the button's rules, the handler itself refuses an empty or uncovered transfer.
    Prepare(0, "Bob");
    // An amount of 0 is refused with a notice before any request is sent.
    Tab()->ButtonZarnsAddUsClick();
    EXPECT_EQ(TakeNotices(),
              std::vector<QString>{QStringLiteral("I can not make an empty transfer!")});
    Prepare(5, "Bob");
    // The stored balance of 3 is below the amount 5, so the handler refuses without reading the
    // balance from the server.
    program.Club.ClubUser.R04 = 3;
    Tab()->ButtonZarnsAddUsClick();
    EXPECT_EQ(TakeNotices(),
              std::vector<QString>{QStringLiteral("You do not have enough Zarns to transfer!")});
    EXPECT_TRUE(TakeKinds().empty());
}

} // namespace
