// The account window against a club service in the process that answers in the reference
// server's forms: the first tab's rules, the requests each action makes and in which order,
// and what the window leaves in the club values.

#include "club/account_window.h"

#include "build_settings.h"
#include "club/account_tab.h"
#include "club/zarns_tab.h"
#include "core/cipher.h"
#include "files/user_file.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "support/test_http_server.h"
#include "ui/country_lists.h"
#include "ui/language_switch.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>

namespace {

using Kinds = std::vector<std::string>;

// The centre of a lamp picture, which is opaque: what a lamp drawn anywhere shows there.
QColor LampCentre(const char* name) {
    // Reads the resource picture and samples its middle pixel. LampAt and the rating test compare
    // window pixels against this colour, so only an exact RGB match identifies a lamp.
    const QImage lamp = PngResourceImage(QString::fromLatin1(name));
    return lamp.pixelColor(lamp.width() / 2, lamp.height() / 2);
}

// The lamp shown at (x, y) of a picture: "R", "Y", "G", or "?" for none of them.
std::string LampAt(const QImage& picture, int x, int y) {
    // The pixel 12 to the right of and 12 below (x, y) is sampled, so callers pass the point where
    // the lamp's picture starts. The names are tried in order and the first whose centre matches
    // exactly wins. name[4] is the letter after "Lamp", so "LampY24" gives "Y".
    const QColor shown = picture.pixelColor(x + 12, y + 12);
    for (const char* name : {"LampR24", "LampY24", "LampG24"})
        if (shown.rgb() == LampCentre(name).rgb())
            return std::string(1, name[4]);
    // Background or any other colour at that point, including a point between lamps, falls through
    // to "?".
    return "?";
}

// Types the text character by character, as the keyboard does.
void Type(QWidget* widget, const QString& text) {
    // Each character goes through its own key click, with Qt::Key_unknown and the character as its
    // text, so the edit's key filtering sees it. setText, by contrast, would not pass through key
    // handling at all.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Each test gets its own temporary program folder, an HTTP server in the process answering /club,
// and a session pointed at that server. The handler records every request's kind and body, so
// tests can check which requests an action made and in what order.
class AccountWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs, so no test runs without its game
        // folder.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("game")));
        SetProgramFolder(dir.filePath(QStringLiteral("game")));
        // The handler runs on the server's thread while the test thread reads kinds and bodies,
        // hence the lock. A kind such as "info Vera" is looked up by its first word, "info"; with
        // no blank, find returns npos and substr keeps the whole kind. A kind with no canned
        // answer gets an empty body.
        server.Post("/club", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            const std::string kind = ClubRequestKind(req.body);
            kinds.push_back(kind);
            bodies.push_back(req.body);
            const auto answer = answers.find(kind.substr(0, kind.find(' ')));
            res.set_content(answer == answers.end() ? std::string() : answer->second, "text/html");
        });
        // The path list moves the club here, as an operator would.
        ServeClubPathList(server);
        // The server is listening before the session is made, since ClubSessionOf works against
        // it.
        server.Start();
        session = ClubSessionOf(server, program);
        // Confirms the path list took effect: the session's club address is this server's /club.
        ASSERT_EQ(session->ClubAddress(), server.Url("/club"));
    }
    // Window handler, program folder, language index and write fault are process-wide, so each is
    // put back here or it would carry into the next test.
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        SetProgramFolder(QString());
        SetLanguageIndex(0);
        SetWriteFaultForTests(false);
    }

    // Replaces the canned answer for one kind, under the same lock the handler reads it with.
    // Later requests of that kind get the new text.
    void Answer(const std::string& kind, const std::string& text) {
        std::lock_guard lock(mutex);
        answers[kind] = text;
    }
    // The requests since the last call.
    Kinds TakeKinds() {
        std::lock_guard lock(mutex);
        // Swapping leaves kinds empty, so the next call returns only what arrived after this one.
        Kinds taken;
        taken.swap(kinds);
        return taken;
    }
    // Searches from the newest body backward and returns the first whose full kind equals the
    // argument, or an empty string if none does. `i-- > 0` tests before decrementing, so an empty
    // list runs no iteration and index 0 is still visited.
    std::string LastBody(const std::string& kind) {
        std::lock_guard lock(mutex);
        for (size_t i = bodies.size(); i-- > 0;)
            if (ClubRequestKind(bodies[i]) == kind)
                return bodies[i];
        return {};
    }

    // Puts the club values into the logged-in state directly, so no login request is made.
    void LogIn(const std::string& nick, const std::string& pw) {
        ClubValues& club = program.Club;
        club.ClubState = ClubValues::LoggedIn;
        club.ClubUser.Nick = nick;
        club.ClubUser.Pw = pw;
        club.ClubUser.City = "Kazan";
        club.ClubUser.EMail = "v@x.org";
        club.ClubUser.Country1 = "Spain";
        club.ClubUser.Country2 = "1-043";
        club.ClubUser.DateR = "15.12.2026";
    }

    // Opens the window as the main window does and acts on it while it is shown; notices shown
    // meanwhile are collected.
    void Open(const std::function<void(TFAcc1&)>& act) {
        // The handler is called for each window Modal shows. Notices are recorded by their label
        // text and left at once, so they never wait for a click and a test can check them
        // afterwards. Any other window must be the account window. An ASSERT failing inside the
        // lambda only leaves the lambda, and then shown stays false.
        bool shown = false;
        Modal::SetWindowHandler([&](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window)) {
                notices.push_back(notice->Label1()->text());
                return;
            }
            auto* account = qobject_cast<TFAcc1*>(window);
            ASSERT_NE(account, nullptr);
            shown = account->isVisible();
            act(*account);
        });
        // The handler is cleared right after Run, so a later window in the same test cannot reach
        // this act.
        Modal::Run(new TFAcc1(program, *session));
        Modal::SetWindowHandler(nullptr);
        // Delivers pending deleteLater requests now, so those deletions happen before the test
        // inspects program state or opens the next window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown);
    }

    // Synthesises a button-less mouse move at (350, 30) of the account tab's picture, with the
    // global position mapped from it. It is sent straight to the picture, so no real cursor is
    // needed.
    static void MovePointerOverTab(TFAcc1& window) {
        QWidget* picture = window.ImageN(TFAcc1::TabAccount);
        const QPointF at(350, 30);
        QMouseEvent move(QEvent::MouseMove, at, picture->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &move);
    }

    QTemporaryDir dir;
    TestHttpServer server;
    std::mutex mutex;
    Kinds kinds;
    std::vector<std::string> bodies;
    // Canned replies, keyed by the first word of the kind. The tests read these back. The count
    // reply gives 41 members. The login reply gives city Lima, country Peru, code 4-010, date
    // 14.02.2025 and R04 of 12. The record's third field, 103.25, is sent on in the place request.
    // The info reply fills Name1 Vera and Name2 Lee for any nick.
    std::map<std::string, std::string> answers{
        {"top10", "$1 Ann Kazan Russia 1-001 W 251.5*$2 Bob Lima Peru 4-010 M 104*"},
        {"count", "$41$"},
        {"login", "$Lima Peru 4-010 W v@x.org 14.02.2025 xxx xxx xxx 12 0 0$"},
        {"record", "$3 180 103.25 0 #$"},
        {"place", "$3$"},
        {"info", "$Vera~Lee~~~~~~~~~~~~$"},
        {"create", "ok"},
    };
    std::vector<QString> notices;
    // Declared after the server and before the session. Members are destroyed in reverse order, so
    // the session goes first, then the program, then the server and the folder.
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

