// Rewrites the settings, the champions file and the saved user file with new content, round
// after round, until it is killed. Started once by the crash tests with the program folder;
// for each line "FIRST_ROUND" on its input it forks a writer (loaded and set up already, so a
// run starts at once), prints "ready PID" when that writer's first round is on disk, and
// "ended STATUS" when it is gone.

#include "files/settings_file.h"
#include "files/user_file.h"
#include "game/champions_messages.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "state/program_state.h"
#include "written_files.h"

#include <QCoreApplication>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void WriteRounds(long long first) {
    // Dies with the program that forked it; and never runs on for long if nobody kills it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (long long n = first;; ++n) {
        if (std::chrono::steady_clock::now() > stop)
            std::_Exit(3);
        if (!WriteSettingsFile(ProgramFolder() + SettingsFileName, written::SettingsOf(n),
                               written::LanguageOf(n)))
            std::_Exit(1);
        // The highest score goes to the top, so every round rewrites the file.
        if (InsertChampion(written::ChampionOf(n), 999999, ChampionsFileName, {}) != 1)
            std::_Exit(1);
        ClubValues club;
        club.ClubUser = written::UserOf(n);
        if (!WriteUserFile(club))
            std::_Exit(1);
        if (n == first) {
            std::printf("ready %ld\n", long(::getpid()));
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: crash_writer PROGRAM_FOLDER < first rounds\n");
        return 2;
    }
    // Gone with the test that started it, even when that one is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 1;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    Modal::SetScripted(true);
    long long first = 0;
    while (std::scanf("%lld", &first) == 1) {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid < 0)
            return 1;
        if (pid == 0)
            WriteRounds(first);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::printf("ended %d\n", status);
        std::fflush(stdout);
    }
    return 0;
}
