#pragma once

#include "mppi/core/iface/PluginInternal.h"
#include "mppi/hp/HPDspPart.h"
#include "mppi/malv/MalvLedMgr.h"
#include "mppi/malv/MalvParamMgr.h"

#include <memory>

namespace mppi
{

class MalvAlgoMgrMultiInterface;

// Mix-in of the DSP object that owns the Malvarin keyboard parameters and the key LEDs, and
// drives them from the DSP object's init, tick, tempo, sample-rate and restore calls.
class MalvDspPart : public virtual DspInterface,
                    public virtual PluginInternal,
                    public virtual HPDspPart
{
public:
    MalvDspPart() = default;
    ~MalvDspPart() override;

    // [main] Before the manager's own init: the five keyboard parameters go into the hidden
    // list. On an exception nothing is kept and the exception goes on. 0.
    int  init_malv(MalvAlgoMgrMultiInterface& mgr, int octave, bool loop_flag);
    void restore_malv();  // [main]

    // [audio] Once per sub-block, after the manager's tick and before the morpher's.
    void tick_malv(int nbr_spl);
    // [any] The maximum morph time is kept in beats: it is converted again at the next tick.
    void update_tempo_malv() noexcept;
    void set_sample_freq_malv(float sample_freq);  // [main] while not processing

    // After init_malv only.
    MalvLedMgrInterface&          use_led_mgr() noexcept { return *_led_mgr_uptr; }
    const MalvLedMgrInterface&    use_led_mgr() const noexcept { return *_led_mgr_uptr; }
    MalvLedMgrDspInterface&       use_led_mgr_dsp() noexcept { return *_led_mgr_uptr; }
    const MalvLedMgrDspInterface& use_led_mgr_dsp() const noexcept { return *_led_mgr_uptr; }

    // Null before init_malv and after restore_malv.
    MalvParamMgr*   use_malv_param_mgr_ptr() const noexcept { return _param_mgr_uptr.get(); }
    MalvLedMgr<12>* use_led_mgr_ptr() const noexcept { return _led_mgr_uptr.get(); }

private:
    std::unique_ptr<MalvParamMgr>   _param_mgr_uptr;
    std::unique_ptr<MalvLedMgr<12>> _led_mgr_uptr;
};

}  // namespace mppi
