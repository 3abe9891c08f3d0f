#pragma once

#include "basic/LockFreeBuffer.h"
#include "basic/LockFreeRingFifo.h"
#include "mppi/core/iface/PluginCmdInterface.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/param/ParamPriorityList.h"
#include "rtas/CProcess.h"
#include "rtas/HostWindow.h"
#include "rtas/MacServices.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CBigOneControl;

namespace pengui
{
class BackendInterface;
class WindowMachO;
}  // namespace pengui

namespace mppi
{

class BankManager;
class BkgInterface;
class DspInterface;
class GuiInterface;
class HostDspInterface;
class HostGuiInterface;
class MidiDevSelDispatcher;
class MidiMgr;
class MetaControlList;
class MidiReceiverInterface;
class RtasMacMidiDevSelComp;
class RtasMacProcessGroup;

// One plug-in instance as the RTAS host sees it. It owns the DSP, background and GUI parts, the
// MIDI objects and the MIDI delivery node; the DSP and GUI parts own their host-services objects
// and the GUI part the editor window. The effect group also builds one, never initialised, as
// the process behind its probe's host services.
class RtasMacProcess : public virtual CEffectProcessMIDI, public PluginCmdInterface
{
public:
    static constexpr int32_t BYPASS_CTRL_INDEX = 1;  // the master bypass
    static constexpr int32_t PARAM_CTRL_BASE   = 2;  // control index of parameter 0

    // While one lives, the calling thread counts as the render's: host-control touches made on
    // it reach the release walk through the touch ring. [audio]
    class RenderThreadScope
    {
    public:
        RenderThreadScope() noexcept;
        ~RenderThreadScope() noexcept;
        RenderThreadScope(const RenderThreadScope&)            = delete;
        RenderThreadScope& operator=(const RenderThreadScope&) = delete;

    private:
        bool _prev_flag;
    };

    RtasMacProcess();
    ~RtasMacProcess() noexcept override;
    RtasMacProcess(const RtasMacProcess&)            = delete;
    RtasMacProcess& operator=(const RtasMacProcess&) = delete;

    // PluginCmdInterface: writes arbitrated by the write-priority list. [any]
    bool is_param_free(int index, int priority) override;
    bool reserve_param(int index, int priority) override;
    void release_param(int index, int priority) override;
    bool set_param_pi(long index, float val, int priority) override;
    void set_param_host(long index, float val, int priority) override;
    bool set_param_pi_and_host(long index, float val, int priority) override;
    void set_program_pi_and_host(const ProgramSlot& prog, int priority, bool flag_1,
                                 bool flag_2) override;

    // Builds and links the parts, loads the factory bank and gets everything ready to render.
    // A failure is logged and reported to the library; nothing escapes. [main]
    void EffectInit() override;
    // The editor view: made for the host, attached to the host window's port and detached
    // (null), and given idle time. [main]
    CPlugInView*    CreateCPlugInView() override;
    void            SetViewPort(OpaqueGrafPtr* port) override;
    void            DoTokenIdle() override;
    ComponentResult UpdateControlGraphic(long index, long value) override;
    // Window back end of the editor; without one, EffectInit takes the system's. [main]
    void set_backend(std::unique_ptr<pengui::BackendInterface> backend_uptr);

    // The bank file image of the bundle resource of type "VTPB" with this name into bank: 0, -1
    // when the resource cannot be had, or the bank reader's code. [main]
    int load_bank_from_rsc(const std::string& name, BankManager& bank);

    // The plug-in's data folder: the local Library folder and the relative plug-in folder; empty
    // when the Library folder cannot be found. [main]
    const std::string get_plugin_dir();
    void              set_rel_plugin_dir(std::string rel_dir);
    // The background part's processing step runs at each effect idle tick while started. [main]
    int  start_bkg_thread();
    void stop_bkg_thread();
    void exec_bkg_thread();
    bool is_bkg_thread_started() const noexcept { return _bkg_thread_flag.load(); }
    // The folder's full path in colon notation, the volume's name first and every name followed
    // by ':', as a length-prefixed text of at most 255 characters; the walk stops at the volume's
    // root, at a failed query or where the next name would not fit. [main]
    static void pathname_from_dirid(long dir_id, short vol, unsigned char* path_ptr);
    // Length-prefixed texts: src appended to, or put in front of, dst; what would pass 255
    // characters is cut.
    static void pstrcat(unsigned char* dst_ptr, const unsigned char* src_ptr) noexcept;
    static void pstrinsert(unsigned char* dst_ptr, const unsigned char* src_ptr) noexcept;
    // The editor learns this tempo at the next effect idle tick. [main]
    void set_tempo_gui(double bpm);

