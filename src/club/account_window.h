#pragma once
// The club's account window: a status icon, the club's title and six tabs, each a picture
// painted from the club values in memory with a few controls on top. The window reads what
// the tabs show when it opens; the caller reads the club state after it closed.

#include "ui/dialog_base.h"

#include <QImage>

#include <array>
#include <cstdint>

class AboutMeTab;
class AccountTab;
class ChairmanTab;
class ClubTab;
class PictureBox;
class QTabWidget;
class ResultsTab;
class ServiceSession;
class TopTenTab;
class TZarnSuperButton;
class ZarnsTab;
struct ProgramState;

class TFAcc1 : public DialogBase {
    Q_OBJECT
public:
    // Tabs as the page control counts them, from 1.
    enum Tab : int {
        TabAccount = 1,
        TabResults = 2,
        TabTopTen = 3,
        TabZarns = 4,
        TabAboutMe = 5,
        TabChairman = 6,
    };
    static constexpr int TabCount = 6;

    // Reads the club's top ten, the member's record, the member count and both profiles; the
    // window deletes itself when closed.
    TFAcc1(ProgramState& program, ServiceSession& session, QWidget* parent = nullptr);
    ~TFAcc1() override;

    PictureBox* ImageIco() const { return imageIco_; }
    PictureBox* ImageCap() const { return imageCap_; }
    QTabWidget* PageControl1() const { return pageControl1_; }
    TZarnSuperButton* ButtonOk() const { return buttonOk_; }
    AccountTab* TabSheet1() const { return tabSheet1_; }
    ResultsTab* TabSheet2() const { return tabSheet2_; }
    TopTenTab* TabSheet3() const { return tabSheet3_; }
    ZarnsTab* TabSheet4() const { return tabSheet4_; }
    AboutMeTab* TabSheet5() const { return tabSheet5_; }
    ChairmanTab* TabSheet6() const { return tabSheet6_; }
    // A tab (1..6) and the picture that fills it.
    ClubTab* TabSheet(int tab) const;
    PictureBox* ImageN(int tab) const;

    // Status icon with the lamp of the club state (red 1, yellow 2, green 3).
    void ShowStatusIcon(std::uint8_t clubState);

    void FormShow() override;
    void TabSheet4Show() { ShowTab(TabZarns); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void AddTab(ClubTab* tab);
    void FitPagesToPictures();
    void ApplyCaptions();
    void DrawTitleStrip();
    // Starts the tab's animation, then paints it from memory.
    void ShowTab(int tab);

    ProgramState& program_;
    ServiceSession& session_;
    QImage background_;

    PictureBox* imageIco_ = nullptr;
    PictureBox* imageCap_ = nullptr;
    QTabWidget* pageControl1_ = nullptr;
    TZarnSuperButton* buttonOk_ = nullptr;
    AccountTab* tabSheet1_ = nullptr;
    ResultsTab* tabSheet2_ = nullptr;
    TopTenTab* tabSheet3_ = nullptr;
    ZarnsTab* tabSheet4_ = nullptr;
    AboutMeTab* tabSheet5_ = nullptr;
    ChairmanTab* tabSheet6_ = nullptr;
    std::array<ClubTab*, TabCount> tabs_{};
};
