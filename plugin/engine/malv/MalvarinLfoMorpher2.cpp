/*
 * Turns each key press into one immediate change of a whole LFO group, sized by the velocity. The
 * pair table gives the group and the direction, and two flags, set while their keys are held,
 * choose between depth and period and between base 2 and base 3. The values themselves are limited
 * and written by MalvarinLfoWriter.
 */
#include "engine/malv/MalvarinLfoMorpher2.h"

#include <algorithm>
#include <cmath>

// The pairs use keys 0 to 9 once each, which leaves KEY_TRIPLE and KEY_AMP free to act as pure
// modifiers.
const int MalvarinLfoMorpher2::_group_map[NBR_GROUPS][2] = {{0, 2}, {1, 3}, {4, 5}, {6, 8}, {7, 9}};

void MalvarinLfoMorpher2::add_lfo(int group, int amp_param, int freq_param)
{
    if (group < 0 || group >= NBR_GROUPS) { return; }
    _group_arr[std::size_t(group)].push_back(LfoData{amp_param, freq_param});
}

bool MalvarinLfoMorpher2::find_group(int key, int& group, KeyType& type) noexcept
{
    for (int g = 0; g < NBR_GROUPS; ++g)
    {
        for (int t = 0; t < 2; ++t)
        {
            if (_group_map[g][t] == key)
            {
                group = g;
                type  = KeyType(t);
                return true;
            }
        }
    }
    // On a miss group and type keep the caller's values, so they mean something only after a true
    // result.
    return false;
}

void MalvarinLfoMorpher2::modulate_lfo_frequency(int group, double factor)
{
    mppi::DspInterface* dsp_ptr = use_toolkit().use_dsp();
    for (const LfoData& lfo : _group_arr[std::size_t(group)])
    {
        MalvarinLfoWriter::scale_freq(dsp_ptr, lfo._freq_param, factor);
    }
}

void MalvarinLfoMorpher2::modulate_lfo_amp(int group, float delta)
{
    mppi::DspInterface* dsp_ptr = use_toolkit().use_dsp();
    for (const LfoData& lfo : _group_arr[std::size_t(group)])
    {
        MalvarinLfoWriter::shift_amp(dsp_ptr, lfo._amp_param, delta);
    }
}

void MalvarinLfoMorpher2::do_send_key_down(int key, float velo)
{
    int     group = -1;
    KeyType type  = KeyType_FIRST;
    if (find_group(key, group, type))
    {
        if (_amp_flag)
        {
            // A velocity of 1 moves the depths by 0.25, and the top MIDI velocity by just under
            // 0.5.
            const float delta = AMP_STEP * velo;
            modulate_lfo_amp(group, (type == KeyType_FIRST) ? -delta : delta);
        }
        else
        {
            // Velocities come as MIDI velocity / 64, so s reaches 4. A velocity of 0 counts as
            // the softest step rather than a factor of 0 or a division by 0.
            const double step   = std::max(1.0, std::ceil(2 * double(velo)));
            // A velocity of 1 gives step 2, so the periods are multiplied by 4, or by 6 with key
            // 10 held; the second key of the pair then uses 1/4 or 1/6.
            const double factor = step * (_triple_flag ? 3 : 2);
            modulate_lfo_frequency(group, (type == KeyType_FIRST) ? factor : 1 / factor);
        }
    }
    if (key == KEY_AMP) { _amp_flag = true; }
    else if (key == KEY_TRIPLE) { _triple_flag = true; }
}

void MalvarinLfoMorpher2::do_send_key_up(int key, float)
{
    if (key == KEY_AMP) { _amp_flag = false; }
    else if (key == KEY_TRIPLE) { _triple_flag = false; }
}

void MalvarinLfoMorpher2::do_reset()
{
    _amp_flag    = false;
    _triple_flag = false;
}
