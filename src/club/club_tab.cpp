/*
 * Gives each club tab a full-size picture set in the tab font, and a shared factory for the small
 * glyph-only refresh button.
 */
#include "club/club_tab.h"

#include "club/tab_drawing.h"
#include "platform/picture_box.h"
#include "ui/media.h"
#include "ui/skinned_button.h"
#include "ui/words.h"

ClubTab::ClubTab(ProgramState& program, ServiceSession& session)
    : program_(program), session_(session), image_(new PictureBox(this)) {
    image_->setGeometry(0, 0, TabPictureWidth, TabPictureHeight);
    // The picture gets its full-page canvas here, before any tab paints on it.
    image_->EnsurePicture(TabPictureWidth, TabPictureHeight);
    SetTabFont(image_->GetCanvas(), 20);
}

TZarnSuperButton* ClubTab::AddRefreshButton(int x, int y) {
    TZarnSuperButton* button = MakeButton(this, {x, y, 54, 45}, RedAlwaysOnSkin, 16);
    button->SetGlyph(LoadPngResource(QStringLiteral("Refresh24")).ToImage());
    button->SetLayout(TButtonLayout::blGlyphBottom);
    button->setToolTip(W(WRefresh));
    return button;
}
