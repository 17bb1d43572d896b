#pragma once
// The main window: the board, the counters, the side panel's controls and the intro screen;
// board clicks become selections and moves, and the rules run animated.

#include "core/rules.h"
#include "game/board_view.h"
#include "game/intro.h"
#include "platform/gif_player.h"
#include "state/program_state.h"
#include "ui/skinned_button.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CellFrame;
class PictureBox;
class ServiceSession;
class SidePanel;
class TFormName;
class QTimer;

// The command buttons of the main window.
using GameButton = TZarnSuperButton;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(ProgramState& program, ServiceSession& session, QWidget* parent = nullptr);
    ~TForm1() override;

    // Steps of the first paint after the intro is drawn, run in the order added. A step that
    // returns false ends the start-up there (e.g. the champions file failed its test).
    void AddFirstPaintStep(std::function<bool()> step);
    // Replaces the end of a game when a deal fills the board (for tests of the board alone).
    void SetGameEndHandler(std::function<void()> handler) { onGameEnd_ = std::move(handler); }
    // The name entry window the end of a game shows when a result enters the champions.
    void SetNameWindow(TFormName* window) { nameWindow_ = window; }
    // Windows that Button2..Button4 show modally.
    void SetChampionsWindow(QWidget* window) { championsWindow_ = window; }
    void SetOptionsWindow(QWidget* window) { optionsWindow_ = window; }
    void SetAboutWindow(QWidget* window) { aboutWindow_ = window; }

    // Controls.
    PictureBox* Image1() const { return image1_; }
    PictureBox* ImageBlack() const { return imageBlack_; }
    PictureBox* ImageWhite() const { return imageWhite_; }
    PictureBox* ImageG() const { return imageG_; }
    PictureBox* ImageR() const { return imageR_; }
    PictureBox* ImCaption() const { return imCaption_; }
    PictureBox* ImLost() const { return imLost_; }
    PictureBox* ImName() const { return imName_; }
    PictureBox* ImageWT() const { return imageWT_; }
    PictureBox* ImageAn() const { return imageAn_; }
    PictureBox* ImageSt() const { return imageSt_; }
    PictureBox* ImAc() const { return imAc_; }
    PictureBox* ImageGP() const { return imageGP_; }
    PictureBox* ImageHp() const { return imageHp_; }
    PictureBox* ImageZ() const { return imageZ_; }
    GifPlayer* RxGIFAn1() const { return rxGIFAn1_; }
    GifPlayer* RxGIFAn2() const { return rxGIFAn2_; }
    GameButton* Button1() const { return button1_; }
    GameButton* Button2() const { return button2_; }
    GameButton* Button3() const { return button3_; }
    GameButton* Button4() const { return button4_; }
    QTimer* Timer1() const { return timer1_; }
    QTimer* Timer2() const { return timer2_; }
    QTimer* Timer3() const { return timer3_; }
    const QImage& ImageList2() const { return imageList2_; }
    BoardView& View() { return *view_; }
    ProgramState& Program() { return program_; }
    SidePanel& Panel() { return *panel_; }

    // Game and selection state.
    GameState& Game() { return game_; }
    const GameState& Game() const { return game_; }
    // Whether a piece is selected: 1 none, 2 one (it pulses).
    enum SelectStateValue : int { NothingSelected = 1, PieceSelected = 2 };
    int SelectState() const { return selectState_; }
    Cell Selected() const { return {selCol_, selRow_}; }
    int SelPiece() const { return selPiece_; }
    int BlinkPhase() const { return blinkPhase_; }
    bool IntroShown() const { return introShown_; }
    double ElapsedTime() const { return elapsedTime_; }
    IntroState& Intro() { return intro_; }
    // The keyboard's cell cursor: where it is, and whether it is shown.
    Cell KeyCursor() const { return {cursorCol_, cursorRow_}; }
    bool KeyCursorShown() const { return keyCursorShown_; }
    CellFrame* KeyCursorFrame() const { return cellFrame_; }

    // The rules, animated.
    void StartNewGame();
    void DealPieces();
    bool RemoveRunsAt(int col, int row);

    void ShowGameControls(bool show);

    // Handlers.
    void Image1MouseUp(Qt::MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    // A key on the board: arrows move the cell cursor, Space and Enter click its cell, Escape
    // drops the selection. Returns whether the key was the board's.
    bool BoardKey(int key);
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void ImageZClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class AnimatedTurn;

    void CreateControls();
    void FormCreate();
    void FirstPaint();
    void FormCloseQuery();
    void FormClose();
    // What a click on a cell does, from the mouse and from the keyboard alike.
    void CellClicked(int col, int row);
    void CarryOutMove(int col, int row);
    void ShowKeyCursor(bool show);
    void SetNewGameEnabled(bool enabled);
    void ResetPointer();
    void ShowModalWindow(QWidget* window);
    // Texts and pictures that follow the language.
    void ApplyLanguageTexts();
    // The course of a game (course_of_game.cpp).
    void GameEnd();
    bool RecordRatedStart();
    void RecordRatedEnd();
    bool EnterChampions(std::int32_t score);
    void OfferWorldTopTen(std::int32_t score);

    ProgramState& program_;
    ServiceSession& session_;
    GameState game_;
    std::unique_ptr<BoardView> view_;
    std::unique_ptr<SidePanel> panel_;
    IntroState intro_;
    IntroTexts introTexts_;

    SelectStateValue selectState_ = NothingSelected;
    int selCol_ = 1;
    int selRow_ = 1;
    int selPiece_ = 0;
    int blinkPhase_ = 1;
    bool introShown_ = false;
    bool closing_ = false;
    bool firstPaint_ = false;
    double elapsedTime_ = 0;
    int cursorCol_ = 1;
    int cursorRow_ = 1;
    bool keyCursorShown_ = false;

    PictureBox* image1_ = nullptr;
    CellFrame* cellFrame_ = nullptr;
    PictureBox* imageBlack_ = nullptr;
    PictureBox* imageWhite_ = nullptr;
    PictureBox* imageG_ = nullptr;
    PictureBox* imageR_ = nullptr;
    PictureBox* imCaption_ = nullptr;
    PictureBox* imLost_ = nullptr;
    PictureBox* imName_ = nullptr;
    PictureBox* imageWT_ = nullptr;
    PictureBox* imageAn_ = nullptr;
    PictureBox* imageSt_ = nullptr;
    PictureBox* imAc_ = nullptr;
    PictureBox* imageGP_ = nullptr;
    PictureBox* imageHp_ = nullptr;
    PictureBox* imageZ_ = nullptr;
    GifPlayer* rxGIFAn1_ = nullptr;
    GifPlayer* rxGIFAn2_ = nullptr;
    GameButton* button1_ = nullptr;
    GameButton* button2_ = nullptr;
    GameButton* button3_ = nullptr;
    GameButton* button4_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    QTimer* timer3_ = nullptr;
    QImage imageList2_;

    std::vector<std::function<bool()>> firstPaintSteps_;
    std::function<void()> onGameEnd_;
    TFormName* nameWindow_ = nullptr;
    QWidget* championsWindow_ = nullptr;
    QWidget* optionsWindow_ = nullptr;
    QWidget* aboutWindow_ = nullptr;
};
