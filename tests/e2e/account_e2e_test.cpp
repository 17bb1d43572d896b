// The account window against the running reference server: an account made through the
// window, logging out and in again, the saved login, and rated play before a new game.

#include "reference_server.h"

#include "club/account_tab.h"
#include "club/account_window.h"
#include "files/user_file.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "state/program_state.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

void Type(QWidget* widget, const QString& text) {
    // Sends each character as a key click with Qt::Key_unknown and the character as the event
    // text, so Cyrillic letters reach the line edit as typed text.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class AccountE2e : public ReferenceServer {
protected:
    // Each test gets a fresh temporary folder whose "game" subfolder becomes the program folder;
    // the saved-login file lies one level above it, in the temporary folder itself.
    void SetUp() override {
        ReferenceServer::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("game")));
        SetProgramFolder(folder.filePath(QStringLiteral("game")));
        MoveClubHere();
        session = MakeSession(program);
    }
    void TearDown() override {
        // Clears the window handler and the program folder so a later test neither runs a stale
        // lambda nor writes into the deleted temporary folder.
        Modal::SetWindowHandler(nullptr);
        SetProgramFolder(QString());
        ReferenceServer::TearDown();
    }

    // Opens the window as the main window does (New Game or the side icon) and acts on it.
    void Open(bool atNewGame, const std::function<void(TFAcc1&)>& act) {
        // The handler set in the overload below receives every window Modal::Run opens: notice
        // windows have their label text recorded in notices, and the account window is passed to
        // act. Afterwards, pending deferred deletions are run so the closed windows are destroyed
        // before the test goes on.
        Open(program, *session, atNewGame, act);
    }
    void Open(ProgramState& state, ServiceSession& with, bool atNewGame,
              const std::function<void(TFAcc1&)>& act) {
        // OpenedAtNewGame tells the window whether it was opened from New Game, which decides
        // whether the rated-play box can be changed.
        state.OpenedAtNewGame = atNewGame;
        Modal::SetWindowHandler([&](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window)) {
                notices.push_back(notice->Label1()->text());
                return;
            }
            if (auto* account = qobject_cast<TFAcc1*>(window))
                act(*account);
        });
        Modal::Run(new TFAcc1(state, with));
        Modal::SetWindowHandler(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void CreateAccount(const QString& nick, const QString& pw) {
        CreateAccount(program, *session, nick, pw);
    }
    void CreateAccount(ProgramState& state, ServiceSession& with, const QString& nick,
                       const QString& pw) {
        Open(state, with, false, [&](TFAcc1& window) {
            Type(window.TabSheet1()->Edit1(), nick);
            Type(window.TabSheet1()->Edit2(), pw);
            Type(window.TabSheet1()->Edit4(), QStringLiteral("Тверь"));
            Type(window.TabSheet1()->Edit5(), nick + QStringLiteral("@nomail.org"));
            window.TabSheet1()->ComboBox3()->setCurrentIndex(1);
            // setCurrentIndex alone does not emit activated, which Qt sends only for user choices,
            // so the signal is emitted by hand; index 1 leads to the "W" the first test reads
            // back.
            emit window.TabSheet1()->ComboBox3()->activated(1);
            ASSERT_TRUE(window.TabSheet1()->Button1()->isEnabled());
            QTest::mouseClick(window.TabSheet1()->Button1(), Qt::LeftButton);
        });
    }

    // The saved-login file lies in the temporary folder, the parent of the program folder "game".
    QString UserFile() const { return folder.filePath(QStringLiteral("ZarnUser.zarn")); }

    QTemporaryDir folder;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    std::vector<QString> notices;
};

