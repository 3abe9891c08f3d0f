#include "mppi/malv/MalvParamMgr.h"

#include "basic/fnc.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/malv/MalvAlgoMgrMultiInterface.h"
#include "mppi/malv/param/ParamMKbdMidiCh.h"
#include "mppi/malv/param/ParamMKbdMode.h"
#include "mppi/malv/param/ParamMKbdOffset.h"
#include "mppi/malv/param/ParamMKbdSensit.h"
#include "mppi/malv/param/ParamMKbdTime.h"
#include "mppi/units/TimeUnit.h"
#include "zel/conc/TakeFlag.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

namespace
{

constexpr double DEFAULT_MORPH_TIME_BEATS = 2.0;
constexpr double MAX_MORPH_TIME_BEATS     = 256.0;
constexpr int    OFFSET_MAX               = 9;  // highest octave of the zone

// val clamped to [lo, hi]; NaN gives def.
template <typename T> T in_range(T val, T lo, T hi, T def) noexcept
{
    return std::isnan(val) ? def : std::clamp(val, lo, hi);
}

}  // namespace

void MalvParamMgr::init(PluginInternal& pi, HPDspMgrInterface& hp, int octave, bool loop_flag)
{
    using TimeParam = ParamMKbdTime<TimeUnit::BasicUnitType_BEATS>;

    _loop_flag     = loop_flag;
    _time_unit_ptr = &pi.get_time_unit();

    // All five exist before any is registered, so a failure leaves the hidden list as it was.
    basic::SharedPtr<NormalizedParamInterface> mode_sptr(new ParamMKbdMode(_mgr));
    basic::SharedPtr<NormalizedParamInterface> chn_sptr(new ParamMKbdMidiCh);
    basic::SharedPtr<NormalizedParamInterface> offset_sptr(
        loop_flag ? static_cast<NormalizedParamInterface*>(new ParamMKbdOffsetLoop)
                  : static_cast<NormalizedParamInterface*>(new ParamMKbdOffset));
    basic::SharedPtr<NormalizedParamInterface> sensit_sptr(new ParamMKbdSensit);
    TimeParam*                                 time_ptr = new TimeParam;
    basic::SharedPtr<NormalizedParamInterface> time_sptr(time_ptr);

    hp.register_param(mode_sptr);
    hp.register_param(chn_sptr);
    hp.register_param(offset_sptr);
    hp.register_param(sensit_sptr);
    hp.register_param(time_sptr);

    _mode_sptr   = mode_sptr;
    _chn_sptr    = chn_sptr;
    _offset_sptr = offset_sptr;
    _sensit_sptr = sensit_sptr;
    _time_sptr   = time_sptr;
    for (NormalizedParamInterface* param_ptr :
         {_mode_sptr.get(), _chn_sptr.get(), _offset_sptr.get(), _sensit_sptr.get(),
          _time_sptr.get()})
    {
        param_ptr->set_notified(this);
    }

    _mode_sptr->init(0.0, 0);
    _chn_sptr->init(-1.0, 0);
    _offset_sptr->init(double(octave), 0);
    _sensit_sptr->init(1.0, 0);
    time_ptr->init(DEFAULT_MORPH_TIME_BEATS, 0, *_time_unit_ptr);
    // init() notifies nobody, and the manager starts inactive: the initial values go to it at
    // the first tick like any later change.
    _changed_flag.store(true, std::memory_order_relaxed);
}

void MalvParamMgr::restore()
{
    // The hidden list may keep the parameters after this manager is gone: no link back to it.
    for (NormalizedParamInterface* param_ptr :
         {_mode_sptr.get(), _chn_sptr.get(), _offset_sptr.get(), _sensit_sptr.get(),
          _time_sptr.get()})
    {
        if (param_ptr != nullptr && param_ptr->get_notified() == this)
        {
            param_ptr->set_notified(nullptr);
        }
    }
    _mode_sptr     = basic::SharedPtr<NormalizedParamInterface>();
    _chn_sptr      = basic::SharedPtr<NormalizedParamInterface>();
    _offset_sptr   = basic::SharedPtr<NormalizedParamInterface>();
    _sensit_sptr   = basic::SharedPtr<NormalizedParamInterface>();
    _time_sptr     = basic::SharedPtr<NormalizedParamInterface>();
    _time_unit_ptr = nullptr;
}

void MalvParamMgr::notify(NotifierInterface&)
{
    _changed_flag.store(true, std::memory_order_relaxed);
}

void MalvParamMgr::update_time() noexcept { _changed_flag.store(true, std::memory_order_relaxed); }

void MalvParamMgr::tick()
{
    // Cleared first: a change made while the update runs is applied at the next tick.
    if (zel::conc::take_flag(_changed_flag, std::memory_order_relaxed)) { update_param(); }
}

void MalvParamMgr::update_param()
{
    if (!_mode_sptr || _time_unit_ptr == nullptr) { return; }  // before init or after restore

    // Restored states write the hidden values unchecked: each one is brought into its range
    // (NaN to the low end or the default), so no zone arithmetic overflows and no mode, channel
    // or time outside the range reaches the manager.
    const int max_mode = std::max(_mgr.get_nbr_modes() - 1, 0);
    const int mode     = std::clamp(basic::round_int(_mode_sptr->get_val_nat()), 0, max_mode);
    const int chn      = std::clamp(basic::round_int(_chn_sptr->get_val_nat()), -1, 15);
    // A NaN offset switches the zone off, also where "All" would be the low end.
    const double offset_nat = _offset_sptr->get_val_nat();
    const int    offset     = std::isnan(offset_nat)
                                  ? OFFSET_OFF
                                  : std::clamp(basic::round_int(offset_nat),
                                        _loop_flag ? OFFSET_ALL : OFFSET_OFF, OFFSET_MAX);
    const float  sensit     = in_range(float(_sensit_sptr->get_val_nat()), 0.f, 1.f, 1.f);
    const double beats =
        in_range(_time_sptr->get_val_nat(), 0.0, MAX_MORPH_TIME_BEATS, DEFAULT_MORPH_TIME_BEATS);
    const double sec = _time_unit_ptr->convert_beats_to_time(beats);

    if (offset == OFFSET_OFF) { _mgr.set_activity(false); }
    else if (offset == OFFSET_ALL)
    {
        _mgr.set_activity(true);
        _mgr.set_kbd_loop(true);
    }
    else
    {
        _mgr.set_base_key(12 * offset);
        _mgr.set_kbd_loop(false);
        _mgr.set_activity(true);
    }
    _mgr.set_mode(mode);
    _mgr.set_channel(chn);
    _mgr.set_sensitivity(sensit);
    _mgr.set_max_morph_time(float(sec));
}

}  // namespace mppi
