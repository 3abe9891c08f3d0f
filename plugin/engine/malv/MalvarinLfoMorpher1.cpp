/*
 * Turns keys and a modifier into changes of LFO parameters, which add_lfo sorts into seven groups.
 * Holding a group key selects that group; modulation keys then scale the frequencies of the
 * selected groups, and modifier movement shifts their amplitudes. The selection, the switch key
 * and the last modifier value are the state shared between these calls, and do_reset clears them
 * but keeps the registered LFOs.
 */
#include "engine/malv/MalvarinLfoMorpher1.h"

// The three maps together cover keys 0 to 11 once each, so a key has a single role. The position
// in a map is the group or modulation index: key 5 is group 3.
const int MalvarinLfoMorpher1::_group_map[NBR_GROUPS] = {0, 2, 4, 5, 7, 9, 11};
const int MalvarinLfoMorpher1::_mod_map[NBR_MODS]     = {1, 3, 8, 10};
const int MalvarinLfoMorpher1::_switch_map[1]         = {6};

void MalvarinLfoMorpher1::add_lfo(int group, int amp_param, int freq_param)
{
    if (group < 0 || group >= NBR_GROUPS) { return; }
    _group_arr[std::size_t(group)].push_back(LfoData{amp_param, freq_param});
}

// Returns -1 for a key outside the chosen map, which lets the key handlers try the maps in turn.
int MalvarinLfoMorpher1::get_note_index_in_map(MapType type, int key) noexcept
{
    const int* map_ptr = nullptr;
    int        nbr     = 0;
    switch (type)
    {
    case MapType_GROUP: map_ptr = _group_map, nbr = NBR_GROUPS; break;
    case MapType_MOD: map_ptr = _mod_map, nbr = NBR_MODS; break;
    case MapType_SWITCH: map_ptr = _switch_map, nbr = 1; break;
    default: return -1;
    }
    for (int i = 0; i < nbr; ++i)
    {
        if (map_ptr[i] == key) { return i; }
    }
    return -1;
}

double MalvarinLfoMorpher1::compute_lfo_freq_factor(int index) const noexcept
{
    // Indices 0 to 3 give 4, 2, 1/2 and 1/4, or 6, 3, 1/3 and 1/6 while the switch key is held.
    // Indices 0 and 3, like 1 and 2, are reciprocal, so one undoes the other apart from rounding
    // and any limits.
    const double base = _switch_flag ? 3 : 2;
    if (index < 2) { return (2 - index) * base; }
    return 1 / (base * (index - 1));
}

float MalvarinLfoMorpher1::compute_delta_from_modifier(float val) noexcept
{
    // Relative movement: going from 0.2 to 0.5 returns 0.3, whatever the LFO amplitudes are.
    const float delta = val - _last_modifier;
    _last_modifier    = val;
    return delta;
}

void MalvarinLfoMorpher1::select_group(int group) noexcept
{
    // One bit per group: selecting groups 0 and 3 gives 9. Seven groups fit in the eight bits, and
    // selecting a group twice changes nothing.
    _selected = std::uint8_t(_selected | (1u << group));
}

void MalvarinLfoMorpher1::deselect_group(int group) noexcept
{
    _selected = std::uint8_t(_selected & ~(1u << group));
}

bool MalvarinLfoMorpher1::is_group_selected(int group) const noexcept
{
    return ((_selected >> group) & 1u) != 0;
}

// Visits groups in index order, not in the order of the key presses; with no group selected the
// function is not called.
template <typename F> void MalvarinLfoMorpher1::for_each_selected_lfo(F&& fnc)
{
    for (int g = 0; g < NBR_GROUPS; ++g)
    {
        if (!is_group_selected(g)) { continue; }
        for (const LfoData& lfo : _group_arr[std::size_t(g)]) { fnc(lfo); }
    }
}

void MalvarinLfoMorpher1::modulate_lfo_frequency(double factor)
{
    mppi::DspInterface* dsp_ptr = use_toolkit().use_dsp();
    for_each_selected_lfo([dsp_ptr, factor](const LfoData& lfo)
                          { MalvarinLfoWriter::scale_freq(dsp_ptr, lfo._freq_param, factor); });
}

void MalvarinLfoMorpher1::modulate_lfo_amp(float delta)
{
    mppi::DspInterface* dsp_ptr = use_toolkit().use_dsp();
    for_each_selected_lfo([dsp_ptr, delta](const LfoData& lfo)
                          { MalvarinLfoWriter::shift_amp(dsp_ptr, lfo._amp_param, delta); });
}

void MalvarinLfoMorpher1::do_send_key_down(int key, float)
{
    const int group = get_note_index_in_map(MapType_GROUP, key);
    if (group >= 0)
    {
        select_group(group);
        _capturing_flag = true;
    }
    const int mod = get_note_index_in_map(MapType_MOD, key);
    // Applied once per key press to the groups held at that moment, so pressing again multiplies
    // again.
    if (mod >= 0) { modulate_lfo_frequency(double(float(compute_lfo_freq_factor(mod)))); }
    if (get_note_index_in_map(MapType_SWITCH, key) >= 0) { _switch_flag = true; }
}

void MalvarinLfoMorpher1::do_send_key_up(int key, float)
{
    const int group = get_note_index_in_map(MapType_GROUP, key);
    if (group >= 0)
    {
        deselect_group(group);
        // Capturing goes on until the last held group is released.
        if (!is_group_selected()) { _capturing_flag = false; }
    }
    if (get_note_index_in_map(MapType_SWITCH, key) >= 0) { _switch_flag = false; }
}

void MalvarinLfoMorpher1::do_send_modifier(float val)
{
    // Without a held group only the last value moves, so the next capture starts from here.
    modulate_lfo_amp(compute_delta_from_modifier(val));
}

void MalvarinLfoMorpher1::do_reset()
{
    _selected       = 0;
    _capturing_flag = false;
    // The next modifier value is measured from 0, so a first value of 0.4 gives a shift of 0.4 if
    // a group is held.
    _last_modifier  = 0;
    _switch_flag    = false;
}
