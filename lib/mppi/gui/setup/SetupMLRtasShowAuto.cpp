/*
 * Keeps one yes/no choice in the user's key store and mirrors it on the top layer of the parameter
 * controls. Writing goes through set_mode(), which stores first and then applies. Reading goes
 * through get_mode(), which falls back on set_mode() when it finds no usable value, so even a read
 * can touch the controls and need an initialised setup manager.
 */
#include "mppi/gui/setup/SetupMLRtasShowAuto.h"

#include "basic/fnc.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/core/iface/PluginInfo.h"
#include "mppi/gui/setup/SetupMgr.h"
#include "pengui/menu/MenuItem.h"
#include "sys/PersistentKeyList.h"

namespace mppi
{

const char SetupMLRtasShowAuto::RTAS_SHOW_AUTO_KEY_0[] = "RTAS show automation";
const char SetupMLRtasShowAuto::RTAS_SHOW_AUTO_YES_0[] = "Yes";
const char SetupMLRtasShowAuto::RTAS_SHOW_AUTO_NO_0[]  = "No";

SetupMLRtasShowAuto::SetupMLRtasShowAuto()
    : _key_path("Vantrel/" + PluginInfo::use_instance().plugin_name())
{
}

bool SetupMLRtasShowAuto::get_mode()
{
    std::string val;
    // Starts as a failure, so that an exception from the store and a non-zero result of get_key()
    // end in the same repair.
    int         ret = -1;
    try
    {
        sys::PersistentKeyList key_list(_key_path, true);
        ret = key_list.get_key(RTAS_SHOW_AUTO_KEY_0, val);
    }
    catch (...)
    {
        ret = -1;
    }
    if (ret == 0)
    {
        if (basic::strcmp_ci(val.c_str(), RTAS_SHOW_AUTO_NO_0)) { return false; }
        if (basic::strcmp_ci(val.c_str(), RTAS_SHOW_AUTO_YES_0)) { return true; }
    }
    set_mode(true);
    return true;
}

void SetupMLRtasShowAuto::set_mode(bool flag)
{
    try
    {
        sys::PersistentKeyList key_list(_key_path, true);
        key_list.set_key(RTAS_SHOW_AUTO_KEY_0, flag ? RTAS_SHOW_AUTO_YES_0 : RTAS_SHOW_AUTO_NO_0);
    }
    catch (...)
    {
        // The key store is out of reach: the controls still follow the choice.
    }
    apply(flag);
}

void SetupMLRtasShowAuto::apply(bool flag)
{
    SetupMgr&        mgr    = use_setup_mgr();
    MetaControlList& mcl    = mgr.use_mcl();
    DspInterface*    dsp_ptr = mgr.use_gui().get_dsp();
    const int        nbr    = (dsp_ptr != nullptr) ? dsp_ptr->get_nbr_param() : 0;
    // Without a DSP part nbr is 0 and nothing is touched. With 10 parameters and a list of 8,
    // entries 0 to 7 are visited.
    for (int i = 0; i < nbr && i < int(mcl.size()); ++i)
    {
        pengui::ControlInterface* ctrl_ptr = mcl[i].use_control();
        if (ctrl_ptr == nullptr) { continue; }
        ctrl_ptr->enable_top_layer(flag);
        ctrl_ptr->refresh_display();
    }
}

int SetupMLRtasShowAuto::do_act()
{
    pengui::MenuItem* item_ptr = use_item();
    if (item_ptr == nullptr) { return 0; }
    // Reverses the check mark, not the stored text, so update() must have set the mark before the
    // menu popped up.
    const bool flag = !item_ptr->is_checked();
    set_mode(flag);
    item_ptr->set_check(flag);
    return 0;
}

void SetupMLRtasShowAuto::update()
{
    const bool        flag     = get_mode();
    pengui::MenuItem* item_ptr = use_item();
    if (item_ptr != nullptr) { item_ptr->set_check(flag); }
    // get_mode() applies the choice only when it repairs the value; a valid one reaches the
    // controls through this call.
    set_mode(flag);
}

void SetupMLRtasShowAuto::update_gui() { set_mode(get_mode()); }

}  // namespace mppi
