/*
 * Cuts the editor window into two trees of splits, one for the background pictures and one for the
 * areas that hold controls. init stores the editor and build dereferences it, so init has to come
 * first. In each tree the inner splits are filled before the ones that contain them, and split 0,
 * the root, is filled last. All nodes are elements of the object's own arrays.
 */
#include "editor/ZdmGuiLayout.h"

#include "editor/GuiConstants.h"
#include "editor/ZDMalvarinGui.h"

int ZdmGuiLayout::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    return 0;
}

int ZdmGuiLayout::build()
{
    using G                                    = GuiConstants;
    constexpr int        VERTICAL              = pengui::SPTreeSplit::VERTICAL;
    constexpr int        HORIZONTAL            = pengui::SPTreeSplit::HORIZONTAL;
    const ZDMalvarinGui& gui                   = *use_gui();
    const char* const    bkg_name_arr[NBR_BKI] = {"bkg_56", "bkg_57", "bkg_58", "bkg_59"};
    for (int k = 0; k < NBR_BKI; ++k) { use_bki(k).set_picture(gui.get_pic(bkg_name_arr[k])); }

    // The pane background (250 high) reaches below the top of the keyboard's controls (242).
    use_bks(3).set_type(VERTICAL);
    use_bks(3).push_back(use_bki(1), G::BS_H_BRWSR);
    use_bks(3).push_back(use_bki(2), G::BS_H_KBD);
    use_bks(2).set_type(HORIZONTAL);
    use_bks(2).push_back(use_bks(3), G::BS_W_BTM_LEFT);
    use_bks(2).push_back(use_bki(3), G::BS_W_BTM_RIGHT);
    use_bks(0).set_type(VERTICAL);
    use_bks(0).push_back(use_bki(0), G::BS_H_TOP);
    use_bks(0).push_back(use_bks(2), G::BS_H_BTM);

    use_cgs(1).set_type(HORIZONTAL);
    use_cgs(1).push_back(use_cgi(0), G::CG_W_TEMPO);
    use_cgs(1).push_back(use_cgi(1), G::CG_W_MASTER);
    // The pane manager fills the pane area.
    use_cgs(5).set_type(HORIZONTAL);
    use_cgs(3).set_type(VERTICAL);
    // Split 5 has no children at this point. It goes in with its own height, so the pane area is
    // reserved above the item 4 area whatever is put into it later.
    use_cgs(3).push_back(use_cgs(5), G::CG_H_BROWSER_PANE);
    use_cgs(3).push_back(use_cgi(4), G::CG_H_KBD);
    use_cgs(4).set_type(VERTICAL);
    use_cgs(4).push_back(use_cgi(2), G::CG_H_CONFIG);
    use_cgs(4).push_back(use_cgi(3), G::CG_H_MALVARIN);
    use_cgs(2).set_type(HORIZONTAL);
    use_cgs(2).push_back(use_cgs(3), G::CG_W_KBD);
    use_cgs(2).push_back(use_cgs(4), G::CG_W_CONFIG);
    use_cgs(0).set_type(VERTICAL);
    use_cgs(0).push_back(use_cgs(1), G::CG_H_ROOT_TOP);
    use_cgs(0).push_back(use_cgs(2), G::CG_H_ROOT_BTM);
    return 0;
}
