#pragma once
// The main window's side panel: the champion scroll with its animated figure, the side icons,
// the account lamp, and the icon clicks that need no window of their own.

#include <QObject>
#include <QString>

#include <cstdint>

class GifPlayer;
class PictureBox;
struct ProgramState;
class ServiceSession;
struct GameState;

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
};

class SidePanel : public QObject {
    Q_OBJECT
public:
    static constexpr int ScrollNameWidth = 100;
    static constexpr int ScrollFontHeight = 20;

    // Loads the two figures and connects the icons' clicks to the handlers below.
    // game: the board's state; while it is busy (a move, a deal, a removal) clicks on the
    // icons are ignored.
    SidePanel(const SidePanelControls& controls, ProgramState& program, ServiceSession& session,
              const GameState* game = nullptr, QObject* parent = nullptr);

    // From the path list at start-up; empty means none.
    void SetLinks(const QString& downloadLink, const QString& storeLink);
    QString DownloadLink() const { return downloadLink_; }
    QString StoreLink() const { return storeLink_; }

    void ShowChampionScroll(bool playerIsMale, const QString& name, const QString& scoreText);
    void ShowAccountLamp(std::uint8_t clubState);
    // The icons' hints in the current language.
    void ApplyLanguageTexts();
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
    ServiceSession& session_;
    const GameState* game_ = nullptr;
    QString downloadLink_;
    QString storeLink_;
};
