#include "game/champions_file.h"
#include "game/champions_window.h"
#include "game/main_window.h"
#include "game/name_window.h"
#include "game/side_panel.h"
#include "game/start_up.h"
#include "online/service_session.h"
#include "platform/fonts.h"
#include "state/language.h"
#include "state/program_state.h"
#include "ui/about_window.h"
#include "ui/language.h"
#include "ui/notice_window.h"
#include "ui/options_window.h"
#include "ui/settings_file.h"

#include <QApplication>

#include <functional>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterFonts();
    QApplication::setApplicationName(QStringLiteral("Zentiro"));

    ProgramState program;
    ServiceSession session(program);

    // The windows that live for the whole run, in the order they are created. Creating the
    // main window loads the backgrounds and leaves only the intro to be shown; its creation
    // goes on here with the links and news of the path list and the settings file.
    TForm1 form1(program, session);
    const PathListLinksAndNewsResult linksAndNews = session.LinksAndNews();
    form1.Panel().SetLinks(linksAndNews.DownloadLink, linksAndNews.StoreLink);
    program.SettingsValues = ReadSettings();
    session.ConsultPathList();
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
    form1.AddFirstPaintStep([&linksAndNews] {
        if (linksAndNews.NewsOn)
            ShowNotice(linksAndNews.NewsText1, linksAndNews.NewsText2, linksAndNews.NewsLink);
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
    return app.exec();
}