TEST_F(AccountWindowTest, FieldsLightTheirLampsAndDecideCreateAndLogin) {
    struct Case {
        const char* label;
        QString nick, password, city, eMail;
        // Four letters of R, Y or G, read in this field order.
        std::string lamps; // nick, password, city, e-mail
        bool create, login;
    };
    // From the table: create needs every field acceptable, where yellow on a Cyrillic city still
    // counts, while login needs only nick and password green. A one-character city therefore
    // leaves login on and create off.
    const Case cases[] = {
        {"shortest valid fields", "ab", "abcd", "Ri", "a@b", "GGGG", true, true},
        {"one-character nick", "a", "abcd", "Rome", "a@b", "RGGG", false, false},
        {"nick with a blank", "a b", "abcd", "Rome", "a@b", "RGGG", false, false},
        {"Cyrillic nick", QStringLiteral("Петя"), "abcd", "Rome", "a@b", "RGGG", false, false},
        {"twelve-character nick", "abcdefghijkl", "abcd", "Rome", "a@b", "GGGG", true, true},
        {"three-character password", "ab", "abc", "Rome", "a@b", "GRGG", false, false},
        {"password of the nine signs", "ab", "!(),-.?@_", "Rome", "a@b", "GGGG", true, true},
        {"twelve-character password", "ab", "abcdef123456", "Rome", "a@b", "GGGG", true, true},
        {"Cyrillic city", "ab", "abcd", QStringLiteral("Казань"), "a@b", "GGYG", true, true},
        {"fifteen-character city", "ab", "abcd", "Abcdefghijklmno", "a@b", "GGGG", true, true},
        {"one-character city", "ab", "abcd", "R", "a@b", "GGRG", false, true},
        {"e-mail starting with the at sign", "ab", "abcd", "Rome", "@ab", "GGGR", false, true},
        {"e-mail ending with the at sign", "ab", "abcd", "Rome", "ab@", "GGGR", false, true},
        {"e-mail without the at sign", "ab", "abcd", "Rome", "ab.c", "GGGR", false, true},
        {"Cyrillic e-mail", "ab", "abcd", "Rome", QStringLiteral("я@b"), "GGGR", false, true},
        {"empty fields", "", "", "", "", "RRRR", false, false},
    };
    Open([&](TFAcc1& window) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // setText skips the key filter, so text that typing could never produce, such as a
            // nick with a blank, still reaches the checks.
            window.TabSheet1()->Edit1()->setText(c.nick);
            window.TabSheet1()->Edit2()->setText(c.password);
            window.TabSheet1()->Edit4()->setText(c.city);
            window.TabSheet1()->Edit5()->setText(c.eMail);
            // Taken as a reference, so it reflects the picture as redrawn after these setText
            // calls.
            const QImage& picture = window.ImageN(TFAcc1::TabAccount)->Picture();
            // Lamps sit at x 180 for the left column (nick, password) and at x 410 for the right
            // (city, e-mail). The upper row is at y 91 and the lower at y 165.
            EXPECT_EQ(LampAt(picture, 180, 91) + LampAt(picture, 180, 165) +
                          LampAt(picture, 410, 91) + LampAt(picture, 410, 165),
                      c.lamps);
            EXPECT_EQ(window.TabSheet1()->Button1()->isEnabled(), c.create);
            EXPECT_EQ(window.TabSheet1()->Button2()->isEnabled(), c.login);
            // What the edits hold is what the member's record holds.
            EXPECT_EQ(FromAnsi(program.Club.ClubUser.City), c.city);
            EXPECT_EQ(FromAnsi(program.Club.ClubUser.EMail), c.eMail);
        }
    });
}

