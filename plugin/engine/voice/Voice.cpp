#include "engine/voice/Voice.h"

#include "engine/CpuOpt.h"
#include "engine/FastExp2.h"
#include "engine/FastLoops.h"
#include "engine/voice/param/FullZdmParamBase.h"
#include "engine/voice/SynthGroup.h"
#include "engine/voice/VoiceOwnerInterface.h"

#include "mppi/core/iface/PluginInternal.h"

#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace
{

constexpr dsp::Filter2p::Type filter_type_of[Voice::FilterMode_NBR_ELT] = {
    dsp::Filter2p::Type_LOW_PASS, dsp::Filter2p::Type_HIGH_PASS, dsp::Filter2p::Type_BAND_PASS};

bool is_osc(int osc) noexcept { return osc == 0 || osc == 1; }

}  // namespace

Voice::Voice() noexcept
    : _phantom_arr{&_ph_cutoff,     &_ph_reso,     &_ph_sub_brightness, &_ph_sub_gain,
                   &_ph_sub_coarse, &_ph_sub_fine, &_ph_noise_gain,     &_ph_noise_color,
                   &_ph_noise_bal,  &_ph_spread,   &_ph_osc_bal,        &_ph_vca}
{
    _glide.set_inertia_time(0.f);
    _ph_vca.set_env(_env);
    for (dsp::Filter2p& f : _filter_arr)
    {
        f._type = dsp::Filter2p::Type_LOW_PASS;
        f.update_eq();
    }
}

void Voice::set_core(VoiceOwnerInterface& core, int index) noexcept
{
    _core_ptr = &core;
    _index    = index;
}

void Voice::set_buffers(AudioBus& bus) noexcept
{
    _bus_ptr = &bus;
    _sub.set_buffers(bus);
    if (_core_ptr != nullptr) { _noise.init(bus, *_core_ptr); }
    bind_lane_buffers({bus[AudioBusIdx_OSC_1].data(), bus[AudioBusIdx_OSC_2].data(),
                       bus[AudioBusIdx_SUB].data()});
}

void Voice::init_phantom_params(mppi::PluginInternal& pi, FullZdmParamBase** osc1,
                                FullZdmParamBase** osc2, FullZdmParamBase** voice)
{
    _osc_arr[0].init(pi, osc1);
    _osc_arr[1].init(pi, osc2);
    mppi::TimeUnit& unit = pi.get_time_unit();
    for (int i = 0; i < PhantomIndex_NBR_ELT; ++i)
    {
        _change_bit_arr[i].bind(_changed_mask, uint32_t(1) << i);
        _phantom_arr[i]->set_notified(&_change_bit_arr[i]);
    }
    for (int i = 0; i < PhantomIndex_NBR_ELT; ++i)
    {
        // Also runs the kind's set_master_param_post().
        _phantom_arr[i]->set_master_param(*voice[i], unit);
    }
    for (ParamPhantomBase* ph : _phantom_arr) { pi.register_tempo(*ph); }
    _phantom_group.bind(_phantom_arr, &_changed_mask, PhantomIndex_VCA);
    for (ParamPhantomBase* ph : _phantom_arr) { ph->set_owner_watch(&_idle_bits); }
    for (OscWrapperMulti& osc : _osc_arr) { osc.set_owner_watch(&_idle_bits); }
    _idle_bits  = 0;
    _bound_flag = true;
    // Defined modulator state before the first tick.
    for (ParamPhantomBase* ph : _phantom_arr) { ph->clear_buffers(); }
    for (OscWrapperMulti& osc : _osc_arr) { osc.set_sync_style(OscWrapperMulti::SYNC_STYLE_STEP); }
}

void Voice::set_sample_freq(float fs) noexcept
{
    touch_lanes();
    _sample_freq = fs;
    for (OscWrapperMulti& osc : _osc_arr) { osc.set_sample_freq(fs); }
    _sub.set_sample_freq(fs);
    _noise.set_sample_freq(fs);
    for (ParamPhantomBase* ph : _phantom_arr) { ph->set_sample_freq(fs); }
    _env.set_sample_freq(fs);
    _filter_arr[0]._sample_freq = fs;
    _filter_arr[0].update_eq();
    copy_filter_to_right();
    _glide.set_sample_freq(fs);
    if (_glide.is_ramping()) { _idle_bits &= uint8_t(~Idle_VOICE); }
}

