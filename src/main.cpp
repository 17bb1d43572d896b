#include "files/champions_file.h"
#include "files/data_folder.h"
#include "game/start_up.h"
#include "online/service_session.h"
#include "state/program_state.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}

// SIGTERM (a session ending, a service manager) and SIGINT close the windows as the close
// box does, so the settings are written as at every close.
void CloseWindowsOnTerminate() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(gSignalPipe[0], &byte, 1);
        QApplication::closeAllWindows();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // An install keeps its settings and champions in the user's data folder.
    SettleProgramFolder(ChampionsFileName);
    CloseWindowsOnTerminate();
    ProgramState program;
    ServiceSession session(program);
    StartUp startUp(program, session);
    startUp.Show();
    return app.exec();
}
