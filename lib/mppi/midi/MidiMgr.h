#pragma once

#include "basic/LockFreeRingFifo.h"
#include "basic/conf/SettingClientInterface.h"
#include "mppi/midi/MidiReceiverInterface.h"
#include "mppi/midi/PersistentMidiSettings.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace basic
{
class ConfKeyData;
class ConfKeyMulti;
}  // namespace basic

namespace mppi
{

class DspInterface;
class MidiDevSelectorInterface;
class MidiInInterface;
class MidiOutInterface;
class PluginCmdInterface;

// The instance's MIDI hub: links devices with the DSP part, binds MIDI controllers (control
// changes, RPNs, NRPNs) to parameters, learns bindings, and saves them with the selected devices.
//
// Threads: the audio thread looks controllers up and learns (autobind_cc_2_param); everything
// that changes the map runs on the main thread. The audio thread reads an immutable snapshot of
// the map published through an atomic pointer; bindings it learns travel to the main thread
// through a ring and reach the map at the next process_idle(). Until a snapshot holding it is
// published, the audio side keeps the latest learned binding itself, so the controller drives
// its new parameter at once. Nothing on the audio side locks, allocates or waits.
class MidiMgr : public MidiReceiverInterface, public basic::SettingClientInterface
{
public:
    using ParamMap = std::map<long, int>;  // controller id -> parameter index

    static constexpr long   _ctrl_id_mul   = 65536;
    static constexpr int    _cc_nrpn       = 99;
    static constexpr int    _cc_rpn        = 101;
    static constexpr int    _nbr_learn_req = 64;
    static constexpr double _norm_scale    = 6.103888176768602e-5;  // 1 / 16383

    MidiMgr();
    ~MidiMgr() override;
    MidiMgr(const MidiMgr&)            = delete;
    MidiMgr& operator=(const MidiMgr&) = delete;

    // [main] Lifecycle
    void connect_obj(MidiReceiverInterface& client, DspInterface& dsp,
                     MidiDevSelectorInterface& selector, PluginCmdInterface& cmd);
    int  init();
    void set_default_state() {}
    void restore();
    void set_persistent_midi_settings(const char* name_0);

    // [main] Applies the bindings learned on the audio thread and frees snapshots no longer read.
    void process_idle();

    DspInterface*                 use_dsp() const { return _dsp_ptr; }
    MidiReceiverInterface*        use_midi_client() const { return _midi_client_ptr; }
    MidiDevSelectorInterface*     use_dev_selector() const { return _dev_sel_ptr; }
    PluginCmdInterface*           use_plugin_cmd() const { return _plugin_cmd_ptr; }
    PersistentMidiSettings&       use_persistent_midi_settings() { return _settings; }
    const PersistentMidiSettings& use_persistent_midi_settings() const { return _settings; }
    const ParamMap&               get_param_mapping() const { return _param_map; }  // [main]

    // Set by the device selector only.
    void              set_input_device(MidiInInterface* dev_ptr) { _in_ptr.store(dev_ptr); }
    MidiInInterface*  get_input_device() const { return _in_ptr.load(); }
    void              set_output_device(MidiOutInterface* dev_ptr) { _out_ptr.store(dev_ptr); }
    MidiOutInterface* get_output_device() const { return _out_ptr.load(); }

    void process_pre();   // [audio]
    void process_post();  // [audio]
    void reset_time_stamp(long /*time_stamp*/) {}

    // [main] Binding; each parameter has at most one controller, each controller one parameter.
    int  associate_param(int param, long ctrl_id);
    int  associate_param(int param, int cc, int number);
    int  dissociate_param(int param);
    int  set_default_nrpn_mapping();
    bool is_autobinded(int param) const;
    bool get_binded_cc(int param, int& ctrl_id) const;
    bool get_binded_cc(int param, int& cc, int& number) const;
    void map_param_2_cc(int param, float norm, long& ctrl_id, int& value) const;
    int  param_to_midi_out(int chn, int param, float norm);

    // [any] Snapshot lookup; value is 14-bit.
    void map_cc_2_param(long ctrl_id, int value, int& param, float& norm) const;

    static long        encode_ctrl_id(int cc, int number);
    static void        decode_ctrl_id(int& cc, int& number, long ctrl_id);
    static std::string label_ctrl_id(long ctrl_id);

