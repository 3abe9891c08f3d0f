/*
 * Keeps sounds reached by a morph from becoming too loud, always by lowering the master volume and
 * never by raising it. When a morph starts, the target is lowered by how much louder the running
 * samples are than the ones its own program names. While such a sound plays, take_guard remembers
 * the strongest reduction the guard made, and prepare_saved_program builds it into the saved
 * program. The atomic copies let that saving step run on another thread than take_guard.
 */
#include "engine/malv/MorphLevelMatch.h"

#include "engine/fx/Effect.h"
#include "engine/voice/param/ParamOsc.h"
#include "presets/codec/PresetChunk.h"
#include "presets/codec/PresetChunkPreformated.h"
#include "presets/samples/SplDsp.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Both classes are indexed with the same oscillator number in sample_gain.
static_assert(MorphLevelMatch::NBR_OSC == SplDsp::NBR_OSC);

MorphLevelMatch::MorphLevelMatch(mppi::DspInterface& dsp, const SplDsp& spl,
                                 int master_index) noexcept
    : _dsp(dsp), _spl(spl), _master_index(master_index)
{
    // The auto-gain parameters are found by their type, not by fixed ids, and the first one found
    // for an oscillator is kept. Where none is found the index stays negative and param_val falls
    // back to its default.
    for (int i = 0; i < dsp.get_nbr_param(); ++i)
    {
        const mppi::NormalizedParamInterface* p = &dsp.get_param_ref(i);
        if (const auto* ag_ptr = dynamic_cast<const ParamOscAutoGain*>(p))
        {
            const int osc = ag_ptr->get_osc_index();
            if (osc >= 0 && osc < NBR_OSC && _auto_gain_index_arr[osc] < 0)
            {
                _auto_gain_index_arr[osc] = i;
            }
        }
    }
}

void MorphLevelMatch::adjust_morph_target(mppi::ProgramSlot&       target,
                                          const mppi::ProgramSlot& prog) noexcept
{
    // What the guard took so far was taken off another sound.
    _carry = 1.f;
    _carry_pub.store(1.f, std::memory_order_relaxed);
    Named named;
    // Without readable extra data there is no sample to compare with, and the target keeps its
    // master volume.
    if (!read_named(prog.use_extra_byte_buf(), prog.get_extra_byte_size(), named)) { return; }
    // The floor limits how far a very quiet target sample can pull the volume down: a MAX_LOWER_DB
    // of 20 would stop the gain at 0.1.
    lower_master(target, std::max(std::min(sample_gain(target, named), 1.f),
                                  std::pow(10.f, -MAX_LOWER_DB / 20.f)));
}

void MorphLevelMatch::take_guard(float low_gain, bool morph_sound, bool morphing) noexcept
{
    // The carry only falls while a morph sound lasts: guard gains of 0.8, 0.5 and 0.9 leave 0.5.
    // Any other sound puts it back to 1.
    if (!morph_sound) { _carry = 1.f; }
    // On the way there the sound is neither end's.
    else if (!morphing && low_gain < _carry) { _carry = low_gain; }
    _carry_pub.store(_carry, std::memory_order_relaxed);
    _morph_sound_pub.store(morph_sound, std::memory_order_relaxed);
}

void MorphLevelMatch::on_program_put(bool restored_flag) noexcept
{
    _restored_flag = restored_flag;
    _carry         = 1.f;
    _carry_pub.store(1.f, std::memory_order_relaxed);
}

void MorphLevelMatch::prepare_saved_program(mppi::ProgramSlot& prog) const noexcept
{
    // The flag is cleared as well as set, so that a bit already present in the program cannot
    // outlive the state it described.
    if (!_morph_sound_pub.load(std::memory_order_relaxed))
    {
        prog.set_flags(prog.get_flags() & ~MORPH_SOUND_FLAG);
        return;
    }
    prog.set_flags(prog.get_flags() | MORPH_SOUND_FLAG);
    const float carry = _carry_pub.load(std::memory_order_relaxed);
    // A carry of 1 means the guard took nothing, so the master volume is saved unchanged and the
    // saved-peak factor is not applied either.
    if (carry < 1.f)
    {
        // The loudest peak the guard held comes back at the saved peak, not at its ceiling.
        lower_master(prog, carry * std::pow(10.f, SAVED_PEAK_DB / 20.f) / Effect::GUARD_CEIL);
    }
}

bool MorphLevelMatch::is_morph_sound(const mppi::ProgramSlot& prog) noexcept
{
    return (prog.get_flags() & MORPH_SOUND_FLAG) != 0;
}

