#pragma once
// The World Top Ten view: the ten best results of this game or of its Android edition, with
// the number of all results sent. Created when opened, freed when closed.

#include "ui/dialog_base.h"

class PictureBox;
class ServiceSession;
class TZarnSuperButton;
struct ProgramState;

class TFormServerRead : public DialogBase {
    Q_OBJECT
public:
    TFormServerRead(ProgramState& program, ServiceSession& session, QWidget* parent = nullptr);

    PictureBox* Image2() const { return image2_; }
    TZarnSuperButton* Button1() const { return button1_; }

    // Icon boxes in the picture (the pointer's hot areas, edges included).
    static QRect WindowsIconBox() { return {73, 274, 33, 33}; }
    static QRect AndroidIconBox() { return {345, 274, 33, 33}; }

    void FormShow() override;
    // Reads the chosen table and its count and paints the whole view.
    void PaintView();
    void Image2MouseDown(Qt::MouseButton button, int x, int y);
    void Image2MouseMove(int x, int y);

private:
    // The icon of the table not shown lies under the point.
    bool OverOtherIcon(int x, int y) const;

    ProgramState& program_;
    ServiceSession& session_;
    PictureBox* image2_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
};
