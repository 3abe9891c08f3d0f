/*
 * Joins a MIDI manager, a device selector and an input device to a session, then starts the
 * manager before the selector, stopping at the first nonzero code.
 */
#include "dsprun/HostMidiPort.h"

#include "dsprun/DspSession.h"

namespace dsprun
{

bool HostMidiPort::Cmd::set_param_pi(long index, float val, int priority)
{
    // An index out of range comes back as false from the host.
    return _session.use_host().set_param(int(index), val, priority);
}

HostMidiPort::HostMidiPort(DspSession& session) : _cmd(session)
{
    // Wired in the order the plug-in's process wires them.
    ZDMalvarinDsp& dsp = session.use_dsp();
    _mgr.connect_obj(dsp, dsp, _sel, _cmd);
    _sel.register_dev_list(_comp);
    _comp.set_midi_mgr(_mgr);
    session.set_midi_mgr(&_mgr);
}

int HostMidiPort::start()
{
    int ret = _mgr.init();
    if (ret == 0) { ret = _sel.init(); }
    if (ret == 0) { ret = _sel.select_default_dev(true, false); }
    return ret;
}

}  // namespace dsprun
