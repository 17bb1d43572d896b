#pragma once
// The statistics window: the counters the statistics service keeps for this game, and the
// "I like this game!" button. Created each time it is opened and destroyed when closed.

#include "platform/canvas.h"
#include "ui/dialog_base.h"

#include <QFrame>
#include <QString>

#include <array>

class PictureBox;
class QLabel;
class ServiceSession;
class TZarnSuperButton;
struct ProgramState;

// The two-column table of the window: texts over gradient cells, owner-drawn. Rows count from
// 1 to 15, columns from 0; every row is 24 pixels high plus one pixel of grid line.
class TStatGrid : public QFrame {
    Q_OBJECT
public:
    static constexpr int ColCount = 2;
    static constexpr int RowCount = 15;
    static constexpr int DefaultColWidth = 198;
    static constexpr int DefaultRowHeight = 24;
    static constexpr int GridLineWidth = 1;

    explicit TStatGrid(QWidget* parent = nullptr);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // Empties every cell of the column.
    void ClearColumn(int col);
    // The cells' texts are bold in this family.
    void SetCellFontFamily(const QString& family);

    // A cell's rectangle in the coordinates of the area inside the border.
    static QRect CellRect(int col, int row);
    // The colour at the top of a row's cells; they fade to white at the bottom.
    static QColor RowColor(int row);

    // Paints one cell onto the canvas of the area inside the border.
    void SGDrawCell(int col, int row, const QRect& rect, Canvas& canvas) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::array<QString, RowCount>, ColCount> cells_;
    // The designed size: the longest Russian caption of column 0 still ends before column 1.
    CanvasFont cellFont_{QStringLiteral("Tahoma"), 15, true};
};

class TFStat : public DialogBase {
    Q_OBJECT
public:
    TFStat(ProgramState& program, ServiceSession& session, QWidget* parent = nullptr);

    PictureBox* Image1() const { return image1_; }
    PictureBox* Image2() const { return image2_; }
    TStatGrid* SG() const { return sg_; }
    QLabel* Label1() const { return label1_; }
    TZarnSuperButton* Button1() const { return button1_; }
    TZarnSuperButton* Button2() const { return button2_; }

    // The grid's text at column 0 or 1, row 1 to 15.
    QString Cell(int col, int row) const;

    void FormShow() override;
    void Button2Click();

private:
    void DrawTitle();

    ProgramState& program_;
    ServiceSession& session_;
    PictureBox* image1_ = nullptr;
    PictureBox* image2_ = nullptr;
    TStatGrid* sg_ = nullptr;
    QLabel* label1_ = nullptr;
    TZarnSuperButton* button2_ = nullptr;
    TZarnSuperButton* button1_ = nullptr;
};