// Creation leaves the club LoggedIn, with the city round-tripped through the code page, today's
// date and a member count of 1. A second program then tries the nick in lower case and is refused.
// Signing out and back in through Button2Click must bring no notice and leave the saved file byte
// for byte as it was.
TEST_F(AccountE2e, AccountMadeThroughTheWindowLogsOutAndInWithoutTheSavedFile) {
    CreateAccount(QStringLiteral("Vera"), QStringLiteral("secret1"));
    EXPECT_EQ(notices, std::vector<QString>{"Your account has been successfully created!"});
    ClubValues& club = program.Club;
    ASSERT_EQ(club.ClubState, ClubValues::LoggedIn);
    EXPECT_EQ(FromAnsi(club.ClubUser.City), QStringLiteral("Тверь"));
    EXPECT_EQ(club.ClubUser.Sex, "W");
    EXPECT_EQ(club.ClubUser.DateR,
              QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString());
    EXPECT_TRUE(club.MemberCountOk);
    EXPECT_EQ(club.MemberCount, 1);
    EXPECT_TRUE(club.GameRecordOk);

    // The same nick again is refused, in whatever letter case.
    ProgramState other;
    // A second ProgramState and session stand for another program using the same server; its path
    // list is consulted before the account window opens.
    ServiceSession otherSession(other, PathListAddress());
    otherSession.ConsultPathList();
    notices.clear();
    CreateAccount(other, otherSession, QStringLiteral("vera"), QStringLiteral("other12"));
    EXPECT_EQ(notices, std::vector<QString>{"The club already has a player with the same Nick!"});
    EXPECT_EQ(other.Club.ClubState, ClubValues::NotLoggedIn);

    // Signing out and in again leaves a saved login exactly as it was.
    ASSERT_TRUE(WriteUserFile(club));
    QFile saved(UserFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    notices.clear();
    Open(false, [&](TFAcc1& window) {
        EXPECT_EQ(window.TabSheet1()->Edit1()->text(), "Vera");
        window.TabSheet1()->Button2Click(); // sign out
        EXPECT_EQ(club.ClubState, ClubValues::NotLoggedIn);
        window.TabSheet1()->Button2Click(); // log in with the same fields
        EXPECT_EQ(club.ClubState, ClubValues::LoggedIn);
        EXPECT_EQ(window.TabSheet1()->Edit4()->text(), QStringLiteral("Тверь"));
    });
    EXPECT_EQ(notices, std::vector<QString>{});
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    EXPECT_TRUE(club.UserFileSaved);
}

TEST_F(AccountE2e, SavedLoginLiesInTheParentFolderUntilDeleted) {
    CreateAccount(QStringLiteral("Boris"), QStringLiteral("pass-42"));
    ASSERT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
    // Button3 saves the login and Button4 deletes the file, and the enabled state of the two swaps
    // each time. The saved password is enciphered with kClubKey.
    Open(false, [&](TFAcc1& window) {
        ASSERT_TRUE(window.TabSheet1()->Button3()->isEnabled());
        EXPECT_FALSE(window.TabSheet1()->Button4()->isEnabled());
        window.TabSheet1()->Button3Click();
        EXPECT_FALSE(window.TabSheet1()->Button3()->isEnabled());
        EXPECT_TRUE(window.TabSheet1()->Button4()->isEnabled());
        std::string nick, pwc;
        ASSERT_TRUE(ReadUserFile(nick, pwc));
        EXPECT_EQ(nick, "Boris");
        EXPECT_EQ(CipherDecode(pwc, kClubKey), "pass-42");
        EXPECT_TRUE(QFile::exists(UserFile()));

        window.TabSheet1()->Button4Click();
        EXPECT_FALSE(QFile::exists(UserFile()));
        EXPECT_TRUE(window.TabSheet1()->Button3()->isEnabled());
        EXPECT_FALSE(window.TabSheet1()->Button4()->isEnabled());
    });
    EXPECT_FALSE(program.Club.UserFileSaved);
}

// CheckBox2 can be changed only when the window opens at New Game, and checking it switches the
// club to RatedPlay. Opened from the side icon, it shows the choice but stays disabled, and the
// state is left unchanged.
TEST_F(AccountE2e, RatedPlayIsChosenOnlyRightBeforeANewGame) {
    CreateAccount(QStringLiteral("Anna"), QStringLiteral("secret1"));
    ASSERT_EQ(program.Club.ClubState, ClubValues::LoggedIn);
    Open(false,
         [&](TFAcc1& window) { EXPECT_FALSE(window.TabSheet1()->CheckBox2()->isEnabled()); });
    EXPECT_EQ(program.Club.ClubState, ClubValues::LoggedIn);

    Open(true, [&](TFAcc1& window) {
        ASSERT_TRUE(window.TabSheet1()->CheckBox2()->isEnabled());
        window.TabSheet1()->CheckBox2()->click();
    });
    EXPECT_EQ(program.Club.ClubState, ClubValues::RatedPlay);

    // From the side icon the choice shows but cannot be changed.
    Open(false, [&](TFAcc1& window) {
        EXPECT_TRUE(window.TabSheet1()->CheckBox2()->isChecked());
        EXPECT_FALSE(window.TabSheet1()->CheckBox2()->isEnabled());
    });
    EXPECT_EQ(program.Club.ClubState, ClubValues::RatedPlay);
}

} // namespace
