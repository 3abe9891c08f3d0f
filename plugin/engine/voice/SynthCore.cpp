/*
 * Turns MIDI notes into voice starts and releases, hands parameter changes to the voices and
 * renders them block by block through the mixer. A parameter change raises a flag that climbs to
 * its group and from there to a top flag; the next tick takes the flags from the top down and
 * updates what they point at, before any voice renders. Leaving the poly mode or changing the
 * polyphony within a tick saves the held keys, stops the voices and strikes the keys again. init
 * comes before any tick, as it creates the parameters the updates read.
 */
#include "engine/voice/SynthCore.h"

#include "engine/FastLoops.h"

#include "engine/voice/param/ParamFilter.h"
#include "engine/voice/param/ParamNoise.h"
#include "engine/voice/param/ParamOsc.h"
#include "engine/voice/param/ParamVoice.h"
#include "engine/voice/param/ZdmParamDspInterface.h"

#include "basic/fnc.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/hp/HPDspMgrInterface.h"

#include <cmath>

namespace
{

using ParamSptr = basic::SharedPtr<mppi::NormalizedParamInterface>;

// Half-band decimator, about 100 dB of rejection above 0.55 of the host Nyquist frequency.
constexpr float DSPL_COEF_ARR[8] = {0.0465053543f, 0.170184255f, 0.334187388f, 0.501777649f,
                                    0.650221646f,  0.772369027f, 0.871810198f, 0.957973897f};

// -12 dB as the gain curves compute it.
const double VCA_REG_DEFAULT = std::exp(-12 * 0.11512925464970229);

// The caller's shared pointer owns the new object and the returned raw pointer does not. Code that
// keeps the raw pointer, as init does, relies on the registration to hold on to the object once
// the local shared pointers are gone.
template <typename P, typename... Args> P* make_param(ParamSptr& sptr, double def, Args&&... args)
{
    P* p = new P(std::forward<Args>(args)...);
    sptr = ParamSptr(p);
    p->init(def, 0);
    return p;
}

// Rounds to the nearest integer, since switches and counts are stored as floating-point values; a
// null pointer reads as 0. update_auto_gain and update_porta_time read their parameters directly
// and have no such fallback.
int read_int(const mppi::NormalizedParamInterface* p) noexcept
{
    return (p != nullptr) ? basic::round_int(p->get_mod_val(-1)) : 0;
}

}  // namespace

// Builds the flag tree of one oscillator: eight member flags and the plain switches' flags each
// raise their group's flag, and both groups raise the top flag. The order of _member_arr must
// match that of member_sptr in init, because the two are paired by index.
SynthCore::OscParam::OscParam()
    : _member_arr{&_coarse_master, &_fine_master, &_coarse_slave, &_fine_slave,
                  &_sync_pos,      &_sync_speed,  &_link_pitch,   &_link_speed}
{
    for (auto& f : _member_flag_arr) { f.set_notified(&_member_group_flag); }
    for (auto& f : _plain_flag_arr) { f.set_notified(&_plain_group_flag); }
    _member_group_flag.set_notified(&_top_flag);
    _plain_group_flag.set_notified(&_top_flag);
}

SynthCore::SynthCore(mppi::PluginInternal& pi, mppi::FreqUnit& freq_unit, AudioBus& bus)
    : _pi(pi), _freq_unit(freq_unit),
      _bus(bus), _voice_member_arr{&_cutoff,     &_reso,     &_sub_brightness, &_sub_gain,
                                   &_sub_coarse, &_sub_fine, &_noise_gain,     &_noise_color,
                                   &_noise_bal,  &_spread,   &_osc_bal,        &_vca},
      _mixer(pi, bus)
{
    _allocator.set_algo(_alloc_algo);
    _allocator.set_polyphony(NBR_VOICES);
    for (int i = 0; i < NBR_VOICES; ++i)
    {
        _voice_arr[i].set_core(*this, i);
        _allocator.set_voice(i, &_voice_arr[i]);
    }
    for (SynthGroup& g : _group_arr)
    {
        g.set_core(*this);
        g.set_polyphony(NBR_VOICES);
    }
    for (Voice& v : _voice_arr) { v.set_buffers(bus); }
    _lane_arr = Voice::make_lanes(bus, _lane_store[0]);
    for (auto& d : _dspl_arr) { d.set_coefs(DSPL_COEF_ARR); }
    for (auto& f : _voice_group_flag_arr) { f.set_notified(&_voice_top_flag); }
}

