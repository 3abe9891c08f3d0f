/*
 * Binds MIDI controllers to parameters and forwards outgoing MIDI to the current output. The
 * editable map belongs to the main thread; each change is copied into an immutable snapshot that
 * the audio thread searches without a lock. Learning runs the other way: autobind_cc_2_param
 * queues what the audio thread has learned, and process_idle moves it into the map and publishes
 * it. Sequence numbers tell the audio thread whether a snapshot already holds its latest learning.
 * Bindings are saved as text keys, and the objects must be connected before init.
 */
#include "mppi/midi/MidiMgr.h"

#include "basic/conf/ConfKeyContentString.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/fnc.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/midi/dev/MidiDevSelectorInterface.h"
#include "mppi/midi/dev/MidiInInterface.h"
#include "mppi/midi/dev/MidiOutInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

namespace
{

// These texts are written to saved settings, so changing one makes older bindings unreadable.
// Their lengths appear again as the offsets 3, 3, 4 and 5 in the decode functions.
constexpr const char* prefix_id   = "id_";
constexpr const char* prefix_cc   = "cc_";
constexpr const char* prefix_rpn  = "rpn_";
constexpr const char* prefix_nrpn = "nrpn_";

// Puts both values in one word, so that a single atomic access moves them as a pair. Parameter 5
// with controller 7 (id 0x70000) gives 0x0000000500070000; parameter -1 stands for no record.
uint64_t pack_latest(int param, long ctrl_id)
{
    return (uint64_t(uint32_t(param)) << 32) | uint64_t(uint32_t(ctrl_id));
}

// Decimal digits after a prefix; trailing characters are ignored. -1 without a digit.
long parse_number_after(const std::string& text, size_t pos)
{
    long val    = -1;
    bool digits = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
    {
        const long digit = text[pos] - '0';
        val              = digits ? val * 10 + digit : digit;
        digits           = true;
        // Above 214748364 the number is refused with the same -1 as a text without digits.
        if (val > 0x7FFFFFFFL / 10) { return -1; }  // far beyond any index or controller
        ++pos;
    }
    return digits ? val : -1;
}

// Only a match at position 0 counts: "nrpn_12" also contains "rpn_", but at position 1.
bool starts_with_ci(const std::string& text, const char* prefix_0)
{
    return basic::search_str_ci(prefix_0, text.c_str()) == 0;
}

}  // namespace

// Publishes an empty snapshot straight away, because lookup uses the snapshot pointer without
// testing it for null.
MidiMgr::MidiMgr() : _latest_autobind(pack_latest(-1, 0)), _learn_ring(_nbr_learn_req + 1)
{
    publish();
}

MidiMgr::~MidiMgr() = default;

// Keeps only addresses, so the four objects must live as long as the manager uses them. The
// selector gets a reference back to this object.
void MidiMgr::connect_obj(MidiReceiverInterface& client, DspInterface& dsp,
                          MidiDevSelectorInterface& selector, PluginCmdInterface& cmd)
{
    _midi_client_ptr = &client;
    _dsp_ptr         = &dsp;
    _dev_sel_ptr     = &selector;
    _plugin_cmd_ptr  = &cmd;
    selector.connect_midi_mgr(*this);
}

// Fails with -1 when no selector has been connected.
int MidiMgr::init()
{
    const int ret = (_dev_sel_ptr != nullptr) ? _dev_sel_ptr->scan_devices() : -1;
    _init_flag    = (ret == 0);
    return ret;
}

void MidiMgr::restore()
{
    if (_settings.init_check()) { _settings.restore(); }
    _init_flag = false;
}

void MidiMgr::set_persistent_midi_settings(const char* name_0) { _settings.init(name_0); }

// Belongs to the thread that edits the map, and must be called regularly: learned bindings wait in
// the ring until then. The second call also frees snapshots that a reader was still holding at the
// last publish.
void MidiMgr::process_idle()
{
    apply_learn_requests();
    collect_garbage();
}

void MidiMgr::process_pre()
{
    // The pointer is loaded once into a local, so the test and the call use the same device even
    // if the member changes in between.
    if (MidiInInterface* in_ptr = _in_ptr.load()) { in_ptr->process_pre(); }
    if (MidiOutInterface* out_ptr = _out_ptr.load()) { out_ptr->process_pre(); }
}

