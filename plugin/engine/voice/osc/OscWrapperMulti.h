#pragma once

#include "engine/voice/osc/OscCompressor.h"
#include "engine/voice/osc/OscWrapperFade.h"
#include "engine/voice/osc/OscWrapperNorm.h"
#include "engine/voice/osc/OscWrapperSync.h"
#include "engine/voice/param/ParamPhantom.h"
#include "mppi/core/iface/NotificationFlag.h"

#include "basic/FixedPoint.h"
#include "dsp/mix/Avx2.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

class SampleLoadObj;

namespace mppi
{
class PluginInternal;
}

// One sample oscillator of a voice. Playback mode 0 ("Normal") plays the sample transposed by
// the note, 1 ("Sync") a hard-synced sample whose restart rate follows the note while its
// playback rate and restart position are set apart; sync style 1 ("Step") restarts through a
// step table, 0 ("Fade") crossfades two read heads. Turns the oscillator's eight per-voice
// parameter values into fixed-point pitches, positions and speeds (recomputed only when one
// changed) and passes the integer output through the compressor into float.
// Pitches: 16.16 octaves; positions and speeds: 32.32 frames of mip level 0.
// Audio thread only (through the voice); nothing allocates after construction.
// Aligned to a cache line: a block of a settled oscillator playing "Normal" reads three of its
// lines (see the members).
class alignas(64) OscWrapperMulti
{
public:
    // The per-voice parameter values, in the order the voice indexes them.
    enum PhantomIndex
    {
        PhantomIndex_MASTER_COARSE = 0,  // semitones
        PhantomIndex_MASTER_FINE,        // semitones
        PhantomIndex_SLAVE_COARSE,       // semitones
        PhantomIndex_SLAVE_FINE,         // semitones
        PhantomIndex_SYNC_POS,           // fraction 0..1 of the sample
        PhantomIndex_SYNC_SPEED,         // -4..4
        PhantomIndex_LINK_PITCH,         // -1..1
        PhantomIndex_LINK_SPEED,         // 0..2

        PhantomIndex_NBR_ELT
    };

    enum Flag
    {
        Flag_PITCH_TRANSP = 0,
        Flag_PBK_TRANSP,
        Flag_SYNC_POS,
        Flag_SYNC_SPEED,
        Flag_LINK_PITCH,
        Flag_LINK_SPEED,

        Flag_NBR_ELT
    };

    static constexpr int    PBK_MODE_NORMAL = 0;
    static constexpr int    PBK_MODE_SYNC   = 1;
    static constexpr int    SYNC_STYLE_FADE = 0;
    static constexpr int    SYNC_STYLE_STEP = 1;
    static constexpr int    MAX_SLAVE_PITCH = 0x6FFFF;  // 7 octaves minus one unit
    static constexpr double LN2_DIV_12      = 0.057762265046662105;
    static const double     NOTE_0_FREQ;  // Hz, 440 * 2^(-69/12)

    OscWrapperMulti() noexcept;
    OscWrapperMulti(const OscWrapperMulti&)            = delete;
    OscWrapperMulti& operator=(const OscWrapperMulti&) = delete;

    // Binds the eight per-voice copies to the oscillator's product parameters (params, in
    // PhantomIndex order) and to the plug-in's tempo; std::bad_cast when the sync-speed
    // parameter takes no MIDI modulation. Returns 0. [main]
    int init(mppi::PluginInternal& pi, FullZdmParamBase** params);

    void set_sample_freq(float fs) noexcept;
    void set_sample_data(const SampleLoadObj& spl) noexcept;  // must outlive its installation
    void remove_sample_data() noexcept;
    void set_playback_mode(int mode) noexcept;
    void set_sync_style(int style) noexcept;
    void update_cur_osc() noexcept;
    void set_keyboard_pitch(float semitones) noexcept;  // glided and bent note, MIDI numbering
    void set_loop(bool loop_flag) noexcept { _loop_flag = loop_flag; }
    void set_autogain(double amount) noexcept;
    void set_steptable(const OscWrapperSync::StepTable& table) noexcept;