void Voice::set_steptable(const OscWrapperSync::StepTable& table) noexcept
{
    for (OscWrapperMulti& osc : _osc_arr) { osc.set_steptable(table); }
}

void Voice::set_sample_data(int osc, const SampleLoadObj& spl) noexcept
{
    touch_lanes();
    if (is_osc(osc)) { _osc_arr[osc].set_sample_data(spl); }
}

void Voice::remove_sample_data(int osc) noexcept
{
    touch_lanes();
    if (is_osc(osc)) { _osc_arr[osc].remove_sample_data(); }
}

void Voice::set_loop(int osc, bool loop_flag) noexcept
{
    touch_lanes();
    if (is_osc(osc)) { _osc_arr[osc].set_loop(loop_flag); }
}

void Voice::set_autogain(int osc, double amount) noexcept
{
    touch_lanes();
    if (is_osc(osc)) { _osc_arr[osc].set_autogain(amount); }
}

void Voice::set_playback_mode(int osc, int mode) noexcept
{
    touch_lanes();
    if (is_osc(osc)) { _osc_arr[osc].set_playback_mode(mode); }
}

void Voice::set_sync_style(int osc, int style) noexcept
{
    touch_lanes();
    if (is_osc(osc)) { _osc_arr[osc].set_sync_style(style); }
}

void Voice::set_filter_type(int mode) noexcept
{
    touch_lanes();
    if (mode < 0 || mode >= FilterMode_NBR_ELT) { return; }
    _filter_arr[0]._type = filter_type_of[mode];
    _filter_arr[0].update_eq();
    copy_filter_to_right();
}

void Voice::set_sub_filter_type(int mode) noexcept
{
    touch_lanes();
    if (mode < 0 || mode >= FilterMode_NBR_ELT) { return; }
    _sub.set_filter_type(filter_type_of[mode]);
}

void Voice::set_noise_stereo(bool flag) noexcept { _noise.set_stereo(flag); }

void Voice::set_note_on(int group, int note, float pitch, float glide_time, float velo,
                        bool retrigger_flag) noexcept
{
    touch_lanes();
    _group_id = group;
    _note_id  = note;
    _velo     = velo;
    _ph_vca.set_velo_sq(velo * velo);

    SynthGroup* grp_ptr   = (_core_ptr != nullptr) ? &_core_ptr->use_group(group) : nullptr;
    _pitch_bend           = (grp_ptr != nullptr) ? grp_ptr->get_pitch_bend() : 0.f;
    bool  was_active_flag = false;
    float from            = pitch;
    if (grp_ptr != nullptr && grp_ptr->is_latest_note_on_voice_available())
    {
        // Continue from the nearest sounding pitch: a glide between keys, not from the last
        // note this voice happened to play.
        const int src   = grp_ptr->get_closest_note_on_voice(pitch);
        from            = grp_ptr->use_voice(src).get_cur_base_pitch();
        was_active_flag = _active_flag;
        if (!retrigger_flag)
        {
            retrigger_flag = !grp_ptr->use_voice(grp_ptr->get_latest_note_on_voice()).is_key_on();
        }
    }
    else { retrigger_flag = true; }
    _glide.set_inertia_time(0.f);
    _glide.set_val(from);
    _glide.set_inertia_time(glide_time);

    _active_flag = true;
    _key_on_flag = true;
    _glide.set_val(pitch);
    update_pitch();
    // A glide is ticked outside the idle way.
    if (_glide.is_ramping()) { _idle_bits &= uint8_t(~Idle_VOICE); }

    if (retrigger_flag)
    {
        for (OscWrapperMulti& osc : _osc_arr) { osc.note_on(note, velo); }
        if (_bound_flag)
        {
            for (ParamPhantomBase* ph : _phantom_arr) { ph->note_on(note, velo); }
        }
    }

    if (!was_active_flag)
    {
        for (dsp::Filter2p& f : _filter_arr) { f.clear_buffers(); }
        _noise.clear_buffers();  // colour filters, and no fade-in of the noise
        _env.clear_buffers();
        _fresh_start_flag = true;
        _idle_bits        = 0;  // the first block's tick goes the whole way
        for (OscWrapperMulti& osc : _osc_arr) { osc.kill_ramps(); }
    }
    else if (retrigger_flag)
    {
        for (OscWrapperMulti& osc : _osc_arr) { osc.reset_sync_pos(); }
    }

    _vca_target = compute_vca();
    if (retrigger_flag) { _env.note_on(); }
}

