/*
 * Picks the slot for a new voice: an inactive one if there is any, else the one with the lowest
 * activity score. _last_voice carries both the search start and the result between the methods.
 */
#include "mppi/SVoiceAllocAlgoStealLast.h"

#include "mppi/SVoiceAllocator.h"
#include "mppi/SVoiceEvalInterface.h"

namespace mppi
{

int SVoiceAllocAlgoStealLast::do_allocate_voice()
{
    const int poly = use_allocator().get_polyphony();
    // Brings the slot back in range after polyphony drops: 7 with 4 voices becomes 3. Polyphony
    // must not be 0.
    _last_voice %= poly;
    if (!find_free_voice()) { find_released_voice(); }
    return _last_voice;
}

bool SVoiceAllocAlgoStealLast::find_free_voice()
{
    const SVoiceAllocator& alloc = use_allocator();
    const int              poly  = alloc.get_polyphony();
    for (int k = 0; k < poly; ++k)
    {
        // Starts at the last slot itself and wraps: from 2 with 4 voices, the order is 2, 3, 0, 1.
        const int slot = (_last_voice + k) % poly;
        if (!alloc.use_voice(slot)->is_active())
        {
            _last_voice = slot;
            return true;
        }
    }
    return false;
}

bool SVoiceAllocAlgoStealLast::find_released_voice()
{
    const SVoiceAllocator& alloc     = use_allocator();
    const int              poly      = alloc.get_polyphony();
    float                  best      = 999.0f;
    int                    candidate = -1;
    for (int slot = 0; slot < poly; ++slot)
    {
        const float score = alloc.use_voice(slot)->evaluate_activity();
        // The strict comparison gives ties to the lowest slot.
        if (best > score)
        {
            best      = score;
            candidate = slot;
        }
    }
    // When no score is below 999, _last_voice is unchanged and do_allocate_voice() returns that
    // slot.
    if (candidate < 0) { return false; }
    _last_voice = candidate;
    return true;
}

}  // namespace mppi