void MidiMgr::process_post()
{
    if (MidiInInterface* in_ptr = _in_ptr.load()) { in_ptr->process_post(); }
    if (MidiOutInterface* out_ptr = _out_ptr.load()) { out_ptr->process_post(); }
}

// Binding ------------------------------------------------------------------

int MidiMgr::associate_param(int param, long ctrl_id)
{
    // Lookups go through the snapshot, so a change to the map has no effect on incoming MIDI until
    // it is published.
    bind_no_publish(param, ctrl_id);
    publish();
    return 0;
}

int MidiMgr::associate_param(int param, int cc, int number)
{
    return associate_param(param, encode_ctrl_id(cc, number));
}

int MidiMgr::dissociate_param(int param)
{
    unbind_no_publish(param);
    publish();
    return 0;
}

// Keeps the map one to one. With parameter 3 on CC 7 and parameter 5 on CC 10, binding 3 to CC 10
// removes the CC 7 entry and overwrites the other, leaving 5 unbound.
void MidiMgr::bind_no_publish(int param, long ctrl_id)
{
    unbind_no_publish(param);
    _param_map[ctrl_id] = param;  // the parameter that held this controller loses it
}

// The map is keyed by controller, so finding a parameter takes a full pass. Publishing is left to
// the caller, which can then group several changes into one snapshot.
void MidiMgr::unbind_no_publish(int param)
{
    std::erase_if(_param_map, [param](const auto& entry) { return entry.second == param; });
}

int MidiMgr::set_default_nrpn_mapping()
{
    _param_map.clear();
    const int nbr_param = (_dsp_ptr != nullptr) ? _dsp_ptr->get_nbr_param() : 0;
    // The map is empty and each parameter gets its own controller: nothing to unbind, and
    // looking for it would cost a pass over the map per parameter.
    for (int i = 0; i < nbr_param; ++i) { _param_map[_cc_nrpn * _ctrl_id_mul + i] = i; }
    publish();
    // Zero parameters, or no DSP, counts as success with an empty map; a negative count is handed
    // back as the result.
    return (nbr_param < 1) ? nbr_param : 0;
}

// True for any binding, whether learned, loaded or set by a call.
bool MidiMgr::is_autobinded(int param) const
{
    return std::any_of(_param_map.begin(), _param_map.end(),
                       [param](const auto& entry) { return entry.second == param; });
}

// Searches the map itself rather than a snapshot, so it must run on the thread that edits the map.
// ctrl_id is left as it was when the result is false.
bool MidiMgr::get_binded_cc(int param, int& ctrl_id) const
{
    for (const auto& [id, p] : _param_map)
    {
        if (p == param)
        {
            ctrl_id = int(id);
            return true;
        }
    }
    return false;
}

bool MidiMgr::get_binded_cc(int param, int& cc, int& number) const
{
    int ctrl_id = 0;
    if (!get_binded_cc(param, ctrl_id)) { return false; }
    decode_ctrl_id(cc, number, ctrl_id);
    return true;
}

// Scales to 14 bits with rounding: 0.5 gives 8192 and 1.0 gives 16383. Both outputs are -1 for an
// unbound parameter. norm is not clamped, so it must already lie in 0..1.
void MidiMgr::map_param_2_cc(int param, float norm, long& ctrl_id, int& value) const
{
    ctrl_id = -1;
    value   = -1;
    int id  = 0;
    if (get_binded_cc(param, id))
    {
        ctrl_id = id;
        value   = int(std::floor(double(norm) * 16383.0 + 0.5));
    }
}

// Returns -2 when the parameter is unbound, -1 when a send returns 0, as it does without an
// output, and 0 otherwise.
int MidiMgr::param_to_midi_out(int chn, int param, float norm)
{
    long ctrl_id = 0;
    int  val     = 0;
    map_param_2_cc(param, norm, ctrl_id, val);
    if (ctrl_id < 0) { return -2; }
    int cc     = 0;
    int number = 0;
    decode_ctrl_id(cc, number, ctrl_id);

    // Controllers below 32 send a pair: 10000 on CC 7 gives 78 on CC 7 and 16 on CC 39. Higher
    // ones have 7 bits and are rounded; 16383 would round to 128, hence the limit of 127.
    int ret = 0;
    if (cc == _cc_nrpn) { ret = send_midi_nrpn(chn, number, val); }
    else if (cc == _cc_rpn) { ret = send_midi_rpn(chn, number, val); }
    else if (cc < 32)
    {
        ret = send_midi_chn_cmd(chn, 11, cc, val >> 7);
        if (ret == 0) { return -1; }
        ret = send_midi_chn_cmd(chn, 11, cc + 32, val & 127);  // 14-bit controller pair
    }
    else { ret = send_midi_chn_cmd(chn, 11, cc, std::min((val + 64) >> 7, 127)); }
    return (ret == 0) ? -1 : 0;
}