// Creates the parameters, registers them, ties them to their change flags and gives each voice its
// copies of the modulated ones. The order of the registrations decides the ids, so moving one
// shifts the ids of those after it. Returns 0 on every path.
int SynthCore::init(mppi::ModChannel& trigger, mppi::HPDspMgrInterface& hp_mgr)
{
    // Null when the plug-in object does not implement this interface; the code that posts to it
    // tests for that first.
    _dsp_ptr = dynamic_cast<ZdmParamDspInterface*>(&_pi);
    ParamSptr sptr;

    FullZdmParamBase* osc_list[NBR_OSC][OscParam::NBR_MEMBERS];
    for (int k = 0; k < NBR_OSC; ++k)
    {
        OscParam& op = _osc_param_arr[k];
        ParamSptr member_sptr[OscParam::NBR_MEMBERS];
        make_param<ParamOscTranspCoarse>(member_sptr[0], 0, k, "Master");
        make_param<ParamOscTranspFine>(member_sptr[1], 0, k, "Master");
        make_param<ParamOscTranspCoarse>(member_sptr[2], 0, k, "Slave");
        make_param<ParamOscTranspFine>(member_sptr[3], 0, k, "Slave");
        make_param<ParamOscSyncPos>(member_sptr[4], 0, k);
        make_param<ParamOscSyncPosSpeed>(member_sptr[5], 0, k);
        make_param<ParamOscLinkP2Pr>(member_sptr[6], 1.0, k);
        make_param<ParamOscLinkP2Spsl>(member_sptr[7], 1.0, k);
        ParamSptr ag_sptr, ss_sptr, pm_sptr, lp_sptr;
        op._auto_gain_ptr  = make_param<ParamOscAutoGain>(ag_sptr, 0, k);
        op._sync_style_ptr = make_param<ParamOscSyncStyle>(ss_sptr, 1.0, k);
        op._pbk_mode_ptr   = make_param<ParamOscPbkMode>(pm_sptr, 1.0, k);
        op._loop_ptr       = make_param<ParamOscLoop>(lp_sptr, 1.0, k);
        // For each oscillator the eight modulated members come first in id order, followed by
        // auto-gain, sync style, playback mode and loop.
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i)
        {
            op.use_member(i).init(member_sptr[i], _pi, FullZdmParamBase::SUB_NBR_OFFSET, trigger);
        }
        _pi.register_param(ag_sptr);
        _pi.register_param(ss_sptr);
        _pi.register_param(pm_sptr);
        _pi.register_param(lp_sptr);
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i)
        {
            op.use_member(i).set_notified(&op._member_flag_arr[i]);
        }
        op._auto_gain_ptr->set_notified(&op._plain_flag_arr[OscParam::Plain_AUTO_GAIN]);
        op._loop_ptr->set_notified(&op._plain_flag_arr[OscParam::Plain_LOOP]);
        op._sync_style_ptr->set_notified(&op._plain_flag_arr[OscParam::Plain_SYNC_STYLE]);
        op._pbk_mode_ptr->set_notified(&op._plain_flag_arr[OscParam::Plain_PBK_MODE]);
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i)
        {
            op.use_member(i).set_inertia_time(0.05f);
        }
        op._coarse_master.set_poly_mode(true);
        op._fine_master.set_poly_mode(true);
        op._coarse_slave.set_poly_mode(true);
        op._fine_slave.set_poly_mode(true);
        op._sync_pos.set_poly_mode(true);
        op._sync_speed.set_poly_mode(true);
        op._link_pitch.set_poly_mode(true);
        op._link_speed.set_poly_mode(true);
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i) { osc_list[k][i] = &op.use_member(i); }
    }

    // Voice section, created in this order, registered in the order of the host ids.
    ParamSptr ft, cut, res, sft, sb, sg, sc, sf, spr, bal, ng, nc, nb, ns, vca, pt, pm;
    _filter_type_ptr = make_param<ParamFilterType>(ft, 0, "Voice Filter type");
    make_param<ParamFilterCutoff>(cut, 1000.0, _freq_unit);
    make_param<ParamFilterReso>(res, 1.0);
    _sub_filter_type_ptr = make_param<ParamFilterType>(sft, 1.0, "Osc Sub Brightness Type");
    make_param<ParamOscSubBrightness>(sb, 0);
    make_param<ParamOscSubGain>(sg, 0);
    make_param<ParamOscSubTranspCoarse>(sc, 0);
    make_param<ParamOscSubTranspFine>(sf, 0);
    make_param<ParamOscSpread>(spr, 0);
    make_param<ParamOscBal>(bal, 0);
    make_param<ParamNoiseAmount>(ng, 0);
    make_param<ParamNoiseColor>(nc, 0);
    make_param<ParamNoiseBalance>(nb, 0);
    _noise_stereo_ptr = make_param<ParamNoiseStereo>(ns, 0);
    make_param<ParamVoiceVol>(vca, VCA_REG_DEFAULT);
    _porta_time_ptr = make_param<ParamPortaTime>(pt, 0);
    _poly_mode_ptr  = make_param<ParamPolyMode>(pm, 0);

    const int sub      = FullZdmParamBase::SUB_NBR_OFFSET;
    const int ft_index = _pi.get_next_param_id();
    _pi.register_param(ft);
    // Pairs the filter type's id with the id that the init on the next line is about to take.
    // get_next_param_id must therefore be read right before that init; a registration put between
    // them would tie the type to the wrong parameter.
    _type_tie_arr[0] = {ft_index, _pi.get_next_param_id()};
    _cutoff.init(cut, _pi, sub, trigger);
    _type_tie_arr[1] = {ft_index, _pi.get_next_param_id()};
    _reso.init(res, _pi, sub, trigger);
    const int sft_index = _pi.get_next_param_id();
    _pi.register_param(sft);
    _type_tie_arr[2] = {sft_index, _pi.get_next_param_id()};
    _sub_brightness.init(sb, _pi, sub, trigger);
    _sub_gain.init(sg, _pi, sub, trigger);
    _sub_coarse.init(sc, _pi, sub, trigger);
    _sub_fine.init(sf, _pi, sub, trigger);
    _noise_gain.init(ng, _pi, sub, trigger);
    _noise_color.init(nc, _pi, sub, trigger);
    _noise_bal.init(nb, _pi, sub, trigger);
    _pi.register_param(ns);
    _spread.init(spr, _pi, sub, trigger);
    _osc_bal.init(bal, _pi, sub, trigger);
    _vca.init(vca, _pi, sub, trigger);
    _pi.register_param(pt);
    _pi.register_param(pm);

    // Entry i is the group of _voice_member_arr[i], so both lists must keep the same order:
    // entries 0 and 1 (cutoff and resonance) raise the filter group, entries 6 to 8 the noise
    // group.
    static constexpr VoiceGroup group_of[Voice::PhantomIndex_NBR_ELT] = {
        VoiceGroup_FILTER,     VoiceGroup_FILTER,     VoiceGroup_SUB_FILTER, VoiceGroup_SUB_FILTER,
        VoiceGroup_SUB_TRANSP, VoiceGroup_SUB_TRANSP, VoiceGroup_NOISE,      VoiceGroup_NOISE,
        VoiceGroup_NOISE,      VoiceGroup_MIX,        VoiceGroup_MIX,        VoiceGroup_MIX};
    for (int i = 0; i < Voice::PhantomIndex_NBR_ELT; ++i)
    {
        _voice_member_arr[i]->set_notified(&_voice_group_flag_arr[group_of[i]]);
    }
    _filter_type_ptr->set_notified(&_voice_group_flag_arr[VoiceGroup_FILTER]);
    _sub_filter_type_ptr->set_notified(&_voice_group_flag_arr[VoiceGroup_SUB_FILTER]);
    _noise_stereo_ptr->set_notified(&_voice_group_flag_arr[VoiceGroup_NOISE]);
    _porta_time_ptr->set_notified(&_voice_group_flag_arr[VoiceGroup_MIX]);
    _poly_mode_ptr->set_notified(&_voice_group_flag_arr[VoiceGroup_MIX]);
    _cutoff.set_poly_mode(true);
    _reso.set_poly_mode(true);
    _sub_brightness.set_poly_mode(true);
    _sub_gain.set_poly_mode(true);
    _sub_coarse.set_poly_mode(true);
    _sub_fine.set_poly_mode(true);
    _noise_gain.set_poly_mode(true);
    _noise_color.set_poly_mode(true);
    _noise_bal.set_poly_mode(true);
    _spread.set_poly_mode(true);
    _osc_bal.set_poly_mode(true);
    _vca.set_poly_mode(true);

    // The table is built before the loop below hands it to the voices.
    dsp::OscSampleSyncMip::build_steptable(_steptable);

    // Every master ticks in tick(), before any voice: the copies may go by their snapshots.
    for (OscParam& op : _osc_param_arr)
    {
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i)
        {
            op.use_member(i).set_snap_epoch(&_snap_epoch);
        }
    }
    for (FullZdmParamBase* m : _voice_member_arr) { m->set_snap_epoch(&_snap_epoch); }
    FullZdmParamBase* voice_list[Voice::PhantomIndex_NBR_ELT];
    for (int i = 0; i < Voice::PhantomIndex_NBR_ELT; ++i) { voice_list[i] = _voice_member_arr[i]; }
    for (Voice& v : _voice_arr)
    {
        v.init_phantom_params(_pi, osc_list[0], osc_list[1], voice_list);
        v.set_steptable(_steptable);
    }
    for (int v = 0; v < NBR_VOICES; ++v)
    {
        // Runs one step past the oscillators: the last pass, k = NBR_OSC, stands for the voice
        // section with its own number of members.
        for (int k = 0; k <= NBR_OSC; ++k)
        {
            const auto cat = (k < NBR_OSC) ? Voice::Category(k) : Voice::Category_VOICE;
            const int  nbr = (k < NBR_OSC) ? OscParam::NBR_MEMBERS : Voice::PhantomIndex_NBR_ELT;
            for (int i = 0; i < nbr; ++i)
            {
                ParamPhantomBase& ph                    = _voice_arr[v].use_phantom(cat, i);
                // Ordered by master first and voice second, so that a notice about one master
                // walks a single row. The row index comes from master_index, as in
                // update_voice_lfo and update_voice_env.
                _copy_list_arr[master_index(cat, i)][v] = &ph;
                ph.set_reread_count(&_reread_count);
            }
        }
    }

    ParamSptr poly;
    _polyphony_ptr = make_param<ParamPolyphony>(poly, DEF_POLYPHONY);
    hp_mgr.register_param(poly);
    // This flag stands outside the voice section's tree, so take_polyphony_change has to test it
    // by itself.
    _polyphony_ptr->set_notified(&_polyphony_flag);

    _noise_gen.set_rough_level(1.f);
    return 0;
}

