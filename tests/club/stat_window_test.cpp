// The statistics window against a real statistics service in the process.

#include "club/stat_window.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "files/settings_file.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/sound.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "support/enciphered.h"
#include "support/test_http_server.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <mutex>
#include <optional>

namespace {

// The Cyrillic nick serves both as the last like in the read answer and as a nick the input box
// accepts; it is sent through ToAnsi wherever it goes onto the wire.
const QString LastLikeNick = QStringLiteral(u"Ёжик");

// Runs a statistics service in the process with separate canned answers for the read and for any
// other request. Settings live in a temporary program folder, and dialogs and sounds are recorded
// so the tests can check them.
class StatWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only a body of exactly "gid=28" counts as a read; every other body gets the write
        // answer. The mutex guards the two answers, which the test thread may change while the
        // server thread is reading them.
        server.Post("/stat", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(req.body == "gid=28" ? readAnswer : writeAnswer, "text/html");
        });
        server.Start();
        // The settings file is written into the temporary directory; SettingsPath points at it.
        SetProgramFolder(dir.path());
        Modal::ClearHistory();
        ClearStartedSounds();
        settings.Liked = false;
        settings.Nick = QStringLiteral("Vera");
        UseStatAddress(server.Url("/stat"));
    }
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        SetProgramFolder(QString());
        SetLanguageIndex(0);
    }

    // The session takes the settings' address when it is made.
    void UseStatAddress(const QString& url) {
        // The session is built anew after each address change so it picks up the enciphered
        // address just stored in the settings.
        settings.StatAddress = Enciphered(url, kEndpointKey);
        session =
            std::make_unique<ServiceSession>(program, Enciphered(UnreachableUrl(), kEndpointKey));
    }
    // Both answers are replaced together under the lock; the next request of each kind sees them.
    void Answer(std::string read, std::string write) {
        std::lock_guard lock(mutex);
        readAnswer = std::move(read);
        writeAnswer = std::move(write);
    }
    // Opens a window as the statistics icon does and acts on it while it is shown.
    void Open(const std::function<void(TFStat&)>& act) {
        // Modal::Run hands the window to the handler while it is shown. A failed ASSERT inside the
        // lambda leaves only the lambda, so the visibility flag is checked afterwards.
        bool shown = false;
        Modal::SetWindowHandler([&](QWidget* window) {
            auto* stat = qobject_cast<TFStat*>(window);
            ASSERT_NE(stat, nullptr);
            shown = stat->isVisible();
            act(*stat);
        });
        Modal::Run(new TFStat(program, *session));
        // The handler is cleared, and deferred deletes are flushed, so a window freed through
        // deleteLater is already gone when Open returns.
        Modal::SetWindowHandler(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown);
    }
    // The bodies come back in the order the server received them.
    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : server.Requests())
            bodies.push_back(request.body);
        return bodies;
    }
    QString SettingsPath() const { return dir.filePath(SettingsFileName); }

    QTemporaryDir dir;
    TestHttpServer server;
    std::mutex mutex;
    // Starts, unique starts, likes, last like, twelve ranges, games, date.
    std::string readAnswer = "$1234 567 89 " + ToAnsi(LastLikeNick) +
                             " 101 102 103 104 105 106 107 108 109 110 111 112 40 2020-05-09*";
    std::string writeAnswer = "$ok#";
    ProgramState program;
    Settings& settings = program.SettingsValues;
    std::unique_ptr<ServiceSession> session;
};