void MorphLevelMatch::lower_master(mppi::ProgramSlot& prog, float gain) const noexcept
{
    // The negated comparison also turns away a gain that is not a number.
    if (!(gain < 1.f) || _master_index < 0 || _master_index >= prog.get_nbr_param()) { return; }
    const mppi::NormalizedParamInterface& p   = _dsp.get_param_ref(_master_index);
    // The gain applies to the natural value because the normalised one need not be proportional to
    // it. On a curve such as 10 (1000^n - 1) / 999, halving a volume of 2 moves n from about 0.768
    // to 0.668.
    const double                          vol = p.denormalize_val(prog[_master_index]);
    const float lowered = std::clamp(p.normalize_val(vol * double(gain)), 0.f, 1.f);
    // Rounding or limiting in the conversion back can therefore never raise the volume.
    if (lowered < prog[_master_index]) { prog[_master_index] = lowered; }
}

bool MorphLevelMatch::read_named(const unsigned char* data_ptr, long len, Named& named) noexcept
{
    // Cleared first, so a failed parse leaves nothing from an earlier call.
    named = Named{};
    if (data_ptr == nullptr || len <= 0) { return false; }
    PresetChunkPreformated view;
    if (view.parse_chunk(basic::IffChunk::from(data_ptr), len) != 0) { return false; }
    const unsigned char* const spls_ptr = view.use_sample_set();
    const long                 spls_len = view.get_sample_set_len();
    // A chunk without a sample set still counts as read; the false flag then makes sample_gain
    // return 1.
    named._sample_flag                  = (spls_ptr != nullptr);
    for (int osc = 0; named._sample_flag && osc < NBR_OSC; ++osc)
    {
        const long pos = osc * PresetChunk::SPL_SLOT_SIZE;
        // A slot needs five readable bytes, a big-endian id and an on byte. In a shorter set the
        // remaining oscillators keep their cleared values.
        if (pos + 4 >= spls_len) { break; }
        // The step through int32_t keeps the sign: FF FF FF FF becomes -1 even where long has 64
        // bits.
        named._id_arr[osc] = long(int32_t(basic::read_be_u32(spls_ptr + pos)));
        named._on_arr[osc] = (spls_ptr[pos + 4] != 0);
    }
    return true;
}

// An envelope of 0.5 passes unchanged at any amount. At amount 0.5 the strength is 0.75, so an
// envelope of 1 divides the level by 1.75; at amount 1 an envelope of 0.25 doubles it. The early
// return also keeps the divisor above zero, since with strength at most 1 it cannot fall below the
// smaller of 1 and 2 env.
float MorphLevelMatch::osc_level(float rms, float env, float amount) noexcept
{
    // OscCompressor: strength 1 - (1 - amount)^2, gain 1 / (1 + strength (2 env - 1)).
    if (!(amount >= 0.001f) || !(2.f * env > 0.001f)) { return rms; }
    const float inv_amt  = 1.f - std::min(amount, 1.f);
    const float strength = 1.f - inv_amt * inv_amt;
    return rms / (1.f + strength * (2.f * env - 1.f));
}

float MorphLevelMatch::param_val(const mppi::ProgramSlot& target, int index,
                                 float def) const noexcept
{
    if (index < 0 || index >= target.get_nbr_param()) { return def; }
    return float(_dsp.get_param_ref(index).denormalize_val(target[index]));
}

// Each oscillator's running sample against the target's own, both at the level the oscillator
// passes under the target's auto-gain: the target's settings may give either oscillator the whole
// mix, so the one that gains most counts.
float MorphLevelMatch::sample_gain(const mppi::ProgramSlot& target,
                                   const Named&             named) const noexcept
{
    float gain = 1.f;
    for (int osc = 0; named._sample_flag && osc < NBR_OSC; ++osc)
    {
        // An oscillator counts only if the program switches its slot on and a sample is set in it
        // now.
        if (!named._on_arr[osc] || !_spl.is_osc_set(osc)) { continue; }
        const long  run_id = _spl.get_osc_id(osc);
        const long  tgt_id = named._id_arr[osc];
        const float run    = _spl.get_sample_rms(run_id);
        const float tgt    = _spl.get_sample_rms(tgt_id);
        // A sample not loaded (or silent) tells nothing.
        if (!(run > 0.f) || !(tgt > 0.f)) { continue; }
        const float amount  = param_val(target, _auto_gain_index_arr[osc], 0.f);
        const float run_lvl = osc_level(run, _spl.get_sample_env(run_id), amount);
        const float tgt_lvl = osc_level(tgt, _spl.get_sample_env(tgt_id), amount);
        // With no auto-gain, a running level of 0.2 against a target level of 0.1 gives 0.5. A
        // target sample louder than the running one gives a ratio above 1 and leaves the gain as
        // it is.
        if (run_lvl > 0.f && tgt_lvl > 0.f) { gain = std::min(gain, tgt_lvl / run_lvl); }
    }
    return gain;
}