void SynthCore::set_default_state()
{
    for (OscParam& op : _osc_param_arr)
    {
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i) { op.use_member(i).set_default_state(0); }
        op._auto_gain_ptr->set_val_nat(0);
        op._sync_style_ptr->set_val_nat(1.0);
        op._pbk_mode_ptr->set_val_nat(1.0);
        op._loop_ptr->set_val_nat(1.0);
    }
    _filter_type_ptr->set_val_nat(0);
    _cutoff.set_default_state(1000.0);
    _reso.set_default_state(1.0);
    _sub_filter_type_ptr->set_val_nat(1.0);
    _sub_brightness.set_default_state(0);
    _sub_gain.set_default_state(0);
    _sub_coarse.set_default_state(0);
    _sub_fine.set_default_state(0);
    _spread.set_default_state(0);
    _osc_bal.set_default_state(0);
    _noise_gain.set_default_state(0);
    _noise_color.set_default_state(0);
    _noise_bal.set_default_state(0);
    _noise_stereo_ptr->set_val_nat(0);
    // Full level, unlike the default of about 0.251 (-12 dB) the parameter is created with in
    // init.
    _vca.set_default_state(1.0);
    _porta_time_ptr->set_val_nat(0);
    _poly_mode_ptr->set_val_nat(0);
    _polyphony_ptr->set_val_nat(DEF_POLYPHONY);
}

void SynthCore::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    update_sample_freq();
}

// Every factor other than 2 counts as 1. This stops all voices through clear_buffers and saves no
// keys; switch_ovrspl is the way to change the factor while keys are down.
void SynthCore::set_ovrspl(int ovrspl) noexcept
{
    _ovrspl = (ovrspl == 2) ? 2 : 1;
    update_sample_freq();
    clear_buffers();
}

