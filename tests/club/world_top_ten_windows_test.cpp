// The World Top Ten view and entry windows against a World Top Ten script in the process.

#include "club/world_top_ten_entry.h"
#include "club/world_top_ten_view.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/image_checks.h"
#include "support/test_http_server.h"
#include "ui/country_lists.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

// Answers POST /wtt as the World Top Ten script does: rows for "gid", the count for "rgid",
// the place for an entry. What it answers can be changed while it runs.
class FakeWorldTopTen {
public:
    // The handler is registered before Start, so the first request is already answered by it. It
    // runs for each POST to /wtt, and it takes the same lock as the setters because a test may
    // change the answers while the server is answering.
    FakeWorldTopTen() {
        server_.Post("/wtt", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const std::string& body = req.body;
            // An empty optional stands for a read that fails and becomes status 500. A failed
            // write is instead answered "no" with a normal status, so the program gets a body that
            // is not a framed place.
            std::optional<std::string> answer;
            // The three kinds are told apart by the body. "gid=28" is a rows read for table "28".
            // "rgid=28" does not start with "gid=", so it reaches the count branch. An entry such
            // as "gid=28&nick=..." starts with "gid=" but holds '&', so it falls through to the
            // write branch.
            if (body.rfind("gid=", 0) == 0 && body.find('&') == std::string::npos)
                answer = rowsFail ? std::nullopt : std::optional(RowsAnswer(body.substr(4)));
            else if (body.rfind("rgid=", 0) == 0)
                answer = countFail ? std::nullopt : std::optional(Framed(count));
            else
                answer = writeFail ? std::optional<std::string>("no") : Framed(place);
            // When there is an answer, it is sent as text/html with the server's default status.
            if (answer)
                res.set_content(*answer, "text/html");
            else
                res.status = 500;
        });
        // The server is started last, after its one route exists.
        server_.Start();
    }

    // The address is stored enciphered in the settings by the fixture, so the windows under test
    // reach this server.
    QString Url() const { return server_.Url("/wtt"); }
    // Every recorded request is listed, failed ones included, in the order the server recorded
    // them. The switching test compares this order exactly.
    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : server_.Requests())
            bodies.push_back(request.body);
        return bodies;
    }
    // Only entry writes carry "&nick=", so this counts sends. Reads of rows or of the count are
    // never included.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (const std::string& body : Bodies())
            if (body.find("&nick=") != std::string::npos)
                entries.push_back(body);
        return entries;
    }

    // One row as the script writes it, Windows-1251 texts.
    void AddRow(int gid, const std::string& nick, const std::string& country,
                const std::string& city, const std::string& sex, int score) {
        // Rows of one gid pile up in a single prepared answer. RowsAnswer can then return it
        // unchanged for every later read.
        std::lock_guard lock(mutex_);
        // Tables are keyed by the gid as text, the same text RowsAnswer receives from the body
        // after "gid=". rows doubles as the place number written into the next row.
        Table& table = tables_[std::to_string(gid)];
        ++table.rows;
        // Fields go out in this order: place, gid, score, nick, country, city, sex, "2.2", "#". A
        // field opens with "$" when the answer is empty or the previous row ended in '*', and with
        // a blank otherwise. The first row of AddRow(28, "Anna", "6-054", "Kazan", "W", 3200)
        // becomes "$1 28 3200 Anna 6-054 Kazan W 2.2 # #*", and the next row starts with "$2".
        for (const std::string& field :
             {std::to_string(table.rows), std::to_string(gid), std::to_string(score), nick, country,
              city, sex, std::string("2.2"), std::string("#")})
            table.answer.append(table.answer.empty() || table.answer.back() == '*' ? "$" : " ")
                .append(field);
        // " #*" closes the row. Its '*' makes the following row's first field start with "$"
        // again.
        table.answer.append(" #*");
    }
    // Each argument says whether that kind of request succeeds. Set(false, false, true) makes rows
    // and count reads fail while entries are still written.
    void Set(bool rows, bool counted, bool written) {
        std::lock_guard lock(mutex_);
        rowsFail = !rows;
        countFail = !counted;
        writeFail = !written;
    }
    // The count starts at 0 until it is set.
    void SetCount(int value) {
        std::lock_guard lock(mutex_);
        count = value;
    }
    // The place starts at 1 until it is set.
    void SetPlace(int value) {
        std::lock_guard lock(mutex_);
        place = value;
    }

