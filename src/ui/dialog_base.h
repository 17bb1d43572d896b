#pragma once
// What every modal window of the program shares: fixed client size, window flags, centring on
// the main window, the dialog background, a skinned "Ok", Escape, the show/close hooks, and a
// close that waits while a request is under way.

#include <QDialog>

class TZarnSuperButton;
struct ProgramState;

class DialogBase : public QDialog {
    Q_OBJECT
public:
    enum class Background {
        None,      // the platform's plain dialog colour
        AtOrigin,  // the shared dialog background drawn from the top-left corner
        Stretched, // the shared dialog background stretched over the client area
    };
    struct Style {
        Background background = Background::AtOrigin;
        bool closeButton = true;     // system menu and close button on the border
        bool escapeCloses = true;    // Escape anywhere in the window closes it
        bool centreOnScreen = false; // centred on the desktop instead of the main window
    };

    // The window every dialog is centred on; the main window registers itself.
    static void SetMainWindow(QWidget* window);
    static QWidget* MainWindow();

    // Run when the window is shown, before it appears; then it is centred.
    virtual void FormShow() {}
    // Run when the window closes.
    virtual void FormClose() {}
    // The skinned "Ok": click sound, close.
    virtual void OkClick();

protected:
    DialogBase(QWidget* parent, int clientWidth, int clientHeight, Style style);
    DialogBase(QWidget* parent, int clientWidth, int clientHeight)
        : DialogBase(parent, clientWidth, clientHeight, Style{}) {}

    // A navy skinned "Ok" at geometry, clicked through OkClick.
    TZarnSuperButton* AddOkButton(const QRect& geometry);
    // Centres the window on the main window (or the desktop, as its style says).
    void CentreOnMainWindow();
    // A close asked for while one of the program's requests waits for its answer is carried
    // out once the answer is in: the handler waiting for it still needs the window.
    void CloseAfterRequests(const ProgramState& program);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Style style_;
    const ProgramState* requestsOf_ = nullptr;
};
