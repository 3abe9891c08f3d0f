/*
 * Remembers the voice started last on a channel, from which Voice::set_note_on() picks a glide's
 * starting pitch and decides on retriggering.
 */
#include "engine/voice/SynthGroup.h"

#include "engine/voice/Voice.h"
#include "engine/voice/VoicePoolInterface.h"

#include <cmath>

void SynthGroup::set_polyphony(int nbr_voices) noexcept
{
    _polyphony = nbr_voices;
    // At polyphony 4, latest voice 3 is kept and 4 forgotten; the cleared flag then makes the next
    // note retrigger without a glide.
    if (nbr_voices <= _latest_voice)
    {
        _latest_voice = 0;
        _latest_flag  = false;
    }
}

void SynthGroup::set_latest_note_on_voice(int index) noexcept
{
    _latest_voice = index;
    _latest_flag  = true;
}

int SynthGroup::get_closest_note_on_voice(float pitch) const noexcept
{
    if (_polyphony < 1 || _core_ptr == nullptr) { return _latest_voice; }
    int   best      = -1;
    float best_dist = 1e10f;
    for (int i = 0; i < _polyphony; ++i)
    {
        const Voice& v = _core_ptr->use_voice(i);
        if (!v.is_key_on()) { continue; }
        const float dist = std::fabs(pitch - v.get_cur_base_pitch());
        if (dist < best_dist)
        {
            best_dist = dist;
            best      = i;
        }
    }
    // Voice::set_note_on() passes the result straight to use_voice(), so -1 must not get out.
    return (best >= 0) ? best : _latest_voice;
}

const Voice& SynthGroup::use_voice(int index) const noexcept { return _core_ptr->use_voice(index); }
