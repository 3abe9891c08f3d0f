#pragma once

#include "presets/mgr/PresetEditorInterfaces.h"

#include "mppi/core/iface/GraphRscMixin.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/gui/setup/GuiSetupInterface.h"
#include "pengui/win/MessageHandlerInterface.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace mppi
{
class FreqUnit;
class HPGuiCmd;
class MainParamCtrlListener;
class MasterMgr2;
class ModParamMgr;
class MetaControlList;
class MalvarinListenerCtrl;
class MalvarinParamMgr;
class MidiGuiKbdMgrInterface;
class MidiGuiKeyboardMgr;
class TimeUnit;
template <typename C, typename M, typename L> class CtrlBundle;
}  // namespace mppi
namespace pengui
{
class ControlInterface;
class Knob;
class MenuList;
class TimerMultiClient;
class WindowInterface;
}  // namespace pengui
class ZDMalvarinDsp;
class GuiOscilloMgr;
class ZDMalvarinGuiData;
class GuiMalvarin;
class PaneMgrInterface;
class SplProcGuiInterface;
class ZdmGuiCtrlSetup;
class ZdmGuiLayout;
class ZdmHPGuiMgr;
class ZdmPresetMgr;
class ZdmMainParamMgr;
class ParamMidiCmdSourceInterface;

