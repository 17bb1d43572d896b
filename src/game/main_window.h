#pragma once
// The main window: the board, the counters, the side panel's controls and the intro screen.
// The board controller plays on the board, the course of a game runs New Game and the end of
// a game, and the window shows what they ask for.

#include "game/intro.h"
#include "platform/gif_player.h"
#include "state/program_state.h"
#include "ui/skinned_button.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class BoardController;
class GameCourse;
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
    // The windows below are asked for each time they are shown, so they can be made when
    // first needed.
    // The name entry window the end of a game shows when a result enters the champions.
    void SetNameWindow(std::function<TFormName*()> window) { nameWindow_ = std::move(window); }
    // Windows that Button2..Button4 show modally.
    using WindowSource = std::function<QWidget*()>;
    void SetChampionsWindow(WindowSource window) { championsWindow_ = std::move(window); }
    void SetOptionsWindow(WindowSource window) { optionsWindow_ = std::move(window); }
    void SetAboutWindow(WindowSource window) { aboutWindow_ = std::move(window); }

    // Controls.
    PictureBox* Image1() const { return image1_; }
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
    QTimer* Timer3() const { return timer3_; }
    BoardController& BoardControl() { return *board_; }
    SidePanel& Panel() { return *panel_; }
    ProgramState& Program() { return program_; }
    bool IntroShown() const { return introShown_; }

    // Handlers.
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    class CourseWindow;

    void CreateControls();
    void FormCreate();
    void FirstPaint();
    void FormCloseQuery();
    void FormClose();
    void ShowGameControls(bool show);
    void ShowModalWindow(const WindowSource& window);
    // Texts and pictures that follow the language.
    void ApplyLanguageTexts();
    // The title picture of the language over the background.
    void DrawCaption();

    ProgramState& program_;
    std::unique_ptr<BoardController> board_;
    std::unique_ptr<SidePanel> panel_;
    std::unique_ptr<CourseWindow> courseWindow_;
    std::unique_ptr<GameCourse> course_;
    IntroState intro_;
    IntroTexts introTexts_;

    bool introShown_ = false;
    bool closing_ = false;
    bool firstPaint_ = false;
    bool boardDecoded_ = false;

    PictureBox* image1_ = nullptr;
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
    QTimer* timer3_ = nullptr;
    QImage imageList2_;

    std::vector<std::function<bool()>> firstPaintSteps_;
    std::function<TFormName*()> nameWindow_;
    WindowSource championsWindow_;
    WindowSource optionsWindow_;
    WindowSource aboutWindow_;
};
