#include "game/main_window.h"

#include "game/side_panel.h"
#include "ui/settings_file.h"

#include "core/random.h"
#include "core/statistics.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/gif_player.h"
#include "platform/modal.h"
#include "platform/pacing.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "ui/dialog_base.h"
#include "ui/media.h"
#include "ui/sounds.h"
#include "ui/words.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int ClientWidth = 700;
constexpr int ClientHeight = 420;
constexpr int PulseMargins[4] = {2, 4, 2, 0};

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

TForm1::TForm1(ProgramState& program, ServiceSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      program_(program), session_(session) {
    DialogBase::SetMainWindow(this);
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    CreateControls();
    panel_ = std::make_unique<SidePanel>(SidePanelControls{imName_, imageWT_, imageAn_, imageGP_,
                                                           imageSt_, imageHp_, imAc_, rxGIFAn1_,
                                                           rxGIFAn2_},
                                         program_, session, &game_);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    image1_ = MakeImage(this, 170, 50, 361, 361);
    image1_->SetAutoSize(true);
    image1_->SetPicture(LoadPngResource(QStringLiteral("Board")).ToImage());
    // Reached by Tab and by the arrow keys; a mouse click leaves the focus where it was.
    image1_->setFocusPolicy(Qt::TabFocus);
    cellFrame_ = new CellFrame(image1_);
    imageBlack_ = MakeImage(this, 0, 0, 40, 40);
    imageBlack_->SetPicture(LoadPngResource(QStringLiteral("CellDark")).ToImage());
    imageBlack_->hide();
    imageWhite_ = MakeImage(this, 0, 0, 40, 40);
    imageWhite_->SetPicture(LoadPngResource(QStringLiteral("CellLight")).ToImage());
    imageWhite_->hide();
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
    imageZ_ = MakeImage(this, 0, 0, ClientWidth, ClientHeight);
    imageZ_->raise();

    timer1_ = new QTimer(this);
    timer1_->setInterval(100);
    timer2_ = new QTimer(this);
    timer2_->setInterval(500);
    timer3_ = new QTimer(this);
    timer3_->setInterval(20);
    imageList2_ = LoadPngResource(QStringLiteral("Sprites")).ToImage();

    view_ = std::make_unique<BoardView>(
        game_, BoardControls{image1_, imageG_, imageR_, imLost_, imageWhite_, imageBlack_});

    connect(image1_, &PictureBox::MouseUp, this,
            [this](Qt::MouseButton button, int x, int y) { Image1MouseUp(button, x, y); });
    connect(image1_, &PictureBox::MouseMove, this, [this](int x, int y) { Image1MouseMove(x, y); });
    // The arrow keys belong to the board even while a button has the focus.
    for (QWidget* keyed :
         std::initializer_list<QWidget*>{image1_, button1_, button2_, button3_, button4_})
        keyed->installEventFilter(this);
    connect(imageZ_, &PictureBox::Clicked, this, [this] { ImageZClick(); });
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(timer2_, &QTimer::timeout, this, [this] { Timer2Timer(); });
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
    program_.IntroShown = false;
    closing_ = false;
    ShowGameControls(false);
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
    if (introShown_ && !closing_) {
        QPainter painter(this);
        painter.drawImage(0, 0, MainBackground());
    }
}

void TForm1::FirstPaint() {
    for (const auto& step : firstPaintSteps_)
        if (!step())
            return;
}

void TForm1::ShowGameControls(bool show) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             image1_, rxGIFAn1_, rxGIFAn2_, imageG_, imageR_, button1_, button2_, button3_,
             button4_, imageWT_, imageAn_, imageGP_, imageSt_, imLost_, imName_})
        control->setVisible(show);
    if (!show)
        return;
    view_->DrawCounterBackgrounds();
    panel_->ShowChampionScroll(program_.SettingsValues.PlayerIsMale, program_.FirstChampion.Name,
                               program_.FirstChampion.ScoreText);
    view_->ShowFreeCells(CellCount);
    imCaption_->show();
    view_->ShowScoreZeros();
    view_->ShowClock(0);
}

