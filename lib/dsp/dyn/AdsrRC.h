#pragma once

#include "dsp/dyn/AdsrSection.h"
#include "dsp/dyn/EnvRCSection.h"

#include <cstdint>

namespace dsp
{

// Attack-decay-sustain-release envelope with exponential (RC) sections. The attack aims at a
// virtual level above 1 and ends when it crosses 1; the sustain falls towards 0 over the sustain
// time, or holds for ever at 1999 s and above. Setters act at once on a section in progress; a
// held level moves to a new sustain level over the decay time, 10 ms at least, and a decay in
// progress given a shorter time takes 10 ms at least from there on.
// Audio thread only: the voice reads level and section from the same thread.
class AdsrRC : public AdsrSection
{
public:
    static constexpr float SUSTAIN_ENDLESS_TIME = 1999.f;  // s
    static constexpr float MIN_FOLLOW_TIME      = 0.01f;   // s, a held level's shortest move

    AdsrRC() noexcept;
    AdsrRC(const AdsrRC& other) noexcept;  // the section table points into this object
    AdsrRC& operator=(const AdsrRC& other) noexcept;

    void set_sample_freq(float fs) noexcept;
    void set_attack_time(float t) noexcept;
    void set_attack_virtual_level(float v) noexcept;  // > 1
    void set_decay_time(float t) noexcept;
    void set_sustain_level(float l) noexcept;
    void set_sustain_time(float t) noexcept;
    void set_release_time(float t) noexcept;

    void note_on() noexcept;
    void note_off() noexcept;
    void kill_ramps() noexcept;
    void clear_buffers() noexcept;

    float process_sample() noexcept
    {
        if (_section == Section_OFF) { _level = 0.f; }
        else
        {
            _level = _cur_ptr->process_sample();
            skip_finished();
        }
        return _level;
    }
    void process_block(float dst_ptr[], long nbr_spl) noexcept;
    // The values and the end state of nbr_spl calls of process_sample(), section by section.
    void process_block_per_sample(float dst_ptr[], long nbr_spl) noexcept;
    void process_block_mul(float buf_ptr[], long nbr_spl) noexcept;
    void skip_block(long nbr_spl) noexcept;

    // process_block_per_sample() split for a caller that steps several envelopes side by side,
    // where the block stays in one section: run_section() gives that section (null exactly when
    // the envelope is off), whose _remaining must be at least nbr_spl; each sample is then
    // _offset + _asymptote, after which the offset is multiplied by _coef; end_run() takes the
    // offset and the last value those nbr_spl samples left and moves on as the block call does.
    const EnvRCSection* run_section() const noexcept { return _cur_ptr; }
    void end_run(long nbr_spl, float off, float last_val) noexcept
    {
        _cur_ptr->_offset = off;
        _cur_ptr->_remaining -= int32_t(nbr_spl);
        _level = last_val;
        // Most blocks end inside their section: no call then.
        if (_cur_ptr->_remaining <= 0) { skip_finished(); }
    }

    float   get_val() const noexcept { return _level; }
    Section get_cur_section() const noexcept { return _section; }
    float   get_attack_time() const noexcept { return _attack_time; }
    float   get_decay_time() const noexcept { return _decay_time; }
    float   get_sustain_time() const noexcept { return _sustain_time; }
    float   get_sustain_level() const noexcept { return _sustain_level; }
    float   get_release_time() const noexcept { return _release_time; }

private:
    enum class Run
    {
        WRITE,
        MUL,
        SKIP
    };

    void run_block(float buf_ptr[], long nbr_spl, Run run) noexcept;
    void skip_finished() noexcept;
    void link_sections() noexcept;
    void setup_attack() noexcept;
    void setup_decay() noexcept;
    void setup_sustain() noexcept;
    void setup_release() noexcept;

    // What a block reads first, beside the sections, so that a block touches few cache lines;
    // the settings after them.
    float         _level           = 0.f;
    Section       _section         = Section_OFF;
    EnvRCSection* _cur_ptr         = nullptr;  // null while off
    EnvRCSection  _attack;
    EnvRCSection  _decay;
    EnvRCSection  _sustain;
    EnvRCSection  _release;
    float         _sample_freq     = 44100.f;
    float         _attack_time     = 0.005f;
    float         _attack_virt_lvl = 1.5f;
    float         _decay_time      = 0.05f;
    float         _sustain_time    = SUSTAIN_ENDLESS_TIME;
    float         _sustain_level   = 0.75f;
    float         _release_time    = 0.1f;
    // The decay moves a held sustain to a new level, or goes on after its time was shortened.
    bool          _follow_flag     = false;
    EnvRCSection* _sec_ptr_arr[Section_NBR_ELT] = {};
};

}  // namespace dsp
