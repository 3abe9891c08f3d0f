#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/browser/GuiPaneOscSplListener.h"
#include "editor/panes/common/PaneCtrlBundles.h"
#include "editor/panes/common/RcMgr.h"
#include "editor/panes/main/ZdmMainParamMgr.h"
#include "editor/panes/osc/GuiOscCtrlMgr.h"
#include "presets/samples/SplStatus.h"

#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/menu/TextBox.h"
#include "pengui/pic/PicLayer.h"

#include <array>
#include <string>
#include <vector>

class GuiPaneLayout;

// One sample oscillator's strip of the oscillator pane: transposition knobs, the expert-level
// sync and link controls, the hidden loop switch, the sample name and state. An edit is mirrored
// to the other oscillator by the manager of its parameter; the sync knobs are faded while the
// playback mode is "Normal". GUI thread only.
class GuiPaneOscItem : public GuiPart, public PaneInterface
{
public:
    static constexpr int NBR_OSC        = 2;
    static constexpr int NBR_PARAM      = 116;  // parameters of one oscillator
    static constexpr int FIRST_INDEX    = 1;    // of oscillator 0
    static constexpr int NBR_COARSE_MAX = 36;   // semitones either way

    // Parameter offsets from the oscillator's first index.
    enum Offset : int
    {
        Offset_MASTER_COARSE = 0,
        Offset_MASTER_FINE   = 14,
        Offset_SLAVE_COARSE  = 28,
        Offset_SLAVE_FINE    = 42,
        Offset_SYNC_POS      = 56,
        Offset_SYNC_SPEED    = 70,
        Offset_LINK_PITCH    = 84,
        Offset_LINK_SPEED    = 98,
        Offset_AUTO_GAIN     = 112,
        Offset_SYNC_STYLE    = 113,
        Offset_PBK_MODE      = 114,
        Offset_LOOP          = 115
    };

    static constexpr int OSC_SLAVE_COARSE_CTRL_X  = 38;
    static constexpr int OSC_SLAVE_COARSE_CTRL_Y  = 96;
    static constexpr int OSC_SLAVE_FINE_CTRL_X    = 67;
    static constexpr int OSC_SLAVE_FINE_CTRL_Y    = 109;
    static constexpr int OSC_MASTER_COARSE_CTRL_X = 38;
    static constexpr int OSC_MASTER_COARSE_CTRL_Y = 52;
    static constexpr int OSC_MASTER_FINE_CTRL_X   = 67;
    static constexpr int OSC_MASTER_FINE_CTRL_Y   = 65;
    static constexpr int OSC_SYNC_SPEED_CTRL_X    = 163;
    static constexpr int OSC_SYNC_SPEED_CTRL_Y    = 96;
    static constexpr int OSC_SYNC_POS_CTRL_X      = 109;
    static constexpr int OSC_SYNC_POS_CTRL_Y      = 96;
    static constexpr int OSC_P2PBRT_LNK_CTRL_X    = 204;
    static constexpr int OSC_P2PBRT_LNK_CTRL_Y    = 57;
    static constexpr int OSC_P2SPS_LNK_CTRL_X     = 204;
    static constexpr int OSC_P2SPS_LNK_CTRL_Y     = 103;
    static constexpr int OSC_AUTO_GAIN_CTRL_X     = 235;
    static constexpr int OSC_AUTO_GAIN_CTRL_Y     = 71;
    static constexpr int OSC_PBK_MODE_CTRL_X      = 118;
    static constexpr int OSC_PBK_MODE_CTRL_Y      = 45;
    static constexpr int OSC_SYNC_TYPE_CTRL_X     = 168;
    static constexpr int OSC_SYNC_TYPE_CTRL_Y     = 45;
    static constexpr int COARSE_KNOB_HEIGHT       = 512;

    static constexpr int  OSC_SAMPLE_CTRL_X         = 69;
    static constexpr int  OSC_SAMPLE_CTRL_Y         = 12;
    static constexpr int  OSC_SAMPLE_CTRL_OFFSET_Y  = 0;
    static constexpr int  OSC_SAMPLE_CTRL_W         = 171;
    static constexpr int  OSC_SAMPLE_CTRL_H         = 12;
    static constexpr int  OSC_SAMPLE_FRAME_W        = 210;
    static constexpr int  OSC_SAMPLE_FRAME_H        = 12;
    static constexpr long OSC_SAMPLE_COLOR          = 1054728;  // red 16, green 24, blue 8
    static constexpr int  OSC_SAMPLE_NAME_MAX_LEN   = 27;
    static constexpr int  OSC_SAMPLE_STATE_CTRL_X   = 244;
    static constexpr int  OSC_SAMPLE_STATE_CTRL_Y   = 17;
    static constexpr int  OSC_SAMPLE_STATE_OFFSET_X = 0;
    static constexpr int  OSC_SAMPLE_STATE_OFFSET_Y = 0;
    static constexpr int  NBR_SPL_STATUS            = 4;
    static constexpr long SPL_EVENT                 = 1;  // a click on the name box

    static constexpr char NO_SAMPLE_0[]    = "<No selected sample>";
    static constexpr char PRESET_DIR_0[]   = "[PRESET]";
    static constexpr char USER_DEF_DIR_0[] = "[USER_DEF]";

    template <class C> using Ctrl = MainCtrlBundle<C>;
    using RcMgrOsc                = RcMgr<FIRST_INDEX, NBR_PARAM, NBR_OSC>;

