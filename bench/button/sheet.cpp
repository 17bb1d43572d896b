// Writes a PNG sheet of the skinned button in every scheme and height, normal, lit, pressed,
// disabled and focused, over the dialog background, for checking the artwork by eye.
// Usage: button_sheet [output.png]

#include "platform/fonts.h"
#include "ui/media.h"
#include "ui/skinned_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <cstdio>

namespace {

// Indexed by the scheme number in the row loop, so the order must follow TColorSB's numbering and
// the array needs at least SchemeCount entries.
const char* const SchemeNames[] = {"DRed",    "DGreen",  "DBlue", "DNavy",
                                   "DYellow", "DViolet", "DOrang"};
// One heading per value of v in the inner loop: 0 normal, 1 lit, 2 pressed, 3 disabled, 4 focused.
const char* const VariantNames[] = {"normal", "lit", "pressed", "disabled", "focused"};

// Sends the event straight to the button, so it takes on or drops its hover look with no real
// mouse.
void Hover(TZarnSuperButton& button, bool in) {
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
}

} // namespace

int main(int argc, char** argv) {
    // A platform already set in the environment is kept; otherwise the sheet is made offscreen,
    // with no window system.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFonts();
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "button_sheet.png";

    // The sheet is sized for 21 rows, while the loop draws three heights times SchemeCount rows;
    // e.g. 90 + 5 * 170 = 940 wide and 24 + 21 * 70 = 1494 high.
    constexpr int Cell = 170, Row = 70, Left = 90, Top = 24;
    const THeightSB modes[] = {THeightSB::D30, THeightSB::D45, THeightSB::D60};
    QImage sheet(Left + 5 * Cell, Top + 21 * Row, QImage::Format_RGB32);
    QPainter sheetPainter(&sheet);
    sheetPainter.drawTiledPixmap(sheet.rect(), QPixmap::fromImage(DialogBackground()));
    sheetPainter.setPen(Qt::white);
    for (int v = 0; v < 5; ++v)
        sheetPainter.drawText(Left + v * Cell, 16, VariantNames[v]);

    QWidget window;
    window.resize(200, 80);
    QPalette palette = window.palette();
    // The window is filled with the same dialog picture, so each grabbed shot shows the button
    // over that background.
    palette.setBrush(QPalette::Window, QPixmap::fromImage(DialogBackground()));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    TZarnSuperButton button(&window);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(20);
    button.setFont(font);
    button.SetFontColor(Qt::yellow);
    button.SetColorMouse(Qt::green);
    button.SetLightFont(true);
    button.SetGrayDis(true);
    window.show();
    QApplication::processEvents();

    int row = 0;
    for (THeightSB mode : modes) {
        // row goes on counting across heights, so the first scheme of D45 lands at row
        // SchemeCount.
        for (int scheme = 0; scheme < SchemeCount; ++scheme, ++row) {
            button.SetColorSB(static_cast<TColorSB>(scheme));
            button.SetHeightSB(mode);
            button.setGeometry(10, 10, 150, NominalHeight(mode));
            button.setText(QStringLiteral("Ok %1").arg(NominalHeight(mode)));
            const int y = Top + row * Row;
            sheetPainter.drawText(4, y + 20, SchemeNames[scheme]);
            for (int v = 0; v < 5; ++v) {
                // Every state is set anew for each variant, so nothing carries over from the
                // variant before; only the focused column turns the light rectangle off.
                button.SetLightRect(v != 4);
                button.setEnabled(v != 3);
                button.setDown(v == 2);
                Hover(button, v == 1);
                if (v == 4)
                    button.setFocus();
                else
                    button.clearFocus();
                // Grabbing the window's area of the button captures it as painted over its parent.
                const QImage shot = window.grab(button.geometry()).toImage();
                sheetPainter.drawImage(Left + v * Cell, y, shot);
            }
        }
    }
    sheetPainter.end();
    // QImage::save picks the format from the file suffix; failure gives exit status 1.
    if (!sheet.save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("wrote %s\n", qPrintable(output));
    return 0;
}
