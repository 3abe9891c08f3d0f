#pragma once

namespace mppi
{

// One Malvarin algorithm as the manager drives it, on the audio thread: keys of the zone as key
// indices 0..get_key_range() - 1, velocities as MIDI velocity / 64, the modulation wheel as
// value / 128.
class MalvAlgoInterface
{
public:
    virtual ~MalvAlgoInterface() = default;

    void set_sample_freq(float sample_freq) { do_set_sample_freq(sample_freq); }
    void tick(long nbr_spl) { do_tick(nbr_spl); }
    void send_key_down(int key, float velo) { do_send_key_down(key, velo); }
    void send_key_up(int key, float velo) { do_send_key_up(key, velo); }
    void send_modifier(float val) { do_send_modifier(val); }
    void reset() { do_reset(); }  // forgets held keys and running gestures
    // Whether the modulation wheel is taken away from the synth.
    bool is_capturing_modifier() const { return do_is_capturing_modifier(); }
    int  get_key_range() const { return do_get_key_range(); }
    void activate(bool active_flag) { do_activate(active_flag); }

protected:
    virtual void do_set_sample_freq(float sample_freq) = 0;
    virtual void do_tick(long nbr_spl)                 = 0;
    virtual void do_send_key_down(int key, float velo) = 0;
    virtual void do_send_key_up(int key, float velo)   = 0;
    virtual void do_send_modifier(float val)           = 0;
    virtual void do_reset()                            = 0;
    virtual bool do_is_capturing_modifier() const { return false; }
    virtual int  do_get_key_range() const      = 0;
    virtual void do_activate(bool active_flag) = 0;
};

}  // namespace mppi
