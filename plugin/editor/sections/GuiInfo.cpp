/*
 * Connects the setup push button to a setup menu and adds entries for audio quality, sample
 * directory and the Malvarin settings to it. init() links the entries to the DSP and background
 * parts, build() places the button, and post_build() hands that button to the menu manager, then
 * appends the entries. update_menu_items() later brings the check mark in line with the DSP part.
 */
#include "editor/sections/GuiInfo.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"
#include "engine/ZDMalvarinDsp.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "pengui/win/CtrlGroupItem.h"

#include <typeinfo>

int GuiInfo::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _quality_listener.set_dsp(use_zdm_dsp());
    _quality_item.set_listener(_quality_listener);
    _quality_item.set_label("High-Quality");
    _sample_dir_listener.set_bkg(use_zdm_bkg());
    _sample_dir_item.set_listener(_sample_dir_listener);
    _sample_dir_item.set_label("Select sample directory...");
    return 0;
}

int GuiInfo::build()
{
    ZDMalvarinGui& gui = *use_gui();
    gui.use_ctrl_setup().setup_pb_108(_setup_pb);
    _setup_pb.set_rel_coord(pengui::Coord2D(SETUP_PB_X, SETUP_PB_Y));
    gui.use_gui_layout().use_cgi(CGI_SETUP).push_back(_setup_pb);
    return 0;
}

int GuiInfo::post_build()
{
    ZDMalvarinGui& gui = *use_gui();
    const int      ret = _setup_mgr.init(gui, gui.use_mcl(), _setup_pb, _jump, UPDATES_FLAG);
    // A failed manager init returns here, before any entry is appended to a menu that was not
    // built.
    if (ret != 0) { return ret; }
    _setup_mgr.add_menu_entry(_extra_delim);
    _setup_mgr.add_menu_entry(_quality_item);
    _setup_mgr.add_menu_entry(_sample_dir_item);
    _setup_mgr.add_menu_entry(gui.use_malvarin_menu_list());
    return 0;
}

void GuiInfo::restore()
{
    _setup_mgr.remove_menu_entry(_extra_delim);
    _setup_mgr.remove_menu_entry(_quality_item);
}

void GuiInfo::update_menu_items()
{
    // Read without a lock: the factor is an atomic word.
    const bool hq_flag = use_zdm_dsp().get_ovrspl() >= 2;
    _quality_item.set_check(hq_flag);
}

ZDMalvarinDsp& GuiInfo::use_zdm_dsp() const
{
    const ZDMalvarinGui* gui_ptr = use_gui();
    // A missing DSP part throws the same exception as the reference cast below does for one of
    // another type, so callers handle a single failure.
    if (gui_ptr == nullptr || gui_ptr->get_dsp() == nullptr) { throw std::bad_cast(); }
    return dynamic_cast<ZDMalvarinDsp&>(*gui_ptr->get_dsp());
}

ZDMalvarinBkg& GuiInfo::use_zdm_bkg() const
{
    mppi::BkgInterface* bkg_ptr = use_zdm_dsp().get_bkg();
    if (bkg_ptr == nullptr) { throw std::bad_cast(); }
    return dynamic_cast<ZDMalvarinBkg&>(*bkg_ptr);
}
