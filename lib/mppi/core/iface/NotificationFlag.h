#pragma once

#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/iface/NotifierInterface.h"

#include <atomic>

namespace mppi
{

// Change detection for the audio thread: a parameter write raises the flag on the writer's
// thread; the consumer resets it before it reads the values, so a write that lands after the
// reset leaves the flag raised for the next update. The state is a relaxed atomic: the flag
// orders nothing, it only must not be torn or lost.
class NotificationFlag : public NotifiedInterface
{
public:
    NotificationFlag() = default;
    explicit NotificationFlag(bool state) : _state(state) {}
    ~NotificationFlag() override = default;

    void notify(NotifierInterface& source) override;  // [any] the source is not used
    void set();                                       // [any]
    void reset();                                     // [consumer]

    bool get_state() const noexcept { return _state.load(std::memory_order_relaxed); }
    bool operator()() const noexcept { return get_state(); }

protected:
    virtual void do_reset() {}
    virtual void do_set() {}

private:
    std::atomic<bool> _state{false};
};

// A flag that also passes the notification one step on, to its own receiver, so chains of
// cascades mark a whole group as changed when one member changes.
class NotificationFlagCascade : public NotificationFlag, public NotifierInterface
{
protected:
    void do_set() override { notify_listener(); }
};

}  // namespace mppi