TEST_F(AccountWindowTest, KeysThatAFieldMayNotHoldAreSwallowed) {
    struct Case {
        const char* label;
        // A pointer to an AccountTab getter picks which edit a case types into.
        QLineEdit* (AccountTab::*edit)() const;
        QString typed;
        QString kept;
    };
    // Nick and city accept Cyrillic; password and e-mail do not. Nick and password stop at twelve
    // characters, city at fifteen. Characters outside the code page and control characters are
    // dropped. The control-character literal is split before "b" because \x01b would otherwise be
    // read as one hex escape.
    const Case cases[] = {
        {"nick takes Cyrillic, not a blank", &AccountTab::Edit1, QStringLiteral("Ёж ик"),
         QStringLiteral("Ёжик")},
        {"nick stops at twelve", &AccountTab::Edit1, "abcdefghijklm", "abcdefghijkl"},
        {"password refuses Cyrillic", &AccountTab::Edit2, QStringLiteral("abЖcd"), "abcd"},
        {"password stops at twelve", &AccountTab::Edit2, "1234567890123", "123456789012"},
        {"city takes Cyrillic", &AccountTab::Edit4, QStringLiteral("Тверь"),
         QStringLiteral("Тверь")},
        {"city stops at fifteen", &AccountTab::Edit4, "Abcdefghijklmnop", "Abcdefghijklmno"},
        {"e-mail refuses Cyrillic and a blank", &AccountTab::Edit5, QStringLiteral("a я@b.c"),
         "a@b.c"},
        {"characters outside the code page", &AccountTab::Edit1, QStringLiteral("a€b√"), "ab"},
        {"control characters", &AccountTab::Edit5,
         QStringLiteral("a\x16\x03\x01"
                        "b"),
         "ab"},
    };
    Open([&](TFAcc1& window) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            // Calls the chosen getter on the account tab through the member pointer.
            QLineEdit* edit = (window.TabSheet1()->*c.edit)();
            // Cleared first, so each case starts from an empty edit whatever the previous case
            // left.
            edit->clear();
            Type(edit, c.typed);
            EXPECT_EQ(edit->text(), c.kept);
        }
        // Backspace always passes; pasting brings nothing past the filter.
        QLineEdit* password = window.TabSheet1()->Edit2();
        password->setText("abcd");
        QTest::keyClick(password, Qt::Key_Backspace);
        EXPECT_EQ(password->text(), "abc");
        // The pasted text has a blank and Cyrillic, both refused by the password edit, so nothing
        // of it is kept and the text stays "abc".
        QApplication::clipboard()->setText(QStringLiteral("Жук жук"));
        QTest::keyClick(password, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(password->text(), "abc");
    });
}

TEST_F(AccountWindowTest, PasswordIsHiddenByHashesAndKeptInClearOnlyInMemory) {
    // The hide box starts ticked. Six typed characters show as six hashes, and unticking shows the
    // clear text. The record keeps the clear password in Pw and its encoded form in PwC, which
    // decodes with kClubKey back to the same text.
    Open([&](TFAcc1& window) {
        EXPECT_TRUE(window.TabSheet1()->CheckBox1()->isChecked());
        Type(window.TabSheet1()->Edit2(), "s3cret");
        EXPECT_EQ(window.TabSheet1()->Edit2()->displayText(), "######");
        window.TabSheet1()->CheckBox1()->click();
        EXPECT_EQ(window.TabSheet1()->Edit2()->displayText(), "s3cret");
        const TZarnUser& user = program.Club.ClubUser;
        EXPECT_EQ(user.Pw, "s3cret");
        EXPECT_EQ(CipherDecode(user.PwC, kClubKey), "s3cret");
        EXPECT_NE(user.PwC, user.Pw);
    });
}

TEST_F(AccountWindowTest, TypingEnablesSaveOnlyAfterThePointerMovedOverTheTab) {
    struct Case {
        const char* label;
        QLineEdit* (AccountTab::*edit)() const;
        bool moveFirst;
        bool save;
    };
    // Only typing into nick or password enables save, and only after a pointer movement over the
    // tab. City and e-mail typing does not, even after a movement.
    const Case cases[] = {
        {"nick before any movement", &AccountTab::Edit1, false, false},
        {"password before any movement", &AccountTab::Edit2, false, false},
        {"nick after a movement", &AccountTab::Edit1, true, true},
        {"password after a movement", &AccountTab::Edit2, true, true},
        {"city after a movement", &AccountTab::Edit4, true, false},
        {"e-mail after a movement", &AccountTab::Edit5, true, false},
    };
    // Each case opens a new window, so a movement in one case does not carry into the next. Nick
    // and password are set again before each opening.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        program.Club.ClubUser.Nick = "Vera";
        program.Club.ClubUser.Pw = "secret";
        Open([&](TFAcc1& window) {
            // The window's own filling of the edits does not count.
            EXPECT_EQ(window.TabSheet1()->Edit1()->text(), "Vera");
            // Save starts disabled for a logged-out member whose nick and password are already
            // filled.
            EXPECT_FALSE(window.TabSheet1()->Button3()->isEnabled());
            EXPECT_TRUE(window.TabSheet1()->FieldsUntouched());
            if (c.moveFirst)
                MovePointerOverTab(window);
            Type((window.TabSheet1()->*c.edit)(), "x");
            EXPECT_EQ(window.TabSheet1()->Button3()->isEnabled(), c.save);
        });
    }
}

