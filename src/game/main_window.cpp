/*
 * Builds the main window and connects its parts. The constructor makes the controls, then the
 * board controller and the side panel that drive them. It then makes a CourseWindow adapter for
 * GameCourse and sends every GameEnded signal's score to the course. Until the player clicks it, a
 * raised full-size picture box plays the intro on a 20 ms timer. The first paint draws the intro
 * and defers the registered start-up steps. The click frees the intro's pictures and shows the
 * game controls for good. Closing is put off while a request or the board is busy; after that the
 * animations stop, the backgrounds are released and the settings are written.
 */
#include "game/main_window.h"

#include "club/account_window.h"
#include "club/world_top_ten_entry.h"
#include "core/statistics.h"
#include "files/settings_file.h"
#include "game/board_controller.h"
#include "game/game_course.h"
#include "game/name_window.h"
#include "game/side_panel.h"
#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "ui/deferred_close.h"
#include "ui/dialog_base.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int ClientWidth = 700;
constexpr int ClientHeight = 420;

PictureBox* MakeImage(QWidget* parent, int left, int top, int width, int height) {
    auto* image = new PictureBox(parent);
    image->setGeometry(left, top, width, height);
    return image;
}

PictureBox* MakeSideIcon(QWidget* parent, int left, int top) {
    PictureBox* icon = MakeImage(parent, left, top, 48, 48);
    icon->SetCursorShape(Qt::PointingHandCursor);
    return icon;
}

GameButton* MakeButton(QWidget* parent, int top, const QString& caption) {
    auto* button = new GameButton(parent);
    button->setText(caption);
    button->setGeometry(10, top, 150, 45);
    button->setCursor(Qt::PointingHandCursor);
    ApplySkin(button, RedCommandSkin);
    return button;
}

void SetButtonFont(GameButton* button) {
    button->setFont(LayoutFont(QStringLiteral("Comic Sans MS"), 24));
}

} // namespace