void Voice::set_note_off(float /*velo*/) noexcept
{
    touch_lanes();
    _key_on_flag = false;
    _env.note_off();
    if (_bound_flag)
    {
        for (ParamPhantomBase* ph : _phantom_arr) { ph->note_off(); }
    }
}

void Voice::set_pitch_bend(float semitones) noexcept
{
    _pitch_bend = semitones;
    update_pitch();
}

void Voice::deactivate() noexcept
{
    _key_on_flag = false;
    _active_flag = false;
    _group_id    = -1;
    _note_id     = -1;
}

SynthGroup& Voice::use_group() noexcept { return _core_ptr->use_group(_group_id); }

ParamPhantomBase* Voice::find_phantom(Category cat, int index) noexcept
{
    if (!_bound_flag || index < 0) { return nullptr; }
    if (cat == Category_VOICE)
    {
        return (index < PhantomIndex_NBR_ELT) ? _phantom_arr[index] : nullptr;
    }
    if (is_osc(cat) && index < OscWrapperMulti::PhantomIndex_NBR_ELT)
    {
        return &_osc_arr[cat].use_phantom(OscWrapperMulti::PhantomIndex(index));
    }
    return nullptr;
}

void Voice::update_lfo(Category cat, int index) noexcept
{
    if (ParamPhantomBase* ph = find_phantom(cat, index)) { ph->lfo_notified(); }
}

void Voice::update_env(Category cat, int index) noexcept
{
    if (ParamPhantomBase* ph = find_phantom(cat, index)) { ph->adsr_notified(); }
}

ParamPhantomBase& Voice::use_phantom(Category cat, int index) noexcept
{
    if (cat == Category_VOICE) { return *_phantom_arr[index]; }
    return _osc_arr[cat].use_phantom(OscWrapperMulti::PhantomIndex(index));
}

// OscSub::set_filter_freq() through the shared design.
__attribute__((always_inline)) inline void
    Voice::set_sub_filter_freq(float f0, dsp::Filter2p::DesignCache& cache) noexcept
{
    dsp::Filter2p& ana = _sub.use_ana_filter();
    if (f0 != ana._f0)
    {
        ana._f0 = f0;
        ana.update_eq(cache);
        touch_designs();
    }
}

// The fast loops' pass: both designs through the shared caches. Inline: the tick runs it
// for every voice whose cutoff moves.
__attribute__((always_inline)) inline void Voice::design_cutoff(float f0,
                                                                DesignCaches& cache) noexcept
{
    // An envelope or LFO notifies every sub-block, often with the value it had.
    if (f0 != _filter_arr[0]._f0)
    {
        _filter_arr[0]._f0 = f0;
        _filter_arr[0].update_eq(cache._filter, _filter_arr[1]);
        touch_designs();
    }
    set_sub_filter_freq(f0, cache._sub);
}

void Voice::update_filter_cutoff() noexcept
{
    const float f0 = float(get_ph_val(PhantomIndex_CUTOFF));
    if (_design_cache_ptr != nullptr && FastLoops::is_on())
    {
        design_cutoff(f0, *_design_cache_ptr);
        return;
    }
    if (!FastLoops::is_on() || f0 != _filter_arr[0]._f0)
    {
        _filter_arr[0]._f0 = f0;
        design_filter();
    }
    _sub.set_filter_freq(f0);
    touch_designs();
}

void Voice::update_filter_reso() noexcept
{
    const float q = float(get_ph_val(PhantomIndex_RESO));
    if (FastLoops::is_on() && q == _filter_arr[0]._val_1 && q == _filter_arr[0]._val_2) { return; }
    _filter_arr[0]._val_1 = q;
    _filter_arr[0]._val_2 = q;
    design_filter();
}