    // The parameters the host sees a control of: all of them when the DSP part answers
    // "hide_parameters" with exactly 0, else none. [any]
    static int get_nbr_visible_param(DspInterface& dsp);

    // Host controls: the text of a control value, the control under a point of the editor and
    // the host's highlight of a control. Each answers 0. [main]
    ComponentResult MapControlValToString(int32_t index, int32_t value, char* txt_0,
                                          int32_t len) override;
    ComponentResult ChooseControl(Point pt, int32_t* index_ptr) override;
    ComponentResult SetControlHighliteInfo(int32_t index, short highlighted, short colour) override;
    void            set_highlight_color(int32_t index, short colour, short highlighted);

    // Releases the touched host controls whose parameter no writer above priority 1 holds any
    // more, oldest first. Run by the effect idle pass. [main]
    void release_touched_controls();

    const ParamPriorityList& use_priority_list() const noexcept { return _priority_list; }
    std::vector<bool>        get_touch_flags() const;  // one per parameter: next write touches
    bool                     is_dsp_ok() const noexcept { return _dsp_ok_flag.load(); }
    DspInterface*            get_dsp_ptr() const noexcept { return _dsp_ptr; }
    MidiMgr* use_midi_interface() noexcept { return _midi_mgr_ptr; }  // null without MIDI
    basic::LockFreeBuffer<BankManager>& use_shared_bank() noexcept { return _shared_bank; }
    RtasMacMidiDevSelComp*              get_midi_dev_sel_rtas_comp_ptr() const noexcept
    {
        return _midi_dev_sel_rtas_comp_ptr;
    }

    // Pin 1 (the second channel) counts as connected unless the instance has one channel there;
    // every other pin counts as connected. [any]
    bool is_input_connected(int pin) const noexcept { return pin != 1 || _num_inputs != 1; }
    bool is_output_connected(int pin) const noexcept { return pin != 1 || _num_outputs != 1; }

    // The host's direct MIDI delivery: the packet goes to the MIDI input's queue while the input
    // is connected. A flag other than 0, no packet or an empty one is ignored. [midi]
    static void HandleDirectMidiEvent(char flag, DirectMidiPacket* packet_ptr,
                                      uintptr_t ref_con) noexcept;

    // A new bank for the DSP part, taken at its next render. [main]
    void update_bank_from_gui(const BankManager& bank);
    void update_bank_from_dsp(const BankManager& bank);
    // Runs fnc with the bank published but not yet taken by the DSP part; false when none
    // waits. [main]
    bool visit_pending_bank(const std::function<void(const BankManager&)>& fnc) const;

    // The state chunk 'VTOC': the DSP part's state image (or its current program without a
    // serializer) behind the library's 56-byte header. A stored record is read no further than
    // its size field says. Other chunks are the library's. [main]
    static constexpr OSType STATE_CHUNK_ID = make_os_type("VTOC");
    ComponentResult         GetChunkSize(OSType chunk_id, int32_t* size_ptr) override;
    ComponentResult         GetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr) override;
    ComponentResult         SetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr) override;

    // What the DSP part answers about the samples it played without; ERR_NOT_TOLD when it
    // cannot say. [main, no render running]
    ComponentResult GetMissingSamples(std::vector<MissingSample>& list) override;
    // A bank waiting for the DSP part, or the samples the DSP part still loads; ERR_NOT_TOLD
    // when the DSP part cannot say. [main]
    ComponentResult GetSamplesLoading(bool& loading_flag) override;

