#pragma once
// The club's exchanges of several requests: what the account window reads, the login with its
// follow-up reads, the creation of an account, the transfer of Zarns and the profile save with
// its read-back. Each runs its requests in the service's order on the club values in memory
// and returns a typed result; the window shows it, and takes part through a small view.

#include "core/club.h"

#include <cstdint>
#include <string>

class ServiceSession;
struct ClubValues;

// The registration date of a member who has none yet.
inline const std::string NoRegistrationDate = "00.00.0000";

// What a window does while a sequence runs: it answers the sequence's question and shows a
// step as soon as it is reached. Each step is called after the club values changed; the
// defaults show nothing and agree to nothing.
class ClubView {
public:
    virtual ~ClubView() = default;
    // The service's answer to a new account, before the account is read back.
    virtual void AccountCreateAnswered(CreateStatus) {}
    // The login was accepted and the member is logged in; the follow-up reads come next.
    virtual void LoggedIn() {}
    // The login's read of the member count is done.
    virtual void MemberCountRead() {}
    // Asked once a transfer passed its checks, before anything is sent; false stops it.
    virtual bool ConfirmTransfer(const std::string& /*nick*/, std::int32_t /*amount*/) {
        return false;
    }
};

enum class LoginResult { LoggedIn, Refused };

// What became of a transfer.
enum class TransferResult {
    Transferred,       // the recipient credited, the member debited
    Declined,          // the member said no; nothing was sent
    EmptyTransfer,     // nothing to transfer; nothing was asked or sent
    NotEnoughZarns,    // the balance (or the one read just before sending) is short of it
    EmptyAndNotEnough, // both at once, from a balance below zero
    NoConnect,         // the fresh balance, the credit's answer or the debit did not come
    NoSuchMember,      // the service refused the credit: there is no such member
};

enum class ProfileSaveResult { Saved, Refused };

class ClubSequences {
public:
    ClubSequences(ServiceSession& session, ClubValues& club);

    // What the account window shows when it opens: the club's top ten, the member's record and
    // place (while logged in), the member count, the member's photo and profile (while logged
    // in) and the chairman.
    void ReadClub();
    // The member's record for this game, then its place (the place read's success is what
    // GameRecordOk keeps). The long read is the one right after an account was created.
    void ReadGameRecord(bool longRead = false);
    // The chairman's profile and photo: the member in row 1 of the top ten.
    void ReadChairman();

    // Creates an account from the member's record, registered today, and on success logs it
    // in (rated play when asked for) and reads it back; otherwise the member stays logged out.
    CreateStatus CreateAccount(bool rated, ClubView& view);
    // Logs the member in with the record's nick and password; on success the record read
    // replaces it and the member's and the chairman's data are read.
    LoginResult LogIn(ClubView& view);
    // Moves amount Zarns from the member to nick: checks, asks the member, reads the balance
    // afresh, credits the recipient, debits the member and reads the balance again. The
    // balance in the member's record follows every read.
    TransferResult TransferZarns(const std::string& nick, std::int32_t amount, ClubView& view);
    // Saves the member's profile, its separators and control characters made blanks, and once
    // saved reads back what the club holds.
    ProfileSaveResult SaveProfile(TInfo14 info);

private:
    void ReadOwnInfo();

    ServiceSession& session_;
    ClubValues& club_;
};
