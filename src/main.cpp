#include "build_settings.h"
#include "game/champions_file.h"
#include "game/champions_window.h"
#include "game/main_window.h"
#include "game/name_window.h"
#include "game/side_panel.h"
#include "game/start_up.h"
#include "online/path_list.h"
#include "online/service_session.h"
#include "online/user_file.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "ui/about_window.h"
#include "ui/language_switch.h"
#include "ui/notice_window.h"
#include "ui/options_window.h"
#include "ui/settings_file.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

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

// The path list as the start-up fetched it in the background.
struct StartUpPathList {
    bool arrived = false;
    PathListLinksAndNewsResult linksAndNews;
};

// Holds the first paint's remaining steps until the path list is in; the windows keep
// painting meanwhile and user input waits, as during any request.
void WaitForPathList(const StartUpPathList& pathList) {
    if (pathList.arrived)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QEventLoop loop;
    while (!pathList.arrived)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::restoreOverrideCursor();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // An install keeps its settings and champions in the user's data folder.
    SettleProgramFolder(ChampionsFileName);
    CloseWindowsOnTerminate();
    ProgramState program;

    // The path list is fetched from here on, off this thread, while the fonts and windows are
    // made. What it says applies once it is in and the settings file has been read, in the
    // start-up's order: the links and news, then the paused World Top Ten and the moved
    // addresses over those of the settings.
    StartUpPathList pathList;
    std::optional<std::optional<QString>> fetched;
    bool settingsRead = false;
    ServiceSession* sessionMade = nullptr;
    std::unique_ptr<TForm1> form1Holder;
    auto apply = [&] {
        if (!fetched || !settingsRead || pathList.arrived)
            return;
        const HeldPathList held(std::move(*fetched));
        pathList.linksAndNews = sessionMade->LinksAndNews();
        form1Holder->Panel().SetLinks(pathList.linksAndNews.DownloadLink,
                                      pathList.linksAndNews.StoreLink);
        sessionMade->ConsultPathList();
        pathList.arrived = true;
    };
    const std::unique_ptr<QThread> fetch(
        FetchPathListInBackground(kPathListAddressEnc, &app, [&](std::optional<QString> document) {
            fetched = std::move(document);
            apply();
        }));

    RegisterFonts();
    QApplication::setApplicationName(QStringLiteral("Zentiro"));
    ServiceSession session(program);
    sessionMade = &session;

    // The windows that live for the whole run, in the order they are created. Creating the
    // main window leaves only the intro to be shown; its creation goes on here with the
    // settings file.
    form1Holder = std::make_unique<TForm1>(program, session);
    TForm1& form1 = *form1Holder;
    program.SettingsValues = ReadSettings();
    settingsRead = true;
    apply();
    program.RatedGameInProgress = false;
    program.GameInProgress = false;

    TFormAbout formAbout(&form1);
    TFormName formName(program, &form1);
    TFormOpt formOpt(program, &form1);
    TFormCh formCh(&form1);

    form1.SetAboutWindow(&formAbout);
    form1.SetOptionsWindow(&formOpt);
    form1.SetChampionsWindow(&formCh);
    form1.SetNameWindow(&formName);
    formName.SetScrollHandler(std::bind_front(&SidePanel::ShowChampionScroll, &form1.Panel()));

    // The first paint's steps after the intro is drawn, in this order. A missing or altered
    // champions file has shown its message and closed the window: nothing else runs.
    form1.AddFirstPaintStep([&] {
        return ChampionsFileValid(ChampionsFileName, program.ChampionsFile,
                                  [&form1] { form1.close(); });
    });
    form1.AddFirstPaintStep([&formOpt] {
        ApplyLanguage();
        formOpt.SetItemIndex(LanguageIndex());
        return true;
    });
    form1.AddFirstPaintStep([&program] {
        program.FirstChampion = ReadTopChampion(ChampionsFileName);
        return true;
    });
    // The steps after this one need what the path list says.
    form1.AddFirstPaintStep([&pathList, &form1] {
        WaitForPathList(pathList);
        return form1.isVisible();
    });
    form1.AddFirstPaintStep([&pathList] {
        const PathListLinksAndNewsResult& news = pathList.linksAndNews;
        if (news.NewsOn)
            ShowNotice(news.NewsText1, news.NewsText2, news.NewsLink);
        return true;
    });
    form1.AddFirstPaintStep([&program, &session] {
        ReportStart(program, session);
        return true;
    });
    form1.AddFirstPaintStep([&program, &session, &form1] {
        LoginFromUserFile(program, session);
        form1.Panel().ShowAccountLamp(program.Club.ClubState);
        return true;
    });

    form1.show();
    const int result = app.exec();
    // A close during a slow fetch: the fetch ends within its own time limit.
    fetch->wait();
    return result;
}
