#pragma once

#include "mppi/core/morph/PMorpherBkgMsg.h"
#include "mppi/core/morph/PMorpherCfInterface.h"
#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/core/morph/PMorpherDspInterface.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <atomic>
#include <vector>

namespace mppi
{

class DspInterface;
class PMorpherBkg;

// Lets the DSP object change a morph's target values as the morph starts, from what the
// program's values do not hold (its samples, its MIDI modulations). [audio]
class PMorpherTargetHook
{
public:
    virtual ~PMorpherTargetHook() = default;
    // target: the values the morph goes to, copied from prog; prog: the program asked for.
    virtual void adjust_morph_target(ProgramSlot& target, const ProgramSlot& prog) noexcept = 0;
};

// Moves the running parameters to the values of a target program over a given time, on the audio
// thread. Each tick writes a bounded number of continuous parameters (the parameter-change
// frequency), walking a circular cursor over them, so the cost per block does not grow with the
// number of parameters. Discrete parameters jump at the first tick; parameters that are not
// morphable are never touched. When the time has run out, a final stage sweeps the continuous
// parameters once more at fraction 1. Every write goes through the host at the morph priority.
class PMorpher : public virtual PMorpherCmdInterface,
                 public virtual PMorpherDspInterface,
                 public virtual PMorpherCfInterface
{
public:
    // [main] Builds the parameter lists and reserves room for every value, so that nothing
    // allocates on the audio thread afterwards.
    void init(DspInterface& dsp, PMorpherBkg& bkg);
    void restore();  // [main]

    bool is_morphing() const override;  // [audio]
    // [audio] A program put in place: a running morph ends at once, its rising levels with it,
    // and the parameters a morph has written since it started take the program's values
    // (val_arr, nbr of them) again where they differ, so a tick that ran while the program was
    // written leaves nothing of the morph behind.
    void cancel(const float* val_arr, int nbr) noexcept;
    // A morph has started that changes a stepped setting, which its next tick will apply. The
    // DSP object may hold that tick back until its output is faded out. [audio]
    bool is_switch_pending() const noexcept { return _elapsed == 0 && _switch_flag; }

    // [main, after init] A continuous parameter whose meaning depends on a discrete one (a
    // filter's resonance on its type): when a morph changes the discrete parameter, the
    // continuous one takes its target with it at the first tick rather than gliding, so the new
    // type never runs on settings meant for the old one.
    void tie_to_discrete(int discrete_index, int cont_index);
    // [main, after init] A continuous parameter that sets how loud the sound is (a gain, a
    // drive, a resonance; a limiter's amount with louder_high false). A morph never runs it on
    // the louder side of its target: a target quieter than the start is taken at the first tick,
    // a louder one is glided to. The stepped settings take the target's structure at that tick,
    // and the start's levels on that structure could be far louder than either program.
    void mark_level(int cont_index, bool louder_high);
    // [main, after init] Null for none.
    void set_target_hook(PMorpherTargetHook* hook_ptr) noexcept { _hook_ptr = hook_ptr; }
    // [main, after init] A continuous parameter that a note or a band takes as a shape rather
    // than as a level: an envelope's times, sustain level and velocity; with longer_only, a
    // band's delay, whose shorter values put the delayed copy earlier onto the dry note. A morph
    // whose packets cannot glide it (one that switches stepped settings, which then change in
    // the output's dip, or one shorter than a pass of the cursor over the continuous parameters)
    // writes its target at the first tick, a delay's only when it is longer than the start's.
    // Otherwise a note struck then plays the start's envelope under the target's sound, and a
    // copy delayed less than the target delays it lands on the note's attack: louder than either
    // program.
    void mark_shape(int cont_index, bool longer_only);
    // In a morph that changes a stepped setting, however short, a level that gets louder glides
    // over this time at least (unless tied to a stepped setting that changes), and the morph
    // lasts as long: a sound brought up at once into the filters and combs the switch has just
    // put in rings up brighter and louder than it settles. The other settings keep the morph's
    // own time. A stop leaves them where they have got to, and the rising levels glide on to
    // the same point.
    static constexpr float MIN_RISE_TIME = 0.2f;  // s

    // Values only: name, flags and extra bytes stay. At most the destination's reserved count is
    // copied, which init made the registry's size.
    void copy_preset_params(ProgramSlot& dst, const ProgramSlot& src) const noexcept;
    void packet_morph(int count, float fraction, int& cursor) noexcept;  // [audio]
    void apply_non_cont_params() noexcept;                               // [audio]
    void perform_final_stage_if_needed(int count) noexcept;              // [audio]

    // Writes one tick of nbr_spl samples makes at the current frequency and sample rate.
    int compute_count(int nbr_spl) const noexcept;

    int                     get_cursor() const noexcept { return _cursor; }
    int                     get_elapsed() const noexcept { return _elapsed; }
    int                     get_length() const noexcept { return _length; }
    int                     get_final_count() const noexcept { return _final_count; }
    bool                    is_final_stage() const noexcept { return _final_flag; }
    const std::vector<int>& use_discrete_list() const noexcept { return _discrete_arr; }
    const std::vector<int>& use_continuous_list() const noexcept { return _continuous_arr; }

protected:
    void  do_start(const ProgramSlot& prog, float sec) override;  // [audio]
    void  do_stop() override;                                     // [audio]
    void  do_start_back(const ProgramSlot& prog, float sec, bool morphed_flag) override;
    bool  do_is_morphed() const override { return _morphed_flag; }
    void  do_tick(int nbr_spl) override;                  // [audio]
    void  do_set_param_change_freq(float freq) override;  // [any]
    float do_get_param_change_freq() const override;      // [any]

private:
    void send(PMorpherBkgMsg msg) noexcept;
    void write_param(int index, float val) noexcept;

    PMorpherBkg*       _bkg_ptr = nullptr;
    DspInterface*      _dsp_ptr = nullptr;
    PMorpherTargetHook* _hook_ptr = nullptr;
    ProgramSlot        _start;
    ProgramSlot        _target;
    std::atomic<float> _freq{0.f};  // writes per second; the editor sets it while audio runs
    int                _cursor        = 0;
    int                _elapsed       = 1;
    int                _length        = 0;  // samples to the end, the rising levels' glide included
    int                _span          = 0;  // samples, the rising levels' glide
    int                _cont_length   = 0;  // samples, the morph's own time
    float              _stop_fraction = 1.f;  // how far a stopped morph goes
    int                _final_count   = 0;
    bool               _final_flag    = false;
    bool               _switch_flag   = false;    // the running morph changes a stepped setting
    bool               _written_flag  = false;    // a morph has started since the last cancel
    bool               _morphed_flag  = false;    // see is_morphed
    bool               _end_morphed_flag = true;  // what is_morphed becomes at the morph's end
    int                _nbr_param        = 0;  // registry size at init: bounds every program read
    std::vector<int>   _discrete_arr;
    std::vector<int>   _continuous_arr;
    struct Tie
    {
        int _discrete;
        int _cont;
    };
    std::vector<Tie> _tie_arr;
    struct Level
    {
        int  _index;
        bool _louder_high;
    };
    std::vector<Level> _level_arr;
    struct Shape
    {
        int  _index;
        bool _longer_only;
    };
    std::vector<Shape> _shape_arr;
    bool               _land_shape_flag = false;  // the running morph writes its shapes at once
    std::vector<char>  _rise_flag_arr;  // by index: a level the running morph makes louder
};

}  // namespace mppi
