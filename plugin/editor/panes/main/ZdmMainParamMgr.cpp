/*
 * Passes what happens to a main parameter's panel on to its LFO and envelope panels, and moves
 * shared editor items in and out as the selection changes. Each sub-panel works against a private
 * master, which copies the outer master's links but keeps a current manager of its own. The select
 * steps show the scopes, the buttons and the panels, and do_deselect takes them away again. detach
 * cuts the links by which the editor's longer-lived objects still refer to this manager.
 */
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/sections/OscilloMgrInterface.h"

#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/win/CtrlGroupItem.h"

#include <cmath>

namespace
{

// The natural value of the parameter behind a slot's control listener, or none.
const mppi::NormalizedParamInterface* param_of(const mppi::ModParamMgr& sub)
{
    // Callers must test the result, since a slot without a listener gives null.
    const mppi::NumParamListenerBase* l = sub.use_ctrl_listener_ptr();
    return (l != nullptr) ? l->use_param() : nullptr;
}

// The panels' controls go with the manager; the editor's meta-controls must not keep them.
template <class Panel> void release_meta_controls(ZDMalvarinGui& gui, Panel& panel)
{
    for (int slot = 0; slot < Panel::NBR_SLOTS; ++slot)
    {
        const pengui::ControlInterface* ctrl_ptr = panel.use_sub_mgr(slot).use_ctrl();
        // The control goes along with the index so that the editor can tell whether that entry is
        // still connected to this very control.
        if (ctrl_ptr != nullptr) { gui.release_meta_control(panel.get_index(slot), *ctrl_ptr); }
    }
}

}  // namespace

ZdmMainParamMgr::ZdmMainParamMgr()
{
    _lfo_mgr.set_parent_mgr(this);
    _adsr_mgr.set_parent_mgr(this);
}

void ZdmMainParamMgr::set_optional_mgr(basic::SharedPtr<mppi::NumParamMgrInterface2>& mgr_sptr)
{
    if (mgr_sptr.get() != _optional_mgr_sptr.get()) { _optional_mgr_sptr = mgr_sptr; }
}

void ZdmMainParamMgr::detach()
{
    mppi::MasterMgr2* master_ptr = use_master_mgr();
    // The current pointer is cleared only after deselect(), because do_deselect reads it to find
    // the scopes to update.
    if (master_ptr != nullptr && master_ptr->use_current_mgr_ptr() == this)
    {
        deselect();
        master_ptr->set_current_mgr_ptr(nullptr);
    }
    mppi::NumParamListenerBase* listener_ptr = use_ctrl_listener_ptr();
    // A listener that has since been given to another manager keeps that link.
    if (listener_ptr != nullptr && listener_ptr->use_num_param_mgr() == this)
    {
        listener_ptr->set_num_param_mgr(nullptr);
    }
    if (_zdm_gui_ptr != nullptr)
    {
        release_meta_controls(*_zdm_gui_ptr, _lfo_mgr);
        release_meta_controls(*_zdm_gui_ptr, _adsr_mgr);
    }
}

void ZdmMainParamMgr::do_set_master_mgr_ptr(mppi::MasterMgr2* ptr)
{
    // A null ptr clears the three links. In either case no sub-parameter is current afterwards.
    for (mppi::MasterMgr2* m : {&_lfo_master_mgr, &_adsr_master_mgr})
    {
        m->set_dsp((ptr != nullptr) ? ptr->use_dsp() : nullptr);
        m->set_host_gui_ptr((ptr != nullptr) ? ptr->use_host_gui_ptr() : nullptr);
        m->set_mcl_ptr((ptr != nullptr) ? ptr->use_mcl_ptr() : nullptr);
        m->set_current_mgr_ptr(nullptr);
    }
    // The panels get their private masters even for a null ptr; only the links inside are null
    // then.
    _lfo_mgr.set_master_mgr_ptr(&_lfo_master_mgr);
    _adsr_mgr.set_master_mgr_ptr(&_adsr_master_mgr);
}

void ZdmMainParamMgr::do_set_index(int index)
{
    // This is the main parameter's index only. The slots receive their own through set_index when
    // the panels are built.
    _lfo_mgr.set_main_index(index);
    _adsr_mgr.set_main_index(index);
}

void ZdmMainParamMgr::do_associate_param()
{
    _lfo_mgr.associate_param();
    _adsr_mgr.associate_param();
}

bool ZdmMainParamMgr::do_has_mod() const { return _lfo_mgr.has_mod() || _adsr_mgr.has_mod(); }

