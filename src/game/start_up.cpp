#include "game/start_up.h"

#include "files/settings_file.h"
#include "game/champions_messages.h"
#include "game/champions_window.h"
#include "game/main_window.h"
#include "game/name_window.h"
#include "game/side_panel.h"
#include "online/saved_login.h"
#include "online/service_session.h"
#include "platform/fonts.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "ui/about_window.h"
#include "ui/language_switch.h"
#include "ui/notice_window.h"
#include "ui/options_window.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QThread>

#include <functional>

void ReportStart(ProgramState& program, ServiceSession& session) {
    if (program.ChampionsFile.MakerLabel())
        return;
    Settings& settings = program.SettingsValues;
    const bool first = !settings.Registered;
    const bool counted = session.StatStartup(first);
    if (first)
        settings.Registered = counted;
    WriteSettings(settings);
}

StartUp::StartUp(ProgramState& program, ServiceSession& session)
    : program_(program), session_(session) {
    // The path list is fetched from here on, off this thread, while the fonts and windows are
    // made.
    fetch_.reset(FetchPathListInBackground(
        session_.PathListAddressEnc(), this,
        [this](std::optional<QString> document) { PathListFetched(std::move(document)); }));
    RegisterFonts();
    QApplication::setApplicationName(QStringLiteral("Zentiro"));
    // Creating the main window leaves only the intro to be shown; its creation goes on here
    // with the settings file.
    form1_ = std::make_unique<TForm1>(program_, session_);
    ReadSettingsFile();
    CreateWindows();
    for (bool (StartUp::*step)() :
         {&StartUp::TestChampionsFile, &StartUp::ApplyChosenLanguage, &StartUp::ReadFirstChampion,
          &StartUp::WaitForPathList, &StartUp::ShowNews, &StartUp::SendStartReport,
          &StartUp::LogInSavedMember})
        form1_->AddFirstPaintStep(std::bind_front(step, this));
}

StartUp::~StartUp() {
    fetch_->wait();
}

void StartUp::Show() {
    form1_->show();
}

void StartUp::ReadSettingsFile() {
    program_.SettingsValues = ReadSettings();
    settingsRead_ = true;
    ApplyPathList();
}

// The windows that live for the whole run, in the order they are created.
void StartUp::CreateWindows() {
    formAbout_ = std::make_unique<TFormAbout>(form1_.get());
    formName_ = std::make_unique<TFormName>(program_, form1_.get());
    formOpt_ = std::make_unique<TFormOpt>(program_, form1_.get());
    formCh_ = std::make_unique<TFormCh>(form1_.get());

    form1_->SetAboutWindow(formAbout_.get());
    form1_->SetOptionsWindow(formOpt_.get());
    form1_->SetChampionsWindow(formCh_.get());
    form1_->SetNameWindow(formName_.get());
    formName_->SetScrollHandler(std::bind_front(&SidePanel::ShowChampionScroll, &form1_->Panel()));
}

void StartUp::PathListFetched(std::optional<QString> document) {
    fetchArrived_ = true;
    fetched_ = std::move(document);
    ApplyPathList();
}

void StartUp::ApplyPathList() {
    if (!fetchArrived_ || !settingsRead_ || pathListApplied_)
        return;
    // Every lookup reads the fetched copy instead of the network.
    const HeldPathList held(std::move(fetched_));
    linksAndNews_ = session_.LinksAndNews();
    form1_->Panel().SetLinks(linksAndNews_.DownloadLink, linksAndNews_.StoreLink);
    session_.ConsultPathList();
    pathListApplied_ = true;
}

bool StartUp::TestChampionsFile() {
    return ChampionsFileValid(ChampionsFileName, program_.ChampionsFile,
                              [this] { form1_->close(); });
}

bool StartUp::ApplyChosenLanguage() {
    ApplyLanguage();
    formOpt_->SetItemIndex(LanguageIndex());
    return true;
}

bool StartUp::ReadFirstChampion() {
    program_.FirstChampion = ReadTopChampion(ChampionsFileName);
    return true;
}

bool StartUp::WaitForPathList() {
    if (!pathListApplied_) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QEventLoop loop;
        while (!pathListApplied_)
            loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
        QGuiApplication::restoreOverrideCursor();
    }
    return form1_->isVisible();
}

bool StartUp::ShowNews() {
    if (linksAndNews_.NewsOn)
        ShowNotice(linksAndNews_.NewsText1, linksAndNews_.NewsText2, linksAndNews_.NewsLink);
    return true;
}

bool StartUp::SendStartReport() {
    ReportStart(program_, session_);
    return true;
}

bool StartUp::LogInSavedMember() {
    LoginFromUserFile(program_, session_);
    form1_->Panel().ShowAccountLamp(program_.Club.ClubState);
    return true;
}
