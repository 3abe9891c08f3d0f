#pragma once

#include "mppi/core/iface/NotifiedInterface.h"

namespace mppi
{

// An object that tells at most one receiver about its changes, passing itself as the source.
// The receiver is wired once while the owner builds its objects; it is never owned.
class NotifierInterface
{
public:
    virtual ~NotifierInterface() = default;

    void set_notified(NotifiedInterface* notified_ptr) noexcept { _notified_ptr = notified_ptr; }
    NotifiedInterface* get_notified() const noexcept { return _notified_ptr; }

protected:
    // Tells the receiver, when there is one, that this object changed.
    void notify_listener()
    {
        if (_notified_ptr != nullptr) { _notified_ptr->notify(*this); }
    }

private:
    NotifiedInterface* _notified_ptr = nullptr;
};

}  // namespace mppi