// The fast loops share one design among the voices of a block that ask for the same one.
void Voice::design_filter() noexcept
{
    touch_designs();
    if (_design_cache_ptr != nullptr && FastLoops::is_on())
    {
        _filter_arr[0].update_eq(_design_cache_ptr->_filter, _filter_arr[1]);
        return;
    }
    _filter_arr[0].update_eq();
    copy_filter_to_right();
}

void Voice::update_sub_gain() noexcept { _sub.set_amp(float(get_ph_val(PhantomIndex_SUB_GAIN))); }

void Voice::update_sub_transp_coarse() noexcept
{
    _sub_coarse_ratio = fast_exp2(float(get_ph_val(PhantomIndex_SUB_COARSE)) * (1.f / 12));
    update_sub_osc_freq();
}

void Voice::update_sub_transp_fine() noexcept
{
    _sub_fine_ratio = fast_exp2(float(get_ph_val(PhantomIndex_SUB_FINE)) * (1.f / 12));
    update_sub_osc_freq();
}

void Voice::update_sub_osc_freq() noexcept
{
    touch_lanes();
    _sub.set_osc_freq(_note_freq * _sub_coarse_ratio * _sub_fine_ratio);
}

void Voice::update_noise_gain() noexcept
{
    _noise.set_volume(float(get_ph_val(PhantomIndex_NOISE_GAIN)));
}

void Voice::update_noise_color() noexcept
{
    _noise.set_color(float(get_ph_val(PhantomIndex_NOISE_COLOR)));
}

void Voice::update_noise_bal() noexcept
{
    _noise.set_balance(float(get_ph_val(PhantomIndex_NOISE_BAL)));
}

void Voice::update_osc_spread() noexcept { update_sb_matrix(); }

void Voice::update_osc_bal() noexcept
{
    const float v = float(get_ph_val(PhantomIndex_OSC_BAL));
    if (v >= 0) { _bal_mat = {1.f - v, v, 0.f, 1.f}; }
    else { _bal_mat = {1.f, 0.f, -v, 1.f + v}; }
    const auto& b = _bal_mat;
    _bal_diff     = {b[2] - b[0], b[3] - b[1], -(b[2] - b[0]), -(b[3] - b[1])};
    update_sb_matrix();
}

void Voice::update_pitch() noexcept
{
    const float p = float(_glide.get_val()) + _pitch_bend;
    for (OscWrapperMulti& osc : _osc_arr) { osc.set_keyboard_pitch(p); }
    // Exact, unlike the gains: the sub must stay in tune with the sample oscillators.
    _note_freq = float(std::exp2((double(p) + double(NOTE_FREQ_OFFSET)) / 12));
    update_sub_osc_freq();
}

// tick()'s reactions to the copies that seldom move, in index order, after those to the copies
// that LFOs move every block: where the two share state (the filter's design, the matrix) that
// is their index order too.
void Voice::react_seldom(uint32_t changed) noexcept
{
    auto take = [changed](PhantomIndex i) { return (changed & (uint32_t(1) << i)) != 0; };
    if (take(PhantomIndex_RESO)) { update_filter_reso(); }
    if (take(PhantomIndex_SUB_GAIN)) { update_sub_gain(); }
    if (take(PhantomIndex_SUB_COARSE)) { update_sub_transp_coarse(); }
    if (take(PhantomIndex_SUB_FINE)) { update_sub_transp_fine(); }
    if (take(PhantomIndex_NOISE_GAIN)) { update_noise_gain(); }
    if (take(PhantomIndex_NOISE_COLOR)) { update_noise_color(); }
    if (take(PhantomIndex_NOISE_BAL)) { update_noise_bal(); }
    if (take(PhantomIndex_OSC_BAL)) { update_osc_bal(); }
}

