#include "platform/fonts.h"
#include "platform/modal.h"
#include "platform/pacing.h"
#include "platform/shell.h"
#include "platform/sound.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFonts(); // the same faces as the game, so text measurements match what players see
    SetInstantPace(true);
    SetSoundMuted(true);
    SetShellRecordOnly(true);
    Modal::SetScripted(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
