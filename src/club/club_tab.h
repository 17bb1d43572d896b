#pragma once
// One tab of the account window: a page filled by a picture painted from the club values in
// memory, with the tab's controls on top of it. Showing a tab asks nothing of the services.

#include <QWidget>

class PictureBox;
class ServiceSession;
class TZarnSuperButton;
struct ProgramState;

class ClubTab : public QWidget {
    Q_OBJECT
public:
    // The picture that fills the page; the controls' positions are relative to it.
    PictureBox* Image() const { return image_; }
    // Run when the tab is shown, before it is painted (e.g. to start the tab's animation).
    virtual void Shown() {}

public slots:
    // Paints the picture and sets the controls from the club values.
    virtual void refresh() = 0;

protected:
    ClubTab(ProgramState& program, ServiceSession& session);

    // The tabs' small refresh button: a circular-arrow picture at the foot of the face, no
    // caption, usable in every state.
    TZarnSuperButton* AddRefreshButton(int x, int y);

    ProgramState& program_;
    ServiceSession& session_;

private:
    PictureBox* image_;
};