private:
    struct Table {
        int rows = 0;
        std::string answer;
    };
    // Framed(7) gives "$7$". The count and the place are both sent in this form.
    static std::string Framed(int number) {
        std::string text(1, '$');
        text.append(std::to_string(number)).push_back('$');
        return text;
    }
    // A gid with no rows yields an empty body with a normal status, which is an empty table rather
    // than a failure. EmptyView relies on this.
    std::string RowsAnswer(const std::string& gid) const {
        auto it = tables_.find(gid);
        return it == tables_.end() ? std::string() : it->second.answer;
    }

    TestHttpServer server_;
    // The mutex guards tables_ and the five values below, which are shared between the request
    // handler and the test's setters.
    mutable std::mutex mutex_;
    std::map<std::string, Table> tables_;
    // The three flags are stored inverted from Set's arguments, so a new server answers every kind
    // of request.
    bool rowsFail = false;
    bool countFail = false;
    bool writeFail = false;
    int count = 0;
    int place = 1;
};

// Ten places spaced 18 pixels apart from y 88.
int RowTop(int k) {
    // Row 0 is the header band above the places. RowTop(1) = 88 is the first place and RowTop(10)
    // = 232 the last, 18 pixels apart.
    return 70 + 18 * k;
}

// Face pictures are loaded from the resources by name, so a test can look for the exact 16-pixel
// face icon in the view.
QImage Face(const char* name) {
    return PngResourceImage(QLatin1String(name));
}

class WorldTopTenTest : public ::testing::Test {
protected:
    // Modal history and started sounds are cleared first, so each test sees only what it causes
    // itself.
    void SetUp() override {
        Modal::ClearHistory();
        ClearStartedSounds();
        // The fake server's address is stored enciphered with kEndpointKey, as the settings keep
        // it.
        program.SettingsValues.WorldTopTenAddress = Enciphered(server.Url(), kEndpointKey);
        // The session is made last, from a program whose settings already name the fake server.
        session = std::make_unique<ServiceSession>(program);
    }
    // The window handler is removed so the next test does not run this test's lambda. The language
    // is reset because TextsFollowTheLanguage changes it.
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        SetLanguageIndex(0);
    }

    // The view's picture as it was shown; the window is gone afterwards.
    QImage ShowView(const std::function<void(TFormServerRead*)>& act = {}) {
        QImage picture;
        QPointer<TFormServerRead> kept;
        // Modal::Run calls this handler with the window it shows. act runs inside, and the picture
        // is taken after act, so it reflects any clicks or keys act sent.
        Modal::SetWindowHandler([&](QWidget* window) {
            auto* view = qobject_cast<TFormServerRead*>(window);
            ASSERT_NE(view, nullptr);
            kept = view;
            if (act)
                act(view);
            // The picture is copied while the window still exists, since the window is freed after
            // Run returns.
            picture = view->Image2()->Picture().copy();
        });
        // The view is created with new and handed to Modal::Run. The test keeps only the QPointer
        // to it.
        Modal::Run(new TFormServerRead(program, *session));
        // Pending deferred deletions are carried out here, so the QPointer can show whether
        // closing freed the view.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kept.isNull()) << "freed on close";
        return picture;
    }

    // The view with an empty table: the background for comparisons.
    QImage EmptyView() {
        // A separate server with no rows and a separate ProgramState keep this background
        // independent of the rows, counts and failure flags the test has set on its own server.
        FakeWorldTopTen empty;
        ProgramState other;
        // Only the Android choice is copied, so the empty view's icon frame matches the view it is
        // compared with.
        other.WorldTopTenAndroid = program.WorldTopTenAndroid;
        other.SettingsValues.WorldTopTenAddress = Enciphered(empty.Url(), kEndpointKey);
        ServiceSession otherSession(other);
        TFormServerRead* view = new TFormServerRead(other, otherSession);
        // FormShow is called directly instead of through Modal::Run. No window handler runs, and
        // the view is deleted here by the test.
        view->FormShow();
        const QImage picture = view->Image2()->Picture().copy();
        delete view;
        return picture;
    }

    FakeWorldTopTen server;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

