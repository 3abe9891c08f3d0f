/*
 * Offers the MIDI sources in a popup menu and keeps the slot in step with its source parameter.
 * The constructor builds the menu once; custom event 0 opens it, and a chosen entry calls back
 * through its listener into select_src, which sends a normalized value to the command sink.
 * Changes of the parameter arrive in change_num_val, which turns the value back into a source
 * number for the check mark and the text. The entry listeners keep a pointer to this object, so it
 * must outlive its menu.
 */
#include "editor/panes/midi/MPCSrcCtrlListener.h"

#include "editor/panes/midi/MenuPopUp.h"

#include "basic/fnc.h"
#include "mppi/gui/panel/MCParamMgr.h"
#include "mppi/hp/HPGuiCmdInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/TextBox.h"

namespace
{

constexpr char TITLE_0[] = "MIDI Source";

}  // namespace

int MPCSrcMenuListener::do_act()
{
    if (_owner_ptr != nullptr) { _owner_ptr->select_src(_src); }
    return 0;
}

MPCSrcCtrlListener::MPCSrcCtrlListener() { build_menu(); }

const char* MPCSrcCtrlListener::get_src_name(int src) noexcept
{
    // The range test guards the table read below; -1 is the ordinary value for no source.
    if (src < 0 || src >= mppi::MPCMidiSrcType::SrcType_NBR_ELT) { return "Not connected"; }
    return mppi::MPCMidiSrcType::_long_name_0_arr[src];
}

void MPCSrcCtrlListener::build_menu()
{
    _menu.clear();
    _menu.set_label(TITLE_0);
    _title.set_label(TITLE_0);
    _menu.push_back(_title);
    // The second bound keeps an order list longer than the array from running past _entry_arr.
    for (int k = 0; k < mppi::MPCMidiSrcType::_order_list_size && k < NBR_ENTRIES; ++k)
    {
        const int   src   = mppi::MPCMidiSrcType::_order_list[k];
        ItemBundle& entry = _entry_arr[k];
        // The first entry gets a label of its own, while the slot's display takes its text from
        // get_src_name.
        entry._item.set_label((k == 0) ? "< None >" : get_src_name(src));
        entry._listener.init(*this, mppi::MPCMidiSrcType::SrcType(src));
        entry._item.set_listener(entry._listener);
        if (src == mppi::MPCMidiSrcType::SrcType_PITCH_WHEEL) { _menu.push_back(_separator); }
        _menu.push_back(entry._item);
    }
}

void MPCSrcCtrlListener::open_menu()
{
    if (!has_ci()) { return; }
    stop_menu(use_ci());
    request_menu(use_ci(), _menu);
}

void MPCSrcCtrlListener::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event == 0) { open_menu(); }
}

void MPCSrcCtrlListener::select_src(mppi::MPCMidiSrcType::SrcType src)
{
    mppi::MCParamMgr* slot_ptr = use_slot_mgr();
    if (slot_ptr == nullptr || slot_ptr->use_ctrl_listener_ptr() == nullptr) { return; }
    mppi::MCListenerBase&           ctrl_listener = *slot_ptr->use_ctrl_listener_ptr();
    mppi::NormalizedParamInterface* param_ptr     = ctrl_listener.use_param();
    mppi::HPGuiCmdInterface*        cmd_ptr       = ctrl_listener.get_cmd();
    if (param_ptr == nullptr || cmd_ptr == nullptr) { return; }
    // The source number is normalized by the parameter itself, the counterpart of denormalize_val
    // in change_num_val.
    cmd_ptr->set_param(slot_ptr->get_index(), param_ptr->normalize_val(double(src)));
    // Only the text is set here; the check mark moves in change_num_val.
    update_text(src);
}

double MPCSrcCtrlListener::change_num_val(double val, int /*priority*/)
{
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (param_ptr == nullptr) { return val; }
    // Rounding absorbs the float error of the normalized value: 4.9999 becomes source 5, where a
    // plain cast would give 4.
    const int src = basic::round_int(param_ptr->denormalize_val(float(val)));
    refresh_menu(src);
    update_text(src);
    if (use_slot_mgr() != nullptr) { use_slot_mgr()->check_param_highlight(); }
    return val;
}

void MPCSrcCtrlListener::refresh_menu(int src)
{
    for (int k = 0; k < NBR_ENTRIES; ++k)
    {
        // Entries are matched by source number, not by position, because the menu follows
        // _order_list.
        _entry_arr[k]._item.set_check(_entry_arr[k]._listener.get_src() == src);
    }
}

void MPCSrcCtrlListener::update_text(int src)
{
    if (use_slot_mgr() == nullptr) { return; }
    // A display that is not a text box is left alone.
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(use_slot_mgr()->use_disp_ctrl());
    if (tb_ptr != nullptr) { tb_ptr->set_text(get_src_name(src)); }
}