// The keys are saved while their voices still run, because set_ovrspl deactivates them, and are
// struck again once the new rate is in place. _held_open is what permits keep_held_keys to record
// anything.
void SynthCore::switch_ovrspl(int ovrspl) noexcept
{
    _held_open = true;
    keep_held_keys();
    _held_open = false;
    set_ovrspl(ovrspl);
    restrike_held_keys();
}

void SynthCore::update_sample_freq() noexcept
{
    // The voices, the mixer and the parameters all run at the oversampled rate: 44100 Hz with
    // factor 2 gives 88200 Hz.
    const float fs = _sample_freq * float(_ovrspl);
    for (Voice& v : _voice_arr) { v.set_sample_freq(fs); }
    _mixer.set_sample_freq(fs);
    for (OscParam& op : _osc_param_arr)
    {
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i) { op.use_member(i).set_sample_freq(fs); }
    }
    for (FullZdmParamBase* m : _voice_member_arr) { m->set_sample_freq(fs); }
}

// Stops every voice besides emptying its buffers, so a caller that wants the held keys to go on
// must have saved them before.
void SynthCore::clear_buffers() noexcept
{
    for (Voice& v : _voice_arr)
    {
        v.deactivate();
        v.clear_buffers();
    }
    for (OscParam& op : _osc_param_arr)
    {
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i) { op.use_member(i).clear_buffers(); }
    }
    for (FullZdmParamBase* m : _voice_member_arr) { m->clear_buffers(); }
    for (auto& d : _dspl_arr) { d.clear_buffers(); }
}

// Cuts the release tails at once, while voices whose key is still down play on undisturbed.
void SynthCore::clear_released_voices() noexcept
{
    for (Voice& v : _voice_arr)
    {
        if (!v.is_key_on())
        {
            v.deactivate();
            v.clear_buffers();
        }
    }
}

// Parameters tick first, so each voice of the block sees the same settings; then the voices are
// rendered and mixed, and with factor 2 the sums are brought back to the host rate. The block
// ticks and closes the mixer even when no voice is active.
void SynthCore::process_block(long nbr_spl) noexcept
{
    // The bus buffers hold the oversampled block, so the host length is limited to their size
    // divided by the factor: 512 samples of room would allow 256 at factor 2. A longer request is
    // cut to that length and a negative one becomes 0, so the caller has to split long blocks
    // itself.
    const long max_len = AudioBusBuf::size() / _ovrspl;
    nbr_spl            = (nbr_spl < 0) ? 0 : (nbr_spl > max_len) ? max_len : nbr_spl;
    const long m       = nbr_spl * _ovrspl;
    // The noise is made at most once per channel and block; without lowering the ready marks here,
    // the voices would go on using the previous block's noise.
    reset_noise_buffers();
    tick(m);
    _mixer.process_block_start(m);
    if (FastLoops::is_on()) { process_voices_fast(m); }
    else
    {
        for (Voice& v : _voice_arr)
        {
            if (v.is_active())
            {
                // The voices take turns in the same lane: each is mixed before the next one
                // overwrites its buffers, so process_block_voice must directly follow
                // process_block.
                v.set_lane_buffers(_lane_arr[0]);
                v.process_block(m);
                _mixer.process_block_voice();
                _generated_sound_flag = true;
            }
        }
    }
    _mixer.process_block_end();
    if (_ovrspl == 2)
    {
        for (int k = 0; k < NBR_DOWNSAMPLER; ++k)
        {
            float* buf = _bus[AudioBusIdx_SUM_L + k].data();
            // The length counts host samples: for 128 of them the decimator reads 256 from the
            // buffer and writes 128 back to its front.
            _dspl_arr[k].process_block(buf, buf, nbr_spl);
        }
        // The decimated data now lies in the voice sums: a silent block must clear it, or it
        // would run through the decimators again and again.
        _mixer.mark_dirty();
    }
}

// The callback repeats what the plain loop in process_block does after a voice, so both paths mix
// alike and mark that sound was made.
void SynthCore::process_voices_fast(long nbr_spl) noexcept
{
    Voice::process_voices_fast(_voice_arr, _lane_arr, nbr_spl,
                               [this]
                               {
                                   _mixer.process_block_voice();
                                   _generated_sound_flag = true;
                               });
}

void SynthCore::set_gui_kbd_mgr(mppi::MidiGuiKbdMgrInterface* mgr_ptr) noexcept
{
    // Only the fact that a keyboard is attached is kept, as an atomic flag. The pointer is not
    // stored; notices to the keyboard go through _dsp_ptr.
    _gui_kbd_flag.store(mgr_ptr != nullptr, std::memory_order_release);
}

void SynthCore::set_sample_data(int osc, const SampleLoadObj& spl) noexcept
{
    // Goes to all NBR_VOICES voices and not just those within the polyphony, which is why
    // set_polyphony need not send the samples again.
    for (Voice& v : _voice_arr) { v.set_sample_data(osc, spl); }
}

void SynthCore::remove_sample_data(int osc) noexcept
{
    for (Voice& v : _voice_arr) { v.remove_sample_data(osc); }
}