TEST_F(AccountWindowTest, ContinentAndCountryChoicesMakeTheCode) {
    struct Case {
        int continentItem; // -1: keep
        int countryItem;   // -1: keep
        std::string code, shortName;
    };
    // Cases run in order, and -1 keeps the previous choice. The code is the continent index plus
    // one, a dash, and the country index in three digits: continent 5 with country 54 gives 6-054.
    // Changing only the continent resets the country to item 0, so continent 5 alone gives 6-000,
    // Unknown. The first case keeps the opening continent 0, giving 1-007.
    const Case cases[] = {
        {-1, 7, "1-007", "Bosnia_Herz."}, {5, -1, "6-000", "Unknown"}, {5, 54, "6-054", "Zimbabwe"},
        {3, 7, "4-007", "Falkland_Isl."}, {0, 1, "1-001", "Russia"},
    };
    Open([&](TFAcc1& window) {
        EXPECT_EQ(window.TabSheet1()->Edit3()->text(), "Russia");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            if (c.continentItem >= 0)
                window.TabSheet1()->ComboBox1()->setCurrentIndex(c.continentItem);
            if (c.countryItem >= 0)
                window.TabSheet1()->ComboBox2()->setCurrentIndex(c.countryItem);
            EXPECT_EQ(program.Club.ClubUser.Country2, c.code);
            EXPECT_EQ(program.Club.ClubUser.Country1, c.shortName);
            EXPECT_EQ(window.TabSheet1()->Edit3()->text().toStdString(), c.shortName);
        }
        window.TabSheet1()->ComboBox3()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt emits only on a user's choice, so the
        // test emits it by hand. Item 1 stores "W".
        emit window.TabSheet1()->ComboBox3()->activated(1);
        EXPECT_EQ(program.Club.ClubUser.Sex, "W");
    });
}

TEST_F(AccountWindowTest, OpeningNotLoggedInSetsTheNewMembersDefaults) {
    // Filled with a logged-out member's earlier values. Opening keeps nick and password but resets
    // every other field.
    TZarnUser& user = program.Club.ClubUser;
    user.Nick = "Vera";
    user.Pw = "secret";
    user.City = "Lima";
    user.EMail = "v@x.org";
    user.Country2 = "4-010";
    user.Country1 = "Peru";
    user.Sex = "W";
    user.DateR = "14.02.2025";
    Open([&](TFAcc1& window) {
        EXPECT_EQ(window.TabSheet1()->Edit1()->text(), "Vera");
        EXPECT_EQ(window.TabSheet1()->Edit2()->text(), "secret");
        EXPECT_EQ(window.TabSheet1()->Edit4()->text(), "");
        EXPECT_EQ(window.TabSheet1()->Edit5()->text(), "");
        EXPECT_EQ(window.TabSheet1()->Edit3()->text(), "Russia");
        EXPECT_EQ(window.TabSheet1()->Edit6()->text(), "00.00.0000");
        EXPECT_EQ(window.TabSheet1()->ComboBox1()->currentIndex(), 0);
        // Country item 1 matches code 1-001, as item 7 matched 007 in the choice test.
        EXPECT_EQ(window.TabSheet1()->ComboBox2()->currentIndex(), 1);
        EXPECT_EQ(window.TabSheet1()->ComboBox3()->currentIndex(), 0);
        EXPECT_EQ(user.Country2, "1-001");
        EXPECT_EQ(user.Sex, "M");
        EXPECT_EQ(user.DateR, "00.00.0000");
    });
}

