#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"

#include <array>
#include <cstddef>

namespace pengui
{
class BackgroundItem;
}

// Switches the pane area's background picture (the layout's background item 1) to the picture
// of the pane shown. Editor thread only.
class PaneMgrBkgItemPic : public GuiPart, public PaneMgrInterface
{
public:
    static constexpr int NBR_PANES = 1;

    // Takes the layout's background item 1.
    int init(ZDMalvarinGui& gui);
    // Pane 0's background is "bkg_57".
    int build();

    int  get_nbr_pane() const override { return NBR_PANES; }
    void show_pane(int index) override;
    // Shows the background of the shown pane; a pane without an entry leaves the picture.
    void update();
    void show_mod_bkg(bool) {}

    int get_shown_pane() const noexcept { return _shown_pane; }

private:
    std::array<int, NBR_PANES> _bkg_pic_arr{-1};
    pengui::BackgroundItem*    _item_ptr   = nullptr;  // not owned
    int                        _shown_pane = -1;
};
