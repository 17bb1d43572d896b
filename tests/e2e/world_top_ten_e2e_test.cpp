// The World Top Ten windows against the reference server: a result sent from the entry window
// shows up in the view.

#include "reference_server.h"

#include "club/world_top_ten_entry.h"
#include "club/world_top_ten_view.h"
#include "core/statistics.h"
#include "online/service_session.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "state/program_state.h"
#include "support/image_checks.h"
#include "ui/country_lists.h"
#include "ui/skinned_button.h"

#include <QTest>

namespace {

// Top y of table row k in the view's picture, 18 pixels per row from a base of 70: row 1 starts at
// 88, row 2 at 106 and row 3 at 124.
int RowTop(int k) {
    return 70 + 18 * k;
}

// Each test gets a fresh ProgramState whose World Top Ten address points at the reference server's
// /wtt path. The address is stored enciphered with kEndpointKey, as the settings hold it, and is
// set before the session is created.
class WorldTopTenE2e : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        // Cleared so that counts and indexes into Modal::History in a test cover only the windows
        // that test showed.
        Modal::ClearHistory();
        program.SettingsValues.WorldTopTenAddress =
            Enciphered(base + QStringLiteral("/wtt"), kEndpointKey);
        session = std::make_unique<ServiceSession>(program);
    }
    void TearDown() override {
        // View installs a handler that captures a local by reference, so the handler is dropped
        // before the next test can show a window through it.
        Modal::SetWindowHandler(nullptr);
        ReferenceServer::TearDown();
    }

    // Offers the score with the player pressing Send.
    int SendResult(int score) {
        // The handler gets each modal window as it is shown and clicks Button1 on the entry
        // window. Offer's result is 1 when the server took the score and -1 when it could not be
        // reached, as the tests below expect.
        Modal::SetWindowHandler([](QWidget* shown) {
            QTest::mouseClick(qobject_cast<TFormServerWrite*>(shown)->Button1(), Qt::LeftButton);
        });
        return TFormServerWrite::Offer(program, *session, score);
    }

    QImage View() {
        QImage picture;
        Modal::SetWindowHandler([&picture](QWidget* shown) {
            // copy() takes a deep copy, so the image stays valid after the window that drew it is
            // gone.
            picture = qobject_cast<TFormServerRead*>(shown)->Image2()->Picture().copy();
        });
        // The handler fills picture while the window is shown, so it holds the view's image by the
        // time Run returns.
        Modal::Run(new TFormServerRead(program, *session));
        return picture;
    }

    ProgramState program;
    Settings& settings = program.SettingsValues;
    std::unique_ptr<ServiceSession> session;
};

TEST_F(WorldTopTenE2e, SentResultsAppearInTheTableInScoreOrder) {
    // Snapshot of the table before anything is sent, used as the baseline for region comparisons.
    const QImage empty = View();

    settings.Nick = QStringLiteral("Bob");
    settings.City = QStringLiteral("Omsk");
    // "1-001" is continent 1, entry 1, which the check below expects to see as ContinentFlag(1,
    // 1); "6-054" likewise maps to ContinentFlag(6, 54).
    settings.Country = QStringLiteral("1-001");
    settings.Sex = QStringLiteral("M");
    EXPECT_EQ(SendResult(900), 1);
    settings.Nick = QStringLiteral(u"Вася");
    settings.City = QStringLiteral(u"Казань");
    settings.Country = QStringLiteral("6-054");
    settings.Sex = QStringLiteral("W");
    EXPECT_EQ(SendResult(1500), 1);
    // Any message box, such as an error notice, would show up here with another kind; its text is
    // printed if the check fails.
    for (const Modal::Shown& shown : Modal::History())
        EXPECT_EQ(shown.kind, QStringLiteral("window")) << shown.text.toStdString();

    const QImage view = View();
    // The 1500 score ranks above 900, so the second player sent is on row 1 and Bob is on row 2.
    // The flag is drawn at x 93, two pixels below the row top, and the face at x 113; sex "W"
    // gives FaceWoman16 and "M" gives FaceMan16.
    EXPECT_TRUE(Shows(view, {93, RowTop(1) + 2}, ContinentFlag(6, 54)));
    EXPECT_TRUE(Shows(view, {113, RowTop(1)}, PngResourceImage(QStringLiteral("FaceWoman16"))));
    EXPECT_TRUE(Shows(view, {93, RowTop(2) + 2}, ContinentFlag(1, 1)));
    EXPECT_TRUE(Shows(view, {113, RowTop(2)}, PngResourceImage(QStringLiteral("FaceMan16"))));
    // From x 133 over two rows (36 = 2 × 18) the text was drawn. From row 3 down, eight rows (124
    // to 268) are unchanged, so there is no third entry.
    EXPECT_FALSE(SameIn(view, empty, QRect(133, RowTop(1), 100, 36)));
    EXPECT_TRUE(SameIn(view, empty, QRect(0, RowTop(3), 450, 18 * 8)));

    bool ok = false;
    // The server's own count for GameId confirms that exactly the two sent results were stored.
    EXPECT_EQ(session->WorldTopTenCount(GameId, ok), 2);
    EXPECT_TRUE(ok);
}

TEST_F(WorldTopTenE2e, StoppedServerShowsNoConnectAndRefusesTheEntry) {
    const QImage empty = View();
    Stop();
    const QImage view = View();
    // The notice at y 200 and no count line.
    EXPECT_FALSE(SameIn(view, empty, QRect(0, 200, 450, 18)));
    EXPECT_FALSE(SameIn(view, empty, QRect(0, 278, 450, 18)));
    // Nothing is drawn above y 195, so no table rows appear when the connection fails.
    EXPECT_TRUE(SameIn(view, empty, QRect(0, 0, 450, 195)));

    EXPECT_EQ(SendResult(500), -1);
    // Four entries: the two view windows, the entry window, and the failure message shown last at
    // index 3.
    ASSERT_EQ(Modal::History().size(), 4u);
    EXPECT_EQ(Modal::History()[3].kind, QStringLiteral("message"));
}

TEST_F(WorldTopTenE2e, AndroidTableShowsNoFlagsFacesOrCities) {
    // Set before the baseline is taken, so both images come from the Android layout.
    program.WorldTopTenAndroid = true;
    const QImage empty = View();
    // The other edition sends its own results; the program only reads them.
    WorldTopTenEntry entry{"Droid", "Kazan", "6-054", 2000, "W"};
    ASSERT_TRUE(
        session->PostRawText(session->WorldTopTenAddress(), WorldTopTenWriteFields(128, entry)));

    const QImage view = View();
    // The flag and face columns (x 90 to 130) and the city column (x 240 to 330) stay blank. The
    // region from x 133 and the one from x 330 to 381 are drawn.
    EXPECT_TRUE(SameIn(view, empty, QRect(90, RowTop(1), 40, 18)));
    EXPECT_TRUE(SameIn(view, empty, QRect(240, RowTop(1), 90, 18)));
    EXPECT_FALSE(SameIn(view, empty, QRect(133, RowTop(1), 60, 18)));
    EXPECT_FALSE(SameIn(view, empty, QRect(330, RowTop(1), 51, 18)));
    // Showing the view leaves the Android flag as it was set.
    EXPECT_TRUE(program.WorldTopTenAndroid);
}

} // namespace
