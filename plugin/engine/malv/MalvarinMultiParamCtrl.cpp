/*
 * Adds the movement of the modulation wheel to every parameter in the groups whose keys are held.
 * Key events maintain a bit set of selected groups and the capturing flag, while wheel values
 * become differences that modulate_param applies. The groups must be filled before the first key.
 */
#include "engine/malv/MalvarinMultiParamCtrl.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>

// The key must be in 0..11, as it indexes the array directly. Entries are appended without a
// duplicate test, so calling add_product_groups twice would list each parameter twice.
void MalvarinMultiParamCtrl::add_param_to_key(int key, int param_index)
{
    _group_arr[std::size_t(key)].push_back(param_index);
}

void MalvarinMultiParamCtrl::add_product_groups()
{
    // Filter cutoff of the voice and of the four bands; ADSR amounts are their parameter + 7.
    for (const int p : {234, 667, 808, 949, 1090}) { add_param_to_key(0, p); }
    add_param_to_key(1, 241);
    for (const int p : {29, 145}) { add_param_to_key(2, p); }  // slave coarse tuning
    for (const int p : {241, 270}) { add_param_to_key(3, p); }
    add_param_to_key(4, 263);                                   // sub brightness
    for (const int p : {364, 378}) { add_param_to_key(6, p); }  // spread and balance LFO depths
    // The sixteen mix-matrix gains are 406 + 14 j, four per key; LFO period and depth follow.
    constexpr int GAIN_0 = 406;
    constexpr int STEP   = 14;
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            // Rows 0 to 3 go to keys 5, 7, 9 and 11. Row 1, column 2 is gain 6, so key 7 receives
            // 406 + 14 * 6 = 490.
            add_param_to_key(5 + 2 * row, GAIN_0 + STEP * (4 * row + col));
        }
    }
    for (int j = 0; j < 16; ++j)
    {
        add_param_to_key(8, GAIN_0 + STEP * j + 2);
        add_param_to_key(10, GAIN_0 + STEP * j + 1);
    }
}

void MalvarinMultiParamCtrl::select_group(int key) noexcept
{
    // Key 9 is bit 1 of byte 1. The selection holds one bit per key rather than a count, so one
    // release clears it.
    _sel_arr[key >> 3] = std::uint8_t(_sel_arr[key >> 3] | (1u << (key & 7)));
}

void MalvarinMultiParamCtrl::deselect_group(int key) noexcept
{
    _sel_arr[key >> 3] = std::uint8_t(_sel_arr[key >> 3] & ~(1u << (key & 7)));
}

bool MalvarinMultiParamCtrl::is_group_selected(int key) const noexcept
{
    return ((_sel_arr[key >> 3] >> (key & 7)) & 1) != 0;
}

bool MalvarinMultiParamCtrl::is_group_selected() const noexcept
{
    return (_sel_arr[0] | _sel_arr[1]) != 0;
}

float MalvarinMultiParamCtrl::compute_delta_from_modifier(float val) noexcept
{
    const float delta = val - _last_modifier;
    _last_modifier    = val;
    return delta;
}

void MalvarinMultiParamCtrl::modulate_param(float delta)
{
    mppi::DspInterface&     dsp  = *use_toolkit().use_dsp();
    mppi::HostDspInterface& host = *dsp.get_host();
    for (int key = 0; key < NBR_KEYS; ++key)
    {
        if (!is_group_selected(key)) { continue; }
        for (const int index : _group_arr[std::size_t(key)])
        {
            const float val = delta + dsp.get_param_ref(index).get_val();
            // Each parameter is limited on its own, so reaching an end changes the spacing within
            // a group: 0.2 and 0.5 moved by -0.3 become 0 and 0.2, and moving back by 0.3 gives
            // 0.3 and 0.5.
            const float out = (val < 0) ? 0.f : std::min(1.f, val);
            // A write the priority list refuses is lost: the user is editing that parameter.
            host.set_param(index, out, mppi::prio::MORPH);
        }
    }
}

void MalvarinMultiParamCtrl::do_send_key_down(int key, float)
{
    select_group(key);
    _capturing_flag = true;
}

void MalvarinMultiParamCtrl::do_send_key_up(int key, float)
{
    deselect_group(key);
    // The wheel stays captured until the last held key is released.
    if (!is_group_selected()) { _capturing_flag = false; }
}

void MalvarinMultiParamCtrl::do_send_modifier(float val)
{
    // The difference is taken even when no group is selected, so that the last value follows the
    // wheel and a key pressed later starts from its current position instead of causing a jump.
    modulate_param(compute_delta_from_modifier(val));
}

void MalvarinMultiParamCtrl::do_reset()
{
    _last_modifier  = 0;
    _sel_arr[0]     = 0;
    _sel_arr[1]     = 0;
    _capturing_flag = false;
}
