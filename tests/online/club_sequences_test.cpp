// The club's sequences against a club service in the process, driven through a scripted view:
// the requests each sends in their order, where the view's steps fall between them, and what
// each leaves in the club values.

#include "online/club_sequences.h"

#include "online/service_session.h"
#include "state/program_state.h"
#include "support/test_http_server.h"

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Timeline = std::vector<std::string>;

// Notes each step in the timeline the requests are noted in; answers the transfer question
// as scripted.
class ScriptedView : public ClubView {
public:
    // note receives every view step for the fixture's shared timeline; yes is the scripted answer
    // ConfirmTransfer gives.
    ScriptedView(std::function<void(const std::string&)> note, bool yes)
        : note_(std::move(note)), yes_(yes) {}

    void AccountCreateAnswered(CreateStatus status) override {
        // The status is noted as its number; the create cases below expect 0 for Created, 1 for
        // NickTaken and 2 for Failed.
        note_("view: answered " + std::to_string(int(status)));
    }
    void LoggedIn() override { note_("view: logged in"); }
    void MemberCountRead() override { note_("view: counted"); }
    bool ConfirmTransfer(const std::string& nick, std::int32_t amount) override {
        note_("view: confirm " + nick + " " + std::to_string(amount));
        // With yes false the "declined" transfer case expects nothing after this step: no balance
        // read and no add.
        return yes_;
    }

private:
    std::function<void(const std::string&)> note_;
    bool yes_;
};

class ClubSequencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs on the server's thread, so every touch of timeline, bodies and answers is under
        // mutex, as in Note and Take. Each request is noted by the kind ClubRequestKind finds in
        // its body, and only the last body of each kind is kept in bodies.
        server.Post("/club", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            const std::string kind = ClubRequestKind(req.body);
            timeline.push_back(kind);
            bodies[kind] = req.body;
            std::string answer;
            // The exact kind's queue is tried first. With answers["read Vera"] = {"$20$", "$15$"}
            // the first read gets "$20$" and drops it, and the second and every later read get
            // "$15$", because the last answer is never erased.
            if (auto queued = answers.find(kind);
                queued != answers.end() && !queued->second.empty()) {
                answer = queued->second.front();
                if (queued->second.size() > 1)
                    queued->second.erase(queued->second.begin());
            } else if (auto any = answers.find(kind.substr(0, kind.find(' ')));
                       any != answers.end() && !any->second.empty()) {
                // Otherwise the queue of the kind's first word answers without being used up, so
                // "info Vera" and "info Ann" both get the "info" answer. A kind without a space
                // looks up itself again and finds nothing new.
                answer = any->second.front();
            }
            // When neither queue has an answer the body stays empty; the "balance unread" transfer
            // case scripts exactly that ("") and expects NoConnect.
            res.set_content(answer, "text/html");
        });
        // Photo downloads are noted as "photo <nick>" and answered 404, so the timeline shows
        // where they fall while no photo ever arrives.
        server.Get(R"(/photos/(\w+)\.jpg)",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       std::lock_guard lock(mutex);
                       timeline.push_back("photo " + req.matches[1].str());
                       res.status = 404;
                   });
        ServeClubPathList(server);
        server.Start();
        session = ClubSessionOf(server, program);
        // Points photo reads at this server's /photos/ so they land in the handler above.
        session->SetPhotoStore({}, server.Url("/photos/"));

        ClubValues& club = program.Club;
        // A second member in the top ten makes the login's follow-up reads include "info Ann" and
        // "photo Ann".
        club.ClubTop10[0].Nick = "Ann";
        club.ClubUser.Nick = "Vera";
        club.ClubUser.Pw = "secret";
    }

    void Note(const std::string& step) {
        std::lock_guard lock(mutex);
        timeline.push_back(step);
    }
    // Swapping empties the timeline, so each check sees only the steps since the previous Take.
    Timeline Take() {
        std::lock_guard lock(mutex);
        Timeline taken;
        taken.swap(timeline);
        return taken;
    }
    ScriptedView View(bool yes = true) {
        return ScriptedView([this](const std::string& step) { Note(step); }, yes);
    }
    // Each call builds a fresh ClubSequences over the same session and club values, so state
    // carries over only through program.Club.
    ClubSequences Sequences() { return ClubSequences(*session, program.Club); }

    TestHttpServer server;
    std::mutex mutex;
    Timeline timeline;
    std::map<std::string, std::string> bodies;
    // By kind, or by its first word; a queue's last answer stays for every later request.
    std::map<std::string, std::vector<std::string>> answers{
        {"count", {"$41$"}},
        {"login", {"$Lima Peru 4-010 W v@x.org 14.02.2025 xxx xxx xxx 20 0 0$"}},
        {"record", {"$3 180 103.25 0 #$"}},
        {"place", {"$3$"}},
        {"info", {"$Vera~Lee~~~~~~~~~~~~$"}},
        {"create", {"ok"}},
        {"save", {"ok"}},
        {"add", {"ok"}},
    };
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