// The three rows go to gid 28, the Windows table. Cid's country "9-999" is used as a code that
// names no country.
TEST_F(WorldTopTenTest, WindowsTableShowsPlaceFlagFaceNickCityAndScore) {
    server.AddRow(28, "Anna", "6-054", "Kazan", "W", 3200);
    server.AddRow(28, "Bob", "1-001", "Omsk", "M", 2900);
    server.AddRow(28, "Cid", "9-999", "Rome", "M", 150);
    server.SetCount(1234);
    const QImage empty = EmptyView();
    const QImage view = ShowView();

    // The flag sits at x 93, 2 pixels below the row's top. The face sits at x 113 on the row's
    // top.
    EXPECT_TRUE(Shows(view, {93, RowTop(1) + 2}, ContinentFlag(6, 54)));
    EXPECT_TRUE(Shows(view, {113, RowTop(1)}, Face("FaceWoman16")));
    EXPECT_TRUE(Shows(view, {93, RowTop(2) + 2}, ContinentFlag(1, 1)));
    EXPECT_TRUE(Shows(view, {113, RowTop(2)}, Face("FaceMan16")));
    // A man's row must not show the woman's face, so a face that ignored the sex would fail here.
    EXPECT_FALSE(Shows(view, {113, RowTop(2)}, Face("FaceWoman16")));
    // A code naming no country shows no flag.
    EXPECT_TRUE(SameIn(view, empty, QRect(93, RowTop(3) + 2, 14, 12)));

    // For places 1 to 3, the place, nick and city areas must differ from the empty view. All
    // changes in the band must lie between x 68 and x 380, and the right edge must reach at least
    // 370, where the score ends.
    for (int k = 1; k <= 3; ++k) {
        const QRect band(0, RowTop(k), 450, 18);
        // Place from x 68, nick from 133, city from 240, score ending at 380.
        EXPECT_FALSE(SameIn(view, empty, QRect(68, RowTop(k), 20, 18))) << k;
        EXPECT_FALSE(SameIn(view, empty, QRect(133, RowTop(k), 40, 18))) << k;
        EXPECT_FALSE(SameIn(view, empty, QRect(240, RowTop(k), 30, 18))) << k;
        // ChangedBox gives the box around the pixels that differ between the two pictures inside
        // band.
        const QRect changed = ChangedBox(view, empty, band);
        EXPECT_GE(changed.left(), 68) << k;
        EXPECT_LE(changed.right(), 380) << k;
        EXPECT_GE(changed.right(), 370) << k;
    }
    // Fewer than ten rows: the other places stay blank.
    EXPECT_TRUE(SameIn(view, empty, QRect(0, RowTop(4), 450, 18 * 7)));
    // The count line under the table.
    EXPECT_FALSE(SameIn(view, empty, QRect(110, 278, 230, 18)));
}

// The Android table is gid 128. Its row holds the same texts, but flag, face and city areas stay
// as in the empty view, while nick and score appear.
TEST_F(WorldTopTenTest, AndroidTableHasNoFlagsFacesOrCities) {
    server.AddRow(128, "Anna", "6-054", "Kazan", "W", 3200);
    program.WorldTopTenAndroid = true;
    const QImage empty = EmptyView();
    const QImage view = ShowView();

    EXPECT_TRUE(SameIn(view, empty, QRect(90, RowTop(1), 40, 18)));
    EXPECT_TRUE(SameIn(view, empty, QRect(240, RowTop(1), 90, 18)));
    EXPECT_FALSE(SameIn(view, empty, QRect(133, RowTop(1), 40, 18)));
    EXPECT_FALSE(SameIn(view, empty, QRect(340, RowTop(1), 40, 18)));
    // The first request of the opening is the rows read of the Android table.
    EXPECT_EQ(server.Bodies().front(), "gid=128");
}

// The row and count are set up, but both reads are then made to fail. EmptyView uses its own
// server, so these failures do not reach the background.
TEST_F(WorldTopTenTest, FailedReadsShowNoConnectAndNoCount) {
    server.AddRow(28, "Anna", "6-054", "Kazan", "W", 3200);
    server.SetCount(5);
    const QImage empty = EmptyView();
    // Rows and count reads fail, and entries would still be written.
    server.Set(false, false, true);
    const QImage view = ShowView();

    // "No Connect" centred at y 200, nothing else on the table.
    const QRect notice = ChangedBox(view, empty, QRect(0, 195, 450, 30));
    // A box exists only if something was drawn in the band from y 195 to 224.
    ASSERT_FALSE(notice.isEmpty());
    EXPECT_GE(notice.top(), 200);
    // left + right close to 450 puts the notice's middle near x 225, the middle of the 450-pixel
    // table.
    EXPECT_NEAR(notice.left() + notice.right(), 450, 4);
    // From the first place at y 88 down to y 195 nothing differs from the empty view, so no rows
    // are drawn.
    EXPECT_TRUE(SameIn(view, empty, QRect(0, RowTop(1), 450, 195 - RowTop(1))));

    // No count: the line is as the empty view would be without it.
    server.Set(false, true, true);
    // Now only the rows read fails. The count of 5 is shown, so the two views differ in the count
    // line and nowhere above y 270.
    const QImage counted = ShowView();
    EXPECT_FALSE(SameIn(view, counted, QRect(0, 278, 450, 18)));
    EXPECT_TRUE(SameIn(view, counted, QRect(0, 0, 450, 270)));
}

