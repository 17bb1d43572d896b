// Usage statistics from the game's own session and start-up against the reference server.

#include "reference_server.h"

#include "files/settings_file.h"
#include "game/start_up.h"
#include "online/service_session.h"
#include "platform/file_system.h"
#include "state/program_state.h"

namespace {

// Each test gets its own program folder besides the server's data folder, so the settings file
// starts absent and is seen by every program started within the test.
class StatisticsE2e : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The settings file is read from and written to this folder; TearDown clears it again so
        // later tests do not inherit it.
        SetProgramFolder(folder.path());
    }
    void TearDown() override {
        SetProgramFolder(QString());
        ReferenceServer::TearDown();
    }

    // A program as it starts: the settings file read, the session made from it.
    struct Program {
        ProgramState state;
        std::unique_ptr<ServiceSession> session;
    };
    // Reads the settings afresh on every call, so a second program sees what an earlier one wrote,
    // and takes the statistics address from the current base, which changes after Restart.
    std::unique_ptr<Program> StartProgram() {
        auto program = std::make_unique<Program>();
        program->state.SettingsValues = ReadSettings();
        program->state.SettingsValues.StatAddress =
            Enciphered(base + QStringLiteral("/stat"), kEndpointKey);
        program->session = std::make_unique<ServiceSession>(program->state);
        return program;
    }

    // Counters are read by a newly started program, so they come from the server and not from any
    // session's memory.
    TZarnStat Counters() {
        auto program = StartProgram();
        TZarnStat stat;
        EXPECT_TRUE(program->session->StatRead(stat));
        return stat;
    }

    QTemporaryDir folder;
};

TEST_F(StatisticsE2e, FirstStartRegistersOnceAndTheFlagIsKept) {
    {
        // No settings file yet: a new installation.
        auto program = StartProgram();
        EXPECT_FALSE(program->state.SettingsValues.Registered);
        ReportStart(program->state, *program->session);
        EXPECT_TRUE(program->state.SettingsValues.Registered);
    }
    // The test expects the first start to count once in both Stat1 and Stat2; a second start adds
    // only to Stat1.
    TZarnStat stat = Counters();
    EXPECT_EQ(stat.Stat1, 1);
    EXPECT_EQ(stat.Stat2, 1);

    // The next start reads the flag from the file and is not a first start.
    auto again = StartProgram();
    EXPECT_TRUE(again->state.SettingsValues.Registered);
    ReportStart(again->state, *again->session);
    stat = Counters();
    EXPECT_EQ(stat.Stat1, 2);
    EXPECT_EQ(stat.Stat2, 1);
}

TEST_F(StatisticsE2e, FailedFirstReportIsRepeatedAtTheNextStart) {
    auto program = StartProgram();
    // With the server stopped the report cannot reach it, and the flag must stay unset in memory.
    Stop();
    ReportStart(program->state, *program->session);
    EXPECT_FALSE(program->state.SettingsValues.Registered);
    // Written all the same: the flag stays unset on disk.
    EXPECT_FALSE(ReadSettings().Registered);

    // Back on the same data but a new port; StartProgram picks up the new base, and the repeated
    // report counts as the one first start.
    Restart();
    auto next = StartProgram();
    EXPECT_FALSE(next->state.SettingsValues.Registered);
    ReportStart(next->state, *next->session);
    EXPECT_TRUE(next->state.SettingsValues.Registered);
    const TZarnStat stat = Counters();
    EXPECT_EQ(stat.Stat1, 1);
    EXPECT_EQ(stat.Stat2, 1);
}

TEST_F(StatisticsE2e, MakersOwnCopyReportsNothingAndWritesNothing) {
    auto program = StartProgram();
    // Marked as the maker's own copy and unregistered, the start must neither write the settings
    // file nor reach the counters.
    program->state.ChampionsFile.DistributionLabel = QString::fromLatin1(kMakerLabel);
    program->state.SettingsValues.Registered = false;
    ReportStart(program->state, *program->session);
    EXPECT_FALSE(QFile::exists(folder.filePath(SettingsFileName)));
    EXPECT_EQ(Counters().Stat1, 0);
}

TEST_F(StatisticsE2e, LikesWithIncognitoAndCyrillicNicksAndScoreRanges) {
    auto program = StartProgram();
    ServiceSession& session = *program->session;
    ASSERT_TRUE(session.StatLike(QStringLiteral("Incognito")));
    ASSERT_TRUE(session.StatLike(QStringLiteral("Ёлка")));
    ASSERT_TRUE(session.StatScoreRange(99));
    ASSERT_TRUE(session.StatScoreRange(1500));
    ASSERT_TRUE(session.StatScoreRange(1000));
    // The test expects two likes counted with the Cyrillic nick kept in Stat4, a score of 99 in
    // StatX[0], both 1000 and 1500 in StatX[10], and nothing in StatX[11].
    const TZarnStat stat = Counters();
    EXPECT_EQ(stat.Stat3, 2);
    EXPECT_EQ(FromAnsi(stat.Stat4), QStringLiteral("Ёлка"));
    EXPECT_EQ(stat.StatX[0], 1);
    EXPECT_EQ(stat.StatX[10], 2);
    EXPECT_EQ(stat.StatX[11], 0);
}

TEST_F(StatisticsE2e, StoppedServerIsAFailureOfEveryRequest) {
    auto program = StartProgram();
    // With nothing listening, each kind of request returns false.
    Stop();
    TZarnStat stat;
    EXPECT_FALSE(program->session->StatRead(stat));
    EXPECT_FALSE(program->session->StatLike(QStringLiteral("Incognito")));
    EXPECT_FALSE(program->session->StatScoreRange(10));
}

} // namespace
