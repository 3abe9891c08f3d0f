#pragma once

namespace zd_lib
{

// One family of band filters. Frequencies and the sample rate in Hz; resonance and the auxiliary
// value ("fatness") normalised 0..1. Setters only store and raise an update flag; the owner runs
// update_filter() before the next block. Audio thread, except construction.
class FilterBreedInterface
{
public:
    virtual ~FilterBreedInterface() = default;

    // May allocate (the comb's line): at set-up, not on the audio thread.
    void set_sample_freq(float fs) { do_set_sample_freq(fs); }
    void set_freq(float freq) noexcept { do_set_freq(freq); }
    void set_reso(float reso) noexcept { do_set_reso(reso); }
    void set_aux(float aux) noexcept { do_set_aux(aux); }
    void update_filter() noexcept { do_update_filter(); }
    bool is_update_needed() const noexcept { return do_is_update_needed(); }
    bool is_using_reso() const noexcept { return do_is_using_reso(); }
    bool is_using_aux() const noexcept { return do_is_using_aux(); }
    // Label of the auxiliary control, cut to the buffer and always terminated.
    void get_aux_label(char txt_ptr[], long len) const noexcept { do_get_aux_label(txt_ptr, len); }
    // dst may be src. Hosts send empty blocks: they do nothing.
    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
    {
        if (nbr_spl > 0) { do_process_block(dst_ptr, src_ptr, nbr_spl); }
    }
    void clear_buffers() noexcept { do_clear_buffers(); }

protected:
    virtual void do_set_sample_freq(float fs)                              = 0;
    virtual void do_set_freq(float freq) noexcept                          = 0;
    virtual void do_set_reso(float reso) noexcept                          = 0;
    virtual void do_set_aux(float aux) noexcept                            = 0;
    virtual void do_update_filter() noexcept                               = 0;
    virtual bool do_is_update_needed() const noexcept                      = 0;
    virtual bool do_is_using_reso() const noexcept                         = 0;
    virtual bool do_is_using_aux() const noexcept                          = 0;
    virtual void do_get_aux_label(char txt_ptr[], long len) const noexcept = 0;
    virtual void do_process_block(float dst_ptr[], const float src_ptr[],
                                  long nbr_spl) noexcept                   = 0;
    virtual void do_clear_buffers() noexcept                               = 0;

    // Cutoff handed to a design: a modulated cutoff can land at or beyond Nyquist, where the
    // bilinear prewarping tan(pi f / fs) breaks down and the state-variable sections go unstable.
    // NaN gives the lowest frequency.
    static float limit_design_freq(float freq, float fs) noexcept
    {
        const float hi = fs * 0.49f;
        if (!(freq > 1.f)) { return 1.f; }
        return (freq < hi) ? freq : hi;
    }
};

}  // namespace zd_lib
