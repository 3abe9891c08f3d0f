#pragma once

namespace dsp
{

// One LFO wave shape, driven in blocks: tick(n) once per block, then get_val(). Shapes are plain
// value objects built in place by their owner; they never allocate, lock or fail.
class LfoOscInterface
{
public:
    virtual ~LfoOscInterface() = default;

    void   set_sample_freq(float fs) noexcept { do_set_sample_freq(fs); }  // Hz
    void   set_period(float period) noexcept { do_set_period(period); }    // s
    void   set_phase(double phase) noexcept { do_set_phase(phase); }       // 0 to 1
    void   set_variation(int index, float val) noexcept { do_set_variation(index, val); }
    bool   is_using_variation(int index) const noexcept { return do_is_using_variation(index); }
    void   tick(long nbr_spl) noexcept { do_tick(nbr_spl); }
    // count ticks of nbr_spl in a row, as that many tick() calls.
    void tick_repeat(long nbr_spl, long count) noexcept { do_tick_repeat(nbr_spl, count); }
    float  get_val() const noexcept { return do_get_val(); }
    double get_phase() const noexcept { return do_get_phase(); }
    void   clear_buffers() noexcept { do_clear_buffers(); }

protected:
    virtual void   do_set_sample_freq(float fs) noexcept           = 0;
    virtual void   do_set_period(float period) noexcept            = 0;
    virtual void   do_set_phase(double phase) noexcept             = 0;
    virtual void   do_set_variation(int index, float val) noexcept = 0;
    virtual bool   do_is_using_variation(int index) const noexcept = 0;
    virtual void   do_tick(long nbr_spl) noexcept                  = 0;
    virtual void   do_tick_repeat(long nbr_spl, long count) noexcept
    {
        for (; count > 0; --count) { do_tick(nbr_spl); }
    }
    virtual float  do_get_val() const noexcept                     = 0;
    virtual double do_get_phase() const noexcept                   = 0;
    virtual void   do_clear_buffers() noexcept                     = 0;
};

}  // namespace dsp