void TForm1::ImageZClick() {
    imageZ_->hide();
    timer3_->stop(); // the intro is never shown again
    ShowGameControls(true);
    introShown_ = true;
    program_.IntroShown = true;
    update();
    PlayClickSound();
}

void TForm1::SetNewGameEnabled(bool enabled) {
    // A disabled button would pass its focus, and with it the lit look, on to Champions.
    if (!enabled && button1_->hasFocus())
        button1_->clearFocus();
    button1_->setEnabled(enabled);
    button1_->repaint();
}

void TForm1::ResetPointer() {
    image1_->SetCursorShape(Qt::ArrowCursor);
    SetPointerPos(PointerPos() + QPoint(1, 0));
}

void TForm1::StartNewGame() {
    SetNewGameEnabled(false);
    Rng::Reseed();
    game_.PieceSet = static_cast<std::uint8_t>(Rng::Random(2) + 1);
    game_.Board.Clear();
    for (int col = 1; col <= BoardSize; ++col)
        for (int row = 1; row <= BoardSize; ++row)
            view_->DrawEmptyCell(col, row);
    image1_->Refresh();
    // Reset before the opening deal, so that a run it completes counts.
    game_.Score = 0;
    game_.ShownScore = 0;
    view_->ShowScoreZeros();
    game_.OccupiedCount = 0;
    // The new game begins before its opening deal: only a deal that fills the board of this
    // game may end it.
    game_.GameOver = false;
    DealPieces();
    selectState_ = NothingSelected;
    elapsedTime_ = 0;
    timer2_->start();
    game_.Busy = false;
}

// The turn as the player sees it: every step of the rules animated on the board.
class TForm1::AnimatedTurn : public TurnView {
public:
    explicit AnimatedTurn(TForm1& form) : f_(form) {}

    void PieceDealt(Cell cell, std::uint8_t piece) override {
        PlayResourceSound(SoundPieceDealt);
        for (int margin = 7; margin >= 0; --margin) {
            f_.view_->DrawPieceSized(cell.col, cell.row, piece, margin);
            f_.image1_->Refresh();
            Pause(30);
        }
    }
    void RunsFound(const RunMarks& runs) override {
        PlayResourceSound(SoundRunRemoved);
        const std::vector<Cell> cells = runs.Removed();
        for (int i = 1; i <= 5; ++i) {
            for (const Cell& cell : cells)
                f_.view_->DrawPieceSized(cell.col, cell.row, f_.game_.Board(cell.col, cell.row),
                                         2 * i);
            f_.image1_->Refresh();
            Pause(80);
        }
    }
    void RunsCleared(const std::vector<Cell>& cells) override {
        for (const Cell& cell : cells)
            f_.view_->DrawEmptyCell(cell.col, cell.row);
        f_.image1_->Refresh();
        f_.view_->CountScoreUp(f_.game_.Score);
        f_.view_->ShowFreeCells(CellCount - f_.game_.OccupiedCount);
    }
    void DealtPieceSettled() override {
        Pause(30);
        f_.view_->ShowFreeCells(CellCount - f_.game_.OccupiedCount);
    }
    void DealEnded() override { f_.ResetPointer(); }

private:
    TForm1& f_;
};

void TForm1::DealPieces() {
    AnimatedTurn turn(*this);
    const bool overBefore = game_.GameOver;
    DealTurn(game_, turn);
    // The end runs once, for the deal that filled the board.
    if (game_.GameOver && !overBefore)
        GameEnd();
}

bool TForm1::RemoveRunsAt(int col, int row) {
    AnimatedTurn turn(*this);
    return ::RemoveRunsAt(game_, col, row, turn);
}

