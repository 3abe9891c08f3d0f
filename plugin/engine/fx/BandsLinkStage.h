#pragma once

#include "engine/voice/param/FullZdmParam.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/iface/NotifierInterface.h"

#include <array>

namespace mppi
{
class ModChannel;
class PluginInternal;
}  // namespace mppi
namespace zd_lib
{
class ParamCutoffLinkFlag;
class ParamCutoffLinkMode;
class ParamDlyTimeLinkFlag;
}  // namespace zd_lib
class BandStage;

// Lets bands 1 to 3 follow the first band: with the frequency link on, each band's cutoff is the
// first band's times a factor from the mode (harmonic or linear) and a modulatable ratio; with
// the delay link on, band k delays by (k + 1) / 4 of the first band's time. Holds the four link
// parameters, keeps their state for the band units and relays the first band's changes to the
// other bands' flags.
//
// Threads: construction and init on the main thread; the rest on the audio thread. Parameter
// writers only raise the change flags; every notification to the bands runs on the audio thread.
class BandsLinkStage
{
public:
    using RatioParam = FullZdmParam<ParModAdditive<1, 1>>;

    static constexpr int   NBR_BANDS = 4;
    static constexpr float MIN_FREQ  = 20.f;     // Hz
    static constexpr float MAX_FREQ  = 20480.f;  // Hz

    // Turns a notification of the first band's filter or delay into the other bands' flags.
    class LinkNotificationFlag : public mppi::NotifiedInterface
    {
    public:
        enum Mode : int
        {
            Mode_FREQ  = 0,
            Mode_DELAY = 1,
        };
        LinkNotificationFlag(BandsLinkStage& stage, Mode mode) noexcept : _stage(stage), _mode(mode)
        {
        }
        ~LinkNotificationFlag() override = default;
        void notify(mppi::NotifierInterface& sender) override;  // [audio]

    private:
        BandsLinkStage& _stage;
        Mode            _mode;
    };

    explicit BandsLinkStage(mppi::PluginInternal& registry);
    virtual ~BandsLinkStage()                        = default;
    BandsLinkStage(const BandsLinkStage&)            = delete;
    BandsLinkStage& operator=(const BandsLinkStage&) = delete;

    // band_arr: the four band stages, whose init has run. Registers the delay link flag, the
    // frequency link flag, the mode, then the ratio with its modulation. Returns 0.
    int  init(BandStage** band_arr, int nbr_bands, mppi::ModChannel& mod_chn);
    void restore() {}
    void set_sample_freq(float fs);
    void set_default_state();
    void update_time();
    void clear_buffers();

    void tick(int nbr_spl) noexcept;  // [audio]
    void update_params(bool force_flag) noexcept;
    void process_block(long) noexcept {}

    bool  get_delay_link_flag() const noexcept { return _delay_link_flag; }
    bool  get_freq_link_flag() const noexcept { return _freq_link_flag; }
    bool  is_harmonic() const noexcept { return _harmonic_flag; }
    float get_ratio() const noexcept { return _ratio; }

    // Cutoff of band k (0..3) for a first-band cutoff f, in [20, 20480] Hz.
    float compute_linked_freq(float f, int band) const noexcept;
    float get_link_freq(int band) const noexcept;
    // Delay of band k in seconds.
    float get_link_delay_time(int band) const noexcept;

    void notify_freq_changed();   // [audio]
    void notify_delay_changed();  // [audio]

    RatioParam& use_ratio() noexcept { return _ratio_param; }

private:
    // One relay per band: its listener is that band's link flag.
    class Relay : public mppi::NotifierInterface
    {
    public:
        void notify_now() { notify_listener(); }
    };

    mppi::PluginInternal&         _registry;
    BandStage*                    _band_0_ptr          = nullptr;
    mppi::NotificationFlag*       _band_0_dly_flag_ptr = nullptr;
    zd_lib::ParamDlyTimeLinkFlag* _dly_link_ptr        = nullptr;  // the registry owns them
    zd_lib::ParamCutoffLinkFlag*  _freq_link_ptr       = nullptr;
    zd_lib::ParamCutoffLinkMode*  _freq_mode_ptr       = nullptr;
    RatioParam                    _ratio_param;
    mppi::NotificationFlag        _delay_chg_flag;
    mppi::NotificationFlag        _freq_chg_flag;
    mppi::NotificationFlag        _ratio_chg_flag;
    LinkNotificationFlag          _freq_relay_flag{*this, LinkNotificationFlag::Mode_FREQ};
    LinkNotificationFlag          _delay_relay_flag{*this, LinkNotificationFlag::Mode_DELAY};
    std::array<Relay, 3>          _freq_notifier_arr;   // bands 1, 2, 3
    std::array<Relay, 3>          _delay_notifier_arr;  // bands 1, 2, 3
    bool                          _delay_link_flag = false;
    bool                          _freq_link_flag  = false;
    bool                          _harmonic_flag   = false;
    float                         _ratio           = 0.f;
};