// The reactions to the copies that changed since the last tick, told: the bits the copy group
// left to this tick. Inline: the tick runs it for every voice every block. The shared designs
// are the voice's only while it reacts: a still voice does not touch them.
__attribute__((always_inline)) inline void Voice::react_to_changes(uint32_t      told,
                                                                   DesignCaches* cache_ptr) noexcept
{
    // Taken before the values are read: a change that lands later stays for the next tick. The
    // plain load spares a still voice the locked exchange; a bit set after it waits a tick, as
    // one set after the exchange would.
    if (const uint32_t changed =
            told | ((_changed_mask.load(std::memory_order_relaxed) != 0)
                        ? _changed_mask.exchange(0, std::memory_order_acq_rel)
                        : 0))
    {
        auto take = [changed](PhantomIndex i) { return (changed & (uint32_t(1) << i)) != 0; };
        _design_cache_ptr = cache_ptr;
        // The copies that LFOs move every block each on its own test, the others behind one.
        if (take(PhantomIndex_CUTOFF))
        {
            // The cache is there only in the fast loops' pass.
            if (cache_ptr != nullptr) { design_cutoff(float(_ph_cutoff.get_val()), *cache_ptr); }
            else { update_filter_cutoff(); }
        }
        if (take(PhantomIndex_SUB_BRIGHTNESS)) { update_sub_brightness(); }
        if (take(PhantomIndex_SPREAD)) { update_sb_matrix(); }
        // The group leaves the VCA copy's told step to this reaction (see bind()).
        constexpr uint32_t STEP = decltype(_phantom_group)::OWNER_STEP_BIT;
        constexpr uint32_t VCA  = (uint32_t(1) << PhantomIndex_VCA) | STEP;
        if ((changed & VCA) != 0)
        {
            const bool moved_flag =
                (changed & STEP) != 0 && _ph_vca.tick_follow_lagged_moved();
            if (moved_flag || take(PhantomIndex_VCA)) { update_vca(); }
        }
        constexpr uint32_t OFTEN = (uint32_t(1) << PhantomIndex_CUTOFF) |
                                   (uint32_t(1) << PhantomIndex_SUB_BRIGHTNESS) |
                                   (uint32_t(1) << PhantomIndex_SPREAD) | VCA;
        if ((changed & ~OFTEN) != 0) { react_seldom(changed); }
        _design_cache_ptr = nullptr;
    }
}

// tick() of a note's first block: the ramps start at their targets. Out of line, so that the
// usual tick tests the flag once.
void Voice::tick_fresh(long nbr_spl, DesignCaches* cache_ptr) noexcept
{
    _phantom_group.tick(nbr_spl);
    for (ParamPhantomBase* ph : _phantom_arr) { ph->kill_ramps(); }
    react_to_changes(0, cache_ptr);
    _fresh_start_flag = false;
    _sub.kill_ramps();
    _noise.kill_ramps();
    _vca_cur = _vca_target;
}

// Inline: the fast loops' head ticks every voice every block. idle_flag: the voice's copy
// group is idle (see process_head()), its tick would tell nothing.
__attribute__((always_inline)) inline void Voice::tick(long nbr_spl, bool idle_flag,
                                                       DesignCaches* cache_ptr) noexcept
{
    // An idle group is bound and outside a note's first block, and its voice does not glide.
    if (!idle_flag)
    {
        if (_glide.is_ramping())
        {
            _glide.tick(nbr_spl);
            update_pitch();
        }
        if (!_bound_flag) { return; }
        if (_fresh_start_flag)
        {
            tick_fresh(nbr_spl, cache_ptr);
            return;
        }
    }
    react_to_changes(idle_flag ? 0 : _phantom_group.tick_in_line(nbr_spl), cache_ptr);
}

void Voice::bind_lane_buffers(const LaneBufs& bufs) noexcept
{
    _lane = bufs;
    _sub.set_lane_buffers(bufs._l, bufs._s);
    _noise.set_lane_buffers(bufs._l, bufs._r);
}

Voice::LaneSet Voice::make_lanes(AudioBus& bus, AudioBus& spare) noexcept
{
    LaneSet lanes{};
    lanes[0] = {bus[AudioBusIdx_OSC_1].data(), bus[AudioBusIdx_OSC_2].data(),
                bus[AudioBusIdx_SUB].data()};
    for (int j = 1; j < QUAD_SIZE; ++j)
    {
        lanes[size_t(j)] = {spare[3 * j - 3].data(), spare[3 * j - 2].data(),
                            spare[3 * j - 1].data()};
    }
    return lanes;
}