void TForm1::Image1MouseUp(Qt::MouseButton, int x, int y) {
    ShowKeyCursor(false);
    int col = 0;
    int row = 0;
    if (CellAtPoint(x, y, col, row)) {
        // The keys go on from the cell last clicked.
        cursorCol_ = col;
        cursorRow_ = row;
        CellClicked(col, row);
    }
    button1_->repaint();
}

void TForm1::CellClicked(int col, int row) {
    if (game_.GameOver || game_.Busy)
        return;
    const bool occupied = game_.Board(col, row) > 1;
    if (selectState_ == NothingSelected && occupied) {
        PlayClickSound();
        selCol_ = col;
        selRow_ = row;
        selPiece_ = game_.Board(col, row);
        selectState_ = PieceSelected;
        blinkPhase_ = 1;
        timer1_->start();
        SetNewGameEnabled(false);
    } else if (selectState_ == PieceSelected && col == selCol_ && row == selRow_) {
        PlayClickSound();
        selectState_ = NothingSelected;
        timer1_->stop();
        view_->DrawEmptyCell(selCol_, selRow_); // no remains of the pulse
        view_->DrawPieceAt(selCol_, selRow_, selPiece_);
        button1_->setEnabled(true);
    } else if (selectState_ == PieceSelected && occupied) {
        PlayClickSound();
        view_->DrawEmptyCell(selCol_, selRow_); // no remains of the pulse
        view_->DrawPieceAt(selCol_, selRow_, selPiece_);
        selCol_ = col;
        selRow_ = row;
        selPiece_ = game_.Board(col, row);
        blinkPhase_ = 1;
    } else if (selectState_ == PieceSelected &&
               StraightPathFree(game_.Board, selCol_, selRow_, col, row)) {
        CarryOutMove(col, row);
    }
}

void TForm1::ShowKeyCursor(bool show) {
    keyCursorShown_ = show;
    cellFrame_->MoveToCell(cursorCol_, cursorRow_);
    cellFrame_->setVisible(show);
}

bool TForm1::BoardKey(int key) {
    int dCol = 0;
    int dRow = 0;
    switch (key) {
    case Qt::Key_Left:
        dCol = -1;
        break;
    case Qt::Key_Right:
        dCol = 1;
        break;
    case Qt::Key_Up:
        dRow = -1;
        break;
    case Qt::Key_Down:
        dRow = 1;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        break;
    default:
        return false;
    }
    if (game_.GameOver || game_.Busy)
        return true; // the board's key, refused like a click
    if (key == Qt::Key_Escape) {
        if (selectState_ == PieceSelected)
            CellClicked(selCol_, selRow_); // the same as clicking the selected piece again
    } else if (!keyCursorShown_) {
        // The first key only shows where the cursor is: nothing happens on an unseen cell.
        ShowKeyCursor(true);
    } else if (dCol != 0 || dRow != 0) {
        cursorCol_ = std::clamp(cursorCol_ + dCol, 1, BoardSize);
        cursorRow_ = std::clamp(cursorRow_ + dRow, 1, BoardSize);
        ShowKeyCursor(true);
    } else {
        CellClicked(cursorCol_, cursorRow_);
    }
    button1_->repaint();
    return true;
}