// Both tables get one row, so a switch reads real rows for either gid.
TEST_F(WorldTopTenTest, ClickingTheOtherIconSwitchesTablesAndTheChoiceIsKept) {
    server.AddRow(28, "Win", "1-001", "Omsk", "M", 500);
    server.AddRow(128, "Droid", "1-001", "Omsk", "M", 400);
    // Pointer positions on the picture: (x, y, which table is shown afterwards).
    struct Click {
        int x, y;
        Qt::MouseButton button;
        bool android;
    };
    // The hits and misses bound the icons. The Windows icon's box ends at x 105 and y 306, since
    // (105, 306) switches and (106, 290) does not. The Android icon's box starts at x 345 and y
    // 274 and ends above y 307.
    const Click clicks[] = {
        {90, 290, Qt::LeftButton, false},   // the shown table's icon: nothing
        {344, 290, Qt::LeftButton, false},  // just left of the Android icon
        {360, 307, Qt::LeftButton, false},  // just below it
        {345, 274, Qt::RightButton, true},  // its corner, any button
        {360, 290, Qt::LeftButton, true},   // now shown: nothing
        {106, 290, Qt::LeftButton, true},   // just right of the Windows icon
        {105, 306, Qt::MiddleButton, false} // its far corner
    };
    QStringList sounds;
    std::vector<bool> shownAndroid;
    std::vector<Qt::CursorShape> cursors;
    ShowView([&](TFormServerRead* view) {
        PictureBox* image = view->Image2();
        // The pointer over the icon of the table not shown gets a pointing hand, and over the
        // shown table's icon an arrow. This is checked before and after the clicks, which end on
        // the Windows table as they began.
        QTest::mouseMove(image, QPoint(360, 290));
        cursors.push_back(image->cursor().shape());
        QTest::mouseMove(image, QPoint(90, 290));
        cursors.push_back(image->cursor().shape());
        for (const Click& click : clicks) {
            // Sounds are cleared before each click, so each entry in sounds holds that click's
            // sounds alone.
            ClearStartedSounds();
            QTest::mouseClick(image, click.button, Qt::NoModifier, QPoint(click.x, click.y));
            // The choice is read from the program state straight after the click, so a switch must
            // store it at once.
            shownAndroid.push_back(program.WorldTopTenAndroid);
            sounds << StartedSounds().join(',');
        }
        QTest::mouseMove(image, QPoint(360, 290));
        cursors.push_back(image->cursor().shape());
        QTest::mouseMove(image, QPoint(90, 290));
        cursors.push_back(image->cursor().shape());
    });
    for (std::size_t i = 0; i < std::size(clicks); ++i) {
        EXPECT_EQ(shownAndroid[i], clicks[i].android) << i;
        // Whether a click switched is found by comparing with the previous row. The first click is
        // compared with the Windows table that is shown at opening.
        const bool switched = clicks[i].android != (i == 0 ? false : clicks[i - 1].android);
        EXPECT_EQ(sounds[int(i)], switched ? "WZv2" : "") << i;
    }
    EXPECT_EQ(cursors, (std::vector<Qt::CursorShape>{Qt::PointingHandCursor, Qt::ArrowCursor,
                                                     Qt::PointingHandCursor, Qt::ArrowCursor}));
    // Each switch reads the other table and its count again.
    std::vector<std::string> bodies = server.Bodies();
    // The opening reads gid 28 and its count. Then one switch to Android and one back add two
    // reads each. The four clicks that switch nothing send no request.
    EXPECT_EQ(bodies, (std::vector<std::string>{"gid=28", "rgid=28", "gid=128", "rgid=128",
                                                "gid=28", "rgid=28"}));

    // The next opening starts with the table chosen last.
    program.WorldTopTenAndroid = true;
    ShowView();
    bodies = server.Bodies();
    // The second opening's first request follows the six of the first opening.
    EXPECT_EQ(bodies[6], "gid=128");
}

// Each table is shown once with nothing in it, only to look at the red frame.
TEST_F(WorldTopTenTest, FrameMarksTheShownTablesIcon) {
    const QColor red(255, 0, 0);
    const QImage windows = ShowView();
    program.WorldTopTenAndroid = true;
    const QImage android = ShowView();
    // Points on the left edges of the two frames.
    EXPECT_EQ(windows.pixelColor(71, 290), red);
    EXPECT_NE(windows.pixelColor(343, 290), red);
    EXPECT_EQ(android.pixelColor(343, 290), red);
    EXPECT_NE(android.pixelColor(71, 290), red);
}

