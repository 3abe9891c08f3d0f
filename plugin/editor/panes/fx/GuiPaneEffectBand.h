#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/common/CustomChecker.h"
#include "editor/panes/fx/CutoffCtrlListener.h"
#include "editor/panes/fx/DistoLvlListener.h"
#include "editor/panes/fx/FilterRcMgr.h"
#include "editor/panes/fx/FilterTypeListener.h"
#include "editor/panes/fx/GuiBandCtrlMgr.h"
#include "editor/panes/common/PaneParamCtrl.h"
#include "editor/panes/common/RcMgr.h"
#include "editor/panes/fx/VuMeterBandListener.h"

#include "mppi/gui/notch/TimeNListenerTpl.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "pengui/ctrl/pot/Fader.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/meter/VuMeterRail.h"
#include "zd_lib/gui/FilterTypeCtrl.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"

#include <array>

class GuiPaneLayout;

namespace mppi
{
class FreqUnit;
class TimeUnit;
}  // namespace mppi

// The strip of one effect band: delay, filter, distortion, dry/wet, gain and pan of the band,
// with its output meter. Besides the bindings it dims what a link or a mono output overrides.
// GUI thread only.
class GuiPaneEffectBand : public GuiPart, public PaneInterface
{
public:
    static constexpr int FIRST_PARAM  = 652;
    static constexpr int PARAM_STRIDE = 141;
    static constexpr int NBR_BANDS    = 4;

    // Parameter offsets from the band's base.
    enum Offset : int
    {
        Offset_DELAY     = 0,
        Offset_FILT_TYPE = 14,
        Offset_CUTOFF    = 15,
        Offset_FATNESS   = 29,
        Offset_RES       = 43,
        Offset_DIST_TYPE = 57,
        Offset_DIST_GAIN = 71,
        Offset_DIST_DENS = 85,
        Offset_WETDRY    = 99,
        Offset_GAIN      = 113,
        Offset_PAN       = 127
    };

    static constexpr int DELAY_CTRL_X       = 50;
    static constexpr int DELAY_CTRL_Y       = 21;
    static constexpr int DELAY_LNK_X        = 100;
    static constexpr int DELAY_LNK_Y        = 24;
    static constexpr int CUTOFF_CTRL_X      = 19;
    static constexpr int CUTOFF_CTRL_Y      = 101;
    static constexpr int CUTOFF_LNK_X       = 9;
    static constexpr int CUTOFF_LNK_Y       = 82;
    static constexpr int FATNESS_CTRL_X     = 94;
    static constexpr int FATNESS_CTRL_Y     = 101;
    static constexpr int RES_CTRL_X         = 57;
    static constexpr int RES_CTRL_Y         = 101;
    static constexpr int TYPE_CTRL_X        = 7;
    static constexpr int TYPE_CTRL_Y        = 39;
    static constexpr int SUB_TYPE_CTRL_X    = 7;
    static constexpr int SUB_TYPE_CTRL_Y    = 54;
    static constexpr int SLOPE_CTRL_X       = 60;
    static constexpr int SLOPE_CTRL_Y       = 54;
    static constexpr int FATNESS_TB_X       = 79;
    static constexpr int FATNESS_TB_Y       = 77;
    static constexpr int DIST_GAIN_CTRL_X   = 19;
    static constexpr int DIST_GAIN_CTRL_Y   = 152;
    static constexpr int DIST_TYPE_CTRL_X   = 57;
    static constexpr int DIST_TYPE_CTRL_Y   = 152;
    static constexpr int DIST_DENS_CTRL_X   = 94;
    static constexpr int DIST_DENS_CTRL_Y   = 152;
    static constexpr int BAND_GAIN_CTRL_X   = 94;
    static constexpr int BAND_GAIN_CTRL_Y   = 203;
    static constexpr int BAND_PAN_CTRL_X    = 57;
    static constexpr int BAND_PAN_CTRL_Y    = 203;
    static constexpr int BAND_WETDRY_CTRL_X = 19;
    static constexpr int BAND_WETDRY_CTRL_Y = 203;
    static constexpr int VU_OUT_CTRL_X      = 52;
    static constexpr int VU_OUT_CTRL_Y      = 228;
    // The selector itself: a point under its switches.
    static constexpr int TYPE_CTRL_HIT_X = 2;
    static constexpr int TYPE_CTRL_HIT_Y = 2;

    static constexpr int  FATNESS_TB_W  = 35;
    static constexpr int  FATNESS_TB_H  = 11;
    static constexpr long FATNESS_COLOR = 1644048;  // red 25, green 22, blue 16

    static constexpr float LED_ON            = 1.0f;
    static constexpr int   FLAG_LED          = 2;
    static constexpr int   NBR_DELAY_NOTCHES = 21;
    static constexpr const double (&_delay_time_notch_list)[NBR_DELAY_NOTCHES] =
        mppi::TimeNotchTables::_delay_time_notch_list;
    static constexpr int _filt_type_offset_arr[NBR_BANDS][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};

    using DelayListener =
        mppi::TimeNListenerTpl<mppi::MainParamMgrBase, mppi::MainParamCtrlListener,
                               zd_lib::ParamVoiceDlyTime>;
    using RcMgrBand                          = RcMgr<FIRST_PARAM, PARAM_STRIDE, NBR_BANDS>;
    using FilterRcMgrBand                    = FilterRcMgr<FIRST_PARAM, PARAM_STRIDE>;
    static constexpr int NBR_FILTER_SWITCHES = 7;

