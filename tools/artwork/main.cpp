// Generates every picture, animation and sound of the game under resources/, the button row
// colour tables, and a contact sheet for review.
//   artwork <repository root> <build folder for the contact sheet>

#include "art.h"
#include "parts.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: artwork <repository root> <build folder>\n");
        return 2;
    }
    try {
        art::SetOutputRoot(QString::fromLocal8Bit(argv[1]));
        art::LoadFonts();
        art::MakeBoard();
        art::MakeCounters();
        art::MakeBackgrounds();
        art::MakeSounds();
        art::MakeButtons();
        art::MakeIcons();
        art::MakeClub();
        art::MakeFlags();
        art::MakeAnimations();
        art::MakeSheet(QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