void Voice::process_block(long nbr_spl) noexcept
{
    if (FastLoops::is_on())
    {
        process_head(nbr_spl);
        process_rest(nbr_spl);
        return;
    }
    if (nbr_spl <= 0 || _bus_ptr == nullptr) { return; }
    nbr_spl = clamp_len(nbr_spl);
    touch_lanes();
    // The plain loops tick every group (and leave none idle).
    _idle_bits = 0;
    tick(nbr_spl);
    _sub_on_flag = is_core_using_sub(_core_ptr);
    _osc_1_flag  = _osc_arr[0].process_block(_lane._l, nbr_spl);
    _osc_2_flag  = _osc_arr[1].process_block(_lane._r, nbr_spl);
    if (_sub_on_flag) { _sub.generate_sound(nbr_spl, _osc_1_flag); }
    mix_sources(nbr_spl);
    filter_voice(nbr_spl);
    end_block(nbr_spl);
}

// In line in the pass, which runs it for every voice every block.
__attribute__((always_inline)) inline bool Voice::process_head(long nbr_spl, bool sub_flag,
                                                               bool          norm_pair_flag,
                                                               DesignCaches* cache_ptr) noexcept
{
    _head_flag = nbr_spl > 0 && _bus_ptr != nullptr;
    if (!_head_flag) { return false; }
    nbr_spl = clamp_len(nbr_spl);
    // A copy group stays idle until a copy is touched or a master moves: its tests come down to
    // a bit and the epoch. The bits are read again after the voice's tick, whose reactions may
    // touch the oscillators' copies.
    if (*_idle_epoch_ptr != _idle_epoch) { _idle_bits = 0; }
    tick(nbr_spl, (_idle_bits & Idle_VOICE) != 0, cache_ptr);
    _sub_on_flag = sub_flag;
    OscWrapperMulti::tick_pair(_osc_arr[0], _osc_arr[1], nbr_spl, (_idle_bits & Idle_OSC) != 0);
    // Found before the rendering, which touches no copy: the pair's flags then go straight to
    // the caller instead of waiting on the stack.
    if (_idle_bits != (Idle_VOICE | Idle_OSC)) { find_groups_idle(); }
    // The usual pair goes on to the quad on its own branch, with no flags to merge.
    if (OscWrapperMulti::is_quick_pair(_osc_arr[0], _osc_arr[1], norm_pair_flag))
    {
        OscWrapperMulti::render_quick_pair(_osc_arr[0], _lane._l, _osc_arr[1], _lane._r, nbr_spl);
        _osc_1_flag = true;
        _osc_2_flag = true;
        return true;
    }
    const OscWrapperMulti::PairFlags f =
        OscWrapperMulti::render_pair(_osc_arr[0], _lane._l, _osc_arr[1], _lane._r, nbr_spl);
    _osc_1_flag = f._a;
    _osc_2_flag = f._b;
    return f._quad;
}

bool Voice::is_core_using_sub(const VoiceOwnerInterface* core_ptr) noexcept
{
    return core_ptr != nullptr && core_ptr->is_using_sub();
}

bool Voice::process_head(long nbr_spl) noexcept
{
    return process_head(nbr_spl, is_core_using_sub(_core_ptr),
                        OscWrapperMulti::can_take_norm_pair(clamp_len(nbr_spl)));
}