// The caption, the label, the like button and both columns follow the language index, while the Ok
// button reads "Ok" in both languages. Column 0 lists four counters and then eleven ranges, and
// column 1 holds the first fifteen values of the read answer. The two opens send two reads and no
// write.
TEST_F(StatWindowTest, ShowsTheCountersTheServiceHoldsInEitherLanguage) {
    struct Case {
        std::uint8_t language;
        QString caption, label, like;
        QStringList counters;
    };
    const Case cases[] = {
        {0,
         "Statistics",
         "This statistic is maintained since version 1.6",
         "I like this game!",
         {"Number of starts:", "Number of unique starts:", "Likes:", "Last Like:"}},
        {1,
         QStringLiteral(u"Статистика"),
         QStringLiteral(u"Эта статистика ведется начиная с версии 1.6"),
         QStringLiteral(u"Мне нравится эта игра!"),
         {QStringLiteral(u"Число запусков:"), QStringLiteral(u"Число уникальных запусков:"),
          QStringLiteral(u"Лайки:"), QStringLiteral(u"Последний Лайк:")}},
    };
    const QStringList ranges{"0-99:",    "100-199:", "200-299:", "300-399:", "400-499:", "500-599:",
                             "600-699:", "700-799:", "800-899:", "900-999:", ">=1000:"};
    const QStringList values{"1234", "567", "89",  LastLikeNick, "101", "102", "103", "104",
                             "105",  "106", "107", "108",        "109", "110", "111"};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        SetLanguageIndex(c.language);
        Open([&](TFStat& stat) {
            EXPECT_EQ(stat.windowTitle(), c.caption);
            EXPECT_EQ(stat.Label1()->text(), c.label);
            EXPECT_EQ(stat.Button2()->text(), c.like);
            EXPECT_EQ(stat.Button1()->text(), "Ok");
            // Rows are numbered from 1, so row r shows entry r - 1 of each list.
            const QStringList column0 = c.counters + ranges;
            for (int row = 1; row <= 15; ++row) {
                EXPECT_EQ(stat.Cell(0, row), column0[row - 1]) << row;
                EXPECT_EQ(stat.Cell(1, row), values[row - 1]) << row;
            }
            EXPECT_TRUE(stat.Button2()->isEnabled());
        });
    }
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"gid=28", "gid=28"}));
}

// The labels of column 0 stay, and only row 1 of the values shows the failure text; rows 2 to 15
// are empty. The labels are in English because each test ends on the first language index.
TEST_F(StatWindowTest, FailedReadShowsNoConnectInTheFirstRowOnly) {
    struct Case {
        const char* name;
        bool reachable;
        std::string answer;
    };
    // A number that cannot be read fails the read after the first counter was taken.
    const Case cases[] = {{"unreachable", false, ""}, {"unreadable", true, "$12 x*"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.answer, "$ok#");
        // A fresh session is built for each case so that it picks up the reachable or the
        // unreachable address.
        UseStatAddress(c.reachable ? server.Url("/stat") : UnreachableUrl("/stat"));
        Open([](TFStat& stat) {
            EXPECT_EQ(stat.Cell(1, 1), "No Connect");
            for (int row = 2; row <= 15; ++row)
                EXPECT_EQ(stat.Cell(1, row), "") << row;
            EXPECT_EQ(stat.Cell(0, 1), "Number of starts:");
            EXPECT_EQ(stat.Cell(0, 15), ">=1000:");
        });
    }
}

// After a failed read the likes counter starts from zero, so one like shows 1 and the last like
// shows the stored nick. Row 1 keeps its failure text.
TEST_F(StatWindowTest, LikeAfterAFailedReadCountsFromOne) {
    Answer("$12 x*", "$ok#");
    Open([](TFStat& stat) {
        QTest::mouseClick(stat.Button2(), Qt::LeftButton);
        EXPECT_EQ(stat.Cell(1, 3), "1");
        EXPECT_EQ(stat.Cell(1, 4), "Vera");
        EXPECT_EQ(stat.Cell(1, 1), "No Connect");
    });
    EXPECT_TRUE(settings.Liked);
}