// Limits the count to 1..NBR_VOICES and sends every setting again, because the update functions
// reach only the first _polyphony voices: going from 4 to 8, voices 4 to 7 may have missed earlier
// changes. All voices are stopped on the way.
void SynthCore::set_polyphony(int nbr_voices) noexcept
{
    nbr_voices = (nbr_voices < 1) ? 1 : (nbr_voices > NBR_VOICES) ? NBR_VOICES : nbr_voices;
    // Must come before any voice is stopped and before _polyphony changes, since it looks for held
    // keys in the voices of the old count.
    keep_held_keys();
    for (int i = nbr_voices; i < _polyphony; ++i) { _voice_arr[i].deactivate(); }
    _polyphony = nbr_voices;
    for (int k = 0; k < NBR_OSC; ++k)
    {
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i)
        {
            // With a changed count may_skip refuses, so these notices go out although the
            // settings' stamps are still the same.
            update_voice_lfo(Voice::Category(k), i);
            update_voice_env(Voice::Category(k), i);
        }
        update_auto_gain(k);
        update_sync_style(k);
        update_pbk_mode(k);
        update_loop(k);
    }
    for (int i = 0; i < Voice::PhantomIndex_NBR_ELT; ++i)
    {
        update_voice_lfo(Voice::Category_VOICE, i);
        update_voice_env(Voice::Category_VOICE, i);
    }
    // Forced, because the value itself has not changed and the update would otherwise leave the
    // added voices without it.
    update_filter_type(true);
    update_sub_filter_type(true);
    update_noise_stereo(true);
    update_poly_mode(true);
    clear_buffers();
    _allocator.set_polyphony(nbr_voices);
    for (SynthGroup& g : _group_arr) { g.set_polyphony(nbr_voices); }
}

void SynthCore::update_polyphony() noexcept
{
    const int n = read_int(_polyphony_ptr);
    if (n != _polyphony) { set_polyphony(n); }
}

void SynthCore::tick_osc(int k, long nbr_spl) noexcept
{
    // Every flag is taken (read and lowered in one step) before its values are read: a write
    // that lands later keeps it raised for the next tick instead of being lost. A member's own
    // tick raises its flag again while it glides; the next tick then finds nothing to update.
    take_osc_members(k);
    OscParam& op = _osc_param_arr[k];
    for (int i = 0; i < OscParam::NBR_MEMBERS; ++i) { op.use_member(i).tick(nbr_spl); }
    // During a hold the plain flags stay raised, so the switches are not lost but take effect on
    // the first tick after it.
    if (!_switch_hold) { take_osc_plain(k); }
}

void SynthCore::take_osc_members(int k) noexcept
{
    OscParam& op = _osc_param_arr[k];
    // The group flag is looked at only when the top flag was up. If just a plain switch changed,
    // the top flag is lowered here while the plain group's flag stays up for take_osc_plain.
    if (op._top_flag.take() && op._member_group_flag.take())
    {
        for (int i = 0; i < OscParam::NBR_MEMBERS; ++i)
        {
            if (op._member_flag_arr[i].take()) { reread_member(Voice::Category(k), i); }
        }
    }
}

void SynthCore::take_osc_plain(int k) noexcept
{
    OscParam& op = _osc_param_arr[k];
    // Asks the group flag without the top flag, which take_osc_members has already lowered on
    // behalf of both groups.
    if (op._plain_group_flag.take())
    {
        auto take = [&op](int p) { return op._plain_flag_arr[p].take(); };
        if (take(OscParam::Plain_AUTO_GAIN)) { update_auto_gain(k); }
        if (take(OscParam::Plain_SYNC_STYLE)) { update_sync_style(k); }
        if (take(OscParam::Plain_PBK_MODE)) { update_pbk_mode(k); }
        if (take(OscParam::Plain_LOOP)) { update_loop(k); }
    }
}

// Takes over pending changes as tick does, but without advancing any member's smoothing or
// modulation by samples.
void SynthCore::take_settings() noexcept
{
    for (int k = 0; k < NBR_OSC; ++k)
    {
        take_osc_members(k);
        if (!_switch_hold) { take_osc_plain(k); }
    }
    take_voice_mode();
}

FullZdmParamBase& SynthCore::use_member(Voice::Category cat, int i) noexcept
{
    // For an oscillator the category's value is also its index, as in Voice::Category(k).
    return (cat == Voice::Category_VOICE) ? *_voice_member_arr[i]
                                          : _osc_param_arr[cat].use_member(i);
}

// The LFO and the envelope have a flag each, so a change to one does not make the copies read the
// other. A change of the plain value alone sends no notice.
void SynthCore::reread_member(Voice::Category cat, int i) noexcept
{
    FullZdmParamBase& m = use_member(cat, i);
    if (m.use_lfo_flag().take()) { update_voice_lfo(cat, i); }
    if (m.use_adsr_flag().take()) { update_voice_env(cat, i); }
}

void SynthCore::reread_voice_member(int i) noexcept { reread_member(Voice::Category_VOICE, i); }

void SynthCore::tick_voice_section() noexcept
{
    // When nothing in the section has changed, this single test is all the work done.
    if (!_voice_top_flag.take()) { return; }
    // Besides reading the flag this lowers it, so each group can be asked only once per pass.
    auto raised = [this](VoiceGroup g) { return _voice_group_flag_arr[g].take(); };
    if (raised(VoiceGroup_FILTER))
    {
        update_filter_type(false);
        reread_voice_member(Voice::PhantomIndex_CUTOFF);
        reread_voice_member(Voice::PhantomIndex_RESO);
    }
    if (raised(VoiceGroup_SUB_FILTER))
    {
        update_sub_filter_type(false);
        reread_voice_member(Voice::PhantomIndex_SUB_BRIGHTNESS);
        reread_voice_member(Voice::PhantomIndex_SUB_GAIN);
    }
    if (raised(VoiceGroup_SUB_TRANSP))
    {
        reread_voice_member(Voice::PhantomIndex_SUB_COARSE);
        reread_voice_member(Voice::PhantomIndex_SUB_FINE);
    }
    if (raised(VoiceGroup_NOISE))
    {
        reread_voice_member(Voice::PhantomIndex_NOISE_GAIN);
        reread_voice_member(Voice::PhantomIndex_NOISE_COLOR);
        reread_voice_member(Voice::PhantomIndex_NOISE_BAL);
        update_noise_stereo(false);
    }
    if (raised(VoiceGroup_MIX))
    {
        reread_voice_member(Voice::PhantomIndex_SPREAD);
        reread_voice_member(Voice::PhantomIndex_OSC_BAL);
        reread_voice_member(Voice::PhantomIndex_VCA);
        update_porta_time();
        update_poly_mode(false);
    }
}