int Voice::process_pass(Voice* voice_ptr, int nbr_voices, const LaneSet& lanes,
                        long nbr_spl) noexcept
{
    if (nbr_spl <= 0)
    {
        // Nothing to play: each voice's head would only bind its lane and play nothing. The
        // heads below then know the length is positive.
        int nbr_played = 0;
        for (Voice* const end_ptr = voice_ptr + nbr_voices; voice_ptr != end_ptr; ++voice_ptr)
        {
            if (!voice_ptr->_active_flag) { continue; }
            voice_ptr->set_lane_buffers(lanes[0]);
            voice_ptr->_head_flag = false;
            ++nbr_played;
        }
        return nbr_played;
    }
    std::array<Voice*, QUAD_SIZE> quad{};
    int                           nbr_quad   = 0;
    const LaneBufs*               lane_ptr   = lanes.data();
    int                           nbr_played = 0;
    DesignCaches                  cache;
    // The voices of a range share their owner, whose answer holds for the whole pass.
    const VoiceOwnerInterface*    core_ptr   = nullptr;
    bool                          sub_flag   = false;
    const bool norm_pair_flag = OscWrapperMulti::can_take_norm_pair(clamp_len(nbr_spl));
    for (Voice* const end_ptr = voice_ptr + nbr_voices; voice_ptr != end_ptr; ++voice_ptr)
    {
        Voice& v = *voice_ptr;
        if (!v._active_flag) { continue; }  // is_active(), without the virtual call
        if (v._core_ptr != core_ptr)
        {
            core_ptr = v._core_ptr;
            sub_flag = is_core_using_sub(core_ptr);
        }
        // The lane of the voice's place in the quad, kept as a pointer that moves with it.
        v.set_lane_buffers(*lane_ptr);
        const bool quad_flag = v.process_head(nbr_spl, sub_flag, norm_pair_flag, &cache);
        if (quad_flag)
        {
            quad[size_t(nbr_quad)] = &v;
            ++nbr_quad;
            ++lane_ptr;
            if (nbr_quad == QUAD_SIZE)
            {
                process_quad(quad.data(), nbr_quad, nbr_spl);
                nbr_quad = 0;
                lane_ptr = lanes.data();
            }
        }
        else
        {
            process_quad(quad.data(), nbr_quad, nbr_spl);
            nbr_quad = 0;
            lane_ptr = lanes.data();
            v.process_rest(nbr_spl);
        }
        ++nbr_played;
    }
    process_quad(quad.data(), nbr_quad, nbr_spl);
    return nbr_played;
}

void Voice::process_rest(long nbr_spl) noexcept
{
    if (!_head_flag) { return; }
    _head_flag            = false;
    touch_lanes();
    nbr_spl               = clamp_len(nbr_spl);
    float* const     l    = _lane._l;
    float* const     r    = _lane._r;
    OscWrapperMulti& a    = _osc_arr[0];
    OscWrapperMulti& b    = _osc_arr[1];
    const bool       r1   = _osc_1_flag;
    const bool       r2   = _osc_2_flag;
    if (_sub_on_flag && r1 && r2 &&
        OscCompressor::PairSteps::can_step(a.use_compressor(), b.use_compressor()))
    {
        // The oscillators' DC filters, the sub's analysis and its rotation in one loop.
        OscCompressor::PairSteps steps(a.use_compressor(), l, b.use_compressor(), r);
        _sub.generate_sound_from(nbr_spl, true, [&steps](long k) { return steps.step(k); });
        steps.store();
    }
    else
    {
        OscWrapperMulti::compress_pair(a, l, r1, b, r, r2, nbr_spl);
        if (_sub_on_flag) { _sub.generate_sound(nbr_spl, r1); }
    }
    mix_sources(nbr_spl);
    filter_voice(nbr_spl);
    end_block(nbr_spl);
}

void Voice::filter_voice(long nbr_spl) noexcept
{
    if (FastLoops::is_on())
    {
        dsp::Biquad::process_block_pair(_filter_arr[0], _lane._l, _filter_arr[1], _lane._r,
                                        nbr_spl);
    }
    else
    {
        _filter_arr[0].process_block(_lane._l, nbr_spl);
        _filter_arr[1].process_block(_lane._r, nbr_spl);
    }
}