// Uses the published bindings alone and neither learns nor looks at a learning still on its way.
// An unbound controller gives -1 in both outputs.
void MidiMgr::map_cc_2_param(long ctrl_id, int value, int& param, float& norm) const
{
    param = lookup(ctrl_id);
    norm  = (param >= 0) ? float(value * _norm_scale) : -1.0f;
}

// The number is dropped for a plain controller, so that it has a single id whatever the caller
// passes.
long MidiMgr::encode_ctrl_id(int cc, int number)
{
    return long(cc) * _ctrl_id_mul + ((cc == _cc_nrpn || cc == _cc_rpn) ? number : 0);
}

// The controller sits above bit 16 and the number in the low 14 bits: 6488364 = 99 * 65536 + 300
// gives 99 and 300.
void MidiMgr::decode_ctrl_id(int& cc, int& number, long ctrl_id)
{
    cc     = int(int32_t(ctrl_id) >> 16);
    number = int(ctrl_id & 0x3FFF);
}

std::string MidiMgr::label_ctrl_id(long ctrl_id)
{
    int cc     = 0;
    int number = 0;
    decode_ctrl_id(cc, number, ctrl_id);
    if (cc == _cc_nrpn) { return "NRPN " + std::to_string(number); }
    if (cc == _cc_rpn) { return "RPN " + std::to_string(number); }
    return "CC " + std::to_string(cc);
}

// Learning -----------------------------------------------------------------

void MidiMgr::autobind_cc_2_param(long ctrl_id, int value, int& param, float& norm)
{
    int armed = _armed_param.load(std::memory_order_relaxed);
    if (armed >= 0)
    {
        // The map itself changes on the main thread; this controller drives the armed parameter
        // at once, as the binding it has just taught.
        ++_audio_learn_seq;
        // These fields let the audio thread apply its own learning before the main thread has
        // published it; the lookup path below compares them with the snapshot.
        _audio_learn_param   = armed;
        _audio_learn_ctrl_id = ctrl_id;
        LearnReq req;
        req._param   = armed;
        req._ctrl_id = ctrl_id;
        req._seq     = _audio_learn_seq;
        // Stored before the dropped flag is raised, so that whoever sees the flag also finds a
        // record at least as new as the lost request.
        _latest_autobind.store(pack_latest(armed, ctrl_id), std::memory_order_release);
        if (!_learn_ring.push(req))
        {
            // The record above is the newest binding: the main thread applies it after the ring.
            _learn_dropped_flag.store(true, std::memory_order_release);
        }
        // Sent after the push, because the main thread takes this number as proof that the request
        // can already be found.
        _learn_seq_sent.store(_audio_learn_seq, std::memory_order_release);
        // In the other modes the parameter stays armed, and every further controller message binds
        // it again.
        if (_settings.get_autobind_mode() == PersistentMidiSettings::AutobindMode_ONCE)
        {
            _armed_param.compare_exchange_strong(armed, -1, std::memory_order_relaxed);
        }
        param = armed;
        norm  = float(value * _norm_scale);
        return;
    }
    // The number comes from the same snapshot as the parameter, so the two belong together. If
    // parameter 3 moves from CC 7 to CC 10, then until the map catches up CC 10 yields 3 and CC 7
    // yields -1.
    uint32_t snap_seq = 0;
    param             = lookup(ctrl_id, &snap_seq);
    if (_audio_learn_param >= 0 && is_seq_after(_audio_learn_seq, snap_seq))
    {
        // The map has not caught up with the latest learning yet: that binding wins, and the
        // parameter's former controller no longer drives it.
        if (ctrl_id == _audio_learn_ctrl_id) { param = _audio_learn_param; }
        else if (param == _audio_learn_param) { param = -1; }
    }
    norm = (param >= 0) ? float(value * _norm_scale) : -1.0f;
}

