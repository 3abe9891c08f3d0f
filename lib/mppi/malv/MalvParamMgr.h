#pragma once

#include "basic/SharedPtr.h"
#include "mppi/core/iface/NotifiedInterface.h"

#include <atomic>

namespace mppi
{

class HPDspMgrInterface;
class MalvAlgoMgrMultiInterface;
class NormalizedParamInterface;
class PluginInternal;
class TimeUnit;

// The five Malvarin keyboard parameters (mode, channel, octave offset, sensitivity, maximum morph
// time), hidden parameters of the DSP part. Their changes, and tempo changes, are applied to the
// algorithm manager at the next tick on the audio thread, all five at once.
class MalvParamMgr : public NotifiedInterface
{
public:
    explicit MalvParamMgr(MalvAlgoMgrMultiInterface& mgr) noexcept : _mgr(mgr) {}

    // [main] Creates and registers the five parameters with their defaults; the offset has an
    // "All" setting (every octave) when loop_flag is set. The defaults reach the algorithm
    // manager at the next tick.
    void init(PluginInternal& pi, HPDspMgrInterface& hp, int octave, bool loop_flag);
    void restore();  // [main]

    void notify(NotifierInterface& source) override;  // [any]
    void update_time() noexcept;                      // [any] the tempo changed
    void tick();                                      // [audio]
    void update_param();                              // [audio]

    bool has_changed() const noexcept { return _changed_flag.load(std::memory_order_relaxed); }
    bool get_kbd_loop() const noexcept { return _loop_flag; }

    NormalizedParamInterface* use_mode() const noexcept { return _mode_sptr.get(); }
    NormalizedParamInterface* use_channel() const noexcept { return _chn_sptr.get(); }
    NormalizedParamInterface* use_offset() const noexcept { return _offset_sptr.get(); }
    NormalizedParamInterface* use_sensitivity() const noexcept { return _sensit_sptr.get(); }
    NormalizedParamInterface* use_morph_time() const noexcept { return _time_sptr.get(); }

private:
    static constexpr int OFFSET_OFF = -1;
    static constexpr int OFFSET_ALL = -2;

    MalvAlgoMgrMultiInterface&                 _mgr;
    basic::SharedPtr<NormalizedParamInterface> _mode_sptr;
    basic::SharedPtr<NormalizedParamInterface> _chn_sptr;
    basic::SharedPtr<NormalizedParamInterface> _offset_sptr;
    basic::SharedPtr<NormalizedParamInterface> _sensit_sptr;
    basic::SharedPtr<NormalizedParamInterface> _time_sptr;
    std::atomic<bool>                          _changed_flag{false};
    bool                                       _loop_flag     = false;
    TimeUnit*                                  _time_unit_ptr = nullptr;
};

}  // namespace mppi
