#include "editor/panes/main/ZdmMainParamMgr.h"

ZdmMainParamMgr::ZdmMainParamMgr()
{
    _lfo_mgr.set_parent_mgr(this);
    _adsr_mgr.set_parent_mgr(this);
}

void ZdmMainParamMgr::do_set_master_mgr_ptr(mppi::MasterMgr2* ptr)
{
    for (mppi::MasterMgr2* m : {&_lfo_master, &_adsr_master})
    {
        m->set_dsp((ptr != nullptr) ? ptr->use_dsp() : nullptr);
        m->set_host_gui_ptr((ptr != nullptr) ? ptr->use_host_gui_ptr() : nullptr);
        m->set_mcl_ptr((ptr != nullptr) ? ptr->use_mcl_ptr() : nullptr);
        m->set_current_mgr_ptr(nullptr);
    }
    _lfo_mgr.set_master_mgr_ptr(&_lfo_master);
    _adsr_mgr.set_master_mgr_ptr(&_adsr_master);
}

void ZdmMainParamMgr::do_set_index(int index)
{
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

// Not modulated until the panes decide from the LFO and envelope amounts.
void ZdmMainParamMgr::do_check_param_highlight(pengui::HighlightInfo&) {}

void ZdmMainParamMgr::do_select()
{
    _lfo_mgr.select();
    _adsr_mgr.select();
}

void ZdmMainParamMgr::do_deselect()
{
    _lfo_mgr.deselect();
    _adsr_mgr.deselect();
    _lfo_master.set_current_mgr_ptr(nullptr);
    _adsr_master.set_current_mgr_ptr(nullptr);
}