    void note_on(int note, float velo) noexcept;
    void note_off() noexcept;
    void update_lfo(PhantomIndex index) noexcept { _phantom_arr[index]->lfo_notified(); }
    void update_env(PhantomIndex index) noexcept { _phantom_arr[index]->adsr_notified(); }

    double get_phantom_val(PhantomIndex index) const noexcept
    {
        return _phantom_arr[index]->get_val();
    }
    ParamPhantomBase& use_phantom(PhantomIndex index) noexcept { return *_phantom_arr[index]; }

    void kill_ramps() noexcept;      // voice was idle: compressor cleared and sync reset
    void reset_sync_pos() noexcept;  // retrigger: restart at the sync start
    void clear_buffers() noexcept;

    // Renders nbr_spl samples into dst_ptr (16-byte aligned); false and silence without a
    // sample.
    bool process_block(float* dst_ptr, long nbr_spl) noexcept;
    // process_block on a and on b, with the same results and flags; the two compressors run
    // together.
    static void process_block_pair(OscWrapperMulti& a, float* dst_a_ptr, bool& a_flag,
                                   OscWrapperMulti& b, float* dst_b_ptr, bool& b_flag,
                                   long nbr_spl) noexcept;
    // The flags of a pair's block, by value: a caller keeps them in a register. _quad: both
    // up and OscCompressor::PairSteps::can_step() for the pair, as a voice's quad asks.
    struct PairFlags
    {
        bool _a;
        bool _b;
        bool _quad;
    };
    // The two halves of process_block_pair(): the players' integers, then the compressors.
    static PairFlags process_block_pair_raw(OscWrapperMulti& a, float* dst_a_ptr,
                                            OscWrapperMulti& b, float* dst_b_ptr,
                                            long nbr_spl) noexcept
    {
        return process_block_pair_raw(a, dst_a_ptr, b, dst_b_ptr, nbr_spl,
                                      can_take_norm_pair(nbr_spl));
    }
    // The tests of the pair's quickest form that hold for every voice of a pass, for a caller
    // that asks them once: then given as norm_pair_flag. Whole groups of eight, 8 to 128
    // samples: the players' leaves then test no length.
    static bool can_take_norm_pair(long nbr_spl) noexcept
    {
        return is_whole_groups(nbr_spl) && FastLoops::is_on() && dsp::has_avx2();
    }
    // groups_idle_flag: both oscillators' copy groups is_group_idle() on the caller's terms
    // (their ticks would return at once), so the pair skips them.
    static PairFlags process_block_pair_raw(OscWrapperMulti& a, float* dst_a_ptr,
                                            OscWrapperMulti& b, float* dst_b_ptr, long nbr_spl,
                                            bool norm_pair_flag,
                                            bool groups_idle_flag = false) noexcept
    {
        tick_pair(a, b, nbr_spl, groups_idle_flag);
        return render_pair_raw(a, dst_a_ptr, b, dst_b_ptr, nbr_spl, norm_pair_flag);
    }
    // The two halves of process_block_pair_raw(), for a caller that looks at the copy groups
    // between the ticks and the rendering, which touches no copy.
    static void      tick_pair(OscWrapperMulti& a, OscWrapperMulti& b, long nbr_spl,
                               bool groups_idle_flag) noexcept;
    static PairFlags render_pair_raw(OscWrapperMulti& a, float* dst_a_ptr, OscWrapperMulti& b,
                                     float* dst_b_ptr, long nbr_spl,
                                     bool norm_pair_flag) noexcept;
    // render_pair_raw() in its two ways, for a caller that goes on from each its own way: the
    // usual pair of a settled voice (both "Normal" without auto-gain, the AVX2 leaf straight
    // away, both flags up and the quad's test passed) ...
    static bool      is_quick_pair(const OscWrapperMulti& a, const OscWrapperMulti& b,
                                   bool norm_pair_flag) noexcept;
    // dst_b_ref by reference: read after a's leaf, the caller keeps nothing across it.
    static void      render_quick_pair(OscWrapperMulti& a, float* dst_a_ptr, OscWrapperMulti& b,
                                       float* const& dst_b_ref, long nbr_spl) noexcept;
    // ... and render_raw() on a and b for the others (a "Normal" pair whose block is not whole
    // groups, or with auto-gain, still takes the AVX2 player).
    static PairFlags render_pair(OscWrapperMulti& a, float* dst_a_ptr, OscWrapperMulti& b,
                                 float* dst_b_ptr, long nbr_spl) noexcept;
    // The copy group's tick would return at once, its epoch the one at epoch_ptr.
    bool is_group_idle(const uint32_t* epoch_ptr) const noexcept
    {
        return _phantom_group.is_idle() && _phantom_group.get_quiet_epoch_ptr() == epoch_ptr;
    }
    // The copies' owner watch (ParamPhantomBase::set_owner_watch()). [main]
    void set_owner_watch(uint8_t* word_ptr) noexcept
    {
        for (ParamPhantomBase* ph : _phantom_arr) { ph->set_owner_watch(word_ptr); }
    }
    static void compress_pair(OscWrapperMulti& a, float* dst_a_ptr, bool a_flag,
                              OscWrapperMulti& b, float* dst_b_ptr, bool b_flag,
                              long nbr_spl) noexcept;
    OscCompressor& use_compressor() noexcept { return _compressor; }