void ZdmMainParamMgr::do_change_time_unit(const mppi::TimeUnit& unit)
{
    _lfo_mgr.change_time_unit(unit);
    _adsr_mgr.change_time_unit(unit);
}

void ZdmMainParamMgr::do_activate_beat_unit_display(bool flag)
{
    _lfo_mgr.activate_beat_unit_display(flag);
    _adsr_mgr.activate_beat_unit_display(flag);
}

// A NaN envelope amount counts as modulated so that a broken value shows.
void ZdmMainParamMgr::do_check_param_highlight(pengui::HighlightInfo& info)
{
    // The two tests differ in sign and at the limit: an LFO depth of 0.001 highlights but an
    // envelope amount of 0.001 does not, while -0.5 highlights for the envelope and not for the
    // LFO.
    bool mod_flag = false;
    if (const mppi::NormalizedParamInterface* lfo_ptr =
            param_of(_lfo_mgr.use_sub_mgr(mppi::LfoParamMgr::DEPTH)))
    {
        mod_flag = float(lfo_ptr->get_val_nat()) >= MOD_THRESHOLD;
    }
    if (!mod_flag)
    {
        if (const mppi::NormalizedParamInterface* adsr_ptr =
                param_of(_adsr_mgr.use_sub_mgr(mppi::AdsrParamMgr::AMT)))
        {
            const float amt = float(adsr_ptr->get_val_nat());
            mod_flag        = std::isnan(amt) || std::fabs(amt) > MOD_THRESHOLD;
        }
    }
    info.flag_arr[0] = mod_flag;
}

void ZdmMainParamMgr::do_select_pre()
{
    const mppi::MasterMgr2* master_ptr = use_master_mgr();
    // Selecting the current manager again must not push the two buttons into the group a second
    // time.
    if (master_ptr != nullptr && master_ptr->use_current_mgr_ptr() == this) { return; }
    if (_oscillo_mgr_ptr != nullptr) { _oscillo_mgr_ptr->select(_zdm_param_ptr); }
    if (_copy_paste_ctrl_cgi_ptr != nullptr && _copy_ctrl_ptr != nullptr &&
        _paste_ctrl_ptr != nullptr)
    {
        _copy_paste_ctrl_cgi_ptr->push_back(*_copy_ctrl_ptr);
        _copy_paste_ctrl_cgi_ptr->push_back(*_paste_ctrl_ptr);
        // Coordinates are refreshed once both buttons are in the group and before either is
        // redrawn.
        _copy_paste_ctrl_cgi_ptr->refresh_child_coord();
        _copy_ctrl_ptr->refresh_display();
        _paste_ctrl_ptr->refresh_display();
    }
}

void ZdmMainParamMgr::do_select()
{
    _lfo_mgr.select();
    _adsr_mgr.select();
    if (_optional_mgr_sptr) { _optional_mgr_sptr->select(); }
}

// Runs while this manager is still the master's current one (the base deselects before it
// makes the next one current), so the scopes are told about the manager that is current.
void ZdmMainParamMgr::do_deselect()
{
    const mppi::MasterMgr2* master_ptr = use_master_mgr();
    if (master_ptr != nullptr)
    {
        // The cast gives null when there is no current manager or it is of another class, and the
        // scopes are then left as they are.
        auto* cur_ptr = dynamic_cast<ZdmMainParamMgr*>(master_ptr->use_current_mgr_ptr());
        if (cur_ptr != nullptr && cur_ptr->_oscillo_mgr_ptr != nullptr)
        {
            cur_ptr->_oscillo_mgr_ptr->unselect(cur_ptr->_zdm_param_ptr);
        }
    }
    if (_copy_paste_ctrl_cgi_ptr != nullptr && _copy_ctrl_ptr != nullptr &&
        _paste_ctrl_ptr != nullptr)
    {
        _copy_paste_ctrl_cgi_ptr->erase(*_copy_ctrl_ptr);
        _copy_paste_ctrl_cgi_ptr->erase(*_paste_ctrl_ptr);
        // Invalidated after both buttons are gone, so that the area they covered is drawn again.
        _copy_paste_ctrl_cgi_ptr->invalidate_all();
    }
    _lfo_mgr.deselect();
    _adsr_mgr.deselect();
    // The panels are deselected first, while their masters still name the current sub-parameter;
    // the next selection then starts with none.
    _lfo_master_mgr.set_current_mgr_ptr(nullptr);
    _adsr_master_mgr.set_current_mgr_ptr(nullptr);
    if (_optional_mgr_sptr) { _optional_mgr_sptr->deselect(); }
}