protected:
    // The DSP part's current program with its name. [main]
    void get_current_program(ProgramSlot& prog) const;

    // The host controls and chunks the instance offers. [main]
    virtual void create_controls();
    // The host changed the control of a parameter: its value at write priority 100. [any]
    void update_param_from_control(int32_t index);
    // Every parameter's next host-bound write touches its control. [main, before rendering]
    void init_touch(int nbr_param);
    // The pending bank and program taken in by a block of no frames, which sends their sample
    // requests, so that idle ticks load them before the first note: at start-up and after a
    // restore until the host first renders. Afterwards the next rendered block takes them. [main]
    void take_state_before_rendering();
    // The host's first render takes the DSP part's blocks for good; false (the block is not
    // run) only while the main thread runs one. Never waits. [audio]
    bool claim_blocks_for_render() noexcept;
    // The editor's meta-controls, one per parameter, or null: the editor lends them with its
    // setup menu, which this build does not offer yet. [main]
    virtual MetaControlList* use_gui_mcl();
    // One effect idle tick: touched host controls released, the host's tempo followed, learned
    // MIDI bindings taken in, then the background part's step while it is started. [main]
    void        fx_idle();
    static void fx_idle_proc(EventLoopTimerRef timer, void* user_data_ptr) noexcept;
    // Callbacks of the host window's events and of the view's timer. [main]
    static OSStatus event_handler_proc(EventHandlerCallRef call_ref, EventRef evt,
                                       void* user_data_ptr) noexcept;
    static void     idle_proc(EventLoopTimerRef timer, void* user_data_ptr) noexcept;
    // Removes the view's event handler and timer if installed. [main]
    void remove_view_handlers() noexcept;

    // Shows the host's line in the editor's setup menu and applies its stored choice, before
    // the editor is first shown; an editor without setup menu is only warned of. [main]
    void show_rtas_menu();
    // Passes a changed host tempo to the DSP part, and any pending one to the editor. [main]
    void follow_host_tempo();

    DspInterface*          _dsp_ptr = nullptr;
    BkgInterface*          _bkg_ptr = nullptr;
    std::atomic<bool>      _dsp_ok_flag{false};  // read by the audio thread
    // Who runs the DSP part's blocks: nobody yet, the main thread taking a state in, or the
    // host's render from its first block on.
    enum BlockOwner : int
    {
        BlockOwner_NONE,
        BlockOwner_MAIN,
        BlockOwner_RENDER
    };
    std::atomic<int>       _block_owner{BlockOwner_NONE};
    GuiInterface*          _gui_ptr      = nullptr;
    HostDspInterface*      _host_dsp_ptr = nullptr;  // owned by the DSP part once linked
    HostGuiInterface*      _host_gui_ptr = nullptr;  // owned by the GUI part once linked
    RtasMacProcessGroup*   _group_ptr    = nullptr;
    CBigOneControl*        _view_ptr     = nullptr;  // not owned
    pengui::WindowMachO*   _win_ptr      = nullptr;  // owned by the GUI part
    int                    _view_height  = -1;
    int                    _view_width   = -1;
    int                    _num_inputs   = -1;  // 1 or 2 once initialised
    int                    _num_outputs  = -1;
    int                    _last_ctrl_id = 0;
    std::string            _rel_plugin_dir;  // kept, never read: the group's folder counts
    MidiMgr*               _midi_mgr_ptr               = nullptr;
    MidiReceiverInterface* _midi_receiver_ptr          = nullptr;
    RtasMacMidiDevSelComp* _midi_dev_sel_rtas_comp_ptr = nullptr;
    MidiDevSelDispatcher*  _midi_dev_sel_ptr           = nullptr;
    ParamPriorityList      _priority_list;
    basic::LockFreeBuffer<BankManager> _shared_bank;
    std::atomic<bool>                  _bkg_thread_flag{false};
    // Set: the parameter's next host-bound write touches its control. Cleared by the writer
    // that touches, which may be the audio thread; set again by the release walk.
    std::unique_ptr<std::atomic<bool>[]> _touch_flag_arr;
    int                                  _nbr_touch_flag = 0;
    std::list<int>                       _touched_list;  // release walk only [main]
    // Parameters touched on the audio thread, on their way to _touched_list. Each index is in at
    // most one of the two at a time, so the ring never fills.
    std::unique_ptr<basic::LockFreeRingFifo<int>> _touch_ring_uptr;
    double                                        _tempo            = 120.0;  // beats per minute
    bool                                          _tempo_gui_flag   = true;
    EventHandlerRef                               _view_evt_handler = nullptr;
    EventLoopTimerRef                             _view_timer       = nullptr;
    EventLoopTimerRef                             _fx_idle_timer    = nullptr;
    WindowRef                                     _win_ref          = nullptr;  // the host window
    CEffectMIDIDirectDeliveryNode*                _midi_node_ptr    = nullptr;

private:
    // The window's back end outlives the window, which the GUI part deletes.
    std::unique_ptr<pengui::BackendInterface> _backend_uptr;
    bool _host_dsp_linked_flag = false;  // the DSP part owns _host_dsp_ptr
    bool _host_gui_linked_flag = false;  // the GUI part owns _host_gui_ptr
    int  _modal_idle_id        = 0;      // the effect idle work while a modal loop waits
    bool _fx_idle_running_flag = false;
};

}  // namespace mppi
