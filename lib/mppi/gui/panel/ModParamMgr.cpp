/*
 * Shows one modulation sub-parameter in its panel and reacts to its control and its value box. A
 * click reaches ModParamCtrlListener, which calls select(); this prints the texts, has the
 * previous manager step down and makes this one current. A changed value goes through the same
 * listener to the value box and then up the parent chain for the highlight, while typed text goes
 * through ModParamTbListener to the control's listener.
 */
#include "mppi/gui/panel/ModParamMgr.h"

#include "basic/fnc.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/panel/PanelTextFnc.h"
#include "mppi/gui/panel/TypedValFnc.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/win/CtrlGroupItem.h"

#include <cstring>

namespace mppi
{

namespace
{
constexpr long TXT_LEN = 128;

// The text after the first occurrence of word and the blank behind it; "" past the end.
const char* after_word(const char* txt_0, long pos, long skip) noexcept
{
    // The clamp matters when the name ends with the word: " LFO" has length 4, and 1 + 4 = 5
    // passes it, so the result is the terminator.
    const long len = long(std::strlen(txt_0));
    return txt_0 + ((pos + skip <= len) ? pos + skip : len);
}
}  // namespace

// Only the length of the main name counts; its letters are not compared. With main name "Cutoff",
// "Cutoff LFO Depth" leaves " LFO Depth", where the word is found at 1 and skipping 4 more gives
// "Depth". The result points into sub_name_0 and is valid no longer than that text.
const char* ModParamMgr::find_sub_name(const char* sub_name_0, const char* main_name_0) noexcept
{
    const size_t main_len = std::strlen(main_name_0);
    if (std::strlen(sub_name_0) < main_len) { return sub_name_0; }
    const char* rest_0 = sub_name_0 + main_len;
    const long  lfo    = basic::search_str_ci("LFO", rest_0);
    if (lfo >= 0) { return after_word(rest_0, lfo, 4); }
    const long adsr = basic::search_str_ci("ADSR", rest_0);
    if (adsr >= 0) { return after_word(rest_0, adsr, 5); }
    return rest_0;
}

void ModParamMgr::print_name()
{
    const NormalizedParamInterface* param_ptr =
        _ctrl_listener_sptr ? _ctrl_listener_sptr->use_param() : nullptr;
    if (!_tb_name_sptr || param_ptr == nullptr) { return; }
    char sub_0[TXT_LEN];
    param_ptr->get_name(sub_0, TXT_LEN);
    // Stays empty without a connected main parameter; find_sub_name() then searches the whole
    // sub-parameter name.
    char                   main_0[TXT_LEN] = "";
    const MetaControlList* mcl_ptr         = _master_mgr_ptr->use_mcl_ptr();
    if (mcl_ptr != nullptr && _main_index >= 0 && _main_index < mcl_ptr->size())
    {
        const MetaControl&              meta     = (*mcl_ptr)[_main_index];
        const NormalizedParamInterface* main_ptr = meta.is_connected() ? meta.use_param() : nullptr;
        if (main_ptr != nullptr) { main_ptr->get_name(main_0, TXT_LEN); }
    }
    _tb_name_sptr->set_text(find_sub_name(sub_0, main_0));
}

void ModParamMgr::select()
{
    NumParamMgrInterface2* const prev_ptr = _master_mgr_ptr->use_current_mgr_ptr();
    print_name();
    const NormalizedParamInterface* param_ptr =
        _ctrl_listener_sptr ? _ctrl_listener_sptr->use_param() : nullptr;
    if (param_ptr != nullptr)
    {
        // The name box is passed as null because print_name() has already written the shortened
        // name.
        print_param_texts(*param_ptr, nullptr, _tb_unit_sptr.get(), _tb_val_sptr.get());
    }
    // The previous manager removes its boxes before this one inserts its own; in the reverse
    // order, a box shared by both would be taken out again. A repeated click on the same control
    // only refreshes the texts and the optional manager.
    if (prev_ptr != nullptr && prev_ptr != this) { prev_ptr->deselect(); }
    _master_mgr_ptr->set_current_mgr_ptr(this);
    if (prev_ptr != this)
    {
        insert_tb(_tb_name_sptr.get(), _tb_name_cgi_ptr);
        insert_tb(_tb_val_sptr.get(), _tb_val_cgi_ptr);
        insert_tb(_tb_unit_sptr.get(), _tb_unit_cgi_ptr);
    }
    if (_opt_mgr_sptr) { _opt_mgr_sptr->select(); }
}

// The control stays in its group and only the text boxes leave. The master manager's current
// pointer is left alone, as the next manager's select() replaces it.
void ModParamMgr::deselect()
{
    if (_ctrl_sptr && _ctrl_cgi_ptr != nullptr)
    {
        _ctrl_sptr->deactivate();
        _ctrl_sptr->refresh_display();
    }
    remove_tb(_tb_name_sptr.get(), _tb_name_cgi_ptr);
    remove_tb(_tb_val_sptr.get(), _tb_val_cgi_ptr);
    remove_tb(_tb_unit_sptr.get(), _tb_unit_cgi_ptr);
    if (_opt_mgr_sptr) { _opt_mgr_sptr->deselect(); }
}

void ModParamMgr::check_param_highlight()
{
    if (_parent_ptr != nullptr) { _parent_ptr->check_param_highlight(); }
}

void ModParamCtrlListener::activate()
{
    if (use_num_param_mgr() != nullptr) { use_num_param_mgr()->select(); }
}

// The side manager is not told of the change.
double ModParamCtrlListener::change_num_val(double val, int /*priority*/)
{
    if (use_num_param_mgr() == nullptr) { return val; }
    auto&                 mgr             = dynamic_cast<ModParamMgr&>(*use_num_param_mgr());
    NumParamListenerBase* tb_listener_ptr = mgr.use_tb_val_listener_ptr();
    if (tb_listener_ptr != nullptr && tb_listener_ptr->has_ci() && use_param() != nullptr)
    {
        auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&tb_listener_ptr->use_ci());
        // Prints the value handed in, not one read back from the parameter, which is only needed
        // for the formatting.
        if (tb_ptr != nullptr) { print_norm_val(*use_param(), val, *tb_ptr); }
    }
    mgr.check_param_highlight();
    return val;
}

void ModParamTbListener::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event != pengui::TextBox::Event_VALIDATED || use_num_param_mgr() == nullptr || !has_ci())
    {
        return;
    }
    auto&                 mgr               = dynamic_cast<ModParamMgr&>(*use_num_param_mgr());
    auto*                 tb_ptr            = dynamic_cast<pengui::TextBox*>(&use_ci());
    // The typed text is read against the control listener's parameter, so it has no effect until
    // that listener is bound.
    NumParamListenerBase* ctrl_listener_ptr = mgr.use_ctrl_listener_ptr();
    if (tb_ptr == nullptr || ctrl_listener_ptr == nullptr ||
        ctrl_listener_ptr->use_param() == nullptr)
    {
        return;
    }
    apply_typed_val(*tb_ptr, *ctrl_listener_ptr, *ctrl_listener_ptr->use_param(), false);
}

}  // namespace mppi