    void update_pitch_transp() noexcept;
    void update_pbk_transp() noexcept;
    void update_ref_pitch() noexcept;
    void update_sync_spd() noexcept;
    void update_p2pr() noexcept;
    void update_p2spsl() noexcept;
    void update_sync_pos_start() noexcept;
    void check_and_fix_slave_pos() noexcept;
    void tick(long nbr_spl) noexcept;

    bool is_flag_raised(Flag flag) const noexcept
    {
        return (_flag_word.load(std::memory_order_acquire) & flag_bit(flag)) != 0;
    }
    const OscWrapperInterface& use_cur_wrapper() const noexcept { return *_cur_wrapper_ptr; }
    OscWrapperInterface&       use_cur_wrapper() noexcept { return *_cur_wrapper_ptr; }
    const OscWrapperSync&      use_wrapper_step() const noexcept { return _wrapper_step; }
    const OscWrapperFade&      use_wrapper_fade() const noexcept { return _wrapper_fade; }
    const OscWrapperNorm&      use_wrapper_norm() const noexcept { return _wrapper_norm; }
    int                        get_len() const noexcept { return _len; }
    bool                       is_loop() const noexcept { return _loop_flag; }
    float                      get_pitch() const noexcept { return _pitch; }
    float                      get_link_factor() const noexcept { return _link_factor; }
    int                        get_max_master_pitch() const noexcept { return _max_master_pitch; }
    int                        get_ref_pitch() const noexcept { return _ref_pitch; }
    int                        get_pbk_pitch() const noexcept { return _pbk_pitch; }
    int                        get_master_pitch() const noexcept { return _master_pitch; }
    basic::FixedPoint          get_sync_start() const noexcept { return _sync_start; }
    basic::FixedPoint          get_sync_pos() const noexcept { return _sync_pos; }
    basic::FixedPoint          get_sync_speed() const noexcept { return _sync_speed; }

private:
    // Asked by the voice for the next tick.
    enum Req : uint8_t
    {
        Req_KILL_RAMPS = 1 << 0,
        Req_SYNC_RESET = 1 << 1
    };

