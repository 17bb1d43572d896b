#include "online/club_sequences.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "state/program_state.h"

#include <QDate>

#include <initializer_list>

namespace {

// A profile text as the club may store it: "$" and "~" separate its answers, and a control
// character (a pasted tab or line break) would make it refuse the whole save.
void MakeStorable(std::string& text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '$' || c == '~' || byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
}

} // namespace

ClubSequences::ClubSequences(ServiceSession& session, ClubValues& club)
    : session_(session), club_(club) {}

void ClubSequences::ReadClub() {
    club_.Top10Ok = session_.ClubReadTop10(club_.ClubTop10);
    const bool in = club_.ClubState > ClubValues::NotLoggedIn;
    if (in)
        ReadGameRecord(false);
    club_.MemberCount = session_.ClubReadMemberCount(club_.MemberCountOk);
    if (in) {
        club_.OwnPhotoOk = session_.ClubLoadPhoto(club_.ClubUser.Nick, 1);
        ReadOwnInfo();
    }
    ReadChairman();
}

void ClubSequences::ReadGameRecord(bool longRead) {
    const TZarnUser& user = club_.ClubUser;
    if (longRead)
        session_.ClubReadGameRecordLong(user.Nick, club_.ClubGame, club_.GameRecordOk, user.Pw);
    else
        session_.ClubReadGameRecord(user.Nick, club_.ClubGame, club_.GameRecordOk, user.Pw);
    // The place read comes last, so its success is what the flag keeps.
    club_.ClubGame.Place = session_.ClubReadPlace(club_.GameRecordOk, club_.ClubGame.Rating);
}

void ClubSequences::ReadOwnInfo() {
    TZarnUser& user = club_.ClubUser;
    // A failed read must not show the previous member's profile.
    user.Info = TInfo14{};
    bool ok = false;
    session_.ClubReadInfo(user.Nick, user.Info, ok);
}

void ClubSequences::ReadChairman() {
    // With an empty top ten the nick is empty and both reads simply fail.
    const std::string nick = club_.ClubTop10[0].Nick;
    club_.ChairmanInfo = TInfo14{};
    bool ok = false;
    session_.ClubReadInfo(nick, club_.ChairmanInfo, ok);
    club_.ChairmanPhotoOk = session_.ClubLoadPhoto(nick, 2);
}

CreateStatus ClubSequences::CreateAccount(bool rated, ClubView& view) {
    TZarnUser& user = club_.ClubUser;
    // Always this form, whatever the locale: a date with blanks would split the login record.
    user.DateR = ToAnsi(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    user.R01 = user.R02 = user.R03 = "xxx";
    user.R04 = user.R05 = user.R06 = 0;

    const CreateStatus status = session_.ClubCreateAccount(user);
    view.AccountCreateAnswered(status);
    if (status != CreateStatus::Created) {
        club_.ClubState = ClubValues::NotLoggedIn;
        user.DateR = NoRegistrationDate;
        return status;
    }

    club_.ClubState = rated ? ClubValues::RatedPlay : ClubValues::LoggedIn;
    club_.MemberCount = session_.ClubReadMemberCount(club_.MemberCountOk);
    const std::string nick = user.Nick;
    const std::string pw = user.Pw;
    // The record read replaces the one entered; it starts without a profile.
    TZarnUser read;
    session_.ClubLogin(nick, pw, read);
    read.PwC = CipherEncode(read.Pw, kClubKey);
    club_.ClubUser = read;
    ReadGameRecord(true);
    club_.OwnPhotoOk = false;
    ReadOwnInfo();
    return status;
}

LoginResult ClubSequences::LogIn(ClubView& view) {
    TZarnUser read;
    const bool loggedIn = session_.ClubLogin(club_.ClubUser.Nick, club_.ClubUser.Pw, read);
    read.PwC = CipherEncode(read.Pw, kClubKey);
    if (!loggedIn) {
        club_.GameRecordOk = false;
        club_.MemberCountOk = false;
        return LoginResult::Refused;
    }
    club_.ClubState = ClubValues::LoggedIn;
    club_.ClubUser = read;
    view.LoggedIn();
    ReadGameRecord(false);
    club_.MemberCount = session_.ClubReadMemberCount(club_.MemberCountOk);
    view.MemberCountRead();
    club_.OwnPhotoOk = session_.ClubLoadPhoto(club_.ClubUser.Nick, 1);
    ReadOwnInfo();
    ReadChairman();
    return LoginResult::LoggedIn;
}

TransferResult ClubSequences::TransferZarns(const std::string& nick, std::int32_t amount,
                                            ClubView& view) {
    std::int32_t& balance = club_.ClubUser.R04;
    const std::string own = club_.ClubUser.Nick;
    const bool uncovered = balance < amount;
    const bool empty = amount <= 0;
    if (uncovered && empty)
        return TransferResult::EmptyAndNotEnough;
    if (uncovered)
        return TransferResult::NotEnoughZarns;
    if (empty)
        return TransferResult::EmptyTransfer;
    if (!view.ConfirmTransfer(nick, amount))
        return TransferResult::Declined;

    // The balance may have changed elsewhere since it was read.
    bool ok = false;
    const std::int32_t fresh = session_.ClubReadZarns(own, ok);
    if (!ok)
        return TransferResult::NoConnect;
    balance = fresh;
    if (balance < amount)
        return TransferResult::NotEnoughZarns;

    // The recipient is credited first; only an answer that refuses it means there is no such
    // member: after a lost answer the credit may have been booked, and the member must not be
    // led to repeat it.
    switch (session_.ClubAddZarnsAnswered(nick, amount)) {
    case ServiceSession::WriteResult::NoAnswer:
        return TransferResult::NoConnect;
    case ServiceSession::WriteResult::Refused:
        return TransferResult::NoSuchMember;
    case ServiceSession::WriteResult::Done:
        break;
    }
    bool debited = false;
    session_.ClubAddZarns(own, debited, -amount);
    const std::int32_t after = session_.ClubReadZarns(own, ok);
    if (ok)
        balance = after;
    return debited ? TransferResult::Transferred : TransferResult::NoConnect;
}

ProfileSaveResult ClubSequences::SaveProfile(TInfo14 info) {
    for (std::string* text : {&info.Name1, &info.Name2, &info.About, &info.Telephone, &info.EMailO,
                              &info.Skype, &info.WebSite, &info.OK, &info.VK, &info.Telegram,
                              &info.FaceBook, &info.Twitter, &info.Instagramm, &info.YouTube})
        MakeStorable(*text);
    TZarnUser& user = club_.ClubUser;
    bool ok = false;
    if (!session_.ClubSaveInfo(user.Nick, user.Pw, ok, info))
        return ProfileSaveResult::Refused;
    // A failed read must not leave the texts as typed: the tab shows what the club holds.
    user.Info = TInfo14{};
    session_.ClubReadInfo(user.Nick, user.Info, ok);
    return ProfileSaveResult::Saved;
}