TEST_F(AccountWindowTest, OpeningReadsWhatTheTabsShowInItsOrder) {
    struct Case {
        const char* label;
        bool loggedIn;
        Kinds requests;
    };
    // Not logged in, the window reads the top ten, the member count and the first top-ten member's
    // info. Logged in, it adds the own record and place after the top ten, and the own info before
    // that member's.
    const Case cases[] = {
        {"not logged in", false, {"top10", "count", "info Ann"}},
        {"logged in", true, {"top10", "record", "place", "count", "info Vera", "info Ann"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The program is reset and TakeKinds is called before opening, so each case sees only its
        // own requests.
        program = ProgramState{};
        if (c.loggedIn)
            LogIn("Vera", "secret");
        TakeKinds();
        Open([&](TFAcc1& window) {
            EXPECT_EQ(TakeKinds(), c.requests);
            // Showing another tab redraws from memory and asks nothing.
            window.PageControl1()->setCurrentIndex(TFAcc1::TabTopTen - 1);
            window.PageControl1()->setCurrentIndex(TFAcc1::TabAccount - 1);
            EXPECT_EQ(TakeKinds(), Kinds{});
        });
        const ClubValues& club = program.Club;
        EXPECT_TRUE(club.Top10Ok);
        EXPECT_EQ(club.ClubTop10[1].Nick, "Bob");
        EXPECT_TRUE(club.MemberCountOk);
        EXPECT_EQ(club.MemberCount, 41);
        // Name1 is Vera even though the request named Ann, because the server gives the same info
        // reply for any nick.
        EXPECT_EQ(club.ChairmanInfo.Name1, "Vera");
        EXPECT_EQ(club.GameRecordOk, c.loggedIn);
        EXPECT_EQ(club.ClubGame.Place, c.loggedIn ? 3 : 0);
        EXPECT_EQ(club.ClubUser.Info.Name2, c.loggedIn ? "Lee" : "");
    }
    // After the loop these are the logged-in case's bodies. The place request carries 103.25, the
    // third field of the record reply.
    EXPECT_EQ(LastBody("record"), "nick=Vera&pw=secret&vextabest=0");
    EXPECT_EQ(LastBody("place"), "vextarating=103.25");
}

TEST_F(AccountWindowTest, CreateReportsTheOutcomeAndReadsTheNewAccountBack) {
    struct Case {
        const char* label;
        std::string answer;
        QString notice;
        std::uint8_t state;
        Kinds requests;
    };
    // "ok" logs in and reads the new account back with count, login, record, place and the own
    // info. "is" reports a taken nick, and any other reply is a failure. Neither failure sends
    // more than the create request.
    const Case cases[] = {
        {"created",
         "ok",
         "Your account has been successfully created!",
         ClubValues::LoggedIn,
         {"create", "count", "login", "record", "place", "info Vera"}},
        {"nick taken",
         "is",
         "The club already has a player with the same Nick!",
         ClubValues::NotLoggedIn,
         {"create"}},
        {"failed", "none", "Could not create account!", ClubValues::NotLoggedIn, {"create"}},
    };
    // Computed once before the loop, since the create body carries the current date as dd.MM.yyyy.
    const std::string today =
        QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        program = ProgramState{};
        notices.clear();
        Answer("create", c.answer);
        Open([&](TFAcc1& window) {
            Type(window.TabSheet1()->Edit1(), "Vera");
            Type(window.TabSheet1()->Edit2(), "secret");
            Type(window.TabSheet1()->Edit4(), QStringLiteral("Тверь"));
            Type(window.TabSheet1()->Edit5(), "v@x.org");
            // With the opening continent 0, country item 7 gives 1-007, Bosnia_Herz., as the body
            // below shows.
            window.TabSheet1()->ComboBox2()->setCurrentIndex(7);
            // Drops the requests made on opening, so only the click's requests are compared.
            TakeKinds();
            QTest::mouseClick(window.TabSheet1()->Button1(), Qt::LeftButton);
            EXPECT_EQ(TakeKinds(), c.requests);
            // A successful creation locks the nick edit, offers sign-out and shows the yellow
            // star. Otherwise the tab keeps login and the red star.
            const bool created = c.state == ClubValues::LoggedIn;
            EXPECT_EQ(window.TabSheet1()->Button2()->text(),
                      created ? "Sign out" : "Login to account");
            EXPECT_EQ(window.TabSheet1()->Edit1()->isEnabled(), !created);
            EXPECT_EQ(window.TabSheet1()->StarName(), created ? "StarY0" : "StarR0");
        });
        EXPECT_EQ(notices, std::vector<QString>{c.notice});
        EXPECT_EQ(program.Club.ClubState, c.state);
        // The city goes out as its single-byte code-page form, not as UTF-8, and the R fields
        // carry fixed values.
        EXPECT_EQ(LastBody("create"),
                  "nick=Vera&pw=secret&city=\xD2\xE2\xE5\xF0\xFC&country1=Bosnia_Herz.&"
                  "country2=1-007&sex=M&email=v@x.org&dater=" +
                      today + "&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0");
    }
    // After the last, failed attempt the date is missing again.
    EXPECT_EQ(program.Club.ClubUser.DateR, "00.00.0000");
}

TEST_F(AccountWindowTest, CreatedAccountIsTheRecordReadBack) {
    // setText and a direct Button1Click skip both the key filter and the mouse.
    Open([&](TFAcc1& window) {
        window.TabSheet1()->Edit1()->setText("Vera");
        window.TabSheet1()->Edit2()->setText("secret");
        window.TabSheet1()->Edit4()->setText("Rome");
        window.TabSheet1()->Edit5()->setText("v@x.org");
        window.TabSheet1()->Button1Click();
        // The edits show the login reply's Lima, Peru and date rather than the typed Rome. After
        // creation the window reads the account back and shows what the server holds.
        EXPECT_EQ(window.TabSheet1()->Edit4()->text(), "Lima");
        EXPECT_EQ(window.TabSheet1()->Edit3()->text(), "Peru");
        EXPECT_EQ(window.TabSheet1()->Edit6()->text(), "14.02.2025");
    });
    const TZarnUser& user = program.Club.ClubUser;
    EXPECT_EQ(user.Nick, "Vera");
    EXPECT_EQ(user.Pw, "secret");
    EXPECT_EQ(CipherDecode(user.PwC, kClubKey), "secret");
    // R04 of 12 comes from the login reply.
    EXPECT_EQ(user.R04, 12);
    EXPECT_EQ(user.Info.Name1, "Vera");
    EXPECT_FALSE(program.Club.OwnPhotoOk);
    EXPECT_TRUE(program.Club.GameRecordOk);
    EXPECT_EQ(program.Club.ClubGame.Place, 3);
}

TEST_F(AccountWindowTest, LoginAndSignOut) {
    program.Club.ClubUser.Nick = "Vera";
    program.Club.ClubUser.Pw = "secret";
    Open([&](TFAcc1& window) {
        // Discards the requests made on opening.
        TakeKinds();
        // A refused login changes nothing but the two read flags.
        Answer("login", "no");
        // Set beforehand so the test can see the refused login clear it.
        program.Club.GameRecordOk = true;
        window.TabSheet1()->Button2Click();
        EXPECT_EQ(TakeKinds(), Kinds{"login"});
        EXPECT_EQ(notices, std::vector<QString>{"Login failed!"});
        EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
        EXPECT_FALSE(program.Club.GameRecordOk);
        EXPECT_FALSE(program.Club.MemberCountOk);
        EXPECT_EQ(program.Club.ClubUser.City, "");

        // With a valid reply, login is followed by the record, place, count and both info reads,
        // in that order.
        Answer("login", "$Lima Peru 4-010 W v@x.org 14.02.2025 xxx xxx xxx 12 0 0$");
        window.TabSheet1()->Button2Click();
        EXPECT_EQ(TakeKinds(),
                  (Kinds{"login", "record", "place", "count", "info Vera", "info Ann"}));
        EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
        EXPECT_EQ(program.Club.ClubUser.City, "Lima");
        EXPECT_EQ(program.Club.ClubUser.R04, 12);
        EXPECT_EQ(window.TabSheet1()->Edit3()->text(), "Peru");
        EXPECT_EQ(window.TabSheet1()->Edit6()->text(), "14.02.2025");
        EXPECT_EQ(window.TabSheet1()->Button2()->text(), "Sign out");
        EXPECT_EQ(window.TabSheet1()->StarName(), "StarY0");
        EXPECT_FALSE(window.TabSheet1()->Button1()->isEnabled());
        // Logged in, the identity fields and the continent box are locked.
        for (QWidget* field : std::initializer_list<QWidget*>{
                 window.TabSheet1()->Edit1(), window.TabSheet1()->Edit2(),
                 window.TabSheet1()->Edit4(), window.TabSheet1()->Edit5(),
                 window.TabSheet1()->ComboBox1()})
            EXPECT_FALSE(field->isEnabled());

        // Signing out sends nothing; the fields stay filled and become editable.
        program.Club.OwnPhotoOk = true;
        // OwnPhotoOk was set true just before, so its clearing is visible. R04 goes back to 0 and
        // the date to 00.00.0000.
        window.TabSheet1()->Button2Click();
        EXPECT_EQ(TakeKinds(), Kinds{});
        EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
        EXPECT_EQ(program.Club.ClubUser.R04, 0);
        EXPECT_FALSE(program.Club.OwnPhotoOk);
        EXPECT_EQ(window.TabSheet1()->Edit1()->text(), "Vera");
        EXPECT_EQ(window.TabSheet1()->Edit4()->text(), "Lima");
        EXPECT_TRUE(window.TabSheet1()->Edit1()->isEnabled());
        EXPECT_EQ(window.TabSheet1()->Edit6()->text(), "00.00.0000");
        EXPECT_EQ(window.TabSheet1()->Button2()->text(), "Login to account");
        EXPECT_EQ(window.TabSheet1()->StarName(), "StarR0");
    });
}

TEST_F(AccountWindowTest, GlobalRatingOnlyFromNewGameWhileLoggedIn) {
    struct Case {
        const char* label;
        std::uint8_t state;
        bool atNewGame;
        bool enabled;
    };
    const Case cases[] = {
        {"logged in, from New Game", ClubValues::LoggedIn, true, true},
        {"logged in, from the side icon", ClubValues::LoggedIn, false, false},
        {"not logged in, from New Game", ClubValues::NotLoggedIn, true, false},
    };
    // Indexed by state minus one: not logged in is red, logged in yellow, rated play green.
    const QColor lamps[] = {LampCentre("LampR24"), LampCentre("LampY24"), LampCentre("LampG24")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        program = ProgramState{};
        if (c.state == ClubValues::LoggedIn)
            LogIn("Vera", "secret");
        // The rating box is enabled only when logged in and the window was opened from New Game.
        program.OpenedAtNewGame = c.atNewGame;
        Open([&](TFAcc1& window) {
            // Samples the icon picture at (36, 12) to tell which lamp it shows.
            auto iconLamp = [&] { return window.ImageIco()->Picture().pixelColor(36, 12).rgb(); };
            EXPECT_EQ(iconLamp(), lamps[c.state - 1].rgb());
            EXPECT_EQ(window.TabSheet1()->CheckBox2()->isEnabled(), c.enabled);
            EXPECT_FALSE(window.TabSheet1()->CheckBox2()->isChecked());
            if (!c.enabled)
                return;
            // Ticking moves the state to rated play, turns icon and star green and starts the
            // animation. Unticking returns to logged in and yellow.
            window.TabSheet1()->CheckBox2()->click();
            EXPECT_EQ(program.Club.ClubState, ClubValues::RatedPlay);
            EXPECT_EQ(iconLamp(), lamps[2].rgb());
            EXPECT_EQ(window.TabSheet1()->StarName(), "StarG0");
            EXPECT_TRUE(window.TabSheet1()->RxGIFAn1()->Animating());
            window.TabSheet1()->CheckBox2()->click();
            EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
            EXPECT_EQ(iconLamp(), lamps[1].rgb());
            EXPECT_EQ(window.TabSheet1()->StarName(), "StarY0");
        });
    }
    // Opened again in state 3, the box shows the tick.
    program.Club.ClubState = ClubValues::RatedPlay;
    // The state is set straight to rated play without logging in or resetting the program. Opening
    // then shows the box ticked and the green star.
    Open([&](TFAcc1& window) {
        EXPECT_TRUE(window.TabSheet1()->CheckBox2()->isChecked());
        EXPECT_EQ(window.TabSheet1()->StarName(), "StarG0");
    });
}

TEST_F(AccountWindowTest, WhileAGameRunsTheFirstTabIsLockedAndTheOthersWork) {
    struct Case {
        const char* label;
        bool rated;
        std::uint8_t state;
    };
    const Case cases[] = {
        {"game, logged in", false, ClubValues::LoggedIn},
        {"rated game", true, ClubValues::RatedPlay},
        {"game, not logged in", false, ClubValues::NotLoggedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        program = ProgramState{};
        // Relies on LoggedIn and RatedPlay comparing above NotLoggedIn.
        if (c.state > ClubValues::NotLoggedIn)
            LogIn("Vera", "secret");
        program.Club.ClubState = c.state;
        program.Club.UserFileSaved = true;
        // Exactly one of the two game flags is set in each case.
        program.GameInProgress = !c.rated;
        program.RatedGameInProgress = c.rated;
        Open([&](TFAcc1& window) {
            // The movement that would otherwise allow editing is made first, so the lock cannot
            // come from its absence.
            MovePointerOverTab(window);
            const QWidget* locked[] = {
                window.TabSheet1()->Edit1(),     window.TabSheet1()->Edit2(),
                window.TabSheet1()->Edit4(),     window.TabSheet1()->Edit5(),
                window.TabSheet1()->ComboBox1(), window.TabSheet1()->ComboBox2(),
                window.TabSheet1()->ComboBox3(), window.TabSheet1()->CheckBox2(),
                window.TabSheet1()->Button1(),   window.TabSheet1()->Button2(),
                window.TabSheet1()->Button3(),   window.TabSheet1()->Button4()};
            // The class name in the failure message tells which control was left enabled.
            for (const QWidget* control : locked)
                EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
            EXPECT_TRUE(window.PageControl1()->isEnabled());
            EXPECT_TRUE(window.ButtonOk()->isEnabled());
            window.PageControl1()->setCurrentIndex(TFAcc1::TabZarns - 1);
            EXPECT_EQ(window.PageControl1()->currentIndex(), TFAcc1::TabZarns - 1);
        });
        // Closing the window leaves the state as it was opened, rated play included.
        EXPECT_EQ(program.Club.ClubState, c.state);
    }
}

TEST_F(AccountWindowTest, SaveAndDeleteTheLoginOnThisComputer) {
    LogIn("Vera", "secret");
    // Set here because LogIn fills only the clear password.
    program.Club.ClubUser.PwC = CipherEncode("secret", kClubKey);
    // The saved file is expected in the temporary folder's root, one level above the game folder.
    const QString path = dir.filePath(QStringLiteral("ZarnUser.zarn"));
    Open([&](TFAcc1& window) {
        EXPECT_TRUE(window.TabSheet1()->Button3()->isEnabled());
        EXPECT_FALSE(window.TabSheet1()->Button4()->isEnabled());

        // A file that cannot be written changes nothing and says nothing.
        SetWriteFaultForTests(true);
        // Save is attempted while writing is forced to fail.
        window.TabSheet1()->Button3Click();
        SetWriteFaultForTests(false);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(program.Club.UserFileSaved);
        EXPECT_TRUE(window.TabSheet1()->Button3()->isEnabled());
        EXPECT_FALSE(window.TabSheet1()->Button4()->isEnabled());

        window.TabSheet1()->Button3Click();
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(program.Club.UserFileSaved);
        EXPECT_FALSE(window.TabSheet1()->Button3()->isEnabled());
        EXPECT_TRUE(window.TabSheet1()->Button4()->isEnabled());

        // Something that cannot be removed in its place keeps the saved login, and says so.
        ASSERT_TRUE(QFile::remove(path));
        // A directory with a child in it stands at the file's path, so the delete there fails.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ZarnUser.zarn/inside")));
        window.TabSheet1()->Button4Click();
        EXPECT_EQ(notices, std::vector<QString>{"Can`t delete file!"});
        EXPECT_TRUE(program.Club.UserFileSaved);
        EXPECT_TRUE(window.TabSheet1()->Button4()->isEnabled());
        ASSERT_TRUE(QDir(path).removeRecursively());

        // Already gone counts as deleted.
        window.TabSheet1()->Button4Click();
        // The single notice counted below is the one from the blocked delete, so the failed save
        // and this delete reported nothing.
        EXPECT_FALSE(program.Club.UserFileSaved);
        EXPECT_TRUE(window.TabSheet1()->Button3()->isEnabled());
        EXPECT_FALSE(window.TabSheet1()->Button4()->isEnabled());
        EXPECT_EQ(notices.size(), 1u);
    });
    EXPECT_TRUE(Modal::Scripted());
}

TEST_F(AccountWindowTest, TextsFollowTheLanguage) {
    struct Case {
        std::uint8_t language;
        bool loggedIn;
        QString title;
        QStringList tabs;
        QString button2, hide, rating;
    };
    // Language 0 is checked logged out and language 1 logged in, so button 2 shows login in one
    // and sign out in the other.
    const Case cases[] = {
        {0,
         false,
         "CLUB \"ORVANTA\"",
         {"My account", "My results", "Top 10", "Zarns", "About me", "The chairman"},
         "Login to account",
         "Hide password",
         "Play global rating"},
        {1,
         true,
         QStringLiteral("КЛУБ \"ОРВАНТА\""),
         {QStringLiteral("Мой аккаунт"), QStringLiteral("Мои результаты"), "Top 10", "Zarns",
          QStringLiteral("Обо мне"), QStringLiteral("Председатель")},
         QStringLiteral("Выйти из аккаунта"),
         QStringLiteral("Скрыть пароль"),
         QStringLiteral("Играть на глобальный рейтинг")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        program = ProgramState{};
        if (c.loggedIn)
            LogIn("Vera", "secret");
        SetLanguageIndex(c.language);
        Open([&](TFAcc1& window) {
            EXPECT_EQ(window.windowTitle(), c.title);
            // c.tabs has one text per tab, TabCount of them.
            for (int tab = 0; tab < TFAcc1::TabCount; ++tab)
                EXPECT_EQ(window.PageControl1()->tabText(tab), c.tabs[tab]);
            EXPECT_EQ(window.TabSheet1()->Button2()->text(), c.button2);
            EXPECT_EQ(window.TabSheet1()->CheckBox1()->text(), c.hide);
            EXPECT_EQ(window.TabSheet1()->CheckBox2()->text(), c.rating);
            EXPECT_EQ(window.TabSheet1()->ComboBox3()->itemText(0),
                      c.language == 0 ? QStringLiteral("Male") : QStringLiteral("Мужской"));
            // Item 5 of the continent box is Africa, the continent that gave code 6 in the choice
            // test.
            EXPECT_EQ(window.TabSheet1()->ComboBox1()->itemText(5),
                      c.language == 0 ? QStringLiteral("Africa") : QStringLiteral("Африка"));
            EXPECT_EQ(window.ButtonOk()->text(), "Ok");
        });
    }
    // Switched while the window is open, the texts follow at once.
    program = ProgramState{};
    SetLanguageIndex(0);
    Open([&](TFAcc1& window) {
        // Not logged in, so button 2 switches to the Russian login text, unlike the logged-in case
        // above.
        SwitchLanguage(1);
        EXPECT_EQ(window.windowTitle(), cases[1].title);
        EXPECT_EQ(window.PageControl1()->tabText(0), cases[1].tabs[0]);
        EXPECT_EQ(window.TabSheet1()->Button2()->text(), QStringLiteral("Войти в аккаунт"));
        EXPECT_EQ(window.TabSheet1()->CheckBox1()->text(), cases[1].hide);
    });
}

TEST_F(AccountWindowTest, WindowLayout) {
    Open([&](TFAcc1& window) {
        EXPECT_EQ(window.size(), QSize(730, 610));
        EXPECT_EQ(window.ImageIco()->geometry(), QRect(5, 5, 48, 48));
        EXPECT_EQ(window.ImageCap()->geometry(), QRect(58, 5, 605, 48));
        // The page control starts where the layout puts it, and its pages are the pictures.
        EXPECT_EQ(window.PageControl1()->pos(), QPoint(5, 60));
        EXPECT_EQ(window.ButtonOk()->geometry(), QRect(5, 550, 710, 45));
        // Goes from the last tab down to the first, so each picture is drawn by being shown and
        // the first tab is current for the checks after the loop.
        for (int tab = TFAcc1::TabCount; tab >= 1; --tab) {
            window.PageControl1()->setCurrentIndex(tab - 1);
            EXPECT_EQ(window.ImageN(tab)->Picture().size(), QSize(702, 452)) << tab;
            EXPECT_EQ(window.TabSheet(tab)->width(), 702) << tab;
            EXPECT_EQ(window.TabSheet(tab)->height(), 452) << tab;
        }
        EXPECT_EQ(window.TabSheet1()->Button1()->geometry(), QRect(455, 75, 240, 45));
        EXPECT_EQ(window.TabSheet1()->Button4()->geometry(), QRect(455, 305, 240, 45));
        EXPECT_EQ(window.TabSheet1()->CheckBox2()->geometry(), QRect(255, 378, 271, 17));
        EXPECT_EQ(window.TabSheet1()->RxGIFAn1()->geometry(), QRect(194, 365, 55, 45));
        EXPECT_EQ(window.TabSheet1()->Edit5()->geometry().topLeft(), QPoint(240, 163));
        EXPECT_EQ(window.TabSheet1()->Edit5()->width(), 170);
        // Country name and date are display-only; the code fills them.
        EXPECT_FALSE(window.TabSheet1()->Edit3()->isEnabled());
        EXPECT_FALSE(window.TabSheet1()->Edit6()->isEnabled());
    });
}

TEST_F(AccountWindowTest, ShowingATabStartsItAndPaintsItOnTheCommonBackground) {
    Open([&](TFAcc1& window) {
        // A tab not shown yet is neither started nor drawn.
        ZarnsTab* zarns = window.TabSheet4();
        // Before being shown, the Zarns tab's animation is stopped and its picture is transparent
        // at the corner.
        EXPECT_FALSE(zarns->RxGIFAnD()->Animating());
        EXPECT_EQ(zarns->Image()->Picture().pixelColor(0, 0).alpha(), 0);
        window.PageControl1()->setCurrentIndex(TFAcc1::TabZarns - 1);
        EXPECT_TRUE(zarns->RxGIFAnD()->Animating());
        EXPECT_EQ(zarns->Image()->Picture().pixelColor(0, 0), QColor(100, 100, 255));

        // Every tab starts from the background band from light blue to light cyan.
        window.PageControl1()->setCurrentIndex(TFAcc1::TabChairman - 1);
        // (0, 0) and (701, 451) are opposite corners of the 702 by 452 picture, one at each end of
        // the band.
        const QImage& picture = window.ImageN(TFAcc1::TabChairman)->Picture();
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(100, 100, 255));
        EXPECT_EQ(picture.pixelColor(701, 451), QColor(100, 255, 255));
    });
}

} // namespace