// Order matters: the controls must exist before the board controller and side panel take their
// pointers, and the course window before the GameCourse that holds a reference to it.
TForm1::TForm1(ProgramState& program, ServiceSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      program_(program) {
    DialogBase::SetMainWindow(this);
    setFixedSize(ClientWidth, ClientHeight);
    // Centres the window on the primary screen's free area; if there is no screen, the window
    // stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    CreateControls();
    board_ = std::make_unique<BoardController>(
        BoardControls{image1_, imageG_, imageR_, imLost_}, button1_,
        std::vector<QWidget*>{button1_, button2_, button3_, button4_});
    panel_ = std::make_unique<SidePanel>(SidePanelControls{imName_, imageWT_, imageAn_, imageGP_,
                                                           imageSt_, imageHp_, imAc_, rxGIFAn1_,
                                                           rxGIFAn2_},
                                         program_, session, &board_->Game());
    courseWindow_ = std::make_unique<CourseWindow>(*this, session);
    course_ = std::make_unique<GameCourse>(program_, session, *courseWindow_);
    // The score is read from the board when the signal arrives, not when it is connected.
    connect(board_.get(), &BoardController::GameEnded, this,
            [this] { course_->GameEnd(board_->Game().Score); });
    // Runs last because it touches the buttons and, through ShowGameControls, the board and panel.
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    // The board's picture is decoded when the game screen first shows.
    image1_ = MakeImage(this, 170, 50, 361, 361);
    image1_->SetAutoSize(true);
    // Reached by Tab and by the arrow keys; a mouse click leaves the focus where it was.
    image1_->setFocusPolicy(Qt::TabFocus);
    imageG_ = MakeImage(this, 558, 5, 120, 65);
    imageR_ = MakeImage(this, 22, 5, 120, 65);
    imCaption_ = MakeImage(this, 178, 0, 344, 50);
    imCaption_->SetTransparent(true);
    imCaption_->hide();
    imLost_ = MakeImage(this, 540, 80, 150, 100);
    imLost_->hide();
    imName_ = MakeImage(this, 540, 190, 150, 50);
    imName_->hide();
    rxGIFAn1_ = new GifPlayer(this);
    rxGIFAn1_->setGeometry(555, 246, 124, 169);
    rxGIFAn2_ = new GifPlayer(this);
    rxGIFAn2_->setGeometry(545, 260, 143, 143);
    imageWT_ = MakeSideIcon(this, 10, 80);
    imageAn_ = MakeSideIcon(this, 60, 80);
    imageSt_ = MakeSideIcon(this, 110, 80);
    imAc_ = MakeSideIcon(this, 10, 130);
    imageGP_ = MakeSideIcon(this, 60, 130);
    imageHp_ = MakeSideIcon(this, 110, 130);
    button1_ = MakeButton(this, 185, W(WNewGame));
    button2_ = MakeButton(this, 230, W(WChampions));
    button3_ = MakeButton(this, 275, W(WOptions));
    button4_ = MakeButton(this, 320, W(WAbout));
    // The intro box is made last and raised, so it lies over every other control until ImageZClick
    // hides it.
    imageZ_ = MakeImage(this, 0, 0, ClientWidth, ClientHeight);
    imageZ_->raise();

    timer3_ = new QTimer(this);
    // At 20 ms per tick the sprites move one pixel per tick, 50 pixels a second.
    timer3_->setInterval(20);
    // The five 34 × 34 sprite pictures side by side; released when the intro is clicked away.
    imageList2_ = LoadPngResource(QStringLiteral("Sprites")).ToImage();

    connect(imageZ_, &PictureBox::Clicked, this, [this] { ImageZClick(); });
    connect(timer3_, &QTimer::timeout, this, [this] { Timer3Timer(); });
    connect(button1_, &GameButton::clicked, this, [this] { Button1Click(); });
    connect(button2_, &GameButton::clicked, this, [this] { Button2Click(); });
    connect(button3_, &GameButton::clicked, this, [this] { Button3Click(); });
    connect(button4_, &GameButton::clicked, this, [this] { Button4Click(); });
}

void TForm1::FormCreate() {
    for (GameButton* button : {button1_, button2_, button3_, button4_})
        SetButtonFont(button);
    // The backgrounds are decoded when first drawn: neither shows before the intro is
    // clicked or a dialog opens.
    introShown_ = false;
    // Kept in step with introShown_ for code that only holds the program state.
    program_.IntroShown = false;
    closing_ = false;
    ShowGameControls(false);
    // The first paintEvent sees this flag and draws the intro.
    firstPaint_ = true;
    setWindowTitle(W(WProductName));
}

void TForm1::AddFirstPaintStep(std::function<bool()> step) {
    firstPaintSteps_.push_back(std::move(step));
}

void TForm1::paintEvent(QPaintEvent*) {
    if (firstPaint_) {
        firstPaint_ = false;
        // In the language the settings chose, which happens after the window was created.
        introTexts_ =
            IntroTexts{W(WTitle), IntroDateLine(LanguageIndex()), IntroCreditLine(LanguageIndex()),
                       QStringLiteral("V ") + QLatin1String(VersionText)};
        DrawIntro(IntroMode::Whole, introTexts_, *imageZ_, *this, imageList2_, intro_);
        timer3_->start();
        // The remaining steps may open windows, which must not happen inside a paint.
        QTimer::singleShot(0, this, [this] { FirstPaint(); });
    }
    // closing_ stops the background from being drawn once FormCloseQuery has run FreeBackgrounds.
    if (introShown_ && !closing_) {
        QPainter painter(this);
        painter.drawImage(0, 0, MainBackground());
    }
}

// Runs the steps in order and stops at the first that returns false; the steps after it never run.
void TForm1::FirstPaint() {
    for (const auto& step : firstPaintSteps_)
        if (!step())
            return;
}

// imCaption_ is not in this list: it is hidden in CreateControls and only shown at the end here.
void TForm1::ShowGameControls(bool show) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             image1_, rxGIFAn1_, rxGIFAn2_, imageG_, imageR_, button1_, button2_, button3_,
             button4_, imageWT_, imageAn_, imageGP_, imageSt_, imLost_, imName_})
        control->setVisible(show);
    if (!show)
        return;
    // The board picture is decoded only once; later calls reuse it.
    if (!boardDecoded_) {
        image1_->SetPicture(LoadPngResource(QStringLiteral("Board")).ToImage());
        boardDecoded_ = true;
    }
    BoardView& view = board_->View();
    view.DrawCounterBackgrounds();
    panel_->ShowChampionScroll(program_.SettingsValues.PlayerIsMale, program_.FirstChampion.Name,
                               program_.FirstChampion.ScoreText);
    // Puts the counters in their empty state: every cell free, a zero score and a stopped clock at
    // 0.
    view.ShowFreeCells(CellCount);
    DrawCaption();
    imCaption_->show();
    view.ShowScoreZeros();
    view.ShowClock(0);
}

void TForm1::ImageZClick() {
    imageZ_->hide();
    // The timer is stopped before the picture is cleared, so no tick draws into an empty canvas.
    timer3_->stop(); // the intro is never shown again: its pictures go
    imageZ_->SetPicture(QImage());
    imageList2_ = QImage();
    ShowGameControls(true);
    introShown_ = true;
    program_.IntroShown = true;
    // With introShown_ now set, this repaint draws the main background behind the controls.
    update();
    PlayClickSound();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // The board controller gets each key first; only keys it refuses reach QWidget.
    if (board_->WindowKey(*event))
        return;
    QWidget::keyPressEvent(event);
}