    static constexpr uint32_t flag_bit(Flag flag) noexcept { return uint32_t(1) << flag; }
    void raise_flag(Flag flag) noexcept
    {
        _flag_word.fetch_or(flag_bit(flag), std::memory_order_release);
    }
    // process_block without the compressor: the player's integers in dst_ptr.
    bool       process_block_raw(float* dst_ptr, long nbr_spl) noexcept;
    // process_block_raw() after the tick.
    bool        render_raw(float* dst_ptr, long nbr_spl) noexcept;
    static bool is_whole_groups(long nbr_spl) noexcept
    {
        return ((nbr_spl - 8) & ~long(0x78)) == 0;
    }
    // A sample played "Normal": the block takes the plain player without virtual calls.
    // Pair_STEPS: the compressor without auto-gain (OscCompressor::PairSteps::can_step()).
    enum PairBit : uint8_t
    {
        Pair_NORM  = 1 << 0,
        Pair_STEPS = 1 << 1,
        Pair_QUICK = Pair_NORM | Pair_STEPS  // the usual pair's, both oscillators'
    };
    bool plays_norm() const noexcept { return (_pair_bits & Pair_NORM) != 0; }
    void update_pair_bits() noexcept
    {
        // The pair's test on this compressor alone.
        const bool steps_flag = OscCompressor::PairSteps::can_step(_compressor, _compressor);
        const bool norm_flag  = _sample_flag && _cur_wrapper_ptr == &_wrapper_norm;
        _pair_bits = uint8_t((norm_flag ? Pair_NORM : 0) | (steps_flag ? Pair_STEPS : 0));
    }
    // The block of plays_norm(), through render_avx2() when AVX2_FLAG.
    template <bool AVX2_FLAG> void render_norm(int* int_ptr, long nbr_spl) noexcept;
    // render_norm<true>() and end_block(): plays_norm(), is_whole_groups(nbr_spl) and the fast
    // loops on. Compiled for AVX2 with the player's loop in line, a leaf for the usual block;
    // the rare ways (a read or restart position to wrap) are jumps to render_norm_general() and
    // render_norm_avx2_wrapping(), the latter with the restart position moved on.
    void render_norm_avx2(float* dst_ptr, long nbr_spl) noexcept;
    void render_norm_general(float* dst_ptr, long nbr_spl) noexcept;
    void render_norm_avx2_wrapping(float* dst_ptr, long nbr_spl) noexcept;
    // The integer part of pos in [0, _len): as one unsigned compare of the 32.32 values where a
    // sample is set (_len >= 0; a negative pos reads as past the end).
    bool is_inside_sample(basic::FixedPoint pos) const noexcept
    {
        return uint64_t(pos.get_raw()) < _end_raw;
    }
    void set_len(int len) noexcept
    {
        _len     = len;
        _end_raw = uint64_t(uint32_t(len)) << 32;
    }
    // After the player's block: the first integer plus one, the restart position moved on.
    void       end_block(float* dst_ptr, long nbr_spl, bool norm_flag) noexcept;
    // group_flag false: the copy group's tick is known to return at once.
    void       tick_inline(long nbr_spl, bool group_flag = true) noexcept;
    // The work of tick() that is due only after a request or a change.
    void       tick_requests() noexcept;
    // process_block_raw() of the sync wrappers, behind their virtual calls.
    void       render_sync(int* int_ptr, long nbr_spl) noexcept;
    // pos wrapped into the sample; false when it was inside already. Always in line: a block
    // asks twice per oscillator.
    __attribute__((always_inline)) bool wrap_slave_pos(basic::FixedPoint& pos) const noexcept
    {
        const int32_t p = pos.get_int_val();
        if (p >= 0 && p < _len) { return false; }  // the usual case
        const basic::FixedPoint w = wrap_pos_outside(pos);
        if (w == pos) { return false; }
        pos = w;
        return true;
    }
    // pos with its integer part wrapped; by value, so that the caller's stays in a register.
    basic::FixedPoint wrap_pos_outside(basic::FixedPoint pos) const noexcept;
    static int wrap_int_part_outside(int32_t pos, int32_t len) noexcept;
    static int wrap_int_part(int32_t pos, int32_t len) noexcept
    {
        if (pos >= 0 && pos < len) { return pos; }
        return wrap_int_part_outside(pos, len);
    }

