#include "game/main_window.h"
#include "game/program_state.h"
#include "platform/fonts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterFonts();
    QApplication::setApplicationName(QStringLiteral("Zentiro"));

    ProgramState program;
    // The windows that live for the whole run, in the order they are created.
    TForm1 form1(program);

    form1.show();
    return app.exec();
}
