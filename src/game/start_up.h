#pragma once
// The start of the program, in its order: the main window, the settings, and the steps of the
// main window's first paint once the intro is drawn, among them the path list fetched in the
// background.

#include "online/path_list.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct ProgramState;
class QThread;
class ServiceSession;
class TForm1;
class TFormAbout;
class TFormCh;
class TFormName;
class TFormOpt;

// The start report to the usage statistics, unless this is the maker's own copy. The first
// start of an installation is reported as such until a report of it succeeds; the settings
// are written whenever a report was sent.
void ReportStart(ProgramState& program, ServiceSession& session);

class StartUp : public QObject {
    Q_OBJECT
public:
    // Registers the intro's fonts, creates the main window and reads the settings file; the
    // program folder is settled before.
    StartUp(ProgramState& program, ServiceSession& session);
    // A close during a slow fetch: the fetch ends within its own time limit.
    ~StartUp() override;

    // Shows the main window; its first paint draws the intro and then runs the steps below.
    void Show();

    TForm1& MainWindow() { return *form1_; }

private:
    // The main window's other windows, made when first shown and kept for the rest of the run.
    TFormAbout* AboutWindow();
    TFormName* NameWindow();
    TFormOpt* OptionsWindow();
    TFormCh* ChampionsWindow();
    void ReadSettingsFile();
    // The fetched document and the settings arrive in either order. What the path list says
    // applies once both are in: the links and news, then the paused World Top Ten and the
    // moved addresses over those of the settings.
    void PathListFetched(std::optional<QString> document);
    void ApplyPathList();

    // The first paint's steps after the intro is drawn, in this order. A step that returns
    // false ends the start-up there.
    // A missing or altered champions file has shown its message and closed the window.
    bool TestChampionsFile();
    // Starts the background fetch; what it brings is applied once the settings are read too.
    bool StartPathListFetch();
    // The faces the intro did not need, before any text is written with them (the intro's
    // title at its first tick).
    bool RegisterOtherFonts();
    bool ApplyChosenLanguage();
    bool ReadFirstChampion();
    // Holds the steps after it until the path list is in; the windows keep painting meanwhile
    // and user input waits, as during any request. False when the window was closed.
    bool WaitForPathList();
    bool ShowNews();
    bool SendStartReport();
    bool LogInSavedMember();

    ProgramState& program_;
    ServiceSession& session_;

    std::unique_ptr<QThread> fetch_;
    bool fetchArrived_ = false;
    std::optional<QString> fetched_; // nothing when the fetch failed
    bool settingsRead_ = false;
    bool pathListApplied_ = false;
    PathListLinksAndNewsResult linksAndNews_;

    // The windows that live for the rest of the run once made; the others are children of the
    // main window.
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TFormAbout> formAbout_;
    std::unique_ptr<TFormName> formName_;
    std::unique_ptr<TFormOpt> formOpt_;
    std::unique_ptr<TFormCh> formCh_;
};
