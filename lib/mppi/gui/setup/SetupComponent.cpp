/*
 * Hands out the stored setup manager, or throws std::logic_error while none is set.
 */
#include "mppi/gui/setup/SetupComponent.h"

#include <stdexcept>

namespace mppi
{

SetupMgr& SetupComponent::use_setup_mgr() const
{
    if (_setup_mgr == nullptr)
    {
        throw std::logic_error("mppi::SetupComponent::use_setup_mgr() : No setup manager.");
    }
    return *_setup_mgr;
}

}  // namespace mppi
