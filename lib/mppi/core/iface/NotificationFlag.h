#pragma once

#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/iface/NotifierInterface.h"

#include <atomic>
#include <cstdint>

namespace mppi
{

// Change detection for the audio thread: a parameter write raises the flag on the writer's
// thread; the consumer takes it (lowers it and learns whether it was raised, in one atomic step)
// before it reads the values, so a write that lands later leaves the flag raised for the next
// update. Only the flag's one consumer lowers it. Raising releases and taking acquires, so a
// consumer that takes a flag of a cascade also sees the lower flags raised before it.
class NotificationFlag : public NotifiedInterface
{
public:
    NotificationFlag() = default;
    explicit NotificationFlag(bool state) : _state(state) {}
    ~NotificationFlag() override = default;

    void notify(NotifierInterface& source) override;  // [any] the source is not used
    void set();                                       // [any]
    void reset();                                     // [consumer]
    bool take();                                      // [consumer] whether it was raised

    bool get_state() const noexcept { return _state.load(std::memory_order_acquire); }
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

// One bit of a word that a consumer shares among several sources: a notification raises the bit
// (release), so the consumer learns of all its sources' changes with one load or exchange of the
// word (acquire) instead of a flag each, every flag in a cache line of its own.
class NotificationBit final : public NotifiedInterface
{
public:
    void bind(std::atomic<uint32_t>& word, uint32_t bit) noexcept
    {
        _word_ptr = &word;
        _bit      = bit;
    }
    void notify(NotifierInterface& /*source*/) override  // [any]
    {
        _word_ptr->fetch_or(_bit, std::memory_order_release);
    }
    std::atomic<uint32_t>* get_bit_word(uint32_t& bits) const noexcept override
    {
        bits = _bit;
        return _word_ptr;
    }

private:
    std::atomic<uint32_t>* _word_ptr = nullptr;
    uint32_t               _bit      = 0;
};

}  // namespace mppi