// The editor of one plug-in instance. The host adapter links it to its host services, the DSP
// part and its window, then calls init, set_default_state (which builds it once), open and close
// any number of times, and restore before deleting it. It owns the host services, the window and
// its data aggregate, never the DSP part.
//
// Threads: everything runs on the thread that ran init (the host's main thread), timer ticks
// included. set_param may also come from the audio thread (writes at priorities 125 and 180):
// there it only queues a record in the DSP part's GUI update ring, which the editor drains on its
// fast timer and when it opens.
class ZDMalvarinGui : public mppi::GuiInterface,
                      public mppi::GraphRscMixin,
                      public PresetMgrGuiInterface,
                      public mppi::GuiSetupInterface
{
public:
    static constexpr int     NBR_PIC  = 405;
    static constexpr int     NBR_FONT = 2;
    static const char* const _font_ref_arr_0[NBR_FONT];
    // Row i is picture number i: its resource name and hot point.
    static const mppi::GraphRscMixinPicRef (&_pic_ref_arr)[NBR_PIC];
    static constexpr char    DEFAULT_BANK_0[] = "default_preset_bank";

    ZDMalvarinGui();
    ZDMalvarinGui(const ZDMalvarinGui&)            = delete;
    ZDMalvarinGui& operator=(const ZDMalvarinGui&) = delete;
    ~ZDMalvarinGui() override;

    // mppi::GuiInterface
    int                     init() override;
    void                    set_default_state() override;
    void                    restore() override;
    mppi::HostGuiInterface* get_host() const override { return _host_ptr; }
    void                    set_host(mppi::HostGuiInterface& host) override;  // owned
    mppi::DspInterface*     get_dsp() const override { return _dsp_ptr; }
    void                    set_dsp(mppi::DspInterface& dsp) override;
    void                    set_msg_mgr_ptr(void* mgr_ptr) override;  // a WindowInterface, owned
    void*                   get_msg_mgr_ptr() const override;
    void                    get_max_window_size(int& w, int& h) const override;
    void                    get_window_size(int& w, int& h) const override;
    int                     open(void* parent_ptr) override;
    int                     close() override;
    void                    set_param(int index, float val, int flag) override;  // [any]
    void                    set_hidden_param(int index, float val) override;
    void                    update_bank(const mppi::BankManager& bank) override;
    void                    set_tempo(float bpm) override;
    void                    set_control_top_layer_pic(int index, int pic) override;

    // PresetMgrGuiInterface: the window carries the parts' timers.
    pengui::MessageHandlerInterface& use_msg_handler() override;

    // mppi::GuiSetupInterface: the info strip's setup menu.
    mppi::SetupMgr& use_setup_mgr() override;

    // For the parts.
    ZdmGuiLayout&             use_gui_layout() noexcept;
    ZdmGuiCtrlSetup&          use_ctrl_setup() noexcept;
    PaneMgrInterface&         use_pane_mgr() noexcept;
    mppi::MetaControlList&    use_mcl() noexcept;
    mppi::MasterMgr2&         use_master_mgr() noexcept;
    ZdmHPGuiMgr&              use_hp_gui_mgr() noexcept;
    mppi::HPGuiCmd&           use_hp_gui_cmd() noexcept;
    pengui::TimerMultiClient& use_timer_multi_client_slow() noexcept;
    pengui::TimerMultiClient& use_timer_multi_client_fast() noexcept;
    ZdmPresetMgr&             use_preset_mgr() noexcept;
    mppi::MidiGuiKeyboardMgr& use_kbd_mgr() noexcept;
    GuiMalvarin&              use_malvarin() noexcept;
    GuiOscilloMgr&            use_oscillo_mgr() noexcept;
    using MalvarinKnobBundle =
        mppi::CtrlBundle<pengui::Knob, mppi::MalvarinParamMgr, mppi::MalvarinListenerCtrl>;
    MalvarinKnobBundle&      use_malvarin_ctrl_mode() noexcept;
    MalvarinKnobBundle&      use_malvarin_ctrl_offset() noexcept;
    pengui::MenuList&        use_malvarin_menu_list() noexcept;
    pengui::WindowInterface* use_window() const noexcept { return _window_ptr; }
    SplProcGuiInterface&     use_spl_proc_gui() noexcept;
    ZDMalvarinGuiData&       use_data() noexcept { return *_data_uptr; }

    const mppi::TimeUnit& get_time_unit() const;
    const mppi::FreqUnit& get_freq_unit() const;
    void                  change_time_unit(const mppi::TimeUnit& unit);
    void                  change_time_unit();
    void                  change_freq_unit(const mppi::FreqUnit& unit);
    void                  change_freq_unit();
    bool                  is_ui_level_expert() const noexcept { return _expert_flag; }
    bool                  is_built() const noexcept { return _built_flag; }

    // Hooks of the editing panes, passed to the pane manager.
    void notify_freq_link(bool linked_flag);
    void notify_delay_link(bool linked_flag);
    void notify_param_modulated(bool) {}
    void notify_band_path_changed();
    // Runs the hook that a change of the parameter concerns (the band links and the band
    // routing), from the DSP part's value; nothing for other parameters or without a DSP part.
    void notify_param_change(int index);

    // Binding of a main parameter's panel manager (its LFO and envelope panels, scopes, copy and
    // paste buttons, MIDI command panels) for the editing panes; defined with the panes.
    static const double (&_adsr_time_notch_list)[36];
    static const double* const _lfo_per_notch_list;
    void setup_main_param(ZdmMainParamMgr& mgr, mppi::MainParamCtrlListener& listener, int index);
    void set_main_mgr(ZdmMainParamMgr& mgr, mppi::MainParamCtrlListener& listener, int index);
    void set_main_mgr_mod(ZdmMainParamMgr& mgr, mppi::MainParamCtrlListener& listener, int index);
    void setup_main_param_lfo(ZdmMainParamMgr& mgr, int amp_index, int per_index, int type_index,
                              int sh_index, int smooth_index, int resync_index);
    void setup_main_param_adsr(ZdmMainParamMgr& mgr, int amt_index, int atk_index, int dcy_index,
                               int sus_time_index, int sus_lvl_index, int rls_index,
                               int velo_index);
    void setup_main_zdm_param(ZdmMainParamMgr& mgr, int index);
    void setup_main_param_midi(ZdmMainParamMgr& mgr, int index);
    void setup_mod_param_midi(mppi::ModParamMgr& mgr, int index);
    // Gives the parameter's meta-control back to its spare control when it still points at ctrl,
    // for a panel that goes before the editor.
    void release_meta_control(int index, const pengui::ControlInterface& ctrl);
    // Maker of the MIDI command panels: init makes it the editor's MIDI-mapping pane. Without one
    // the MIDI set-ups attach nothing.
    void set_midi_cmd_source(ParamMidiCmdSourceInterface* src_ptr) noexcept
    {
        _midi_cmd_src_ptr = src_ptr;
    }

    // The keyboard that shows the notes queued by the audio thread; null: they are dropped.
    void set_kbd_view(mppi::MidiGuiKbdMgrInterface* kbd_ptr) noexcept { _kbd_view_ptr = kbd_ptr; }
    // Applies what the audio thread queued; a full ring refreshes every control from its
    // parameter. Runs on the fast timer and when the window opens.
    void drain_gui_updates();
    // Every control of a host or hidden parameter shows its parameter's value.
    void refresh_all_controls();

    // Told the name of each step of init, build, open, close and restore as it runs, for tests
    // of the calling order.
    void set_step_observer(std::function<void(const char*)> fnc) { _step_fnc = std::move(fnc); }

    // Called by set_default_state only.
    int build();

    // Also the browser pane's level: its tree is rescanned and its Load button shown or hidden.
    void set_ui_level_expert(bool flag);

    // Sample files chosen by the user. The dialog's file in system form, empty when cancelled.
    static std::string select_sample_file();
    // 0 when path_0 names a mono or stereo file libsndfile reads, of 1 to 2^30 frames; chn is
    // then lowered to the file's last channel. Otherwise -1000 (missing or not openable), -999
    // (format), -998 (channels), -997 (length), each but a missing file after its error box.
    static int check_sample_format(const char* path_0, int& chn);
    // The checks of an opened file; error_flag: libsndfile reported an error on it.
    static int check_sample_info(bool error_flag, int format, int nbr_chn, long long nbr_frames,
                                 int& chn);
    static constexpr char SAMPLE_LOADING_ERROR_0[] = "Something went wrong with sample loading...";
    // An "Error" box with OK; a box that cannot show is only logged.
    static void show_sample_error(const std::string& text) noexcept;

private:
    // The fast timer's client: drains the ring, then shows what the DSP part changed without
    // telling (the host's tempo, the program's name) and collects the ended web-page openers.
    class UpdateDrain : public pengui::MessageHandlerInterface
    {
    public:
        explicit UpdateDrain(ZDMalvarinGui& gui) noexcept : _gui(gui) {}
        int send_message(pengui::MessageInterface&) override;

    private:
        ZDMalvarinGui& _gui;
    };

    ZDMalvarinDsp& use_zdm_dsp() const;
    void           step(const char* name_0) const;
    void           switch_metering(bool flag);
    void           unlink_dsp() noexcept;

    mppi::HostGuiInterface*            _host_ptr   = nullptr;  // owned
    mppi::DspInterface*                _dsp_ptr    = nullptr;  // not owned
    pengui::WindowInterface*           _window_ptr = nullptr;  // owned
    std::unique_ptr<ZDMalvarinGuiData> _data_uptr;
    int                                _nbr_param   = 0;
    int                                _max_w       = 0;
    int                                _max_h       = 0;
    bool                               _built_flag  = false;
    bool                               _expert_flag = false;
    // Read by set_param on any thread: the editor's thread and the ring's owner, both set by
    // init.
    std::atomic<std::thread::id>     _gui_thread_id{};
    std::atomic<ZDMalvarinDsp*>      _ring_dsp_ptr{nullptr};
    mppi::MidiGuiKbdMgrInterface*    _kbd_view_ptr = nullptr;  // not owned
    UpdateDrain                      _update_drain{*this};
    std::function<void(const char*)> _step_fnc;
    ParamMidiCmdSourceInterface*     _midi_cmd_src_ptr = nullptr;  // not owned
};
