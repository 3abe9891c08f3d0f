#include "mppi/core/prog/PresetGuiInterpolator.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/win/TimerMessage.h"
#include "sys/fnc.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

void PresetGuiInterpolator::init(DspInterface& dsp, HostGuiInterface& host,
                                 pengui::MessageHandlerInterface& handler)
{
    _dsp_ptr     = &dsp;
    _host_ptr    = &host;
    _handler_ptr = &handler;
}

void PresetGuiInterpolator::start_interpolation(const ProgramSlot& target, float time)
{
    stop_interpolation();
    _start.set_name(_dsp_ptr->get_program_name());
    _dsp_ptr->get_program(_start);
    _target = target;
    copy_preset_data(_start, _target);
    _start.set_name(_target.get_name());
    _host_ptr->set_program(_start, PRIORITY);

    _start_time         = sys::get_time_stamp();
    int              id = -1;
    pengui::SetTimer msg(*this, TIMER_PERIOD, id);
    if (_handler_ptr->send_message(msg) == 0)
    {
        // A time that is negative or not a number would never reach its end: it counts as 0.
        _duration = (std::isfinite(time) && time > 0) ? double(time) : 0.0;
        _timer_id = id;
    }
}

void PresetGuiInterpolator::stop_interpolation()
{
    if (_timer_id < 0) { return; }
    pengui::ClearTimer msg(_timer_id);
    _timer_id = -1;
    _handler_ptr->send_message(msg);
}

int PresetGuiInterpolator::send_message(pengui::MessageInterface& msg)
{
    const auto* tick_ptr = dynamic_cast<const pengui::Notify*>(&msg);
    if (tick_ptr == nullptr || _timer_id < 0 || tick_ptr->get_id() != _timer_id) { return 0; }

    const double elapsed = tick_ptr->get_time_stamp() - _start_time;
    double       frac    = 1.0;
    if (std::fabs(_duration) >= MIN_DURATION)
    {
        frac = elapsed / _duration;
        frac = std::isnan(frac) ? 1.0 : std::clamp(frac, 0.0, 1.0);
    }
    do_interpolation(_start, _target, float(frac));
    // A transition of no time puts the program in place (a bank file, a preset picked): its
    // first notes play as later ones do. A timed one glides on, to its end too.
    if (std::fabs(_duration) < MIN_DURATION) { _dsp_ptr->land_program_req(); }
    if (elapsed >= _duration) { stop_interpolation(); }
    return 0;
}

void PresetGuiInterpolator::do_interpolation(const ProgramSlot& start, const ProgramSlot& target,
                                             float f)
{
    _tmp.set_name(_dsp_ptr->get_program_name());
    _dsp_ptr->get_program(_tmp);
    // Programs of other sizes than the registry's are never read or written past their end.
    const int nbr = std::min({target.get_nbr_param(), start.get_nbr_param(), _tmp.get_nbr_param(),
                              _dsp_ptr->get_nbr_param()});
    for (int i = 0; i < nbr; ++i)
    {
        const NormalizedParamInterface& param = _dsp_ptr->get_param_ref(i);
        if (!param.is_morphable()) { continue; }
        if (param.get_range_type() != NormalizedParamInterface::RangeType_CONTINUOUS)
        {
            _tmp[i] = target[i];
        }
        else { _tmp[i] = (target[i] - start[i]) * f + start[i]; }
    }
    _host_ptr->set_program(_tmp, PRIORITY);
}

void PresetGuiInterpolator::copy_preset_data(ProgramSlot& dst, const ProgramSlot& src)
{
    const long size = src.get_extra_byte_size();
    dst.set_extra_byte_size(size);
    std::copy_n(src.use_extra_byte_buf(), size, dst.use_extra_byte_buf());
}

}  // namespace mppi
