#pragma once

#include <atomic>
#include <cstdint>

namespace mppi
{

class NotifierInterface;

// Receiver of one notifier's change notifications. Called synchronously on the thread that made
// the change, so implementations only raise flags or forward the call.
class NotifiedInterface
{
public:
    virtual ~NotifiedInterface() = default;

    virtual void notify(NotifierInterface& source) = 0;  // [any]

    // A receiver whose notice only raises bits of a word (release) names the word and sets
    // bits, so its notifiers raise them without the call; null when the notice does more.
    virtual std::atomic<uint32_t>* get_bit_word(uint32_t& bits) const noexcept
    {
        (void)bits;
        return nullptr;
    }
};

}  // namespace mppi