// The nick "Incognito" makes the window ask for a nick before it sends the like. It keeps asking
// while the answer is invalid and stops at a valid one or at a cancel. A cancel still sends the
// like, under "Incognito". In every case the like plays one sound, disables the button, moves the
// likes from 89 to 90, sends the nick and writes the nick and the Liked flag to the settings file.
TEST_F(StatWindowTest, IncognitoIsAskedForAValidNickBeforeTheLike) {
    struct Case {
        const char* name;
        QString nick;
        std::vector<std::optional<QString>> answers;
        QString sent;
    };
    const Case cases[] = {
        {"own nick", "Vera", {}, "Vera"},
        // Too short, a blank, 13 characters; then a Cyrillic nick passes.
        {"invalid ones",
         "Incognito",
         {"a", "Ann Lee", "Abcdefghijklm", LastLikeNick},
         LastLikeNick},
        // The box proposes the stored nick, so cancelling keeps it, also after a bad answer.
        {"cancelled", "Incognito", {std::nullopt}, "Incognito"},
        {"bad then cancelled", "Incognito", {"a", std::nullopt}, "Incognito"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Nick = c.nick;
        settings.Liked = false;
        // The file is removed so the final check reads only what this case's like wrote.
        QFile::remove(SettingsPath());
        Modal::ClearHistory(); // also empties the scripted answers
        for (const auto& answer : c.answers)
            Modal::ScriptInput(answer);
        Open([&](TFStat& stat) {
            ClearStartedSounds();
            QTest::mouseClick(stat.Button2(), Qt::LeftButton);
            EXPECT_EQ(StartedSounds(), QStringList{"WZv2"});
            EXPECT_FALSE(stat.Button2()->isEnabled());
            EXPECT_EQ(stat.Cell(1, 3), "90");
            EXPECT_EQ(stat.Cell(1, 4), c.sent);
        });
        // Exactly one prompt titled "Nick" per scripted answer proves that the window stops asking
        // after a valid nick or a cancel.
        int asked = 0;
        for (const Modal::Shown& shown : Modal::History())
            if (shown.kind == "input") {
                ++asked;
                EXPECT_EQ(shown.text, "Nick");
            }
        EXPECT_EQ(asked, int(c.answers.size()));
        EXPECT_EQ(Bodies().back(), "gid=28&stat3=1&stat4=" + ToAnsi(c.sent));
        EXPECT_EQ(settings.Nick, c.sent);
        EXPECT_TRUE(settings.Liked);
        const Settings written = ReadSettingsFile(SettingsPath());
        EXPECT_TRUE(written.Liked);
        EXPECT_EQ(written.Nick, c.sent);
    }
}

// A "$no#" answer counts as refused: the button stays enabled, the cells keep the read values and
// neither the flag nor the file is written. A second click with "$ok#" succeeds, so the server
// sees the read and two writes.
TEST_F(StatWindowTest, RefusedLikeLeavesTheButtonForAnotherTry) {
    Answer(readAnswer, "$no#");
    Open([this](TFStat& stat) {
        QTest::mouseClick(stat.Button2(), Qt::LeftButton);
        EXPECT_TRUE(stat.Button2()->isEnabled());
        EXPECT_EQ(stat.Cell(1, 3), "89");
        EXPECT_EQ(stat.Cell(1, 4), LastLikeNick);
        EXPECT_FALSE(settings.Liked);
        EXPECT_FALSE(QFile::exists(SettingsPath()));

        Answer(readAnswer, "$ok#");
        QTest::mouseClick(stat.Button2(), Qt::LeftButton);
        EXPECT_FALSE(stat.Button2()->isEnabled());
        EXPECT_EQ(stat.Cell(1, 3), "90");
    });
    EXPECT_TRUE(settings.Liked);
    EXPECT_TRUE(ReadSettingsFile(SettingsPath()).Liked);
    EXPECT_EQ(Bodies().size(), 3u);
}

// The like button's enabled state is the inverse of the stored Liked flag. A like followed by a
// reload from the file must leave the button disabled, and clicking the disabled button sends
// nothing.
TEST_F(StatWindowTest, LikeButtonIsAvailableOnlyUntilTheFirstLike) {
    for (bool liked : {false, true}) {
        SCOPED_TRACE(liked);
        settings.Liked = liked;
        Open([&](TFStat& stat) { EXPECT_EQ(stat.Button2()->isEnabled(), !liked); });
    }
    // A like, then a restart that reads the flag back from the file.
    settings.Liked = false;
    Open([](TFStat& stat) { QTest::mouseClick(stat.Button2(), Qt::LeftButton); });
    ASSERT_TRUE(settings.Liked);
    // Replacing the settings also replaces the address, so the test server's address is set again
    // and the session is rebuilt.
    settings = ReadSettingsFile(SettingsPath());
    ASSERT_TRUE(settings.Liked);
    UseStatAddress(server.Url("/stat"));
    Open([](TFStat& stat) {
        EXPECT_FALSE(stat.Button2()->isEnabled());
        QTest::mouseClick(stat.Button2(), Qt::LeftButton);
    });
    // Four opens give four reads, and only the like from the third open is written.
    EXPECT_EQ(Bodies().size(), 5u); // four reads and the one like
}

// The Ok button and the Escape key each close the window, and the window is freed once Open has
// flushed the deferred deletes.
TEST_F(StatWindowTest, OkAndEscapeCloseAndFreeTheWindow) {
    const std::function<void(TFStat&)> ways[] = {
        [](TFStat& stat) { QTest::mouseClick(stat.Button1(), Qt::LeftButton); },
        [](TFStat& stat) { QTest::keyClick(&stat, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        QPointer<TFStat> window;
        bool closed = false;
        Open([&](TFStat& stat) {
            window = &stat;
            way(stat);
            closed = !stat.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_TRUE(window.isNull());
    }
}

// The grid is one pixel wider than the label and the buttons below it; both buttons share one
// colour scheme, are outlined and grey out when disabled.
TEST_F(StatWindowTest, ControlsStandWhereTheLayoutPutsThem) {
    Open([](TFStat& stat) {
        EXPECT_EQ(stat.size(), QSize(410, 565));
        EXPECT_EQ(stat.Image1()->geometry(), QRect(5, 1, 48, 48));
        EXPECT_EQ(stat.Image2()->geometry(), QRect(55, 5, 300, 40));
        EXPECT_EQ(stat.SG()->geometry(), QRect(5, 50, 401, 378)); // one pixel wider
        EXPECT_EQ(stat.Label1()->geometry(), QRect(5, 435, 400, 25));
        EXPECT_EQ(stat.Button2()->geometry(), QRect(5, 465, 400, 45));
        EXPECT_EQ(stat.Button1()->geometry(), QRect(5, 515, 400, 45));
        for (TZarnSuperButton* button : {stat.Button1(), stat.Button2()}) {
            EXPECT_EQ(button->FontColor(), QColor(0, 255, 255));
            EXPECT_EQ(button->ColorSB(), TColorSB::DNavy);
            EXPECT_EQ(button->ColorMouse(), QColor(255, 255, 0));
            EXPECT_TRUE(button->GrayDis());
            EXPECT_TRUE(button->Kontur());
        }
        EXPECT_TRUE(stat.Label1()->wordWrap());
    });
}

// The labels of the first column keep 5 pixels from the grid's edge, and the counters of the
// second 5 pixels from the cell's right edge, both 5 pixels below the cell's top.
TEST_F(StatWindowTest, CellTextsKeepTheirInnerMargin) {
    Open([&](TFStat& stat) {
        const QImage grid = stat.SG()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Rows sit 25 pixels apart, 24 pixels of cell plus a 1-pixel rule, inside a 2-pixel
        // border.
        const int border = 2;
        // The grid's last column is cut by its right border: its last pixel is the grid's.
        const int lastX = grid.width() - border - 1;
        for (int row = 1; row <= 15; ++row) {
            SCOPED_TRACE(row);
            const int top = border + (row - 1) * 25;
            // Ink: anything clearly darker than the pale cell colours.
            const auto ink = [&](int x, int y) { return qGray(grid.pixel(x, y)) < 150; };
            int firstInk = -1;
            // Columns are scanned from the left and the first one with ink in the cell's height
            // stops the search. The accepted gap of 5 to 8 pixels leaves room for the glyph's own
            // side bearing.
            for (int x = border; x < border + 100 && firstInk < 0; ++x)
                for (int y = top + 1; y < top + 24; ++y)
                    if (ink(x, y)) {
                        firstInk = x;
                        break;
                    }
            ASSERT_GE(firstInk, 0);
            EXPECT_GE(firstInk - border, 5);
            EXPECT_LE(firstInk - border, 8);
            // None of the first five pixel rows of the cell may hold ink, which gives the 5-pixel
            // top margin.
            for (int x = border; x < border + 100; ++x)
                for (int y = top; y < top + 5; ++y)
                    ASSERT_FALSE(ink(x, y)) << x << "," << y;
            // Only the rows of the first three counters are checked for the right margin; the last
            // five pixel columns before the border must stay free of ink.
            if (row <= 3) {
                // The first counters end 5 pixels before the cell's right edge.
                bool inkInMargin = false;
                for (int x = lastX - 4; x <= lastX; ++x)
                    for (int y = top; y < top + 24; ++y)
                        inkInMargin = inkInMargin || ink(x, y);
                EXPECT_FALSE(inkInMargin);
            }
        }
    });
}

TEST_F(StatWindowTest, CellsFadeFromTheirRowColourToWhiteInsideAGreyOutline) {
    const QRgb grey = qRgb(128, 128, 128);
    const QRgb white = qRgb(255, 255, 255);
    struct Row {
        int row;
        QRgb colour;
    };
    const Row rows[] = {
        {1, qRgb(255, 204, 204)}, {3, qRgb(204, 255, 204)}, {5, qRgb(204, 204, 255)}};
    Open([&](TFStat& stat) {
        const QImage grid = stat.SG()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(grid.size(), QSize(401, 378));
        // Inside a 2-pixel border; columns 198 wide and rows 24 high, each with a 1-pixel rule.
        const int column1 = 2 + 198 + 1;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.row);
            const int top = 2 + (r.row - 1) * 25;
            // left is x = 197, inside column 0. The pixel at x = 200, where the rule between the
            // columns runs, carries the row colour instead.
            const int left = column1 - 4; // reaches over the rule into column 0
            EXPECT_EQ(grid.pixel(left, top), r.colour);
            EXPECT_EQ(grid.pixel(column1 - 1, top), r.colour); // where the rule was
            // The cell's last pixel row is pure white across the rule, so the fade is continuous
            // from column 0 into column 1.
            for (int x = left; x < left + 40; ++x)
                EXPECT_EQ(grid.pixel(x, top + 23), white) << x;
            // A grey line runs along the left of the tested area and below it, and also above it
            // except in row 1, which touches the border.
            for (int y = top; y < top + 24; ++y)
                EXPECT_EQ(grid.pixel(left - 1, y), grey) << y;
            EXPECT_EQ(grid.pixel(left + 10, top + 24), grey);
            if (r.row > 1) {
                EXPECT_EQ(grid.pixel(left + 10, top - 1), grey);
            }
            // Linear from the top colour to white, channel by channel.
            for (int i = 0; i < 24; ++i) {
                const QRgb c = grid.pixel(left + 2, top + i);
                using Channel = int (*)(QRgb);
                for (Channel channel : std::array<Channel, 3>{qRed, qGreen, qBlue}) {
                    const double expected =
                        channel(r.colour) + (255 - channel(r.colour)) * i / 23.0;
                    EXPECT_NEAR(channel(c), expected, 0.5) << i;
                }
            }
        }

        // The title strip and the icon continue the window's own background.
        stat.Image1()->hide();
        stat.Image2()->hide();
        const QImage window = stat.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (PictureBox* image : {stat.Image1(), stat.Image2()}) {
            const QImage picture = image->Picture().convertToFormat(QImage::Format_RGB32);
            const int w = image->width() - 1;
            const int h = image->height() - 1;
            for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
                EXPECT_EQ(picture.pixel(corner), window.pixel(image->pos() + corner)) << corner.x();
        }
        const QImage title = stat.Image2()->Picture().convertToFormat(QImage::Format_RGB32);
        // The title picture must hold more than 100 pure blue pixels.
        int blue = 0;
        for (int y = 0; y < title.height(); ++y)
            for (int x = 0; x < title.width(); ++x)
                blue += title.pixel(x, y) == qRgb(0, 0, 255);
        EXPECT_GT(blue, 100);
    });
}

} // namespace
