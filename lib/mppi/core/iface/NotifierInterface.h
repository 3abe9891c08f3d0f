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

    // A receiver that names its bit word is asked once, here: bind it before.
    void set_notified(NotifiedInterface* notified_ptr) noexcept
    {
        _notified_ptr = notified_ptr;
        _bits         = 0;
        _word_ptr     = (notified_ptr != nullptr) ? notified_ptr->get_bit_word(_bits) : nullptr;
    }
    NotifiedInterface* get_notified() const noexcept { return _notified_ptr; }
    // The receiver's bit word and bits, when it names one (else null): an owner that consumes
    // the word may raise the bits itself.
    const std::atomic<uint32_t>* get_notified_word() const noexcept { return _word_ptr; }
    uint32_t                     get_notified_bits() const noexcept { return _bits; }

protected:
    // Tells the receiver, when there is one, that this object changed.
    void notify_listener()
    {
        if (_word_ptr != nullptr) { _word_ptr->fetch_or(_bits, std::memory_order_release); }
        else if (_notified_ptr != nullptr) { _notified_ptr->notify(*this); }
    }

private:
    NotifiedInterface*     _notified_ptr = nullptr;
    std::atomic<uint32_t>* _word_ptr     = nullptr;  // the receiver's bit word, when it names one
    uint32_t               _bits         = 0;
};

}  // namespace mppi
