/*
 * Keeps a parameter's MIDI modulation and adds it to the parameter's own value. A source change is
 * mapped and written to the slots: one in mono mode, or one per voice plus a last slot for the
 * latest value in poly mode. Slots hold the modulation before sensitivity, which is applied on
 * reading. MidiAutoParam then adds the result to the normalised value, limits the sum to 0..1 and
 * converts it to natural units, with a cached result for readers that name no voice.
 */
#include "mppi/mod/MidiModParam.h"

#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

namespace
{

// Flat outside 0..1, so a scaled argument places the rise: 4 * x - 1.5 climbs from x = 0.375 to
// 0.625 and passes 0.5 at x = 0.5.
double smooth_step(double t) noexcept
{
    if (t < 0) { return 0; }
    if (t > 1) { return 1; }
    return t * t * (3 - 2 * t);
}

double pow4(double t) noexcept
{
    const double t2 = t * t;
    return t2 * t2;
}

}  // namespace

MidiModParam::MidiModParam() = default;

void MidiModParam::init(double val_nat, int category)
{
    init_base(val_nat, category);
    update_midi_dest_name();
    _dest.set_container(this);
    // init puts the parameter back in mono mode, so set_poly_mode has to follow it.
    _poly_flag.store(false, std::memory_order_relaxed);
    _nbr_slots.store(1, std::memory_order_relaxed);
    clear_store();
}

void MidiModParam::update_midi_dest_name()
{
    char name_0[256] = "";
    get_name(name_0, sizeof(name_0));
    _dest.set_name(name_0);
}

void MidiModParam::set_poly_mode(bool poly_flag) noexcept
{
    _poly_flag.store(poly_flag, std::memory_order_relaxed);
    _nbr_slots.store(poly_flag ? NBR_POLY_SLOTS : 1, std::memory_order_relaxed);
    // Slot 0 is the only value in mono mode but belongs to voice 0 in poly mode, so old contents
    // must not outlive the switch.
    clear_store();
}

void MidiModParam::set_curve(int curve)
{
    // Slots hold values that are already mapped; they are not mapped again here, and the
    // modulation count stays as it is.
    _curve.store(curve, std::memory_order_relaxed);
    if (_mod_notified_ptr != nullptr) { _mod_notified_ptr->notify(*this); }
}

void MidiModParam::set_sensibility(float lvl)
{
    _sensitivity.store(lvl, std::memory_order_relaxed);
    // Sensitivity is applied on reading, so this changes the modulation of all voices without a
    // slot being written; the count has to move for that reason.
    count_mod_change();
    if (_mod_notified_ptr != nullptr) { _mod_notified_ptr->notify(*this); }
}

void MidiModParam::mod_value_changed(ModDest* /*dest_ptr*/)
{
    const ModChannel* channel_ptr = _dest.get_channel();
    if (channel_ptr == nullptr)
    {
        clear_store();
        set_mod_offset(0.f);
    }
    else
    {
        const ModSrc* src_ptr = channel_ptr->get_source();
        const float   x       = (src_ptr != nullptr) ? src_ptr->get_val() : 0.f;
        const int     voice   = (src_ptr != nullptr) ? src_ptr->get_voice() : -1;
        const float   m       = map_mod(x);
        // A source value without a voice lowers this flag, and get_mod_unscaled then gives each
        // voice the latest value. The next value with a voice raises it again, and voices return
        // to their own slots.
        _voice_flag.store(voice >= 0, std::memory_order_relaxed);
        if (is_poly_mode())
        {
            // Voices beyond the 128 slots only update the latest value.
            if (voice >= 0 && voice < NBR_POLY_SLOTS - 1) { write_slot(voice, m); }
            write_slot(NBR_POLY_SLOTS - 1, m);
        }
        else { write_slot(0, m); }
        set_mod_offset(m * get_sensibility());
    }
    // The value is recomputed before anyone is told, so listeners that read it back get the new
    // one.
    do_set_val();
    notify_listener();
    if (_mod_notified_ptr != nullptr) { _mod_notified_ptr->notify(*this); }
}

void MidiModParam::dest_connection_changed(ModDest* /*dest_ptr*/)
{
    // A newly attached parameter carries no modulation until its source next changes.
    clear_store();
    set_mod_offset(0.f);
    do_set_val();
    notify_listener();
}