// nbr_spl counts oversampled samples, matching the rate that update_sample_freq gives the members.
void SynthCore::tick(long nbr_spl) noexcept
{
    for (int k = 0; k < NBR_OSC; ++k) { tick_osc(k, nbr_spl); }
    // Looked at on every tick, so a polyphony change alone takes effect at once.
    take_voice_mode();
    for (FullZdmParamBase* m : _voice_member_arr) { m->tick(nbr_spl); }
}

// A switch to another voice mode or polyphony stops every voice (a morph makes it in the
// silence of its dip). The keys still down go on as struck again in the new mode: a note struck
// with a zone key that morphs a poly program to a mono one would be lost otherwise.
void SynthCore::take_voice_mode() noexcept
{
    // A hold puts off the whole voice section, filter and noise changes included; their flags stay
    // raised until it ends.
    if (_switch_hold) { return; }
    // The window spans both steps: if mode and polyphony change in the same tick, the keys are
    // saved once, before the first change stops their voices, and struck once, after the second.
    _held_open = true;
    tick_voice_section();
    take_polyphony_change();
    _held_open = false;
    restrike_held_keys();
}

// Saves the held keys at most once per window, so a second call cannot replace the list with an
// emptier one after voices have been stopped. Outside a window it does nothing, and a polyphony
// set directly drops the held keys.
void SynthCore::keep_held_keys() noexcept
{
    if (!_held_open || _held_kept) { return; }
    _held_kept = true;
    _nbr_held  = 0;
    // The latest key of each channel last: a mono voice ends on it.
    for (const bool latest_pass : {false, true})
    {
        // The first pass takes all keys but each channel's latest, the second only those: with
        // keys on voices 0, 1 and 2 of one channel and voice 1 the latest, the order is 0, 2, 1.
        // No voice is taken twice, so there are at most _polyphony entries.
        for (int i = 0; i < _polyphony; ++i)
        {
            const Voice& v   = _voice_arr[i];
            const int    chn = v.get_group_id();
            // The range test also protects the access to _group_arr below from voices that belong
            // to no channel.
            if (!v.is_key_on() || chn < 0 || chn >= NBR_GROUPS) { continue; }
            const SynthGroup& grp = _group_arr[chn];
            const bool        latest_flag =
                grp.is_latest_note_on_voice_available() && grp.get_latest_note_on_voice() == i;
            if (latest_flag == latest_pass)
            {
                // Saves the pitch the glide is heading for, not the one it has reached, so a key
                // caught in mid-glide is struck again at its final pitch.
                _held_arr[_nbr_held++] = {chn, v.get_note_id(), v.use_glide().get_target(),
                                          v.get_velo()};
            }
        }
    }
}

void SynthCore::restrike_held_keys() noexcept
{
    if (!_held_kept) { return; }
    _held_kept     = false;
    // Only the first key that finds a voice starts without a glide, as that note-on lowers the
    // flag again.
    _no_glide_flag = true;
    for (int k = 0; k < _nbr_held; ++k)
    {
        const HeldKey& h = _held_arr[k];
        do_send_midi_note_on(h._chn, h._note, h._pitch, 0.f, h._velo, true);
    }
    _nbr_held = 0;
}

void SynthCore::take_polyphony_change() noexcept
{
    if (_polyphony_flag())
    {
        // Lowered before the value is read: a write that lands afterwards raises it again and is
        // seen on the next tick.
        _polyphony_flag.reset();
        update_polyphony();
    }
}

void SynthCore::update_auto_gain(int k) noexcept
{
    // Passed on unrounded, unlike the switches, because it is an amount and not a choice.
    const double v = _osc_param_arr[k]._auto_gain_ptr->get_mod_val(-1);
    for (int i = 0; i < _polyphony; ++i) { _voice_arr[i].set_autogain(k, v); }
}

void SynthCore::update_loop(int k) noexcept
{
    const bool v = read_int(_osc_param_arr[k]._loop_ptr) != 0;
    for (int i = 0; i < _polyphony; ++i) { _voice_arr[i].set_loop(k, v); }
}

void SynthCore::update_sync_style(int k) noexcept
{
    const int v = read_int(_osc_param_arr[k]._sync_style_ptr);
    for (int i = 0; i < _polyphony; ++i) { _voice_arr[i].set_sync_style(k, v); }
}

void SynthCore::update_pbk_mode(int k) noexcept
{
    const int v = read_int(_osc_param_arr[k]._pbk_mode_ptr);
    for (int i = 0; i < _polyphony; ++i) { _voice_arr[i].set_playback_mode(k, v); }
}

void SynthCore::update_filter_type(bool force_flag) noexcept
{
    const int v = read_int(_filter_type_ptr);
    // An unchanged type is not sent again unless forced, as after a polyphony change, when added
    // voices may not know it yet.
    if (force_flag || v != _filter_type)
    {
        for (int i = 0; i < _polyphony; ++i) { _voice_arr[i].set_filter_type(v); }
    }
    _filter_type = v;
}

void SynthCore::update_sub_filter_type(bool force_flag) noexcept
{
    const int v = read_int(_sub_filter_type_ptr);
    if (force_flag || v != _sub_filter_type)
    {
        for (int i = 0; i < _polyphony; ++i) { _voice_arr[i].set_sub_filter_type(v); }
    }
    _sub_filter_type = v;
}

