// Cost of painting one 150 x 45 skinned button, normal and lit, as the main window's buttons
// are set up. Hovering across a window of buttons repaints them one by one, so one paint
// must stay well under a frame: the target is 0.2 ms.

#include "platform/fonts.h"
#include "ui/skinned_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPainter>

#include <cstdio>

namespace {

constexpr double TargetMs = 0.2;

void Hover(TZarnSuperButton& button, bool in) {
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
}

// Milliseconds per call of paint, over enough calls to take about half a second.
template <class Paint> double MsPerPaint(Paint paint) {
    for (int i = 0; i < 50; ++i)
        paint();
    QElapsedTimer timer;
    int count = 0;
    timer.start();
    while (timer.elapsed() < 500) {
        for (int i = 0; i < 100; ++i)
            paint();
        count += 100;
    }
    return double(timer.nsecsElapsed()) / 1e6 / count;
}

void Report(const char* what, double ms) {
    std::printf("%-44s %8.4f ms %s\n", what, ms, ms < TargetMs ? "ok" : "OVER TARGET");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFonts();

    QWidget window;
    window.resize(300, 100);
    TZarnSuperButton button(&window);
    button.setGeometry(10, 10, 150, 45);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(24);
    button.setFont(font);
    button.SetFontColor(Qt::yellow);
    button.setText(QStringLiteral("Champions"));
    button.SetColorMouse(Qt::green);
    button.SetLightFont(true);
    button.SetLightRect(true);
    button.SetGrayDis(true);
    button.SetHeightSB(THeightSB::D45);
    QImage target(150, 45, QImage::Format_ARGB32_Premultiplied);
    auto paintInto = [&] {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        button.DrawButton(painter, QRect(0, 0, 150, 45), button.ItemState());
    };

    QElapsedTimer first;
    first.start();
    paintInto();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    std::printf("button 150 x 45, D45, caption \"Champions\" 24 px; target < %.1f ms a paint\n",
                TargetMs);
    std::printf("%-44s %8.4f ms (slices decoded and recoloured once)\n", "first paint, normal",
                firstMs);

    window.show();
    QApplication::processEvents();

    Report("DrawButton, normal", MsPerPaint(paintInto));
    Hover(button, true);
    Report("DrawButton, lit (mouse over)", MsPerPaint(paintInto));
    Hover(button, false);

    button.SetColorSB(TColorSB::DOrang);
    button.SetKLightSB(30);
    Report("DrawButton, orange light 30, normal", MsPerPaint(paintInto));

    // The whole widget repaint as the window system asks for it, lit and normal in turn,
    // the way moving the mouse in and out does.
    bool in = false;
    long paints = 0;
    button.SetOnDrawButton([&](TZarnSuperButton*, const QRect&, TOwnerDrawState) { ++paints; });
    Report("widget repaint, alternating lit / normal", MsPerPaint([&] {
               in = !in;
               Hover(button, in);
           }));
    std::printf("(%ld widget paints counted)\n", paints);
    return 0;
}