float MidiModParam::do_get_mod(int voice) const
{
    return get_mod_unscaled(voice) * get_sensibility();
}

float MidiModParam::get_mod_unscaled(int voice) const noexcept
{
    if (!is_poly_mode()) { return read_slot(0); }
    constexpr int last = NBR_POLY_SLOTS - 1;
    // A voice of -1 asks for the latest value. A voice with its own slot but no event since the
    // last clear reads 0.
    if (!_voice_flag.load(std::memory_order_relaxed) || voice < 0 || voice >= last)
    {
        return read_slot(last);
    }
    return read_slot(voice);
}

void MidiModParam::clear_store() noexcept
{
    for (auto& slot : _store) { slot.store(0.f, std::memory_order_relaxed); }
    count_mod_change();
}

// Curves 0 to 12 give 0..1 for x in 0..1, and curve n + 13 is the two-sided form of curve n.
// Curves 13 to 21 apply the shape to the distance from the centre and restore the sign: curve 14
// turns 0.75 into 0.75 and 0.25 into -0.75. Curves 22 to 25 stretch the stepped result to start at
// -1.
float MidiModParam::map_curve(int curve, float x_f) noexcept
{
    const double x = x_f;
    const double b = 2 * x - 1;
    const double a = std::fabs(b);
    const double s = (b > 0) ? 1.0 : (b < 0) ? -1.0 : 0.0;  // 0 for NaN too
    switch (curve)
    {
    case 0: return float(x);
    case 1: return float(1 - (x - 1) * (x - 1));
    case 2: return float(1 - pow4(x - 1));
    case 3: return float(x * x);
    case 4: return float(pow4(x));
    case 5: return float(x * x * (3 - 2 * x));  // not clamped
    case 6: return float(smooth_step(4 * x - 1.5));
    case 7: return float(smooth_step(4 * x));
    case 8: return float(smooth_step(4 * x - 3));
    // Rounds down to quarters: 0.6 gives 0.5, and 1 is reached only at x = 1.
    case 9: return float(std::floor(4 * x)) * 0.25f;
    case 10: return float(std::floor(16 * x)) * 0.0625f;
    // The factors are 32/3 and 3/32, so the top step is 10 and x = 1 gives 0.9375, not 1.
    case 11: return float(std::floor(10.666666666666666 * x) * 0.09375);
    // Repeats every 12 steps of 1/128: x = 0.5 is step 64, 64 mod 12 is 4, and the result is 1/3.
    case 12: return float(std::fmod(std::floor(128 * x), 12.0) / 12);
    case 13: return float(b);
    case 14: return float(s * (1 - (a - 1) * (a - 1)));
    case 15: return float(s * (1 - pow4(a - 1)));
    case 16: return float(s * a * a);
    case 17: return float(s * pow4(a));
    case 18: return float(s * a * a * (3 - 2 * a));
    case 19: return float(s * smooth_step(4 * a - 1.5));
    case 20: return float(s * smooth_step(4 * a));
    case 21: return float(s * smooth_step(4 * a - 3));
    case 22: return float(std::floor(4 * x)) * 0.5f - 1;
    case 23: return float(std::floor(16 * x)) * 0.125f - 1;
    case 24: return float(std::floor(10.666666666666666 * x) * 0.1875 - 1);
    case 25: return float(std::fmod(std::floor(128 * x), 12.0) / 6 - 1);
    default: return 0.f;
    }
}

void MidiAutoParam::do_set_val()
{
    // The sum is limited before conversion: 0.8 plus a modulation of 0.5 becomes 1, the top of the
    // natural range.
    const float v = std::clamp(get_val() + get_mod(-1), 0.f, 1.f);
    _mod_val_nat.store(float(denormalize_val(v)), std::memory_order_relaxed);
}

double MidiAutoParam::do_get_mod_val(int voice) const
{
    // Without a voice the value cached by do_set_val is enough; a voice's value is worked out on
    // each call from its own slot.
    if (voice < 0) { return _mod_val_nat.load(std::memory_order_relaxed); }
    const float v = get_val() + get_mod(voice);
    if (!(v <= 1.f)) { return denormalize_val(1.f); }  // NaN included
    return denormalize_val(std::max(v, 0.f));
}

}  // namespace mppi