void SynthCore::update_noise_stereo(bool force_flag) noexcept
{
    const bool v = read_int(_noise_stereo_ptr) == 1;
    if (force_flag || v != _noise_stereo_flag)
    {
        for (int i = 0; i < _polyphony; ++i) { _voice_arr[i].set_noise_stereo(v); }
    }
    _noise_stereo_flag = v;
}

void SynthCore::update_porta_time() noexcept
{
    // The voices are not told: each note-on hands the time over, so a change counts from the next
    // note and a glide under way keeps its own.
    _porta_time = float(_porta_time_ptr->get_mod_val(-1));
}

void SynthCore::update_poly_mode(bool /*force_flag*/) noexcept
{
    const int mode = read_int(_poly_mode_ptr);
    // An unchanged mode ends here even when the update is forced, so set_polyphony does not
    // release notes or notify the plug-in twice through this call.
    if (mode == _poly_mode) { return; }
    // Keys struck in poly mode were never entered in _kbd_mono, so the mono logic could not follow
    // them; they are released before the mode changes. Switching between the other modes, or back
    // to poly, releases nothing.
    if (_poly_mode == PolyMode_POLY)
    {
        keep_held_keys();
        // Keys struck again after the switch stay down on the editor's keyboard.
        if (_held_kept) { release_all_voices(); }
        else { set_all_notes_off(); }
    }
    // Set before restrike_held_keys runs, so the saved keys are struck by the rules of the new
    // mode.
    _poly_mode = mode;
    if (_dsp_ptr != nullptr) { _dsp_ptr->notify_trig_mode(mode); }
}

// After a notice every copy holds the stamp it was sent or a later one, until it forgets it
// (which moves the re-read count): a notice with the same stamp would make none of them read.
bool SynthCore::may_skip(const Notice& last, uint32_t stamp) const noexcept
{
    // An equal stamp is not enough: after a change from 4 to 8 voices, four copies may not have
    // been sent it, so the polyphony must match too. With the fast loops off, every notice goes
    // out.
    return last._flag && last._stamp == stamp && last._reread == _reread_count &&
           last._polyphony == _polyphony && FastLoops::is_on();
}

// The stamp is read once for all voices, before any of them reads the settings.
void SynthCore::update_voice_lfo(Voice::Category cat, int index) noexcept
{
    const int                  m       = master_index(cat, index);
    const mppi::LfoModWrapper& lfo     = use_member(cat, index).use_lfo();
    const uint32_t             stamp   = lfo.get_settings_stamp();
    const bool                 pending = lfo.is_phase_pending();
    // A pending phase overrides the skip, since it has to reach the copies even if the settings'
    // stamp has not moved.
    if (!pending && may_skip(_lfo_notice_arr[m], stamp)) { return; }
    const auto& copies = _copy_list_arr[m];
    for (int i = 0; i < _polyphony; ++i) { copies[i]->lfo_notified(stamp, pending); }
    _lfo_notice_arr[m] = {stamp, _reread_count, _polyphony, true};
}

void SynthCore::update_voice_env(Voice::Category cat, int index) noexcept
{
    const int      m      = master_index(cat, index);
    const uint32_t stamp  = use_member(cat, index).use_adsr().get_settings_stamp();
    const auto&    copies = _copy_list_arr[m];
    // The first voice's copy answers for all copies of this master, so they must agree on this.
    if (!copies[0]->takes_every_adsr_notice() && may_skip(_env_notice_arr[m], stamp)) { return; }
    for (int i = 0; i < _polyphony; ++i) { copies[i]->adsr_notified(stamp); }
    _env_notice_arr[m] = {stamp, _reread_count, _polyphony, true};
}

int SynthCore::allocate_voice() noexcept
{
    const int v = _allocator.allocate_voice();
    // An index outside the current polyphony also becomes -1, which both callers take as a reason
    // to drop the note.
    return (v >= 0 && v < _polyphony) ? v : -1;
}

// In poly mode each note asks the allocator for a voice. In the other modes the channel's latest
// voice is taken over if it is available. Bad channels or notes are swallowed and reported as
// used, like all other outcomes.
int SynthCore::do_send_midi_note_on(int chn, int note, float pitch, float /*reserved*/, float velo,
                                    bool trig)
{
    if (chn < 0 || chn >= NBR_GROUPS || note < 0 || note > 127) { return Result_USED; }
    SynthGroup& grp = _group_arr[chn];
    int         v   = -1;
    if (_poly_mode == PolyMode_POLY) { v = allocate_voice(); }
    else
    {
        if (grp.is_latest_note_on_voice_available())
        {
            v    = grp.get_latest_note_on_voice();
            // The caller's trigger is overridden only when a voice is taken over: PolyMode_MONO
            // strikes it again, the remaining mode lets it run on. A first note keeps the caller's
            // choice.
            trig = (_poly_mode == PolyMode_MONO);
        }
        else { v = allocate_voice(); }
        const int prev = _kbd_mono.set_note_on(note);
        // The old key is released before the voice gets its new note, because apply_note_off_now
        // finds voices by note: with 60 held and 64 struck, a later call would find the voice
        // already on 64 and release nothing.
        if (prev >= 0 && _poly_mode == PolyMode_MONO) { apply_note_off_now(chn, prev, velo); }
    }
    if (v < 0) { return Result_USED; }
    // After all keys were up the note starts right on its pitch. The flag is lowered only here,
    // past the test for a voice, so a dropped note does not use it up.
    const float glide = _no_glide_flag ? 0.f : _porta_time;
    _no_glide_flag    = false;
    _voice_arr[v].set_note_on(chn, note, pitch, glide, velo, trig);
    grp.set_latest_note_on_voice(v);
    return Result_USED;
}

