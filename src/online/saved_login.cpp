#include "online/saved_login.h"

#include "build_settings.h"
#include "core/account_field_check.h"
#include "core/cipher.h"
#include "files/user_file.h"
#include "online/service_session.h"
#include "state/program_state.h"

#include <string>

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
    const std::string pw = user.Pw;
    // Any game of the club, or any editor, may have written the file: what it holds goes out
    // only when it passes the checks a typed login does. Otherwise it is a failed login.
    const bool sendable = CheckAccountField(nick, afNick) != ftInvalid &&
                          CheckAccountField(pw, afPassword) == ftLatin;
    bool loggedIn = false;
    if (sendable)
        loggedIn = session.ClubLogin(nick, pw, user);
    else
        SetLoginDefaults(user, nick, pw);
    user.PwC = CipherEncode(user.Pw, kClubKey);
    if (loggedIn)
        club.ClubState = ClubValues::LoggedIn;
}
