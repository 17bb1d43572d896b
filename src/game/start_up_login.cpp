/*
 * Logs the member in at start-up from the nick and enciphered password in the user file. When that
 * file cannot be read, the club stays logged out and UserFileSaved stays false.
 */
#include "game/start_up.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "online/user_file.h"
#include "state/program_state.h"

void LoginFromUserFile(ProgramState& program, ServiceSession& session) {
    ClubValues& club = program.Club;
    club.ClubState = ClubValues::NotLoggedIn;
    club.UserFileSaved = false;
    TZarnUser& user = club.ClubUser;
    std::string nick;
    std::string pwc;
    if (!ReadUserFile(nick, pwc))
        return;
    club.UserFileSaved = true;
    user.Nick = nick;
    user.PwC = pwc;
    user.Pw = SavedPasswordForLogin(CipherDecode(pwc, kClubKey));
    // This is a copy, because the login is handed user to fill and may change Pw while it reads.
    const std::string pw = user.Pw;
    const bool loggedIn = session.ClubLogin(nick, pw, user);
    user.PwC = CipherEncode(user.Pw, kClubKey);
    if (loggedIn)
        club.ClubState = ClubValues::LoggedIn;
}