// In poly mode this just releases the matching voices. In the other modes the line falls back to
// the highest key still held, and only when none is left do all voices let go.
int SynthCore::do_send_midi_note_off(int chn, int note, float velo)
{
    if (chn < 0 || chn >= NBR_GROUPS || note < 0 || note > 127) { return Result_USED; }
    if (_poly_mode == PolyMode_POLY)
    {
        apply_note_off_now(chn, note, velo);
        return Result_USED;
    }
    SynthGroup& grp      = _group_arr[chn];
    int         v        = -1;
    float       rem_velo = 1.f;
    int         rem_note = -1;
    if (grp.is_latest_note_on_voice_available())
    {
        v        = grp.get_latest_note_on_voice();
        // Read before anything is released, so that the note fallen back to keeps the velocity the
        // line was playing with.
        rem_velo = _voice_arr[v].get_velo();
        rem_note = _voice_arr[v].get_note_id();
    }
    const int h = _kbd_mono.set_note_off(note);
    // With a key left, the voice is released first only in PolyMode_MONO; in the remaining mode it
    // is carried over to the next note without a release.
    if (_poly_mode == PolyMode_MONO || h < 0) { apply_note_off_now(chn, note, velo); }
    if (h < 0)
    {
        // No key is held on any channel. Through the shared keyboard a voice of another
        // channel may have fallen back to a note of this one; it would hang.
        for (int i = 0; i < _polyphony; ++i)
        {
            if (_voice_arr[i].is_key_on()) { _voice_arr[i].set_note_off(velo); }
        }
        _no_glide_flag = true;
        return Result_USED;
    }
    // A key is held, but this channel has no voice to carry on with, so a fresh one is taken.
    if (v < 0)
    {
        v = allocate_voice();
        if (v < 0) { return Result_USED; }
    }
    // With 60 and 64 held and 64 sounding, releasing 64 gives h = 60 and strikes the envelope
    // again, while releasing 60 leaves h = 64, the sounding note, which runs on.
    const bool trig = (_poly_mode == PolyMode_MONO && h != rem_note);
    // The key set keeps only note numbers, so the pitch is the plain number and not the pitch that
    // came with the original note-on.
    _voice_arr[v].set_note_on(chn, h, float(h), _porta_time, rem_velo, trig);
    grp.set_latest_note_on_voice(v);
    return Result_USED;
}

int SynthCore::do_send_midi_velo(int /*chn*/, int /*note*/, float /*value*/) { return Result_USED; }

int SynthCore::do_send_midi_pitch_bend(int chn, float bend)
{
    if (chn < 0 || chn >= NBR_GROUPS) { return Result_USED; }
    _group_arr[chn].set_pitch_bend(bend);
    for (int i = 0; i < _polyphony; ++i)
    {
        if (_voice_arr[i].get_group_id() == chn) { _voice_arr[i].set_pitch_bend(bend); }
    }
    if (is_gui_kbd_attached() && _dsp_ptr != nullptr) { _dsp_ptr->post_gui_kbd_pitch_bend(bend); }
    return Result_USED;
}

int SynthCore::do_send_midi_chn_cmd(int /*chn*/, int cmd, int data1, int /*data2*/)
{
    // Only these two controllers have an effect; other commands are accepted and ignored.
    if (cmd == CMD_CTRL_CHANGE)
    {
        if (data1 == CC_ALL_NOTES_OFF) { set_all_notes_off(); }
        else if (data1 == CC_ALL_SOUND_OFF) { set_all_sounds_off(); }
    }
    return Result_USED;
}

void SynthCore::apply_note_off_now(int chn, int note, float velo) noexcept
{
    // Goes through all voices instead of stopping at the first match: in poly mode the same key
    // struck twice can hold two voices.
    for (int i = 0; i < _polyphony; ++i)
    {
        Voice& v = _voice_arr[i];
        if (v.get_group_id() == chn && v.get_note_id() == note && v.is_key_on())
        {
            v.set_note_off(velo);
        }
    }
}

void SynthCore::set_all_notes_off() noexcept
{
    release_all_voices();
    post_all_notes_off();
}

// Covers all NBR_VOICES voices and leaves them to their release. The key set is emptied too, or a
// later note-off in a mono mode would fall back to a key that was let go here.
void SynthCore::release_all_voices() noexcept
{
    for (Voice& v : _voice_arr)
    {
        if (v.is_key_on()) { v.set_note_off(1.f); }
    }
    _kbd_mono.reset();
    _no_glide_flag = true;
}

void SynthCore::set_all_sounds_off() noexcept
{
    // Deactivates the voices instead of releasing them, so unlike set_all_notes_off no release
    // tail is left.
    for (Voice& v : _voice_arr) { v.deactivate(); }
    _kbd_mono.reset();
    _no_glide_flag = true;
    post_all_notes_off();
}

// Only tells the editor's keyboard: no voice is released and the held keys stay in the set.
void SynthCore::release_all_notes_auto() noexcept { post_all_notes_off(); }

void SynthCore::post_all_notes_off() noexcept
{
    if (is_gui_kbd_attached() && _dsp_ptr != nullptr) { _dsp_ptr->post_gui_kbd_all_notes_off(); }
}

void SynthCore::do_prepare_noise_buf(int chn, long nbr_spl) noexcept
{
    // The first voice to ask fills the channel's buffer and the others share it, so all calls
    // within a block must use the same length.
    if (_noise_ready_arr[chn]) { return; }
    _noise_gen.process_block(_bus[AudioBusIdx_NOISE_0 + chn].data(), nbr_spl);
    _noise_ready_arr[chn] = true;
}

bool SynthCore::do_is_using_sub() const noexcept
{
    // Active modulation counts even while the gain reads 0, since it can raise the gain later.
    return _sub_usage_flag || _sub_gain.get_mod_val() > 0.001 || _sub_gain.is_mod_active();
}