// One load fetches both halves, so a parameter is never paired with the controller of another
// learning. The outputs are untouched when there is no record.
bool MidiMgr::get_latest_autobind_info(int& param, long& ctrl_id) const
{
    const uint64_t latest = _latest_autobind.load(std::memory_order_acquire);
    const int      p      = int(int32_t(uint32_t(latest >> 32)));
    if (p < 0) { return false; }
    param   = p;
    ctrl_id = int32_t(uint32_t(latest));
    return true;
}

// Forgets the record only; bindings already in the map stay.
void MidiMgr::clear_latest_autobind_info()
{
    _latest_autobind.store(pack_latest(-1, 0), std::memory_order_release);
}

// Runs on the thread that edits the map. The sent number is read before the ring is emptied: read
// afterwards, it could cover a request that arrived too late to be popped, and the audio thread
// would drop its own binding while the snapshot still lacked it.
void MidiMgr::apply_learn_requests()
{
    // Every learning up to this number is in the ring or, if it met a full ring, in the latest
    // record below.
    const uint32_t sent_seq = _learn_seq_sent.load(std::memory_order_acquire);
    bool           changed  = false;
    LearnReq       req;
    while (_learn_ring.pop(req))
    {
        bind_no_publish(req._param, req._ctrl_id);
        // A request can be popped before its number is visible in sent_seq, so the applied number
        // may run ahead here and must not be set back later.
        if (is_seq_after(req._seq, _applied_learn_seq)) { _applied_learn_seq = req._seq; }
        changed = true;
    }
    // Requests that met a full ring are lost, but the last one moved must win.
    int  param   = -1;
    long ctrl_id = 0;
    // The exchange clears the flag as it reads it, so a drop is handled once.
    if (_learn_dropped_flag.exchange(false, std::memory_order_acq_rel) &&
        get_latest_autobind_info(param, ctrl_id))
    {
        bind_no_publish(param, ctrl_id);
        changed = true;
    }
    // Dropped requests never bring their numbers through the ring. Without this step the snapshot
    // would look out of date for good and the audio thread would go on overriding it.
    if (is_seq_after(sent_seq, _applied_learn_seq))
    {
        _applied_learn_seq = sent_seq;
        changed            = true;
    }
    // One snapshot covers the whole batch.
    if (changed) { publish(); }
}

// Snapshots ----------------------------------------------------------------

void MidiMgr::publish()
{
    // The snapshot is filled before its address is stored and not changed afterwards, so a reader
    // sees either the old bindings or the new ones, never a mixture.
    auto next_uptr = std::make_unique<Snapshot>();
    next_uptr->_entry_arr.assign(_param_map.begin(), _param_map.end());
    next_uptr->_learn_seq = _applied_learn_seq;
    _snapshot_ptr.store(next_uptr.get());
    // The old snapshot is set aside rather than deleted, since a lookup may still be reading it.
    // It is retired only after the pointer has moved on, so new readers cannot reach it.
    if (_cur_snapshot_uptr) { _retired_arr.push_back(std::move(_cur_snapshot_uptr)); }
    _cur_snapshot_uptr = std::move(next_uptr);
    collect_garbage();
}

// If a reader is active the list simply waits for the next publish or idle call. Deletion happens
// here and not in lookup, which keeps memory release off the reading thread.
void MidiMgr::collect_garbage()
{
    // A reader that starts after this test loads the current snapshot, so the retired ones are
    // free once no reader is inside a lookup.
    if (!_retired_arr.empty() && _nbr_readers.load() == 0) { _retired_arr.clear(); }
}

int MidiMgr::lookup(long ctrl_id, uint32_t* learn_seq_ptr) const noexcept
{
    // Counted before the pointer is loaded: in the opposite order, collect_garbage could see zero
    // readers between the two steps and free the snapshot just obtained. This relies on the
    // default sequentially consistent order of these atomics, so do not relax it.
    _nbr_readers.fetch_add(1);
    const Snapshot* snap_ptr = _snapshot_ptr.load();
    const auto&     entries  = snap_ptr->_entry_arr;
    int             param    = -1;
    // The binary search needs entries in ascending controller order, which is the order publish
    // copies from the map.
    const auto      it       = std::lower_bound(entries.begin(), entries.end(), ctrl_id,
                                                [](const auto& entry, long id) { return entry.first < id; });
    if (it != entries.end() && it->first == ctrl_id) { param = it->second; }
    if (learn_seq_ptr != nullptr) { *learn_seq_ptr = snap_ptr->_learn_seq; }
    // The last use of the snapshot must come before this line, as it may be freed from here on.
    _nbr_readers.fetch_sub(1);
    return param;
}

