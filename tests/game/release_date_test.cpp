// The intro and the about window name the same release, in both languages.

#include "game/intro.h"
#include "platform/modal.h"
#include "state/language_index.h"
#include "ui/about_window.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(ReleaseDate, IntroShowsTheDateOfTheAboutWindow) {
    TFormAbout about;
    for (const std::uint8_t language : {0, 1}) {
        SetLanguageIndex(language);
        Modal::Run(&about);
        EXPECT_EQ(IntroDateLine(language), about.Label02()->text()) << int(language);
    }
    SetLanguageIndex(0);
    EXPECT_EQ(IntroDateLine(0), QStringLiteral("9 May, 2020"));
    EXPECT_EQ(IntroDateLine(1), QStringLiteral(u"9 Мая, 2020"));
}

} // namespace
