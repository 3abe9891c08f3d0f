#pragma once

#include "mppi/core/prog/ProgramSlot.h"
#include "pengui/win/MessageHandlerInterface.h"

namespace mppi
{

class DspInterface;
class HostGuiInterface;

// Loads a program from the editor with a transition: on each tick of a 0.1 s editor timer it
// sends the host a whole program whose continuous parameters lie between the plug-in's values
// at the start and the target's, at the fraction of the time elapsed (tick time stamps on the
// sys::get_time_stamp clock). Discrete parameters jump at the first tick; parameters that are
// not morphable keep the plug-in's value. Every program goes through the host at priority 140.
// Editor thread only; the owner stops a transition before destroying the interpolator.
class PresetGuiInterpolator : public pengui::MessageHandlerInterface
{
public:
    static constexpr float  TIMER_PERIOD = 0.1f;  // s
    static constexpr int    PRIORITY     = 140;
    static constexpr double MIN_DURATION = 1e-9;  // s: below, the first tick ends the transition

    PresetGuiInterpolator()                                        = default;
    PresetGuiInterpolator(const PresetGuiInterpolator&)            = delete;
    PresetGuiInterpolator& operator=(const PresetGuiInterpolator&) = delete;
    ~PresetGuiInterpolator() override                              = default;

    void init(DspInterface& dsp, HostGuiInterface& host, pengui::MessageHandlerInterface& handler);

    // Stops a running transition, sends the plug-in's current values under the target's name
    // and extra bytes, then asks for the timer. A refused timer leaves it idle.
    void start_interpolation(const ProgramSlot& target, float time);
    void stop_interpolation();
    bool is_interpolating() const noexcept { return _timer_id != -1; }

    // Ticks of its own timer; everything else is ignored. Always 0.
    int send_message(pengui::MessageInterface& msg) override;

    // Sends one program at fraction f from start to target.
    void do_interpolation(const ProgramSlot& start, const ProgramSlot& target, float f);

    // The destination takes the source's extra bytes, nothing else.
    static void copy_preset_data(ProgramSlot& dst, const ProgramSlot& src);

    int    get_timer_id() const noexcept { return _timer_id; }
    double get_start_time() const noexcept { return _start_time; }
    double get_duration() const noexcept { return _duration; }

private:
    int                              _timer_id   = -1;
    double                           _start_time = 0.0;  // s
    double                           _duration   = 0.0;  // s
    ProgramSlot                      _start;
    ProgramSlot                      _target;
    pengui::MessageHandlerInterface* _handler_ptr = nullptr;  // not owned
    DspInterface*                    _dsp_ptr     = nullptr;  // not owned
    HostGuiInterface*                _host_ptr    = nullptr;  // not owned
    ProgramSlot                      _tmp;                    // the program being sent
};

}  // namespace mppi