// Envelope times the VCA ramp, per sample; the sub also enters the product of the voices.
// The fast loops also add the results into the voice sums (the same additions as the mixing
// kernels) and return true; the plain loop leaves that to the caller.
template <bool SUB>
__attribute__((always_inline)) inline bool Voice::apply_vol_env(long nbr_spl) noexcept
{
    AudioBus&    bus  = *_bus_ptr;
    float* const l    = _lane._l;
    float* const r    = _lane._r;
    float* const s    = _lane._s;
    float* const p    = bus[AudioBusIdx_SUB_PROD].data();
    const float  step = (_vca_target - _vca_cur) / float(nbr_spl);
    if (FastLoops::is_on())
    {
        // The envelope's values first, then one pass four samples at a time with the scalar
        // loop's operations per lane (float(i) exact in both).
        float* const sum_l = bus[AudioBusIdx_SUM_L].data();
        float* const sum_r = bus[AudioBusIdx_SUM_R].data();
        float* const sum_s = bus[AudioBusIdx_SUB_SUM].data();
        alignas(16) float env_arr[AudioBusBuf::size()];
        _env.process_block_per_sample(env_arr, nbr_spl);
        const float* const env_ptr = env_arr;
        const float  vca    = _vca_cur;
        const __m128 vca_v  = _mm_set1_ps(vca);
        const __m128 step_v = _mm_set1_ps(step);
        const __m128 one_v  = _mm_set1_ps(1.f);
        __m128i      idx_v  = _mm_set_epi32(3, 2, 1, 0);
        long         i      = 0;
        for (; i + 4 <= nbr_spl; i += 4)
        {
            const __m128 ramp = _mm_add_ps(vca_v, _mm_mul_ps(_mm_cvtepi32_ps(idx_v), step_v));
            const __m128 g    = _mm_mul_ps(_mm_loadu_ps(env_ptr + i), ramp);
            idx_v             = _mm_add_epi32(idx_v, _mm_set1_epi32(4));
            const __m128 lg   = _mm_mul_ps(_mm_loadu_ps(l + i), g);
            const __m128 rg   = _mm_mul_ps(_mm_loadu_ps(r + i), g);
            _mm_storeu_ps(l + i, lg);
            _mm_storeu_ps(r + i, rg);
            _mm_storeu_ps(sum_l + i, _mm_add_ps(_mm_loadu_ps(sum_l + i), lg));
            _mm_storeu_ps(sum_r + i, _mm_add_ps(_mm_loadu_ps(sum_r + i), rg));
            if constexpr (SUB)
            {
                const __m128 sg = _mm_mul_ps(_mm_loadu_ps(s + i), g);
                _mm_storeu_ps(s + i, sg);
                _mm_storeu_ps(p + i, _mm_mul_ps(_mm_loadu_ps(p + i), _mm_add_ps(one_v, sg)));
                _mm_storeu_ps(sum_s + i, _mm_add_ps(_mm_loadu_ps(sum_s + i), sg));
            }
        }
        for (; i < nbr_spl; ++i)
        {
            const float g = env_ptr[i] * (vca + float(i) * step);
            l[i] *= g;
            r[i] *= g;
            sum_l[i] += l[i];
            sum_r[i] += r[i];
            if constexpr (SUB)
            {
                s[i] *= g;
                p[i] *= 1.f + s[i];
                sum_s[i] += s[i];
            }
        }
        return true;
    }
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float g = _env.process_sample() * (_vca_cur + float(i) * step);
        l[i] *= g;
        r[i] *= g;
        if constexpr (SUB)
        {
            s[i] *= g;
            p[i] *= 1.f + s[i];
        }
    }
    return false;
}

void Voice::end_block(long nbr_spl) noexcept
{
    AudioBus&  bus = *_bus_ptr;
    const bool summed_flag = _sub_on_flag ? apply_vol_env<true>(nbr_spl) : apply_vol_env<false>(nbr_spl);
    if (!summed_flag)
    {
        CpuOpt::mix_2_2(bus[AudioBusIdx_SUM_L].data(), bus[AudioBusIdx_SUM_R].data(), _lane._l,
                        _lane._r, nbr_spl);
        if (_sub_on_flag) { CpuOpt::mix_1_1(bus[AudioBusIdx_SUB_SUM].data(), _lane._s, nbr_spl); }
    }

    finish_block();
}

float Voice::do_evaluate_activity() noexcept
{
    if (!_active_flag) { return 0.f; }
    return (_key_on_flag ? 0.5f : 0.f) + 0.5f * std::fabs(_env.get_val());
}

void Voice::copy_filter_to_right() noexcept { _filter_arr[0].copy_design_to(_filter_arr[1]); }

void Voice::clear_buffers() noexcept
{
    touch_lanes();
    for (OscWrapperMulti& osc : _osc_arr) { osc.clear_buffers(); }
    _sub.clear_buffers();
    _noise.clear_buffers();
    if (_bound_flag)
    {
        for (ParamPhantomBase* ph : _phantom_arr) { ph->clear_buffers(); }
    }
    for (dsp::Filter2p& f : _filter_arr) { f.clear_buffers(); }
}

void Voice::clear_buffers_filters() noexcept
{
    touch_lanes();
    for (dsp::Filter2p& f : _filter_arr) { f.clear_buffers(); }
    _noise.clear_buffers();
}
