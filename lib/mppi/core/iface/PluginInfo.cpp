#include "mppi/core/iface/PluginInfo.h"

namespace mppi
{

const PluginInfo& PluginInfo::use_instance()
{
    // Built on first use, so callers from other static initialisers never see it half-made.
    static const PluginInfo _info;
    return _info;
}

}  // namespace mppi
