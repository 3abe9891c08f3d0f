/*
 * Picks a voice slot for a new note: a free voice if there is one, else the one with the lowest
 * activity score. Both searches record their choice in _last_voice, which is the result and the
 * next starting point.
 */
#include "mppi/voice/SVoiceAllocAlgoStealLast.h"

#include "mppi/voice/SVoiceAllocator.h"
#include "mppi/voice/SVoiceEvalInterface.h"

#include <algorithm>

namespace mppi
{

namespace
{

// The polyphony comes from a setting: beyond the slots there is nothing to search, and a
// polyphony below 1 leaves no voice at all.
int get_usable_polyphony(const SVoiceAllocator& alloc)
{
    return std::min(alloc.get_polyphony(), alloc.get_nbr_voices());
}

}  // namespace

int SVoiceAllocAlgoStealLast::do_allocate_voice()
{
    const int poly = get_usable_polyphony(use_allocator());
    if (poly < 1) { return -1; }
    // The polyphony may have dropped since the last call, so the old slot is brought back into
    // range.
    _last_voice %= poly;
    if (!find_free_voice()) { find_released_voice(); }
    return _last_voice;
}

bool SVoiceAllocAlgoStealLast::find_free_voice()
{
    const SVoiceAllocator& alloc = use_allocator();
    const int              poly  = get_usable_polyphony(alloc);
    // With 4 voices and 2 as the last, the order is 2, 3, 0, 1.
    for (int k = 0; k < poly; ++k)
    {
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
    const int              poly      = get_usable_polyphony(alloc);
    float                  best      = 999.0f;
    int                    candidate = -1;
    for (int slot = 0; slot < poly; ++slot)
    {
        const float score = alloc.use_voice(slot)->evaluate_activity();
        // On equal scores the lowest slot wins.
        if (best > score)
        {
            best      = score;
            candidate = slot;
        }
    }
    // No score was below 999: _last_voice stays and gets reused.
    if (candidate < 0) { return false; }
    _last_voice = candidate;
    return true;
}

}  // namespace mppi
