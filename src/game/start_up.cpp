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
#include <QEvent>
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
    // The other faces follow once the first frame is up.
    RegisterComicFonts();
    QApplication::setApplicationName(QStringLiteral("Zentiro"));
    // Creating the main window leaves only the intro to be shown; its creation goes on here
    // with the settings file.
    form1_ = std::make_unique<TForm1>(program_, session_);
    ReadSettingsFile();
    form1_->SetAboutWindow([this] { return AboutWindow(); });
    form1_->SetOptionsWindow([this] { return OptionsWindow(); });
    form1_->SetChampionsWindow([this] { return ChampionsWindow(); });
    form1_->SetNameWindow([this] { return NameWindow(); });
    for (bool (StartUp::*step)() :
         {&StartUp::TestChampionsFile, &StartUp::StartPathListFetch, &StartUp::RegisterOtherFonts,
          &StartUp::ApplyChosenLanguage, &StartUp::ReadFirstChampion, &StartUp::WaitForPathList,
          &StartUp::ShowNews, &StartUp::SendStartReport, &StartUp::LogInSavedMember})
        form1_->AddFirstPaintStep(std::bind_front(step, this));
}

StartUp::~StartUp() {
    if (fetch_)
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

TFormAbout* StartUp::AboutWindow() {
    if (!formAbout_)
        formAbout_ = std::make_unique<TFormAbout>(form1_.get());
    return formAbout_.get();
}

TFormName* StartUp::NameWindow() {
    if (!formName_) {
        formName_ = std::make_unique<TFormName>(program_, form1_.get());
        formName_->SetScrollHandler(
            std::bind_front(&SidePanel::ShowChampionScroll, &form1_->Panel()));
    }
    return formName_.get();
}

TFormOpt* StartUp::OptionsWindow() {
    if (!formOpt_) {
        formOpt_ = std::make_unique<TFormOpt>(program_, form1_.get());
        // As the start-up's language step leaves it: the language's flag and texts, its item
        // chosen. The language is in force already, so choosing the item applies nothing.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(formOpt_.get(), &change);
        formOpt_->ShowItemIndex(LanguageIndex());
    }
    return formOpt_.get();
}

TFormCh* StartUp::ChampionsWindow() {
    if (!formCh_)
        formCh_ = std::make_unique<TFormCh>(form1_.get());
    return formCh_.get();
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

bool StartUp::StartPathListFetch() {
    // Off this thread, once the intro is on screen: the network library is loaded by the
    // fetch, so nothing of it holds up the first frame.
    fetch_.reset(FetchPathListInBackground(
        session_.PathListAddressEnc(), this,
        [this](std::optional<QString> document) { PathListFetched(std::move(document)); }));
    return true;
}

bool StartUp::RegisterOtherFonts() {
    RegisterFonts();
    return true;
}

bool StartUp::ApplyChosenLanguage() {
    // The options window shows the language's item once it is made.
    ApplyLanguage();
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
