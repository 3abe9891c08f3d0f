/*
 * Maps a pane index to a picture index through a small table and puts that picture on one
 * background item. init fetches the item, build fills the table, and show_pane ignores a repeated
 * index before update swaps the picture.
 */
#include "editor/PaneMgrBkgItemPic.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiLayout.h"

int PaneMgrBkgItemPic::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _item_ptr = &gui.use_gui_layout().use_bki(1);
    return 0;
}

int PaneMgrBkgItemPic::build()
{
    _bkg_pic_arr[0] = use_gui()->get_pic_index("bkg_57");
    return 0;
}

void PaneMgrBkgItemPic::show_pane(int index)
{
    if (index == _shown_pane) { return; }
    _shown_pane = index;
    update();
}

void PaneMgrBkgItemPic::update()
{
    // Only pane 0 has a background in this edition: reading past the table would show garbage.
    if (_item_ptr == nullptr || _shown_pane < 0 || _shown_pane >= NBR_PANES) { return; }
    const int pic = _bkg_pic_arr[size_t(_shown_pane)];
    // A picture index still at -1 leaves the old picture in place.
    if (pic < 0 || pic >= use_gui()->get_nbr_pic()) { return; }
    _item_ptr->set_picture(use_gui()->get_pic(long(pic)));
    _item_ptr->invalidate();
}
