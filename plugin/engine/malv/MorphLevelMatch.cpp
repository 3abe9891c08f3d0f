#include "engine/malv/MorphLevelMatch.h"

#include "engine/voice/param/ParamOsc.h"
#include "presets/codec/PresetChunk.h"
#include "presets/codec/PresetChunkPreformated.h"
#include "presets/samples/SplDsp.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

static_assert(MorphLevelMatch::NBR_OSC == SplDsp::NBR_OSC);

MorphLevelMatch::MorphLevelMatch(mppi::DspInterface& dsp, const mppi::MPCMgrInterface& mpc,
                                 const SplDsp& spl, int vca_index, int master_index) noexcept
    : _dsp(dsp), _mpc(mpc), _spl(spl), _vca_index(vca_index), _master_index(master_index)
{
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
    if (_master_index < 0 || _master_index >= target.get_nbr_param()) { return; }
    Named named;
    if (!read_named(prog.use_extra_byte_buf(), prog.get_extra_byte_size(), _vca_index, named))
    {
        return;
    }
    const float gain =
        std::min(sample_gain(target, named), 1.f) * std::min(vca_gain(target, named), 1.f);
    if (!(gain < 1.f)) { return; }
    const mppi::NormalizedParamInterface& p   = _dsp.get_param_ref(_master_index);
    const double                          vol = p.denormalize_val(target[_master_index]);
    const float lowered = std::clamp(p.normalize_val(vol * double(gain)), 0.f, 1.f);
    if (lowered < target[_master_index]) { target[_master_index] = lowered; }
}

bool MorphLevelMatch::read_named(const unsigned char* data_ptr, long len, int vca_index,
                                 Named& named) noexcept
{
    named = Named{};
    if (data_ptr == nullptr || len <= 0) { return false; }
    PresetChunkPreformated view;
    if (view.parse_chunk(basic::IffChunk::from(data_ptr), len) != 0) { return false; }
    const unsigned char* const spls_ptr = view.use_sample_set();
    const long                 spls_len = view.get_sample_set_len();
    named._sample_flag                  = (spls_ptr != nullptr);
    for (int osc = 0; named._sample_flag && osc < NBR_OSC; ++osc)
    {
        const long pos = osc * PresetChunk::SPL_SLOT_SIZE;
        if (pos + 4 >= spls_len) { break; }
        named._id_arr[osc] = long(int32_t(basic::read_be_u32(spls_ptr + pos)));
        named._on_arr[osc] = (spls_ptr[pos + 4] != 0);
    }
    const unsigned char* const mmst_ptr = view.use_midi_mod_set();
    const long                 mmst_len = view.get_midi_mod_set_len();
    if (vca_index >= 0 && mmst_ptr != nullptr && mmst_len >= 4)
    {
        const long stored = long(int32_t(basic::read_be_u32(mmst_ptr)));
        const long nbr = std::clamp(std::min(stored, (mmst_len - 4) / PresetChunk::MIDI_MOD_SIZE),
                                    0L, long(PresetChunk::NBR_PARAM));
        for (long k = 0; k < nbr; ++k)
        {
            const unsigned char* const e_ptr = mmst_ptr + 4 + k * PresetChunk::MIDI_MOD_SIZE;
            if (int(basic::read_be_u16(e_ptr)) == vca_index && int8_t(e_ptr[2]) >= 0)
            {
                const float lvl = std::bit_cast<float>(basic::read_be_u32(e_ptr + 4));
                named._vca_lvl  = std::isfinite(lvl) ? lvl : 0.f;
            }
        }
    }
    return true;
}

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
        if (run_lvl > 0.f && tgt_lvl > 0.f) { gain = std::min(gain, tgt_lvl / run_lvl); }
    }
    return gain;
}

// What the running MIDI modulation of the VCA lifts it to at full source, against the target's
// own modulation, on the target's VCA setting.
float MorphLevelMatch::vca_gain(const mppi::ProgramSlot& target, const Named& named) const noexcept
{
    if (_vca_index < 0 || _vca_index >= target.get_nbr_param()) { return 1.f; }
    float run_lvl = 0.f;
    if (_mpc.is_param_midi(_vca_index) && _mpc.get_param_src(_vca_index) >= 0)
    {
        run_lvl = float(_mpc.get_param_sens(_vca_index));
    }
    if (!std::isfinite(run_lvl)) { return 1.f; }
    const mppi::NormalizedParamInterface& p = _dsp.get_param_ref(_vca_index);
    const float                           v = target[_vca_index];
    const double run = p.denormalize_val(std::clamp(v + std::max(run_lvl, 0.f), 0.f, 1.f));
    const double tgt = p.denormalize_val(std::clamp(v + std::max(named._vca_lvl, 0.f), 0.f, 1.f));
    if (!(run > 0.0) || !(tgt > 0.0)) { return 1.f; }
    return float(tgt / run);
}