namespace {

bool PlainKey(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool ArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == image1_) {
        // Space and Enter now press a button: the frame would promise otherwise.
        ShowKeyCursor(false);
    } else if (event->type() == QEvent::FocusIn && watched == image1_) {
        // Reached by Tab: the frame shows where the keys now act.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            ShowKeyCursor(true);
    } else if (event->type() == QEvent::KeyPress && image1_->isVisible()) {
        const auto& keyEvent = *static_cast<QKeyEvent*>(event);
        if (watched == image1_ && PlainKey(keyEvent))
            return BoardKey(keyEvent.key());
        if (PlainKey(keyEvent) && ArrowKey(keyEvent.key())) {
            image1_->setFocus(Qt::OtherFocusReason);
            return BoardKey(keyEvent.key());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // With no control focused (New Game gave its focus up) the arrows still find the board.
    if (image1_->isVisible() && PlainKey(*event) && ArrowKey(event->key())) {
        image1_->setFocus(Qt::OtherFocusReason);
        BoardKey(event->key());
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::CarryOutMove(int col, int row) {
    PlayClickSound();
    SetNewGameEnabled(false);
    selectState_ = NothingSelected;
    timer1_->stop();
    view_->DrawEmptyCell(selCol_, selRow_);
    game_.Busy = true;

    view_->SlidePiece(selCol_, selRow_, col, row, selPiece_);
    game_.Busy = false;

    AnimatedTurn turn(*this);
    FinishMove(game_, {selCol_, selRow_}, {col, row}, turn);
    if (game_.GameOver)
        GameEnd();
    ResetPointer();
    button1_->setEnabled(true);
}

void TForm1::Image1MouseMove(int x, int y) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    int col = 0;
    int row = 0;
    if (game_.GameOver)
        shape = Qt::ArrowCursor;
    else if (game_.Busy)
        shape = Qt::WaitCursor;
    else if (!CellAtPoint(x, y, col, row))
        shape = Qt::ArrowCursor;
    else if (game_.Board(col, row) != 0)
        shape = Qt::PointingHandCursor;
    else if (selectState_ == PieceSelected &&
             StraightPathFree(game_.Board, selCol_, selRow_, col, row))
        shape = Qt::PointingHandCursor;
    image1_->SetCursorShape(shape);
}

void TForm1::Timer1Timer() {
    view_->DrawPieceSized(selCol_, selRow_, selPiece_, PulseMargins[blinkPhase_ - 1]);
    blinkPhase_ = blinkPhase_ % 4 + 1;
}

void TForm1::Timer2Timer() {
    elapsedTime_ += 0.5;
    const bool whole = elapsedTime_ == static_cast<double>(static_cast<long long>(elapsedTime_));
    view_->ShowClockDots(whole);
    if (whole)
        view_->ShowClock(static_cast<int>(std::min(elapsedTime_, double(MaxShownSeconds))));
    else
        imageR_->Refresh();
}

void TForm1::Timer3Timer() {
    DrawIntro(IntroMode::Tick, introTexts_, *imageZ_, *this, imageList2_, intro_);
}

void TForm1::ShowModalWindow(QWidget* window) {
    PlayClickSound();
    if (window)
        Modal::Run(window);
}

void TForm1::Button2Click() {
    if (game_.Busy)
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
    if (program_.RequestUnderWay || game_.Busy) {
        // The handler waiting for an answer, or drawing a move, still needs the window: close
        // once it is done.
        event->ignore();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    FormCloseQuery();
    FormClose();
    event->accept();
}

void TForm1::FormCloseQuery() {
    for (GifPlayer* player : {rxGIFAn1_, rxGIFAn2_}) {
        player->Stop();
        player->Clear();
    }
    closing_ = true;
    FreeBackgrounds();
}

void TForm1::FormClose() {
    WriteSettings(program_.SettingsValues);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        ApplyLanguageTexts();
    QWidget::changeEvent(event);
}

void TForm1::ApplyLanguageTexts() {
    DrawOverBackground(*imCaption_, MainBackground(),
                       PngResourceImage(LanguageIndex() == 0 ? QStringLiteral("CapENG")
                                                             : QStringLiteral("CapRUS")));
    imCaption_->update();
    const Word* captions[] = {&WNewGame, &WChampions, &WOptions, &WAbout};
    GameButton* buttons[] = {button1_, button2_, button3_, button4_};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        buttons[i]->setText(W(*captions[i]));
    imLost_->SetHint(W(WAvailableCells));
    setWindowTitle(W(WProductName));
    panel_->ApplyLanguageTexts();
}