    // Learning. set/clear/get run on the main thread, autobind_cc_2_param on the audio thread.
    void set_autobind_param(int param) { _armed_param.store(param, std::memory_order_relaxed); }
    int  get_autobind_param() const { return _armed_param.load(std::memory_order_relaxed); }
    void clear_cur_autobind() { _armed_param.store(-1, std::memory_order_relaxed); }
    void autobind_cc_2_param(long ctrl_id, int value, int& param, float& norm);
    bool get_latest_autobind_info(int& param, long& ctrl_id) const;
    void clear_latest_autobind_info();

    // [main] basic::SettingClientInterface
    int save_settings(basic::ConfKeyMulti& parent) override;
    int load_settings(const basic::ConfKeyMulti& parent) override;
    int save_param_map(basic::ConfKeyMulti& midi);
    int load_param_map(const basic::ConfKeyMulti& midi);
    int load_param_conf(const basic::ConfKeyData& key);

    static void encode_param_conf_key_name(std::string& name, int param);
    static void encode_param_conf_key_content(std::string& text, int cc, int number);
    static int  decode_parma_conf_key_name(const std::string& name, int& param);
    static int  decode_param_conf_key_content(const std::string& text, int& cc, int& number);

protected:
    // Receiver face: everything goes to the output device, if any.
    void do_set_time_stamp(long time_stamp) override;
    int  do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                              bool trig) override;
    int  do_send_midi_note_off(int chn, int note, float velo) override;
    int  do_send_midi_velo(int chn, int note, float value) override;
    int  do_send_midi_pitch_bend(int chn, float bend) override;
    int  do_send_midi_program_change(int chn, long program) override;
    int  do_send_midi_rpn(int chn, int id, long value) override;
    int  do_send_midi_nrpn(int chn, int id, long value) override;
    int  do_send_midi_cc(int chn, int number, int value) override;
    int  do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;
    int  do_send_midi_rt_cmd(int cmd) override;
    int  do_send_midi_common_cmd(int cmd, int data1, int data2) override;
    int  do_send_midi_sys_ex(long length, const unsigned char* data) override;
    int  do_send_midi_reset() override;

private:
    struct LearnReq
    {
        int      _param   = -1;
        long     _ctrl_id = 0;
        uint32_t _seq     = 0;  // number of the learning on the audio side
    };

    // Immutable once published: entries sorted by controller id, and the number of the last
    // learning already in them.
    struct Snapshot
    {
        std::vector<std::pair<long, int>> _entry_arr;
        uint32_t                          _learn_seq = 0;
    };

    void bind_no_publish(int param, long ctrl_id);
    void unbind_no_publish(int param);
    void publish();
    void collect_garbage();
    void apply_learn_requests();
    // [any] -1 when unbound; the snapshot's learning number goes to learn_seq_ptr if not null.
    int         lookup(long ctrl_id, uint32_t* learn_seq_ptr = nullptr) const noexcept;
    static bool is_seq_after(uint32_t a, uint32_t b) noexcept { return int32_t(a - b) > 0; }
    static void log_skipped_binding(const std::string& name, const std::string& text);

    ParamMap                       _param_map;
    DspInterface*                  _dsp_ptr         = nullptr;
    MidiReceiverInterface*         _midi_client_ptr = nullptr;
    std::atomic<MidiOutInterface*> _out_ptr{nullptr};
    std::atomic<MidiInInterface*>  _in_ptr{nullptr};
    MidiDevSelectorInterface*      _dev_sel_ptr    = nullptr;
    PluginCmdInterface*            _plugin_cmd_ptr = nullptr;
    PersistentMidiSettings         _settings;
    std::atomic<int>               _armed_param{-1};
    std::atomic<uint64_t>          _latest_autobind;  // parameter (high word) and controller id
    bool                           _init_flag = false;

    std::atomic<const Snapshot*>           _snapshot_ptr{nullptr};
    std::unique_ptr<Snapshot>              _cur_snapshot_uptr;
    std::vector<std::unique_ptr<Snapshot>> _retired_arr;
    mutable std::atomic<int>               _nbr_readers{0};
    basic::LockFreeRingFifo<LearnReq>      _learn_ring;
    std::atomic<bool>                      _learn_dropped_flag{false};  // the ring was full
    std::atomic<uint32_t>                  _learn_seq_sent{0};      // last number pushed or dropped
    uint32_t                               _applied_learn_seq = 0;  // [main] in the map

    // [audio] The latest learned binding, until a snapshot holding it arrives.
    uint32_t _audio_learn_seq     = 0;
    int      _audio_learn_param   = -1;
    long     _audio_learn_ctrl_id = 0;
};

}  // namespace mppi