// Settings -----------------------------------------------------------------

int MidiMgr::save_settings(basic::ConfKeyMulti& parent)
{
    // Brings in bindings still waiting in the ring, which would otherwise be left out of the saved
    // settings.
    process_idle();
    basic::ConfKeyMulti midi("midi");
    int                 ret = save_param_map(midi);
    if (ret == 0 && _dev_sel_ptr != nullptr) { ret = _dev_sel_ptr->save_settings(midi); }
    // Added only once both parts have succeeded, so the parent never receives half a section.
    if (ret == 0) { parent.add_unique(midi); }
    return ret;
}

int MidiMgr::load_settings(const basic::ConfKeyMulti& parent)
{
    const long index = parent.find_index_multi("midi", 0);
    // Settings without this section are accepted and leave the current bindings alone.
    if (index < 0) { return 0; }
    const auto& midi = static_cast<const basic::ConfKeyMulti&>(parent[index]);
    int         ret  = load_param_map(midi);
    if (ret == 0 && _dev_sel_ptr != nullptr) { ret = _dev_sel_ptr->load_settings(midi); }
    return ret;
}

int MidiMgr::save_param_map(basic::ConfKeyMulti& midi)
{
    const int nbr_param = (_dsp_ptr != nullptr) ? _dsp_ptr->get_nbr_param() : 0;

    basic::ConfKeyMulti map_key("control_map");
    map_key.set_comment(std::string("Bind param with ") + prefix_cc + ", " + prefix_rpn + " or " +
                        prefix_nrpn + " as prefix + CC/(N)RPN #.");

    std::vector<std::pair<int, long>> entry_arr;  // parameter, controller id
    entry_arr.reserve(_param_map.size());
    for (const auto& [id, param] : _param_map) { entry_arr.emplace_back(param, id); }
    // The map runs by controller, the saved list by parameter: with 5 on CC 7 and 2 on CC 10, id_2
    // is written before id_5.
    std::stable_sort(entry_arr.begin(), entry_arr.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [param, id] : entry_arr)
    {
        int cc     = 0;
        int number = 0;
        decode_ctrl_id(cc, number, id);
        std::string name;
        std::string text;
        encode_param_conf_key_name(name, param);
        encode_param_conf_key_content(text, cc, number);
        basic::ConfKeyData key(name, text);
        // Bindings beyond the DSP's parameter count are still saved, just without a name as
        // comment. The count is 0 without a DSP, which also keeps the null pointer from being
        // used.
        if (param < nbr_param)
        {
            char param_name[128] = {};
            _dsp_ptr->get_param_ref(param).get_name(param_name, sizeof(param_name));
            key.set_comment(param_name);
        }
        map_key.add_unique(key);
    }
    midi.add_unique(map_key);
    return 0;
}

int MidiMgr::load_param_map(const basic::ConfKeyMulti& midi)
{
    const long index = midi.find_index_multi("control_map", 0);
    if (index < 0) { return 0; }
    const auto& map_key = static_cast<const basic::ConfKeyMulti&>(midi[index]);
    int         ret     = 0;
    // Bindings are added one by one to the present map, each taking over its parameter and
    // controller from earlier entries.
    for (long i = 0; i < map_key.get_nbr_keys() && ret == 0; ++i)
    {
        const auto* data_ptr = dynamic_cast<const basic::ConfKeyData*>(&map_key[i]);
        if (data_ptr != nullptr) { ret = load_param_conf(*data_ptr); }
    }
    return ret;
}

// A key that cannot be read returns 0 like a good one, so a single bad entry does not stop the
// rest from loading.
int MidiMgr::load_param_conf(const basic::ConfKeyData& key)
{
    const auto* str_ptr = dynamic_cast<const basic::ConfKeyContentString*>(&key.use_content());
    if (str_ptr == nullptr) { return 0; }
    int param = 0;
    if (decode_parma_conf_key_name(key.get_name(), param) != 0) { return 0; }
    int cc     = 0;
    int number = 0;
    if (decode_param_conf_key_content(str_ptr->get_text(), cc, number) != 0) { return 0; }

    // A number out of range would be folded onto another controller and saved back as that one.
    if (cc > 127 || number > 16383)
    {
        // Decoding keeps 14 bits of the number, so nrpn_20000 would otherwise turn into NRPN 3616.
        log_skipped_binding(key.get_name(), str_ptr->get_text());
        return 0;
    }
    return associate_param(param, encode_ctrl_id(cc, number));
}

