#include "game/main_window.h"
#include "game/program_state.h"
#include "platform/fonts.h"
#include "ui/language.h"
#include "ui/options_window.h"
#include "ui/words.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterFonts();
    QApplication::setApplicationName(QStringLiteral("Zentiro"));

    ProgramState program;

    // The windows that live for the whole run, in the order they are created.
    TForm1 form1(program);
    TFormOpt formOpt(&form1);

    form1.SetOptionsWindow(&formOpt);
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

    // The first paint's steps after the intro is drawn, in this order.
    form1.AddFirstPaintStep([&formOpt] {
        ApplyLanguage();
        formOpt.SetItemIndex(LanguageIndex());
        return true;
    });

    form1.show();
    return app.exec();
}