// The course of a game as the player sees it: the window's boxes and modal windows, the board
// and the side panel.
class TForm1::CourseWindow : public CourseView {
public:
    // Being nested, it reaches the form's private board, panel, program state and name window
    // source.
    CourseWindow(TForm1& form, ServiceSession& session) : f_(form), session_(session) {}

    bool Ask(const QString& question) override { return Modal::Confirm(question); }
    void Notify(const QString& text, const QString& secondLine) override {
        ShowNotice(text, secondLine);
    }
    void Tell(const QString& text) override { Modal::MessageBox(text); }
    void ShowAccountWindow() override { Modal::Run(new TFAcc1(f_.program_, session_, &f_)); }
    QString EnterName(std::int32_t score, bool newBest) override {
        // If there is no name window source, or it gives none, no window opens and the settings'
        // player name is used.
        TFormName* window = f_.nameWindow_ ? f_.nameWindow_() : nullptr;
        if (!window)
            return f_.program_.SettingsValues.PlayerName;
        // These are set before the window runs because TFormName::FormShow lays out its controls
        // from the new-best flag.
        window->SetNameEntered(false);
        window->SetNewBest(newBest);
        window->SetScore(score);
        Modal::Run(window);
        // Read after the modal run returns; TFormName::FormClose stored the field's text.
        return window->EnteredName();
    }
    int OfferWorldTopTen(std::int32_t score) override {
        return TFormServerWrite::Offer(f_.program_, session_, score, &f_);
    }
    void StartNewGame() override { f_.board_->StartNewGame(); }
    void StopClock() override { f_.board_->StopClock(); }
    void ShowAccountLamp(std::uint8_t clubState) override { f_.panel_->ShowAccountLamp(clubState); }
    void ShowChampionScroll(bool playerIsMale, const QString& name,
                            const QString& scoreText) override {
        f_.panel_->ShowChampionScroll(playerIsMale, name, scoreText);
    }
    void Close() override { f_.close(); }

private:
    TForm1& f_;
    ServiceSession& session_;
};

void TForm1::Button1Click() {
    course_->NewGame();
}

void TForm1::Timer3Timer() {
    DrawIntro(IntroMode::Tick, introTexts_, *imageZ_, *this, imageList2_, intro_);
}

// The click sound plays even if no window source was set. The source is asked for a window on
// every call.
void TForm1::ShowModalWindow(const WindowSource& window) {
    PlayClickSound();
    if (window)
        Modal::Run(window());
}

void TForm1::Button2Click() {
    if (board_->Game().Busy)
        return; // the board is being drawn; the table can wait
    ShowModalWindow(championsWindow_);
}

void TForm1::Button3Click() {
    ShowModalWindow(optionsWindow_);
}

void TForm1::Button4Click() {
    ShowModalWindow(aboutWindow_);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // When PutOffClose puts the close off, nothing below runs and the window stays open.
    if (PutOffClose(*this, *event, program_.RequestUnderWay || board_->Game().Busy))
        return;
    FormCloseQuery();
    FormClose();
    event->accept();
}

void TForm1::FormCloseQuery() {
    // The animations stop before closing_ is set and the backgrounds are released.
    for (GifPlayer* player : {rxGIFAn1_, rxGIFAn2_}) {
        player->Stop();
        player->Clear();
    }
    closing_ = true;
    FreeBackgrounds();
}

void TForm1::FormClose() {
    // The settings are written last, so they include the name and sex the name window stored.
    WriteSettings(program_.SettingsValues);
}

void TForm1::changeEvent(QEvent* event) {
    // The texts are swapped before the base class sees the event.
    if (event->type() == QEvent::LanguageChange)
        ApplyLanguageTexts();
    QWidget::changeEvent(event);
}

void TForm1::DrawCaption() {
    // Language 0 takes the English caption and any other value the Russian one, drawn over the
    // main background.
    DrawOverBackground(*imCaption_, MainBackground(),
                       PngResourceImage(LanguageIndex() == 0 ? QStringLiteral("CapENG")
                                                             : QStringLiteral("CapRUS")));
    imCaption_->update();
}

void TForm1::ApplyLanguageTexts() {
    // During the intro the caption is hidden: it is drawn when the game screen shows.
    if (introShown_)
        DrawCaption();
    // The captions pair with the buttons by index, Button1 with New Game through Button4 with
    // About.
    const Word* captions[] = {&WNewGame, &WChampions, &WOptions, &WAbout};
    GameButton* buttons[] = {button1_, button2_, button3_, button4_};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        buttons[i]->setText(W(*captions[i]));
    imLost_->SetHint(W(WAvailableCells));
    setWindowTitle(W(WProductName));
    panel_->ApplyLanguageTexts();
}