// The view hears of the login before record, place and count are asked, and of the count before
// any photo or info read.
TEST_F(ClubSequencesTest, LoginShowsTheMemberBeforeItsFollowUpReads) {
    ScriptedView view = View();
    EXPECT_EQ(Sequences().LogIn(view), LoginResult::LoggedIn);
    EXPECT_EQ(Take(),
              (Timeline{"login", "view: logged in", "record", "place", "count", "view: counted",
                        "photo Vera", "info Vera", "info Ann", "photo Ann"}));
    const ClubValues& club = program.Club;
    EXPECT_EQ(club.ClubState, ClubValues::LoggedIn);
    EXPECT_EQ(club.ClubUser.City, "Lima");
    EXPECT_FALSE(club.ClubUser.PwC.empty());
    EXPECT_EQ(club.ClubGame.Place, 3);
    EXPECT_EQ(club.MemberCount, 41);
    EXPECT_EQ(club.ClubUser.Info.Name2, "Lee");
    EXPECT_EQ(club.ChairmanInfo.Name1, "Vera");

    // Refused: nothing is read, and the two read flags say so.
    program.Club = ClubValues{};
    // Both flags start true so that the refused login is seen clearing them.
    program.Club.GameRecordOk = program.Club.MemberCountOk = true;
    answers["login"] = {"no"};
    EXPECT_EQ(Sequences().LogIn(view), LoginResult::Refused);
    EXPECT_EQ(Take(), Timeline{"login"});
    EXPECT_EQ(program.Club.ClubState, ClubValues::NotLoggedIn);
    EXPECT_FALSE(program.Club.GameRecordOk);
    EXPECT_FALSE(program.Club.MemberCountOk);
}

