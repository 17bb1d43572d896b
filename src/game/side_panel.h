#pragma once
// The main window's side panel: the champion scroll with its animated figure, the side icons,
// the account lamp, and the icon clicks that need no window of their own.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class GifPlayer;
class PictureBox;
class TForm1;
struct ProgramState;

struct SidePanelControls {
    PictureBox* ImName = nullptr;
    PictureBox* ImageWT = nullptr;
    PictureBox* ImageAn = nullptr;
    PictureBox* ImageGP = nullptr;
    PictureBox* ImageSt = nullptr;
    PictureBox* ImageHp = nullptr;
    PictureBox* ImAc = nullptr;
    GifPlayer* RxGIFAn1 = nullptr; // male figure
    GifPlayer* RxGIFAn2 = nullptr; // female figure

    static SidePanelControls Of(const TForm1& form);
};

class SidePanel : public QObject {
    Q_OBJECT
public:
    static constexpr int ScrollNameWidth = 100;
    static constexpr int ScrollFontHeight = 20;

    // Loads the two figures and connects the icons' clicks to the handlers below.
    SidePanel(const SidePanelControls& controls, ProgramState& program, QObject* parent = nullptr);

    // From the path list at start-up; empty means none.
    void SetLinks(const QString& downloadLink, const QString& storeLink);
    QString DownloadLink() const { return downloadLink_; }
    QString StoreLink() const { return storeLink_; }

    // Sources of values held elsewhere (settings, club state).
    void SetWorldTopTenOpen(std::function<bool()> source) { worldTopTenOpen_ = std::move(source); }
    void SetClubState(std::function<std::uint8_t()> source) { clubState_ = std::move(source); }
    // Windows of their own, opened modally by the icons.
    void SetWorldTopTenCommand(std::function<void()> command) {
        openWorldTopTen_ = std::move(command);
    }
    void SetStatisticsCommand(std::function<void()> command) {
        openStatistics_ = std::move(command);
    }
    void SetAccountCommand(std::function<void()> command) { openAccount_ = std::move(command); }

    void ShowChampionScroll(bool playerIsMale, const QString& name, const QString& scoreText);
    void ShowAccountLamp(std::uint8_t clubState);
    // The font height at which the scroll shows the name within 100 pixels.
    int ScrollNameHeight(const QString& name) const;

    void ImageWTClick();
    void ImageAnClick();
    void ImageGPClick();
    void ImageStClick();
    void ImageHpClick();
    void ImAcClick();
    void ImNameClick() {}

    // The file name the save dialog proposes for a download link.
    static QString DownloadFileName(const QString& link);
    // The save dialog's filter for a download link: "E|*.E|" with E after the last ".".
    static QString DownloadFilter(const QString& link);

private:
    SidePanelControls c_;
    ProgramState& program_;
    QString downloadLink_;
    QString storeLink_;
    std::function<bool()> worldTopTenOpen_;
    std::function<std::uint8_t()> clubState_;
    std::function<void()> openWorldTopTen_;
    std::function<void()> openStatistics_;
    std::function<void()> openAccount_;
};
