// The settings, the champions file and the saved user file survive a kill at any moment: a
// writer rewrites all three round after round and is killed (SIGKILL) at random points; after
// each kill every file is one complete round (byte for byte, checksum valid), never older
// than what was on disk before, and the readers the program starts with accept it.

#include "files/settings_file.h"
#include "files/user_file.h"
#include "game/champions_messages.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "state/program_state.h"
#include "written_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

extern char** environ;

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The writer program, started once; each run is a fresh writer process forked from it.
class Writer {
public:
    explicit Writer(const QString& folder) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string folderArg = folder.toStdString();
        char* argv[] = {const_cast<char*>(CRASH_WRITER_BINARY),
                        const_cast<char*>(folderArg.c_str()), nullptr};
        if (::posix_spawn(&pid_, CRASH_WRITER_BINARY, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toWriter_ = in[1];
        fromWriter_ = out[0];
    }
    ~Writer() {
        if (toWriter_ >= 0)
            ::close(toWriter_); // ends the writer's input, and with it the writer
        if (pid_ > 0) {
            int status = 0;
            if (!Line(10000))
                ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        if (fromWriter_ >= 0)
            ::close(fromWriter_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // One run from firstRound, killed delayUs after its first round is on disk.
    bool RunAndKill(long long firstRound, int delayUs, std::string& why) {
        if (pid_ <= 0) {
            why = "cannot start the writer";
            return false;
        }
        const std::string request = std::to_string(firstRound) + '\n';
        if (::write(toWriter_, request.data(), request.size()) != ssize_t(request.size())) {
            why = "the writer is gone";
            return false;
        }
        const auto ready = Line(10000);
        long runPid = 0;
        if (!ready || std::sscanf(ready->c_str(), "ready %ld", &runPid) != 1 || runPid <= 0) {
            why = "the run never got ready: " + ready.value_or("no answer");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(pid_t(runPid), SIGKILL);
        const auto ended = Line(10000);
        int status = 0;
        if (!ended || std::sscanf(ended->c_str(), "ended %d", &status) != 1) {
            why = "the run did not end";
            return false;
        }
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            why = "the run stopped by itself: " + *ended;
            return false;
        }
        return true;
    }

private:
    // The next line the writer prints, without its end.
    std::optional<std::string> Line(int timeoutMs) {
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd wait{fromWriter_, POLLIN, 0};
            char chunk[256];
            if (::poll(&wait, 1, timeoutMs) != 1)
                return std::nullopt;
            const ssize_t n = ::read(fromWriter_, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }

    pid_t pid_ = -1;
    int toWriter_ = -1;
    int fromWriter_ = -1;
    std::string buffer_;
};

// A kill leaves the page cache as it is, so what the test looks at does not depend on the disk;
// a memory file system, where a sync costs nothing, keeps a hundred kills to seconds.
QString FastTempFolder() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() + QStringLiteral("/zentiro-XXXXXX")
                                           : QString();
}

class CrashSafeFilesTest : public ::testing::Test {
protected:
    CrashSafeFilesTest()
        : rootDir(FastTempDir()), referenceDir(FastTempDir()), root(*rootDir),
          reference(*referenceDir) {}
    static std::unique_ptr<QTemporaryDir> FastTempDir() {
        const QString folder = FastTempFolder();
        return folder.isEmpty() ? std::make_unique<QTemporaryDir>()
                                : std::make_unique<QTemporaryDir>(folder);
    }

    void SetUp() override {
        ASSERT_TRUE(root.isValid() && reference.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("game")));
        // The user file lives in the folder above the program's.
        SetProgramFolder(GameFolder());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(ZENTIRO_CHAMPIONS_FILE), GameFolder() + ChampionsFileName));
        QFile::setPermissions(GameFolder() + ChampionsFileName,
                              QFile::ReadOwner | QFile::WriteOwner);
        Modal::ClearHistory();
    }
    void TearDown() override { SetProgramFolder(QString()); }

    QStringList Leftovers() const {
        const QStringList pattern{QStringLiteral(".*.part")};
        return QDir(GameFolder()).entryList(pattern, QDir::Files | QDir::Hidden) +
               QDir(root.path()).entryList(pattern, QDir::Files | QDir::Hidden);
    }

    QString GameFolder() const { return root.path() + QStringLiteral("/game/"); }

    // What WriteSettingsFile puts on disk for round n.
    QByteArray SettingsBytesOf(long long n) {
        const QString path = reference.filePath(SettingsFileName);
        EXPECT_TRUE(WriteSettingsFile(path, written::SettingsOf(n), written::LanguageOf(n)));
        return Bytes(path);
    }

    // Each file is one complete round not older than the one before; returns the rounds.
    void CheckFiles(long long& settingsRound, long long& championRound, long long& userRound) {
        const QString settingsPath = GameFolder() + SettingsFileName;
        std::uint8_t language = 2;
        const auto settingsN = written::SettingsRound(ReadSettingsFile(settingsPath, &language));
        ASSERT_TRUE(settingsN) << Bytes(settingsPath).toStdString();
        EXPECT_EQ(Bytes(settingsPath), SettingsBytesOf(*settingsN));
        EXPECT_EQ(language, written::LanguageOf(*settingsN));
        EXPECT_GE(*settingsN, settingsRound);
        settingsRound = *settingsN;

        ChampionsStatus status;
        int closes = 0;
        EXPECT_TRUE(ChampionsFileValid(ChampionsFileName, status, [&closes] { ++closes; }));
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(Modal::History().empty());
        EXPECT_FALSE(status.InvalidAttributes);
        const QString top = ReadTopChampion(ChampionsFileName).Name.trimmed();
        ASSERT_TRUE(top.startsWith(QLatin1Char('W'))) << top.toStdString();
        const long long championN = top.mid(1).toLongLong();
        EXPECT_EQ(top, written::ChampionOf(championN));
        EXPECT_GE(championN, championRound);
        championRound = championN;

        std::string nick, pwc;
        ASSERT_TRUE(ReadUserFile(nick, pwc));
        const auto userN = written::UserRound(nick);
        ASSERT_TRUE(userN) << nick;
        EXPECT_EQ(pwc, written::UserOf(*userN).PwC);
        const QByteArray userBytes = QByteArray("Zarn User File\r\n") +
                                     QByteArray::fromStdString(nick) + "\r\n" +
                                     QByteArray::fromStdString(pwc) + "\r\n";
        EXPECT_EQ(Bytes(UserFilePath()), userBytes);
        EXPECT_GE(*userN, userRound);
        userRound = *userN;
    }

    std::unique_ptr<QTemporaryDir> rootDir, referenceDir;
    QTemporaryDir& root;
    QTemporaryDir& reference;
};

TEST_F(CrashSafeFilesTest, EveryFileIsOldOrNewAfterAnyKill) {
    // Round 0 as the program would have left it before the writer starts.
    ASSERT_TRUE(WriteSettingsFile(GameFolder() + SettingsFileName, written::SettingsOf(0),
                                  written::LanguageOf(0)));
    ASSERT_EQ(InsertChampion(written::ChampionOf(0), 999999, ChampionsFileName, {}), 1);
    ClubValues club;
    club.ClubUser = written::UserOf(0);
    ASSERT_TRUE(WriteUserFile(club));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Kills land anywhere in the first rounds, in each of the files.
    std::uniform_int_distribution<int> delayUs(0, 3000);

    constexpr int Kills = 100;
    Writer writer(GameFolder());
    long long settingsRound = 0, championRound = 0, userRound = 0;
    int killsInAWrite = 0;
    for (int kill = 1; kill <= Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::string why;
        // Each run starts far above the last, so a round seen on disk tells which run wrote it.
        ASSERT_TRUE(writer.RunAndKill(kill * 10000000LL, delayUs(random), why)) << why;
        // A temporary file left behind shows the kill came in the middle of a write.
        if (!Leftovers().isEmpty())
            ++killsInAWrite;
        CheckFiles(settingsRound, championRound, userRound);
        if (HasFatalFailure() || HasFailure())
            return;
    }
    std::printf("%d of %d kills came in the middle of a write\n", killsInAWrite, Kills);
    // Otherwise the kills all missed the moments that matter (about one in six hits one).
    EXPECT_GT(killsInAWrite, 0);
    // The runs did write: the last files come from the last runs, not from round 0.
    EXPECT_GE(settingsRound, 10000000LL);
    EXPECT_GE(userRound, 10000000LL);

    // A killed write leaves its temporary file; the next write of that file removes it, so
    // only the last kill's can remain.
    const QStringList leftovers = Leftovers();
    EXPECT_LE(leftovers.size(), 1) << leftovers.join(QLatin1Char(' ')).toStdString();
    const QStringList gameFiles = QDir(GameFolder()).entryList(QDir::Files);
    EXPECT_EQ(gameFiles, (QStringList{ChampionsFileName, SettingsFileName}));
}

} // namespace