    // First line: what every block reads, then the compressor, whose per-block fields lead it.
    OscWrapperInterface*  _cur_wrapper_ptr = &_wrapper_step;
    int                   _len             = -1;  // frames of level 0, -1 without sample
    std::atomic<uint32_t> _flag_word{0};          // bit f: Flag f raised
    basic::FixedPoint     _sync_pos;              // running restart position
    basic::FixedPoint     _sync_speed;            // frames per output sample
    uint64_t              _end_raw = uint64_t(uint32_t(-1)) << 32;  // _len's, set_len() keeps it
    bool                  _bound_flag          = false;  // the copies have their masters
    bool                  _sample_flag         = false;  // _sample_ptr is set
    uint8_t               _req_bits            = 0;      // Req bits, for the next tick
    uint8_t               _pair_bits = Pair_STEPS;  // PairBit, kept by update_pair_bits()
    OscCompressor         _compressor;
    // The group's per-tick fields end it; the plain player's per-block fields follow on the
    // same line.
    alignas(64) ParamPhantomGroup<PhantomIndex_NBR_ELT> _phantom_group;
    OscWrapperNorm                                      _wrapper_norm;
    // Read only on changes, mode switches and the sync modes.
    OscWrapperSync              _wrapper_step;
    OscWrapperFade              _wrapper_fade;
    const SampleLoadObj*        _sample_ptr  = nullptr;
    float                       _sample_freq = 44100.f;  // Hz, the rate the oscillator runs at
    ParamPhantomAdditive<50, 1> _ph_master_coarse;
    ParamPhantomAdditive<1, 1>  _ph_master_fine;
    ParamPhantomAdditive<50, 1> _ph_slave_coarse;
    ParamPhantomAdditive<1, 1>  _ph_slave_fine;
    ParamPhantomAdditive<1, 1>  _ph_sync_pos;
    ParamPhantomSyncSpd         _ph_sync_speed;
    ParamPhantomAdditive<1, 1>  _ph_link_pitch;
    ParamPhantomAdditive<1, 1>  _ph_link_speed;
    std::array<mppi::NotificationBit, Flag_NBR_ELT> _flag_bit_arr;
    int                               _sync_style = -1;
    bool                 _loop_flag        = false;  // kept only: the sample always loops
    int                  _pbk_mode         = PBK_MODE_SYNC;
    float                _kbd_pitch        = 60.f;  // semitones
    OscWrapperInterface* _sync_wrapper_ptr = &_wrapper_step;
    float                _pitch            = 60.f;  // keyboard + master coarse + fine, semitones
    float                _link_factor      = 0.f;   // weight of (pitch - 60) in the playback pitch
    float                _slave_transp_factor = 1.f;  // 1 in "Sync", 0 in "Normal"
    int                  _max_master_pitch    = 0;    // keeps the restart rate below fs / 2
    int                  _ref_pitch           = 0;    // sample rate against output rate
    int                  _pbk_pitch           = 0;    // without the reference
    int                  _master_pitch        = 0;
    basic::FixedPoint    _sync_start;  // chosen by the sync position
    bool                 _link_pitch_active_flag = false;
    bool                 _link_speed_active_flag = false;
    const std::array<ParamPhantomBase*, PhantomIndex_NBR_ELT> _phantom_arr;
};

// In line for the voice's head, which plays the pair every block.
__attribute__((always_inline)) inline void OscWrapperMulti::tick_inline(long nbr_spl,
                                                                        bool group_flag) noexcept
{
    if (group_flag && _bound_flag) { _phantom_group.tick(nbr_spl); }
    // One test for the usual block, where nothing was asked and nothing changed.
    if ((_req_bits | _flag_word.load(std::memory_order_acquire)) != 0) { tick_requests(); }
}