// Escape is tried first, then the OK button. Escape plays no sound, while the button plays "WZv2".
TEST_F(WorldTopTenTest, ViewClosesWithEscapeAndOk) {
    for (bool escape : {true, false}) {
        ClearStartedSounds();
        bool closed = false;
        ShowView([&](TFormServerRead* view) {
            EXPECT_EQ(view->size(), QSize(460, 400));
            EXPECT_EQ(view->windowTitle(), QStringLiteral("World Top Ten"));
            if (escape)
                QTest::keyClick(view, Qt::Key_Escape);
            else
                QTest::mouseClick(view->Button1(), Qt::LeftButton);
            // The visibility is read inside the handler, right after the key or click, before the
            // window is freed.
            closed = !view->isVisible();
        });
        EXPECT_TRUE(closed);
        // Started sounds are cleared at the top of each pass, so this holds only the pass's own
        // sounds.
        EXPECT_EQ(StartedSounds(), escape ? QStringList() : QStringList{"WZv2"});
    }
}

// These stored values all pass the checks, so a freshly opened window shows green lamps and an
// enabled Send.
class EntryWindowTest : public WorldTopTenTest {
protected:
    void SetUp() override {
        WorldTopTenTest::SetUp();
        settings.Nick = QStringLiteral("Bob");
        settings.City = QStringLiteral("Kazan");
        settings.Country = QStringLiteral("1-001");
        settings.Sex = QStringLiteral("M");
    }
    // The window is shown and pending events are handled, so its lamps and picture are drawn
    // before the test looks. Score 1520 is used unless a test passes its own.
    std::unique_ptr<TFormServerWrite> Open(int score = 1520) {
        auto window = std::make_unique<TFormServerWrite>(program, *session, score);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
    // The expected lamp is a box of the same geometry with the named PNG drawn over the dialog
    // background. Comparing pictures then checks both the lamp and its placing.
    static QImage Lamp(const PictureBox* box, const char* name) {
        PictureBox expected;
        expected.setGeometry(box->geometry());
        DrawOverBackground(expected, DialogBackground(),
                           LoadPngResource(QLatin1String(name)).ToImage());
        return expected.Picture();
    }
    // Each character is sent as a key event carrying the text, so the editor's per-key filter
    // applies. setText in the tests stores text without that filter, as the "a b" backspace check
    // relies on.
    static void Type(QWidget* widget, const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // settings is a reference into program, so texts the window stores are seen here.
    Settings& settings = program.SettingsValues;
};

// The cases bear out these rules. A single letter, an empty text or one holding a blank gives a
// red lamp. Cyrillic text gives yellow. ASCII text such as "Bob_1." gives green. Send is enabled
// when neither lamp is red, yellow included.
TEST_F(EntryWindowTest, LampsAndSendFollowTheChecks) {
    struct Case {
        const char16_t* nick;
        const char16_t* city;
        const char* nameLamp;
        const char* cityLamp;
        bool send;
    };
    const Case cases[] = {
        {u"Bob", u"Kazan", "LampG24", "LampG24", true},
        {u"A", u"Kazan", "LampR24", "LampG24", false},
        {u"Bob Jr", u"Kazan", "LampR24", "LampG24", false},
        {u"Вася", u"Kazan", "LampY24", "LampG24", true},
        {u"Bob_1.", u"Казань", "LampG24", "LampY24", true},
        {u"Bob", u"K", "LampG24", "LampR24", false},
        {u"Bob", u"", "LampG24", "LampR24", false},
        {u"Bob", u"New York", "LampG24", "LampR24", false},
    };
    // A new window is opened for every case after the settings change, so the lamps come from the
    // stored texts at opening.
    for (const Case& c : cases) {
        settings.Nick = QString::fromUtf16(c.nick);
        settings.City = QString::fromUtf16(c.city);
        auto window = Open();
        const QString label = settings.Nick + QLatin1Char('/') + settings.City;
        EXPECT_EQ(window->Edit1()->text(), settings.Nick);
        EXPECT_EQ(window->Image3()->Picture(), Lamp(window->Image3(), c.nameLamp))
            << label.toStdString();
        EXPECT_EQ(window->Image4()->Picture(), Lamp(window->Image4(), c.cityLamp))
            << label.toStdString();
        EXPECT_EQ(window->Button1()->isEnabled(), c.send) << label.toStdString();
    }
    // The lamps must differ from each other, otherwise the picture comparisons above could not
    // tell red, yellow and green apart.
    PictureBox box;
    box.setGeometry(0, 0, 24, 24);
    EXPECT_NE(Lamp(&box, "LampR24"), Lamp(&box, "LampG24"));
    EXPECT_NE(Lamp(&box, "LampY24"), Lamp(&box, "LampG24"));
}

// The nick and city edits are changed by typing, and the test watches the lamps, the Send button
// and the stored settings after each change.
TEST_F(EntryWindowTest, EditingChangesLampAndSendAndStoresValidTexts) {
    auto window = Open();
    QLineEdit* name = window->Edit1();
    name->setFocus();
    name->selectAll();
    // "A" replaces the selected "Bob". One letter makes the lamp red and Send disabled.
    Type(name, QStringLiteral("A"));
    EXPECT_EQ(window->Image3()->Picture(), Lamp(window->Image3(), "LampR24"));
    EXPECT_FALSE(window->Button1()->isEnabled());
    EXPECT_EQ(settings.Nick, QStringLiteral("Bob")); // an invalid name is not kept
    // Appending two Cyrillic letters makes a valid three-letter nick with a yellow lamp. It is now
    // stored in the settings.
    Type(name, QStringLiteral(u"ня"));
    EXPECT_EQ(window->Image3()->Picture(), Lamp(window->Image3(), "LampY24"));
    EXPECT_TRUE(window->Button1()->isEnabled());
    EXPECT_EQ(settings.Nick, QStringLiteral(u"Aня"));

    QLineEdit* city = window->Edit2();
    // The city edit receives the keys directly, so it needs no focus for the select and replace.
    city->selectAll();
    Type(city, QStringLiteral("Rio"));
    EXPECT_EQ(settings.City, QStringLiteral("Rio"));
    EXPECT_EQ(window->Image4()->Picture(), Lamp(window->Image4(), "LampG24"));
}

// The cases bear out this set: Latin and Cyrillic letters (Ё included), digits and ! ( ) , - . ? @
// _ are kept. A blank, # $ * & = + % and letters outside it are dropped. Both edits follow the
// same set.
TEST_F(EntryWindowTest, OnlyAllowedCharactersCanBeTypedOrPasted) {
    auto window = Open();
    struct Case {
        const char16_t* typed;
        bool kept;
    };
    // Each case starts from "ab" with the cursor between the letters. A kept character shows as
    // "a" + typed + "b", and a dropped one leaves "ab".
    const Case cases[] = {
        {u"a", true},  {u"Z", true},  {u"7", true},  {u"ж", true},   {u"Ё", true},
        {u"!", true},  {u"(", true},  {u")", true},  {u",", true},   {u"-", true},
        {u".", true},  {u"?", true},  {u"@", true},  {u"_", true},   {u" ", false},
        {u"#", false}, {u"$", false}, {u"*", false}, {u"&", false},  {u"=", false},
        {u"+", false}, {u"%", false}, {u"é", false}, {u"中", false}, {u"€", false},
    };
    for (QLineEdit* edit : {window->Edit1(), window->Edit2()}) {
        for (const Case& c : cases) {
            const QString typed = QString::fromUtf16(c.typed);
            // The cursor is placed between 'a' and 'b', so a kept character lands in the middle.
            edit->setText(QStringLiteral("ab"));
            edit->setCursorPosition(1);
            Type(edit, typed);
            EXPECT_EQ(edit->text(), c.kept ? QStringLiteral("a") + typed + QStringLiteral("b")
                                           : QStringLiteral("ab"))
                << typed.toStdString();
        }
        // Backspace still works, also in a stored text holding a space.
        edit->setText(QStringLiteral("a b"));
        // Backspace at the end removes 'b', and 'c' is typed in its place. The blank stored
        // through setText stays.
        edit->setCursorPosition(3);
        QTest::keyClick(edit, Qt::Key_Backspace);
        Type(edit, QStringLiteral("c"));
        EXPECT_EQ(edit->text(), QStringLiteral("a c"));

        // Pasted text loses what could not be typed.
        edit->setText(QStringLiteral("xy"));
        edit->setCursorPosition(1);
        QApplication::clipboard()->setText(QStringLiteral("Rio de#1"));
        edit->paste();
        // From "Rio de#1" the blank and '#' are dropped, so "Riode1" goes in after 'x'. The cursor
        // ends at 1 + 6 = 7, after the pasted text.
        EXPECT_EQ(edit->text(), QStringLiteral("xRiode1y"));
        EXPECT_EQ(edit->cursorPosition(), 7);
    }
    // The nick edit holds at most 12 characters and the city edit at most 10.
    EXPECT_EQ(window->Edit1()->maxLength(), 12);
    EXPECT_EQ(window->Edit2()->maxLength(), 10);
}

// The cases show the country code's form: continent index + 1, a dash, and the country's index in
// its list padded to three digits. "6-054" opens as continent index 5 and country index 54, and
// sex "M" is index 0 while "W" is index 1.
TEST_F(EntryWindowTest, ContinentCountryAndSexChoicesAreStored) {
    settings.Country = QStringLiteral("6-054");
    settings.Sex = QStringLiteral("W");
    auto window = Open();
    EXPECT_EQ(window->ComboBox1()->currentText(), QStringLiteral("Africa"));
    EXPECT_EQ(window->ComboBox2()->currentText(), QStringLiteral("Zimbabwe"));
    EXPECT_EQ(window->ComboBox3()->currentText(), QStringLiteral("Female"));
    EXPECT_EQ(window->ComboBox2()->ItemHeight(), 18);
    EXPECT_EQ(settings.Sex, QStringLiteral("W"));

    // Choosing the second continent refills the country list. Its first item, "Unknown", is
    // selected and stored as "2-000".
    window->ComboBox1()->setCurrentIndex(1);
    EXPECT_EQ(window->ComboBox2()->currentText(), QStringLiteral("Unknown"));
    // The list for the second continent holds 52 entries, "Unknown" included.
    EXPECT_EQ(window->ComboBox2()->count(), 52);
    EXPECT_EQ(settings.Country, QStringLiteral("2-000"));
    // Index 20 is stored as "2-020", padded to three digits.
    window->ComboBox2()->setCurrentIndex(20);
    EXPECT_EQ(settings.Country, QStringLiteral("2-020"));
    window->ComboBox3()->setCurrentIndex(0);
    EXPECT_EQ(settings.Sex, QStringLiteral("M"));
    window->ComboBox3()->setCurrentIndex(1);
    EXPECT_EQ(settings.Sex, QStringLiteral("W"));
}

// The place 7 is what the server answers to the entry. Place() is -1 until an answer arrives.
TEST_F(EntryWindowTest, SendsOnceAndShowsThePlace) {
    server.SetPlace(7);
    auto window = Open();
    const QImage before = window->Image2()->Picture().copy();
    // -1 marks that no place has been obtained yet.
    EXPECT_EQ(window->Place(), -1);
    QTest::mouseClick(window->Button1(), Qt::LeftButton);
    EXPECT_EQ(window->Place(), 7);
    EXPECT_TRUE(window->EntrySent());
    EXPECT_FALSE(window->Button1()->isEnabled());
    EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});
    // "Your place:" and the place below the score.
    EXPECT_TRUE(SameIn(window->Image2()->Picture(), before, QRect(0, 0, 250, 95)));
    // Only the area from y 100 down changes, where the place is drawn. The top 95 rows of the
    // picture stay as before sending.
    EXPECT_FALSE(SameIn(window->Image2()->Picture(), before, QRect(0, 100, 250, 60)));

