#include "build_settings.h"
#include "game/champions_file.h"
#include "game/champions_window.h"
#include "game/main_window.h"
#include "game/name_window.h"
#include "game/program_state.h"
#include "game/settings_file.h"
#include "game/side_panel.h"
#include "platform/fonts.h"
#include "ui/about_window.h"
#include "ui/language.h"
#include "ui/notice_window.h"
#include "ui/options_window.h"
#include "ui/path_list.h"
#include "ui/words.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterFonts();
    QApplication::setApplicationName(QStringLiteral("Zentiro"));

    ProgramState program;

    // The windows that live for the whole run, in the order they are created. Creating the
    // main window loads the backgrounds and leaves only the intro to be shown; its creation
    // goes on here with the links and news of the path list and the settings file.
    TForm1 form1(program);
    const PathListLinksAndNewsResult linksAndNews = PathListLinksAndNews(kPathListAddressEnc);
    SidePanel sidePanel(SidePanelControls::Of(form1), program);
    sidePanel.SetLinks(linksAndNews.DownloadLink, linksAndNews.StoreLink);
    program.SettingsValues = ReadSettings();
    Settings& settings = program.SettingsValues;
    sidePanel.SetWorldTopTenOpen([&settings] { return settings.WorldTopTenOpen; });
    program.RatedGameInProgress = false;
    program.GameInProgress = false;

    TFormAbout formAbout(&form1);
    TFormName formName(settings, &form1);
    TFormOpt formOpt(&form1);
    TFormCh formCh(&form1);

    form1.SetAboutWindow(&formAbout);
    form1.SetOptionsWindow(&formOpt);
    form1.SetChampionsWindow(&formCh);
    formOpt.SetIntroShown([&form1] { return form1.IntroShown(); });
    SetLanguageTargets({&form1,
                        {form1.Button1(), form1.Button2(), form1.Button3(), form1.Button4()},
                        form1.ImCaption(),
                        form1.ImLost(),
                        form1.ImageWT(),
                        form1.ImageAn(),
                        form1.ImageGP(),
                        form1.ImageSt(),
                        form1.ImageHp(),
                        &formOpt});

    ChampionsStatus& champions = program.ChampionsFile;
    TopChampion& topChampion = program.FirstChampion;
    form1.SetShowControlsHandler([&] {
        sidePanel.ShowChampionScroll(settings.PlayerIsMale, topChampion.Name,
                                     topChampion.ScoreText);
    });
    formName.SetScrollHandler([&sidePanel](bool male, const QString& name, const QString& score) {
        sidePanel.ShowChampionScroll(male, name, score);
    });
    form1.SetCloseHandler([&settings] { WriteSettings(settings); });

    // The first paint's steps after the intro is drawn, in this order. A missing or altered
    // champions file has shown its message and closed the window: nothing else runs.
    form1.AddFirstPaintStep([&] {
        return ChampionsFileValid(ChampionsFileName, champions, [&form1] { form1.close(); });
    });
    form1.AddFirstPaintStep([&formOpt] {
        ApplyLanguage();
        formOpt.SetItemIndex(LanguageIndex());
        return true;
    });
    form1.AddFirstPaintStep([&topChampion] {
        topChampion = ReadTopChampion(ChampionsFileName);
        return true;
    });
    form1.AddFirstPaintStep([&linksAndNews] {
        if (linksAndNews.NewsOn)
            ShowNotice(linksAndNews.NewsText1, linksAndNews.NewsText2, linksAndNews.NewsLink);
        return true;
    });
    form1.AddFirstPaintStep([&settings] {
        WriteSettings(settings);
        return true;
    });

    form1.show();
    return app.exec();
}
