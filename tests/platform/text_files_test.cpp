/*
 * Tests two groups of platform helpers. The first group converts text between QString and
 * single-byte Windows-1251 bytes and checks where some letters land and what happens to characters
 * outside that code page. The second group uses a fixture that writes into a temporary folder and
 * checks that AtomicWriteFile replaces content whole, leaves the old file and no temporary files
 * behind when a write fault is injected, and can set owner-only permissions. It also checks the
 * attribute numbers FileAttributeValue reports and the program-folder override.
 */
#include "core/cp1251.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(AnsiTextTest, RoundTripsRussianAndLatin) {
    const QString text = QString::fromUtf8("Ёжик ёлка Zentiro №5 мж");
    std::string bytes = ToAnsi(text);
    // Each character of this text must become exactly one byte, so the byte count equals the
    // UTF-16 length.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(text.size()));
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xA8); // Ё
    EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 0xB8); // ё
    EXPECT_EQ(FromAnsi(bytes), text);
}

TEST(AnsiTextTest, UnmappableCharactersBecomeQuestionMarks) {
    // The euro sign does exist in the code page as one byte. The literal is split in two because
    // "\x88b" would be read as a single, longer hex escape.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a€b")), std::string("a\x88"
                                                            "b"));
    // The emoji is two UTF-16 units, yet it must give a single '?', just as the one-unit CJK
    // letter does.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a漢b😀c")), "a?b?c");
}

TEST(AnsiTextTest, SingleLetterCodes) {
    EXPECT_EQ(ToAnsi(QString::fromUtf8("м")), "\xEC");
    EXPECT_EQ(ToAnsi(QString::fromUtf8("ж")), "\xE6");
    // The decoder goes the other way, from code-page bytes to UTF-8.
    EXPECT_EQ(Cp1251ToUtf8("\xEC\xE6"), "мж");
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Resets both process-wide settings that tests change, so a fault or a folder set in one test
    // does not leak into the next.
    void TearDown() override {
        SetWriteFaultForTests(false);
        SetProgramFolder({});
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A file that is missing or cannot be opened reads as an empty array.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(FilesTest, AtomicWriteReplacesContent) {
    ASSERT_TRUE(AtomicWriteFile(Path("a.txt"), "first"));
    ASSERT_TRUE(AtomicWriteFile(Path("a.txt"), "second"));
    EXPECT_EQ(Read(Path("a.txt")), "second");
}

TEST_F(FilesTest, FailedWriteLeavesOldFileIntactAndNoLeftovers) {
    ASSERT_TRUE(AtomicWriteFile(Path("a.txt"), "old content"));
    SetWriteFaultForTests(true);
    EXPECT_FALSE(AtomicWriteFile(Path("a.txt"), "new content that never lands"));
    EXPECT_EQ(Read(Path("a.txt")), "old content");
    // Hidden entries are listed too, so a dot-named temporary file left by the failed write would
    // also show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}

TEST_F(FilesTest, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(AtomicWriteFile(Path("no/such/folder/a.txt"), "x"));
}

TEST_F(FilesTest, OwnerOnlyPermissions) {
    // The third argument asks for owner-only access, which the stat check below reads as the low
    // nine mode bits being 0600.
    ASSERT_TRUE(AtomicWriteFile(Path("secret"), "x", true));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("secret")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, AttributeValues) {
    // A missing path gives -1. A plain file gives 32, a read-only one 33, and a dot-named one 34.
    EXPECT_EQ(FileAttributeValue(Path("missing")), -1);
    ASSERT_TRUE(AtomicWriteFile(Path("plain"), "x"));
    EXPECT_EQ(FileAttributeValue(Path("plain")), 32);
    ASSERT_TRUE(QFile::setPermissions(Path("plain"), QFileDevice::ReadOwner));
    EXPECT_EQ(FileAttributeValue(Path("plain")), 33);
    ASSERT_TRUE(AtomicWriteFile(Path(".hidden"), "x"));
    EXPECT_EQ(FileAttributeValue(Path(".hidden")), 34);
    // For a folder only the 16 bit is checked, since the other bits depend on the folder's state.
    EXPECT_EQ(FileAttributeValue(dir.path()) & 16, 16);
}

TEST_F(FilesTest, ProgramFolderEndsInSeparatorAndCanBeOverridden) {
    EXPECT_TRUE(ProgramFolder().endsWith('/'));
    SetProgramFolder(dir.path());
    // The override is stored with a trailing '/' added.
    EXPECT_EQ(ProgramFolder(), dir.path() + "/");
}

} // namespace