    // A corrected name does not allow a second send.
    window->Edit1()->setFocus();
    // Typing "by" makes "Bobby". The entry is valid again, but Send stays disabled once the entry
    // has been sent.
    Type(window->Edit1(), QStringLiteral("by"));
    EXPECT_TRUE(window->EntryValid());
    EXPECT_FALSE(window->Button1()->isEnabled());
    // click() on a disabled button does nothing, so no second entry reaches the server.
    window->Button1()->click();
    EXPECT_EQ(server.Entries().size(), 1u);
    // No message window is opened by the successful send.
    EXPECT_TRUE(Modal::History().empty());
}

TEST_F(EntryWindowTest, FailedSendSaysSoAndMayBeRepeated) {
    // Reads succeed, but the entry is answered "no".
    server.Set(true, true, false);
    auto window = Open();
    QTest::mouseClick(window->Button1(), Qt::LeftButton);
    // The failed write leads to exactly one message window, with WUnableToWriteResult's text.
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].kind, QStringLiteral("message"));
    EXPECT_EQ(Modal::History()[0].text, W(WUnableToWriteResult));
    // The window stays open with Send enabled and no place, so the user can try again.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Button1()->isEnabled());
    EXPECT_EQ(window->Place(), -1);

    // The server now accepts the entry and answers place 3.
    server.Set(true, true, true);
    server.SetPlace(3);
    QTest::mouseClick(window->Button1(), Qt::LeftButton);
    EXPECT_EQ(window->Place(), 3);
    EXPECT_EQ(server.Entries().size(), 2u);
}