    // Binds every control to the parameters of oscillator osc (0 or 1).
    int  init(ZDMalvarinGui& gui, int osc);
    int  build(GuiPaneLayout& layout);
    void show() override {}
    void hide() override {}
    void restore() {}
    // For the owner, before the strip goes while the editor lives on.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneOscItem() override;

    void set_ui_level_expert(bool flag);
    // The expert-level controls are in the group exactly while in expert mode. Needs build.
    void refresh_expert_controls();
    void build_coarse_tune_notch_list();
    // Not the switches: they print no time.
    void change_time_unit(const mppi::TimeUnit& unit);

    // Picture n for status n, none for another status.
    void set_osc_status(SplStatus status);
    // path_0 in portable form, or null for no sample. std::bad_cast, and the box unchanged, when
    // the editor's DSP part is not the product's.
    void set_osc_sample_filename(const char* path_0);
    // A path in one of the lookup folders is shown by its file name, marked by the folder.
    void tweak_spl_path_for_display(std::string& path) const;

    int  get_osc() const noexcept { return _osc; }
    int  get_first_index() const noexcept { return FIRST_INDEX + NBR_PARAM * _osc; }
    bool is_ui_level_expert() const noexcept { return _expert_flag; }

    Ctrl<pengui::Knob>&        use_slave_coarse() noexcept { return _slave_coarse; }
    Ctrl<pengui::Knob>&        use_slave_fine() noexcept { return _slave_fine; }
    Ctrl<pengui::Knob>&        use_master_coarse() noexcept { return _master_coarse; }
    Ctrl<pengui::Knob>&        use_master_fine() noexcept { return _master_fine; }
    Ctrl<pengui::Knob>&        use_sync_speed() noexcept { return _sync_speed; }
    Ctrl<pengui::Knob>&        use_sync_pos() noexcept { return _sync_pos; }
    Ctrl<pengui::Knob>&        use_link_pitch() noexcept { return _link_pitch; }
    Ctrl<pengui::Knob>&        use_link_speed() noexcept { return _link_speed; }
    Ctrl<pengui::Knob>&        use_auto_gain() noexcept { return _auto_gain; }
    Ctrl<pengui::FlipFlop>&    use_pbk_mode() noexcept { return _pbk_mode; }
    PbkModeMgr&                use_pbk_mode_mgr() noexcept { return _pbk_mode_mgr; }
    Ctrl<pengui::FlipFlop>&    use_sync_style() noexcept { return _sync_style; }
    Ctrl<pengui::FlipFlop>&    use_loop() noexcept { return _loop; }
    pengui::TextBox&           use_spl_name_tb() noexcept { return _spl_name_tb; }
    GuiPaneOscSplListener&     use_spl_listener() noexcept { return _spl_listener; }
    pengui::PicLayer&          use_spl_state_pl() noexcept { return _spl_state_pl; }
    RcMgrOsc&                  use_rc_mgr(int offset) noexcept { return _rc_mgr_arr[offset]; }
    GuiOscCtrlMgr&             use_ctrl_mgr() noexcept { return _ctrl_mgr; }
    const std::vector<double>& get_coarse_notch_list() const noexcept { return _coarse_notch_list; }

private:
    static constexpr int NBR_CTRL   = 12;
    static constexpr int NBR_KNOB   = 9;
    static constexpr int NBR_MOD    = 8;  // the first controls have LFO and envelope panels
    static constexpr int NBR_EXPERT = 7;
    struct CtrlRef
    {
        pengui::ControlInterface*    ctrl_ptr;
        mppi::MainParamCtrlListener* listener_ptr;
        ZdmMainParamMgr*             mgr_ptr;
        int                          offset;
    };
    // The parameter controls in member order.
    template <class C> static CtrlRef ref(Ctrl<C>& c, int offset) noexcept
    {
        return CtrlRef{&c._ctrl, &c._listener, &c._mgr, offset};
    }
    std::array<CtrlRef, NBR_CTRL> ctrl_refs() noexcept;
    using ExpertArr = std::array<pengui::ControlInterface*, NBR_EXPERT>;
    // In the order they enter the group.
    ExpertArr expert_ctrls() noexcept;

    int                    _osc         = -1;
    bool                   _expert_flag = false;
    GuiPaneLayout*         _layout_ptr  = nullptr;  // not owned
    Ctrl<pengui::Knob>     _slave_coarse;
    Ctrl<pengui::Knob>     _slave_fine;
    Ctrl<pengui::Knob>     _master_coarse;
    Ctrl<pengui::Knob>     _master_fine;
    Ctrl<pengui::Knob>     _sync_speed;
    Ctrl<pengui::Knob>     _sync_pos;
    Ctrl<pengui::Knob>     _link_pitch;
    Ctrl<pengui::Knob>     _link_speed;
    Ctrl<pengui::Knob>     _auto_gain;
    Ctrl<pengui::FlipFlop> _pbk_mode;
    PbkModeMgr             _pbk_mode_mgr;
    Ctrl<pengui::FlipFlop> _sync_style;
    Ctrl<pengui::FlipFlop> _loop;  // follows its parameter, never shown
    pengui::TextBox        _spl_name_tb;
    GuiPaneOscSplListener  _spl_listener;
    pengui::PicLayer       _spl_state_pl;
    RcMgrOsc               _rc_mgr_arr[NBR_PARAM];  // by parameter offset
    GuiOscCtrlMgr          _ctrl_mgr;
    std::vector<double>    _coarse_notch_list;  // both coarse knobs keep a pointer to it
};