void MidiMgr::log_skipped_binding(const std::string& name, const std::string& text)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                         "MidiMgr::load_param_conf : Controller out of range, binding "
                         "\"%1%\" = \"%2%\" skipped.",
                         name.c_str(), text.c_str());
}

void MidiMgr::encode_param_conf_key_name(std::string& name, int param)
{
    name = prefix_id + std::to_string(param);
}

// Together with the key name, parameter 12 on NRPN 300 is saved as id_12 = nrpn_300.
void MidiMgr::encode_param_conf_key_content(std::string& text, int cc, int number)
{
    if (cc == _cc_nrpn) { text = prefix_nrpn + std::to_string(number); }
    else if (cc == _cc_rpn) { text = prefix_rpn + std::to_string(number); }
    else { text = prefix_cc + std::to_string(cc); }
}

// Returns -1 for another prefix and -2 for a missing or too large number; param is written only on
// success.
int MidiMgr::decode_parma_conf_key_name(const std::string& name, int& param)
{
    if (!starts_with_ci(name, prefix_id)) { return -1; }
    const long val = parse_number_after(name, 3);
    if (val < 0) { return -2; }
    param = int(val);
    return 0;
}

// Checks the form only; load_param_conf tests the range. Both outputs keep their values on
// failure.
int MidiMgr::decode_param_conf_key_content(const std::string& text, int& cc, int& number)
{
    long val = -1;
    if (starts_with_ci(text, prefix_cc))
    {
        val = parse_number_after(text, 3);
        if (val < 0) { return -2; }
        cc     = int(val);
        number = 0;
    }
    else if (starts_with_ci(text, prefix_rpn))
    {
        val = parse_number_after(text, 4);
        if (val < 0) { return -2; }
        cc     = _cc_rpn;
        number = int(val);
    }
    else if (starts_with_ci(text, prefix_nrpn))
    {
        val = parse_number_after(text, 5);
        if (val < 0) { return -2; }
        cc     = _cc_nrpn;
        number = int(val);
    }
    else { return -1; }
    return 0;
}

// Receiver face ------------------------------------------------------------

void MidiMgr::do_set_time_stamp(long time_stamp)
{
    if (MidiOutInterface* out_ptr = _out_ptr.load()) { out_ptr->set_time_stamp(time_stamp); }
}

// Like the other senders below, returns 0 when there is no output, which param_to_midi_out reports
// as -1.
int MidiMgr::do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                                  bool trig)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_note_on(chn, note, pitch, reserved, velo, trig)
                                : 0;
}

int MidiMgr::do_send_midi_note_off(int chn, int note, float velo)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_note_off(chn, note, velo) : 0;
}

int MidiMgr::do_send_midi_velo(int chn, int note, float value)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_velo(chn, note, value) : 0;
}

int MidiMgr::do_send_midi_pitch_bend(int chn, float bend)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_pitch_bend(chn, bend) : 0;
}

int MidiMgr::do_send_midi_program_change(int chn, long program)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_program_change(chn, program) : 0;
}

int MidiMgr::do_send_midi_rpn(int chn, int id, long value)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_rpn(chn, id, value) : 0;
}

int MidiMgr::do_send_midi_nrpn(int chn, int id, long value)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_nrpn(chn, id, value) : 0;
}

int MidiMgr::do_send_midi_cc(int chn, int number, int value)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_cc(chn, number, value) : 0;
}

// cmd is the upper half of the status byte, such as 11 for a control change, with the channel
// given separately.
int MidiMgr::do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_chn_cmd(chn, cmd, data1, data2) : 0;
}

int MidiMgr::do_send_midi_rt_cmd(int cmd)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_rt_cmd(cmd) : 0;
}

int MidiMgr::do_send_midi_common_cmd(int cmd, int data1, int data2)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_common_cmd(cmd, data1, data2) : 0;
}

// The data pointer is handed on as it is, so the bytes must stay valid during the call.
int MidiMgr::do_send_midi_sys_ex(long length, const unsigned char* data)
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_sys_ex(length, data) : 0;
}

int MidiMgr::do_send_midi_reset()
{
    MidiOutInterface* out_ptr = _out_ptr.load();
    return (out_ptr != nullptr) ? out_ptr->send_midi_reset() : 0;
}

}  // namespace mppi
