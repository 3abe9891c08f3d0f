#include "mppi/gui/learn/MidiAutoBindMgr.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/midi/PersistentMidiSettings.h"

#include <stdexcept>

namespace mppi
{

MidiAutoBindMgr::~MidiAutoBindMgr()
{
    // The controls outlive this manager; left in their chains, the learn listeners would be
    // called after they are freed.
    for (MidiAutoBindListener& learn : _learn_arr)
    {
        try
        {
            detach(learn);
        }
        catch (const std::runtime_error&)
        {
            // Only a control in the middle of its own dispatch refuses: the others still go.
        }
    }
}

int MidiAutoBindMgr::init(MetaControlList& mcl, HostGuiInterface& host)
{
    _host_ptr = &host;
    // A second init must not leave the controls pointing at the listeners it replaces.
    detach_learn_listeners();
    _learn_arr.resize((unsigned long)(mcl.size()));
    for (long i = 0; i < mcl.size(); ++i)
    {
        ListenerBase* main_ptr = mcl[i].use_listener();
        if (main_ptr != nullptr) { _learn_arr[i].init(*this, *main_ptr); }
    }
    return 0;
}

void MidiAutoBindMgr::release()
{
    detach_learn_listeners();
    _learn_arr.clear();
    _candidate = -1;
}

void MidiAutoBindMgr::detach(MidiAutoBindListener& learn)
{
    ListenerBase* main_ptr = learn.use_main_listener();
    if (main_ptr != nullptr && main_ptr->has_ci()) { main_ptr->use_ci().remove_listener(&learn); }
}

void MidiAutoBindMgr::detach_learn_listeners()
{
    for (MidiAutoBindListener& learn : _learn_arr) { detach(learn); }
}

MidiMgr* MidiAutoBindMgr::use_midi_mgr() const
{
    return (_host_ptr != nullptr) ? _host_ptr->use_midi_interface() : nullptr;
}

void MidiAutoBindMgr::activate_autobind(bool flag)
{
    if (flag && !_active_flag)
    {
        // A one-shot binding recorded before the switch-off belongs to the earlier learn; left in
        // place it would end this one before it starts.
        MidiMgr* mgr_ptr = use_midi_mgr();
        if (mgr_ptr != nullptr && mgr_ptr->use_persistent_midi_settings().get_autobind_mode() ==
                                      PersistentMidiSettings::AutobindMode_ONCE)
        {
            mgr_ptr->clear_latest_autobind_info();
        }
    }
    _active_flag = flag;
    update_autobind();
}

bool MidiAutoBindMgr::is_autobind_activated()
{
    check_already_done();
    return _active_flag;
}

void MidiAutoBindMgr::select_param(int index)
{
    _candidate = index;
    update_autobind();
}

NormalizedParamInterface* MidiAutoBindMgr::get_autobind_candidate_ref() const
{
    if (_candidate < 0 || _candidate >= _learn_arr.size()) { return nullptr; }
    const ListenerBase* main_ptr = _learn_arr[_candidate].use_main_listener();
    return (main_ptr != nullptr) ? main_ptr->use_param() : nullptr;
}

void MidiAutoBindMgr::update_autobind()
{
    check_already_done();
    MidiMgr* mgr_ptr = use_midi_mgr();
    if (mgr_ptr == nullptr) { return; }
    if (_active_flag && mgr_ptr->use_persistent_midi_settings().get_autobind_mode() ==
                            PersistentMidiSettings::AutobindMode_ONCE)
    {
        mgr_ptr->clear_latest_autobind_info();
    }
    if (_active_flag && _candidate >= 0) { mgr_ptr->set_autobind_param(_candidate); }
    else { mgr_ptr->clear_cur_autobind(); }
}

void MidiAutoBindMgr::check_already_done()
{
    MidiMgr* mgr_ptr = use_midi_mgr();
    if (mgr_ptr == nullptr) { return; }
    int        param   = -1;
    long       ctrl_id = 0;
    const bool done    = mgr_ptr->get_latest_autobind_info(param, ctrl_id);
    if (!_active_flag || !done) { return; }
    if (mgr_ptr->use_persistent_midi_settings().get_autobind_mode() !=
        PersistentMidiSettings::AutobindMode_ONCE)
    {
        return;
    }
    _active_flag = false;
    mgr_ptr->clear_latest_autobind_info();
}

}  // namespace mppi
