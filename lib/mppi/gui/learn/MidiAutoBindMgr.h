#pragma once

#include "basic/DynArray.h"
#include "mppi/gui/learn/MidiAutoBindListener.h"

namespace mppi
{

class HostGuiInterface;
class MetaControlList;
class MidiMgr;
class NormalizedParamInterface;

// The editor's MIDI learn. The candidate is always the parameter of the control pressed last;
// while auto-bind is on it is the MIDI manager's learn target, and the next controller that
// arrives is bound to it there. In one-shot mode a recorded binding switches auto-bind off.
// GUI thread only; the MIDI manager keeps the target and the record in atomics for the audio
// thread.
class MidiAutoBindMgr
{
public:
    MidiAutoBindMgr() = default;
    // Takes the learn listeners out of their controls' chains: the controls must still exist.
    virtual ~MidiAutoBindMgr();
    MidiAutoBindMgr(const MidiAutoBindMgr&)            = delete;
    MidiAutoBindMgr& operator=(const MidiAutoBindMgr&) = delete;

    // Once the editor has bound every parameter's control: one learn listener per meta-control,
    // behind its listener. Returns 0.
    int init(MetaControlList& mcl, HostGuiInterface& host);
    // For an owner whose controls die before this manager: takes the learn listeners out of
    // their chains while the controls still exist and keeps none.
    void release();

    void activate_autobind(bool flag);
    bool is_autobind_activated();
    void select_param(int index);
    int  get_autobind_candidate_index() const noexcept { return _candidate; }
    // Null for no candidate or one beyond the learn listeners.
    NormalizedParamInterface* get_autobind_candidate_ref() const;

    void update_autobind();
    void check_already_done();

    int get_nbr_learn_listeners() const noexcept { return int(_learn_arr.size()); }

private:
    MidiMgr*    use_midi_mgr() const;
    static void detach(MidiAutoBindListener& learn);
    void        detach_learn_listeners();

    // Sized once per init and never moved: the controls point at its elements.
    basic::DynArray<MidiAutoBindListener> _learn_arr;
    HostGuiInterface*                     _host_ptr    = nullptr;  // not owned
    int                                   _candidate   = -1;
    bool                                  _active_flag = false;
};

}  // namespace mppi