// The nick and city here are Cyrillic, so the entry's body shows how they are encoded.
TEST_F(EntryWindowTest, EntryTravelsInWindows1251) {
    settings.Nick = QStringLiteral(u"Вася");
    settings.City = QStringLiteral(u"Казань");
    settings.Country = QStringLiteral("6-054");
    settings.Sex = QStringLiteral("W");
    // 2345 is the score that must appear in the body.
    auto window = Open(2345);
    window->Button1()->click();
    ASSERT_EQ(server.Entries().size(), 1u);
    // The body holds gid, nick, city, country, score, then R7 with the sex and R8 to R10 with
    // fixed values. The Windows table is gid 28 because the Android choice is off.
    EXPECT_EQ(server.Entries()[0], "gid=28&nick=\xC2\xE0\xF1\xFF&city=\xCA\xE0\xE7\xE0\xED\xFC"
                                   "&country=6-054&score=2345&R7=W&R8=2.2&R9=#&R10=#*");
}

// Escape is sent to the window and to the nick edit, and neither closes it. Only the Close button
// does, playing "WZv2" and sending no entry.
TEST_F(EntryWindowTest, EscapeStaysCloseCloses) {
    auto window = Open();
    EXPECT_EQ(window->size(), QSize(475, 360));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("World Top Ten"));
    // Escape is tried on the window itself first, then on the focused edit.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(window->Edit1(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    // Button2 is the Close button.
    QTest::mouseClick(window->Button2(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});
    EXPECT_TRUE(server.Entries().empty());
}

