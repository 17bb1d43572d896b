// The settings file beside the program: any bytes as the file, read; then written back and
// read twice more, which must settle on the same values (nothing drifts from start to start).

#include "files/settings_file.h"
#include "fuzz_check.h"
#include "scratch_folder.h"

#include <cstdint>

namespace {

bool Same(const Settings& a, std::uint8_t languageA, const Settings& b, std::uint8_t languageB) {
    return languageA == languageB && a.Registered == b.Registered && a.Liked == b.Liked &&
           a.PlayerIsMale == b.PlayerIsMale && a.PlayerName == b.PlayerName &&
           a.WorldTopTenAddress == b.WorldTopTenAddress && a.StatAddress == b.StatAddress &&
           a.Nick == b.Nick && a.Country == b.Country && a.City == b.City && a.Sex == b.Sex;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = ScratchFolder() / "Zentiro.ini";
    WriteScratchFile(file, data, size);
    const QString path = QString::fromStdString(file.string());

    std::uint8_t language = 0;
    const Settings first = ReadSettingsFile(path, &language);
    FUZZ_CHECK(language <= 1);
    FUZZ_CHECK(first.Nick.size() <= 12 && first.City.size() <= 10);
    FUZZ_CHECK(first.Sex == QLatin1String("M") || first.Sex == QLatin1String("W"));

    FUZZ_CHECK(WriteSettingsFile(path, first, language));
    std::uint8_t secondLanguage = 0;
    const Settings second = ReadSettingsFile(path, &secondLanguage);
    FUZZ_CHECK(WriteSettingsFile(path, second, secondLanguage));
    std::uint8_t thirdLanguage = 0;
    const Settings third = ReadSettingsFile(path, &thirdLanguage);
    FUZZ_CHECK(Same(second, secondLanguage, third, thirdLanguage));
    return 0;
}