TEST_F(ClubSequencesTest, CreateTellsTheAnswerBeforeTheNewAccountIsReadBack) {
    struct Case {
        const char* label;
        std::string answer;
        bool rated;
        CreateStatus status;
        Timeline timeline;
        std::uint8_t state;
        std::string date;
    };
    const Case cases[] = {
        {"created",
         "ok",
         false,
         CreateStatus::Created,
         {"create", "view: answered 0", "count", "login", "record", "place", "info Vera"},
         ClubValues::LoggedIn,
         "14.02.2025"},
        {"created for rated play",
         "ok",
         true,
         CreateStatus::Created,
         {"create", "view: answered 0", "count", "login", "record", "place", "info Vera"},
         ClubValues::RatedPlay,
         "14.02.2025"},
        {"nick taken",
         "is",
         false,
         CreateStatus::NickTaken,
         {"create", "view: answered 1"},
         ClubValues::NotLoggedIn,
         "00.00.0000"},
        {"failed",
         "",
         false,
         CreateStatus::Failed,
         {"create", "view: answered 2"},
         ClubValues::NotLoggedIn,
         "00.00.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset on every case, since a created case leaves the club logged in and would change the
        // next case's start.
        program.Club.ClubState = ClubValues::NotLoggedIn;
        program.Club.ClubUser.Nick = "Vera";
        program.Club.ClubUser.Pw = "secret";
        // Starts true so the created cases can show it cleared.
        program.Club.OwnPhotoOk = true;
        answers["create"] = {c.answer};
        ScriptedView view = View();
        EXPECT_EQ(Sequences().CreateAccount(c.rated, view), c.status);
        EXPECT_EQ(Take(), c.timeline);
        EXPECT_EQ(program.Club.ClubState, c.state);
        // The created cases take the date from the login answer's sixth field; the others expect
        // "00.00.0000".
        EXPECT_EQ(program.Club.ClubUser.DateR, c.date);
        // The three zero balances are sent in every case, including the refused and failed ones.
        EXPECT_NE(bodies["create"].find("&R04=0&R05=0&R06=0"), std::string::npos);
        if (c.state != ClubValues::NotLoggedIn) {
            EXPECT_FALSE(program.Club.OwnPhotoOk) << "a new member has no photo yet";
        }
    }
}

TEST_F(ClubSequencesTest, TransferIsCheckedAskedAndThenSentInItsOrder) {
    struct Case {
        const char* label;
        std::int32_t balance, amount;
        bool yes;
        std::vector<std::string> reads; // answers to the balance reads, in their order
        TransferResult result;
        Timeline timeline;
        std::int32_t balanceAfter;
    };
    // The "empty" and "uncovered" cases expect an empty timeline: the amount and the held balance
    // are checked before the view is asked or anything is sent. In "spent meanwhile" the fresh
    // read gives 4, below the 5 asked, so nothing is added and R04 takes the read value.
    const Case cases[] = {
        {"transferred",
         20,
         5,
         true,
         {"$20$", "$15$"},
         TransferResult::Transferred,
         {"view: confirm Bob 5", "read Vera", "add Bob 5", "add Vera -5", "read Vera"},
         15},
        {"declined", 20, 5, false, {}, TransferResult::Declined, {"view: confirm Bob 5"}, 20},
        {"empty", 20, 0, true, {}, TransferResult::EmptyTransfer, {}, 20},
        {"uncovered", 3, 5, true, {}, TransferResult::NotEnoughZarns, {}, 3},
        {"uncovered and empty", -2, 0, true, {}, TransferResult::EmptyAndNotEnough, {}, -2},
        {"spent meanwhile",
         20,
         5,
         true,
         {"$4$"},
         TransferResult::NotEnoughZarns,
         {"view: confirm Bob 5", "read Vera"},
         4},
        {"balance unread",
         20,
         5,
         true,
         {""},
         TransferResult::NoConnect,
         {"view: confirm Bob 5", "read Vera"},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        program.Club.ClubUser.R04 = c.balance;
        // For cases with no reads the queue is empty and the lookup falls through to "read", which
        // has no answers, so any read would get an empty body.
        answers["read Vera"] = c.reads;
        ScriptedView view = View(c.yes);
        EXPECT_EQ(Sequences().TransferZarns("Bob", c.amount, view), c.result);
        EXPECT_EQ(Take(), c.timeline);
        EXPECT_EQ(program.Club.ClubUser.R04, c.balanceAfter);
    }
}

TEST_F(ClubSequencesTest, ProfileIsSavedWithoutSeparatorsAndReadBackOnlyOnceSaved) {
    TInfo14 info;
    // Holds both separators and a tab; the save body is expected to carry "a b c d", with each one
    // turned into a space.
    info.About = "a$b~c\td";
    info.YouTube = "yt/~me";
    EXPECT_EQ(Sequences().SaveProfile(info), ProfileSaveResult::Saved);
    EXPECT_EQ(Take(), (Timeline{"save", "info Vera"}));
    EXPECT_NE(bodies["save"].find("&about=a b c d&"), std::string::npos) << bodies["save"];
    EXPECT_NE(bodies["save"].find("&youtube=yt/ me"), std::string::npos) << bodies["save"];
    // Name2 comes from the "info" answer read back after the save, not from the info that was
    // sent.
    EXPECT_EQ(program.Club.ClubUser.Info.Name2, "Lee") << "what the club holds";

    answers["save"] = {"no"};
    const TInfo14 before = program.Club.ClubUser.Info;
    // A refused save sends no read-back, and the member's info stays exactly as it was.
    EXPECT_EQ(Sequences().SaveProfile(info), ProfileSaveResult::Refused);
    EXPECT_EQ(Take(), Timeline{"save"});
    EXPECT_EQ(program.Club.ClubUser.Info, before);
}

} // namespace
