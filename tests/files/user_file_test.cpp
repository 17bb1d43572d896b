// The saved club user file beside sibling games: its place, header rule, atomic owner-only
// writing and deleting.

#include "files/user_file.h"

#include "platform/file_system.h"
#include "state/program_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The user file goes in the parent of the program folder, with or without a trailing slash; for a
// top-level folder or "/" itself it goes in the root.
TEST(UserFilePathTest, LiesInTheParentOfTheProgramFolder) {
    const struct {
        const char* programFolder;
        const char* userFile;
    } cases[] = {
        {"/opt/games/zentiro/", "/opt/games/ZarnUser.zarn"},
        {"/opt/games/zentiro", "/opt/games/ZarnUser.zarn"},
        {"/zentiro/", "/ZarnUser.zarn"},
        {"/", "/ZarnUser.zarn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserFilePathFor(c.programFolder), c.userFile) << c.programFolder;
}

// The program in <temp>/games/zentiro/, so the user file is <temp>/games/ZarnUser.zarn.
class UserFileTest : public ::testing::Test {
protected:
    // The program folder is given with a trailing slash, and file is where UserFilePath is
    // expected to point.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        games = root.filePath("games");
        ASSERT_TRUE(QDir().mkpath(games + "/zentiro"));
        SetProgramFolder(games + "/zentiro/");
        file = games + "/ZarnUser.zarn";
    }
    void TearDown() override {
        // Reset here too, so a failed assertion partway through a test does not leave writes
        // failing or the program folder set for later tests.
        SetWriteFaultForTests(false);
        SetProgramFolder(QString());
    }

    // Truncate makes each case replace the previous content entirely.
    void Put(const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Content() const {
        QFile f(file);
        // "<missing>" tells a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    ClubValues Member(const std::string& nick, const std::string& pwc) {
        ClubValues club;
        club.ClubUser.Nick = nick;
        club.ClubUser.PwC = pwc;
        return club;
    }

    QTemporaryDir root;
    QString games;
    QString file;
};

TEST_F(UserFileTest, PathFollowsTheProgramFolder) {
    EXPECT_EQ(UserFilePath(), file);
}

// Only the exact header "Zarn User File" is accepted: other letter case, a trailing space, a byte
// order mark or a leading blank line are refused. LF-only ends and a missing final end are
// accepted, extra lines are ignored and missing lines read as empty. The case with leading NUL
// bytes is built with an explicit length of 19, since a NUL would otherwise end the literal.
TEST_F(UserFileTest, ReadsOnlyAFileWithTheExactHeader) {
    const struct {
        QByteArray content;
        bool ok;
        std::string nick;
        std::string pwc;
    } cases[] = {
        {"Zarn User File\r\nBob\r\nK3xQ\r\n", true, "Bob", "K3xQ"},
        // Windows-1251 bytes stay as they are.
        {"Zarn User File\r\n\xC2\xE0\xF1\xFF\r\nK3xQ\r\n", true, "\xC2\xE0\xF1\xFF", "K3xQ"},
        {"Zarn User File\nBob\nK3xQ", true, "Bob", "K3xQ"},
        {"Zarn User File\r\nBob\r\nK3xQ\r\nmore\r\n", true, "Bob", "K3xQ"},
        {"Zarn User File\r\nBob\r\n", true, "Bob", ""},
        {"Zarn User File\r\n", true, "", ""},
        {"Zarn User File", true, "", ""},
        {"zarn user file\r\nBob\r\nK3xQ\r\n", false, "", ""},
        {"ZARN USER FILE\r\nBob\r\nK3xQ\r\n", false, "", ""},
        {"Zarn User File \r\nBob\r\nK3xQ\r\n", false, "", ""},
        {"\xEF\xBB\xBFZarn User File\r\nBob\r\nK3xQ\r\n", false, "", ""},
        {"\r\nZarn User File\r\nBob\r\n", false, "", ""},
        {"", false, "", ""},
        {QByteArray("\x00\xFF\x13Zarn User File\r\n", 19), false, "", ""},
    };
    // Both outputs start as "old", so every case proves they are overwritten, with empty strings
    // when the file is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        Put(c.content);
        std::string nick = "old", pwc = "old";
        EXPECT_EQ(ReadUserFile(nick, pwc), c.ok);
        EXPECT_EQ(nick, c.nick);
        EXPECT_EQ(pwc, c.pwc);
    }
}

TEST_F(UserFileTest, MissingOrForeignFileIsNotRead) {
    std::string nick = "old", pwc = "old";
    // With no file present, the read fails and both outputs are still cleared.
    EXPECT_FALSE(ReadUserFile(nick, pwc));
    EXPECT_EQ(nick, "");
    EXPECT_EQ(pwc, "");

    // A folder of that name.
    ASSERT_TRUE(QDir().mkdir(file));
    // The outputs are reset so this second read has to clear them again.
    nick = pwc = "old";
    EXPECT_FALSE(ReadUserFile(nick, pwc));
    EXPECT_EQ(nick, "");
    EXPECT_EQ(pwc, "");
}

TEST_F(UserFileTest, WritesThreeLinesReadableByItsOwnerOnly) {
    Put("older\r\n");
    // The old file is readable by group and others. After the write it is owner read/write only,
    // so the old permissions are not kept.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ClubValues club = Member("Bob", "K3xQ");
    ASSERT_TRUE(WriteUserFile(club));
    EXPECT_TRUE(club.UserFileSaved);
    EXPECT_EQ(Content(), "Zarn User File\r\nBob\r\nK3xQ\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // 0777 keeps only the permission bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string nick, pwc;
    // The written file reads back as the same nick and password.
    EXPECT_TRUE(ReadUserFile(nick, pwc));
    EXPECT_EQ(nick, "Bob");
    EXPECT_EQ(pwc, "K3xQ");
}

TEST_F(UserFileTest, FailedWriteChangesNothing) {
    ClubValues saved = Member("Bob", "K3xQ");
    ASSERT_TRUE(WriteUserFile(saved));
    const QByteArray before = Content();

    // A crash between writing the new file and putting it in place.
    SetWriteFaultForTests(true);
    ClubValues club = Member("Alice", "Zz9");
    EXPECT_FALSE(WriteUserFile(club));
    EXPECT_FALSE(club.UserFileSaved);
    EXPECT_EQ(Content(), before);
    // Hidden entries are listed too, so a leftover temporary file would show up even if its name
    // started with a dot.
    EXPECT_EQ(QDir(games).entryList(QDir::Files | QDir::Hidden), QStringList{"ZarnUser.zarn"});
    SetWriteFaultForTests(false);

    // No folder to write into.
    SetProgramFolder(root.filePath("gone/zentiro/"));
    // The write fails without creating the missing folders, and the saved flag stays false.
    EXPECT_FALSE(WriteUserFile(club));
    EXPECT_FALSE(club.UserFileSaved);
    EXPECT_FALSE(QFile::exists(root.filePath("gone")));
}

TEST_F(UserFileTest, DeleteClearsTheFlagOnlyWhenTheFileIsGone) {
    ClubValues club = Member("Bob", "K3xQ");
    ASSERT_TRUE(WriteUserFile(club));
    // Deleting an existing file succeeds and clears the saved flag.
    EXPECT_TRUE(DeleteUserFile(club));
    EXPECT_FALSE(club.UserFileSaved);
    EXPECT_FALSE(QFile::exists(file));

    // Already missing.
    club.UserFileSaved = true;
    // A file that is already missing counts as deleted, and the flag is cleared.
    EXPECT_TRUE(DeleteUserFile(club));
    EXPECT_FALSE(club.UserFileSaved);

    // Something that cannot be deleted as a file stays, and so does the flag.
    ASSERT_TRUE(QDir().mkpath(file + "/inside"));
    club.UserFileSaved = true;
    // A non-empty folder at the file's path cannot be removed, so the call fails and the flag
    // stays set.
    EXPECT_FALSE(DeleteUserFile(club));
    EXPECT_TRUE(club.UserFileSaved);
}

} // namespace
