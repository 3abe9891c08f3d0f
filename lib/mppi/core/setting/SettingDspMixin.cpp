#include "mppi/core/setting/SettingDspMixin.h"

#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/midi/MidiMgr.h"

namespace mppi
{

int SettingDspMixin::init_settings()
{
    HostDspInterface* host_ptr = get_host();
    MidiMgr*          midi_ptr = (host_ptr != nullptr) ? host_ptr->use_midi_interface() : nullptr;
    int               ret      = _setting_mgr.init(*this);
    // Clients stay registered across restore: an instance initialised again keeps one entry.
    if (midi_ptr != nullptr && ret == 0 && _setting_mgr.get_client_pos(*midi_ptr) < 0)
    {
        ret = _setting_mgr.register_client(*midi_ptr);
    }
    // The host's parameter reordering here is a plain table without settings of its own.
    return ret;
}

}  // namespace mppi