template <bool AVX2_FLAG>
__attribute__((always_inline)) inline void OscWrapperMulti::render_norm(int* int_ptr,
                                                                        long nbr_spl) noexcept
{
    // check_and_fix_slave_pos() and the block without virtual calls.
    basic::FixedPoint pos = _wrapper_norm.get_slave_pos();
    if (wrap_slave_pos(pos)) { _wrapper_norm.set_slave_pos(pos); }
    if constexpr (AVX2_FLAG) { _wrapper_norm.render_avx2(int_ptr, nbr_spl); }
    else { _wrapper_norm.render(int_ptr, nbr_spl); }
}

__attribute__((always_inline)) inline void OscWrapperMulti::end_block(float* dst_ptr, long nbr_spl,
                                                                      bool norm_flag) noexcept
{
    int first;
    std::memcpy(&first, dst_ptr, sizeof(first));
    ++first;
    std::memcpy(dst_ptr, &first, sizeof(first));

    // 32.32 wrap-around arithmetic, as the players' own positions; the integer part is then
    // wrapped into the sample as a read position is.
    const uint64_t adv = uint64_t(_sync_speed.get_raw()) * uint64_t(nbr_spl);
    _sync_pos += basic::FixedPoint::from_raw(int64_t(adv));
    wrap_slave_pos(_sync_pos);
    // "Normal" has no use for the restart position.
    if (!norm_flag) { _cur_wrapper_ptr->set_sync_pos(_sync_pos); }
}

__attribute__((always_inline)) inline void OscWrapperMulti::tick_pair(OscWrapperMulti& a,
                                                                      OscWrapperMulti& b,
                                                                      long             nbr_spl,
                                                                      bool groups_idle_flag) noexcept
{
    // Both ticks first: neither touches the other oscillator, and the tests that choose the
    // way of rendering are then made once for the pair.
    a.tick_inline(nbr_spl, !groups_idle_flag);
    b.tick_inline(nbr_spl, !groups_idle_flag);
}

__attribute__((always_inline)) inline bool
OscWrapperMulti::is_quick_pair(const OscWrapperMulti& a, const OscWrapperMulti& b,
                               bool norm_pair_flag) noexcept
{
    // norm_pair_flag only for whole groups of eight (is_whole_groups()): the AVX2 leaf counts
    // them down and would never end on a shorter block. No check here, where each voice pays it.
    // One compare with the pass's flag folded in (no pair has all bits up): the mask is the
    // same for every voice of a pass.
    const unsigned quick_mask = norm_pair_flag ? unsigned(Pair_QUICK) : ~0u;
    return (unsigned(a._pair_bits) & unsigned(b._pair_bits)) == quick_mask;
}

__attribute__((always_inline)) inline void
OscWrapperMulti::render_quick_pair(OscWrapperMulti& a, float* dst_a_ptr, OscWrapperMulti& b,
                                   float* const& dst_b_ref, long nbr_spl) noexcept
{
    a.render_norm_avx2(dst_a_ptr, nbr_spl);
    b.render_norm_avx2(dst_b_ref, nbr_spl);
}

__attribute__((always_inline)) inline OscWrapperMulti::PairFlags
OscWrapperMulti::render_pair_raw(OscWrapperMulti& a, float* dst_a_ptr, OscWrapperMulti& b,
                                 float* dst_b_ptr, long nbr_spl, bool norm_pair_flag) noexcept
{
    if (is_quick_pair(a, b, norm_pair_flag))
    {
        render_quick_pair(a, dst_a_ptr, b, dst_b_ptr, nbr_spl);
        return {true, true, true};
    }
    return render_pair(a, dst_a_ptr, b, dst_b_ptr, nbr_spl);
}