// Offer shows the entry window through Modal, so the handler can press its buttons. Offer returns
// the place obtained, or -1 when the window is closed without a send.
TEST_F(EntryWindowTest, OfferReturnsThePlaceObtained) {
    server.SetPlace(4);
    // The handler presses Send, so the first Offer obtains the place 4 set above.
    Modal::SetWindowHandler([](QWidget* shown) {
        QTest::mouseClick(qobject_cast<TFormServerWrite*>(shown)->Button1(), Qt::LeftButton);
    });
    // Offer gets its score from the caller here instead of from Open.
    EXPECT_EQ(TFormServerWrite::Offer(program, *session, 900), 4);
    Modal::SetWindowHandler([](QWidget* shown) {
        QTest::mouseClick(qobject_cast<TFormServerWrite*>(shown)->Button2(), Qt::LeftButton);
    });
    // Closing without sending gives -1, and the server still holds only the first entry.
    EXPECT_EQ(TFormServerWrite::Offer(program, *session, 900), -1);
    EXPECT_EQ(server.Entries().size(), 1u);
}

// Language 1 is set before opening, so the window's texts are made in that language.
TEST_F(EntryWindowTest, TextsFollowTheLanguage) {
    // The labels, buttons and continent and sex lists use W(..., 1).
    SetLanguageIndex(1);
    auto window = Open();
    EXPECT_EQ(window->Label1()->text(), W(WNick, 1));
    EXPECT_EQ(window->Label4()->text(), W(WSex, 1));
    EXPECT_EQ(window->Button1()->text(), W(WSend, 1));
    EXPECT_EQ(window->Button2()->text(), W(WClose, 1));
    EXPECT_EQ(window->ComboBox1()->itemText(2), W(WNorthAmerica, 1));
    EXPECT_EQ(window->ComboBox3()->itemText(1), W(WFemale, 1));
    // Country names stay English.
    EXPECT_EQ(window->ComboBox2()->currentText(), QStringLiteral("Russia"));
}

// A window asked to close while a request is under way is still visible 30 ms later. Once the flag
// clears, it closes within 2 seconds. The entry window and the view are both checked.
TEST_F(EntryWindowTest, CloseWaitsForTheAnswerUnderWay) {
    auto entry = Open();
    QPointer<QWidget> view = new TFormServerRead(program, *session);
    view->show();
    // The cast gives both pointers one type for the initializer list. entry is owned by the
    // unique_ptr, and the view by itself once closed.
    for (QWidget* window : {static_cast<QWidget*>(entry.get()), view.data()}) {
        // The flag is set again for each window, since the previous pass cleared it.
        program.RequestUnderWay = true;
        window->close();
        // qWait lets events run, so a close that did not wait would already have happened here.
        QTest::qWait(30);
        EXPECT_TRUE(window->isVisible()) << window->metaObject()->className();
        program.RequestUnderWay = false;
        // Once the flag is cleared, the window must notice it by itself, without a second close
        // call.
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); }, 2000))
            << window->metaObject()->className();
    }
    // Deferred deletions are carried out, so the view, which has no owner in the test, must be
    // freed after closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

} // namespace
