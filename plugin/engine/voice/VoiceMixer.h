#pragma once

#include "engine/AudioBus.h"

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi

// Prepares the voice-sum buffers 3 to 6 of the bus before the voices of a sub-block add into
// them, and finishes them afterwards: buffer 6 ends as 1 + sum(s) - prod(1 + s) over the
// voices' subs s, and every buffer gets tiny offsets at its first and middle sample that keep
// the recursive filters downstream out of denormals. Buffer 6 grows as the voices' level to the
// power of their number (eight loud voices reach thousands): above a knee it bends smoothly
// towards a ceiling, so that no level or polyphony makes it run away. The factory programs that
// mix buffer 6 into a band stay well under the knee; those that pass it send it nowhere.
// Buffers 3 to 5 are cleared only as far as a voice may have written since, in multiples of 4
// samples for the vector kernels.
// Audio thread only, through the synth core.
class VoiceMixer
{
public:
    static constexpr float OFFSET_START  = 5e-10f;   // added at sample 0
    static constexpr float OFFSET_MID    = -1e-10f;  // added at sample n / 2
    static constexpr float SUB_PROD_KNEE = 48.f;     // buffer 6: unchanged up to here
    static constexpr float SUB_PROD_CEIL = 96.f;     // and never beyond

    VoiceMixer(mppi::PluginInternal& pi, AudioBus& bus) noexcept : _pi(pi), _bus(bus) {}
    virtual ~VoiceMixer()                    = default;
    VoiceMixer(const VoiceMixer&)            = delete;
    VoiceMixer& operator=(const VoiceMixer&) = delete;

    int  init(mppi::ModChannel& /*trigger*/) noexcept { return 0; }
    void set_default_state() noexcept {}
    void restore() noexcept {}
    void clear_buffers() noexcept {}
    void set_sample_freq(float fs) noexcept { _sample_freq = fs; }

    // nbr_spl: oversampled sub-block length, 1..128 (longer runs are cut to the bus length).
    void process_block_start(long nbr_spl) noexcept;
    void process_block_voice() noexcept  // inline: once per voice and block
    {
        ++_nbr_voices;
        _clean_len = 0;
    }
    void process_block_end() noexcept;
    // Buffer 6's bend above SUB_PROD_KNEE, in place.
    static void bound_sub_product(float buf_ptr[], int nbr_spl) noexcept;

    // Buffers 3 to 5 may hold data again over their whole length: the down-samplers work in
    // place and leave decimated data behind, which the next silent sub-block must clear.
    void mark_dirty() noexcept { _clean_len = 0; }

    float get_sample_freq() const noexcept { return _sample_freq; }
    int   get_block_len() const noexcept { return _block_len; }
    int   get_clean_len() const noexcept { return _clean_len; }
    int   get_nbr_voices() const noexcept { return _nbr_voices; }

private:
    [[maybe_unused]] mppi::PluginInternal& _pi;  // kept for the owner's symmetry, not used
    AudioBus&                              _bus;
    float                                  _sample_freq = 44100.f;  // Hz, host rate x oversampling
    int                                    _block_len   = 0;        // 0 between sub-blocks
    int                                    _clean_len   = 0;  // leading samples of 3..5 known clear
    int                                    _nbr_voices  = 0;  // rendered in this sub-block
};
