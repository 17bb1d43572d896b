// The saved club user file in the folder above the program's: any bytes as the file, read as
// the start-up login does, the password deciphered as it is sent; then written back and read
// again, which must give the same nick and password.

#include "build_settings_plain.h"
#include "core/cipher.h"
#include "core/club.h"
#include "files/user_file.h"
#include "fuzz_check.h"
#include "platform/file_system.h"
#include "scratch_folder.h"
#include "state/program_state.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool placed = [] {
        std::filesystem::create_directories(ScratchFolder() / "game");
        SetProgramFolder(QString::fromStdString((ScratchFolder() / "game").string() + "/"));
        return true;
    }();
    (void)placed;
    WriteScratchFile(ScratchFolder() / "ZarnUser.zarn", data, size);

    std::string nick = "left over";
    std::string pwc = "left over";
    const bool read = ReadUserFile(nick, pwc);
    if (!read) {
        FUZZ_CHECK(nick.empty() && pwc.empty());
        return 0;
    }
    FUZZ_CHECK(nick.find('\n') == std::string::npos && pwc.find('\n') == std::string::npos);
    const std::string pw = SavedPasswordForLogin(CipherDecode(pwc, kClubKey));
    FUZZ_CHECK(pw.find_first_of(" #$") == std::string::npos);

    ClubValues club;
    club.ClubUser.Nick = nick;
    club.ClubUser.PwC = pwc;
    FUZZ_CHECK(WriteUserFile(club) && club.UserFileSaved);
    std::string nickAgain;
    std::string pwcAgain;
    FUZZ_CHECK(ReadUserFile(nickAgain, pwcAgain));
    FUZZ_CHECK(nickAgain == nick && pwcAgain == pwc);
    return 0;
}