    GuiPaneEffectBand() : _delay(_delay_time_notch_list, long(NBR_DELAY_NOTCHES)) {}

    // PaneInterface
    void show() override {}
    void hide() override {}
    void restore() {}

    // Binds every control of band index (0 to 3) to its parameter. Returns 0.
    int init(ZDMalvarinGui& gui, int index);
    // Styles and places the controls in the layout's spare group, connects them to their
    // meta-controls and attaches the side managers. Needs init. Returns 0.
    int build(GuiPaneLayout& layout);
    // For the owner, before it destroys the strip while the editor lives on: deselects its
    // managers, gives their meta-controls back to the editor and empties the group of the
    // strip's controls.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneEffectBand() override;

    void change_time_unit(const mppi::TimeUnit& unit);
    void change_freq_unit(const mppi::FreqUnit& unit);
    // Band 1 is the reference of the links: only the other bands dim the linked control. The
    // LEDs always follow.
    void notify_delay_link(bool linked_flag);
    void notify_freq_link(bool linked_flag);
    // Dims the pan knob while the output is mono; nothing happens when the output did not change,
    // before init, or without a DSP part or host.
    void notify_band_path_changed();
    void setup_fatness_tb(pengui::TextBox& tb);

    int get_band_index() const noexcept { return _band_index; }
    int get_param_base() const noexcept { return _param_base; }

    PaneParamCtrl<pengui::Fader, DelayListener>&     use_delay() noexcept { return _delay; }
    pengui::FlipFlop&                                use_delay_lnk() noexcept { return _delay_lnk; }
    PaneParamCtrl<pengui::Knob, CutoffCtrlListener>& use_cutoff() noexcept { return _cutoff; }
    pengui::FlipFlop&            use_cutoff_lnk() noexcept { return _cutoff_lnk; }
    PaneParamCtrl<pengui::Knob>& use_fatness() noexcept { return _fatness; }
    PaneParamCtrl<pengui::Knob>& use_res() noexcept { return _res; }
    PaneParamCtrl<zd_lib::FilterTypeCtrl, FilterTypeListener>& use_type() noexcept { return _type; }
    PaneParamCtrl<pengui::Knob, DistoLvlListener>& use_dist_gain() noexcept { return _dist_gain; }
    PaneParamCtrl<pengui::Knob>&                   use_dist_type() noexcept { return _dist_type; }
    PaneParamCtrl<pengui::Knob>&                   use_dist_dens() noexcept { return _dist_dens; }
    PaneParamCtrl<pengui::Knob>&                   use_band_gain() noexcept { return _band_gain; }
    PaneParamCtrl<pengui::Knob>&                   use_band_pan() noexcept { return _band_pan; }
    PaneParamCtrl<pengui::Knob>&                   use_wetdry() noexcept { return _wetdry; }
    CustomChecker&         use_checker(int k) noexcept { return _checker_arr[size_t(k)]; }
    GuiBandCtrlMgr&        use_ctrl_mgr() noexcept { return _ctrl_mgr; }
    pengui::VuMeterRail&   use_vu_out() noexcept { return _vu_out; }
    VuMeterBandListener&   use_vu_listener() noexcept { return _vu_listener; }
    pengui::CtrlGroupItem* use_group() const noexcept { return _group_ptr; }
    RcMgrBand&             use_rc_mgr(int offset) noexcept { return _rc_mgr_arr[size_t(offset)]; }
    FilterRcMgrBand& use_filter_rc_mgr(int k) noexcept { return _filter_rc_mgr_arr[size_t(k)]; }

private:
    int                                                       _band_index = -1;
    int                                                       _param_base = -999999;
    PaneParamCtrl<pengui::Fader, DelayListener>               _delay;
    pengui::FlipFlop                                          _delay_lnk;  // bound to nothing
    PaneParamCtrl<pengui::Knob, CutoffCtrlListener>           _cutoff;
    pengui::FlipFlop                                          _cutoff_lnk;  // bound to nothing
    PaneParamCtrl<pengui::Knob>                               _fatness;
    PaneParamCtrl<pengui::Knob>                               _res;
    PaneParamCtrl<zd_lib::FilterTypeCtrl, FilterTypeListener> _type;
    std::array<CustomChecker, 2>                              _checker_arr;
    PaneParamCtrl<pengui::Knob, DistoLvlListener>             _dist_gain;
    PaneParamCtrl<pengui::Knob>                               _dist_type;
    PaneParamCtrl<pengui::Knob>                               _dist_dens;
    PaneParamCtrl<pengui::Knob>                               _band_gain;
    PaneParamCtrl<pengui::Knob>                               _band_pan;
    PaneParamCtrl<pengui::Knob>                               _wetdry;
    GuiBandCtrlMgr                                            _ctrl_mgr;
    bool                                                      _stereo_flag = false;
    // Whether the pan knob shows the output yet: the first notification always applies.
    bool                                             _output_shown_flag = false;
    pengui::VuMeterRail                              _vu_out;
    VuMeterBandListener                              _vu_listener;
    std::array<RcMgrBand, PARAM_STRIDE>              _rc_mgr_arr;
    std::array<FilterRcMgrBand, NBR_FILTER_SWITCHES> _filter_rc_mgr_arr;
    pengui::CtrlGroupItem*                           _group_ptr = nullptr;  // set by build
};
