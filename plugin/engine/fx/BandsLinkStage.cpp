/*
 * Caches the link settings and passes changes on to the bands. Parameter writes raise a change
 * flag; update_params polls the flags on each tick, refreshes the cached state and then fires the
 * relays. A change in the first band takes a shorter route: its notifiers call the two relay
 * flags, which fire the same relays at once and leave the cached state alone. The linked cutoffs
 * and delay times are not stored but computed on request from the first band's current values.
 * init must run before the first tick or update, because those use the pointers it sets.
 */
#include "engine/fx/BandsLinkStage.h"

#include "basic/SharedPtr.h"
#include "basic/fnc.h"
#include "engine/fx/BandStage.h"
#include "engine/fx/SwitchParamMaker.h"
#include "mppi/core/iface/PluginInternal.h"
#include "zd_lib/param/ParamFxGlobal.h"

#include <cmath>

namespace
{

constexpr float RATIO_INERTIA_TIME = 0.05f;  // s

bool is_on(const mppi::NormalizedParamInterface& param)
{
    // Rounded, so 0.9 still counts as on.
    return basic::round_int(param.get_val_nat()) == 1;
}

}  // namespace

void BandsLinkStage::LinkNotificationFlag::notify(mppi::NotifierInterface&)
{
    if (_mode == Mode_FREQ) { _stage.notify_freq_changed(); }
    else { _stage.notify_delay_changed(); }
}

BandsLinkStage::BandsLinkStage(mppi::PluginInternal& registry) : _registry(registry) {}

int BandsLinkStage::init(BandStage** band_arr, int, mppi::ModChannel& mod_chn)
{
    _band_0_ptr          = band_arr[0];
    _band_0_dly_flag_ptr = &_band_0_ptr->use_delay_link_notification();

    _dly_link_ptr  = make_switch_param<zd_lib::ParamDlyTimeLinkFlag>(_registry);
    _freq_link_ptr = make_switch_param<zd_lib::ParamCutoffLinkFlag>(_registry);
    _freq_mode_ptr = make_switch_param<zd_lib::ParamCutoffLinkMode>(_registry);

    // The raw pointer is kept only for the init call below; the shared pointer takes ownership at
    // once.
    auto*                                            ratio_ptr = new zd_lib::ParamCutoffLinkVal;
    basic::SharedPtr<mppi::NormalizedParamInterface> ratio_sptr(ratio_ptr);
    ratio_ptr->mppi::MidiModParam::init(0.0, 0);
    // Registers the ratio after the mode, and itself for tempo changes.
    _ratio_param.init(ratio_sptr, _registry, 100, mod_chn);

    _dly_link_ptr->set_notified(&_delay_chg_flag);
    _freq_link_ptr->set_notified(&_freq_chg_flag);
    _freq_mode_ptr->set_notified(&_freq_chg_flag);
    _ratio_param.set_notified(&_ratio_chg_flag);
    _ratio_param.set_inertia_time(RATIO_INERTIA_TIME);

    _band_0_ptr->use_delay_link_notifier().set_notified(&_delay_relay_flag);
    _band_0_ptr->use_freq_link_notifier().set_notified(&_freq_relay_flag);
    for (int b = 1; b < NBR_BANDS; ++b)
    {
        // Slot b - 1 serves band b, as the first band has no relay of its own: slot 0 notifies
        // band 1, slot 2 band 3.
        _freq_notifier_arr[size_t(b - 1)].set_notified(&band_arr[b]->use_freq_link_notification());
        _delay_notifier_arr[size_t(b - 1)].set_notified(
            &band_arr[b]->use_delay_link_notification());
    }
    return 0;
}

void BandsLinkStage::tick(int nbr_spl) noexcept
{
    // Advance the ratio first, so that update_params sees a change flag raised by this tick.
    _ratio_param.tick(nbr_spl);
    update_params(false);
}

void BandsLinkStage::update_params(bool force_flag) noexcept
{
    bool delay_flag = false;
    bool freq_flag  = false;
    if (_delay_chg_flag() || force_flag)
    {
        // Reset before the read: a write landing in between raises the flag again and is picked up
        // on the next call instead of being lost.
        _delay_chg_flag.reset();
        _delay_link_flag = is_on(*_dly_link_ptr);
        delay_flag       = true;
    }
    if (_freq_chg_flag() || force_flag)
    {
        _freq_chg_flag.reset();
        _freq_link_flag = is_on(*_freq_link_ptr);
        _harmonic_flag  = (basic::round_int(_freq_mode_ptr->get_val_nat()) == 0);
        freq_flag       = true;
    }
    if (_ratio_chg_flag() || force_flag)
    {
        _ratio_chg_flag.reset();
        _ratio    = float(_ratio_param.get_mod_val());
        freq_flag = true;
    }
    // Notify only after every cached value is up to date. A change of both the link flag and the
    // ratio also gives a single round of notifications.
    if (freq_flag) { notify_freq_changed(); }
    if (delay_flag)
    {
        // The first band plays a quarter of its own time while linked, so switching the link
        // changes its delay too, not only the other bands'.
        _band_0_dly_flag_ptr->set();
        notify_delay_changed();
    }
}

void BandsLinkStage::clear_buffers()
{
    _ratio_param.clear_buffers();
    update_params(true);
}

void BandsLinkStage::set_sample_freq(float fs)
{
    _ratio_param.clear_buffers();
    update_params(true);
    _ratio_param.set_sample_freq(fs);
}

void BandsLinkStage::update_time()
{
    _ratio_param.update_time();
    update_params(true);
}

void BandsLinkStage::set_default_state()
{
    clear_buffers();
    _dly_link_ptr->set_val_nat(0.0);
    // Without notifying: the bands keep the previous frequency link state until the next full
    // update or the next change of either parameter.
    _freq_link_ptr->init(0.0, 0);
    _freq_mode_ptr->init(0.0, 0);
    _ratio_param.set_default_state(0.0);
}

float BandsLinkStage::compute_linked_freq(float f, int band) const noexcept
{
    const float x = float(band) * _ratio;
    float       m;
    // The constant is ln 2, so the factor is 2^x. With a ratio of 0.5, band 2 gets x = 1 and a
    // cutoff of 2 f.
    if (_harmonic_flag) { m = float(std::exp(double(x) * 0.6931471805599453)); }
    else { m = (_ratio >= 0) ? 1.f + x : 1.f + x * 0.25f; }
    const float lf = m * f;
    return !(lf >= MIN_FREQ) ? MIN_FREQ : (lf > MAX_FREQ) ? MAX_FREQ : lf;  // NaN: lowest
}

float BandsLinkStage::get_link_freq(int band) const noexcept
{
    return compute_linked_freq(_band_0_ptr->get_cur_freq_val(), band);
}

float BandsLinkStage::get_link_delay_time(int band) const noexcept
{
    // For a first-band time of 0.4 s, bands 0 to 3 get 0.1, 0.2, 0.3 and 0.4 s.
    return _band_0_ptr->get_cur_delay_time() * (float(band + 1) * 0.25f);
}

void BandsLinkStage::notify_freq_changed()
{
    for (Relay& r : _freq_notifier_arr) { r.notify_now(); }
}

void BandsLinkStage::notify_delay_changed()
{
    for (Relay& r : _delay_notifier_arr) { r.notify_now(); }
}
