/*
 * Carries load and release requests from the audio thread to the background loader and its replies
 * back to the DSP side, and keeps the folders where sample files are looked for. do_load and
 * do_dispose push to the loader's port, do_process lets the loader work on them, and
 * do_check_events drains the replies and reports those that still hold. Beside the rings, the
 * threads share the queued flags, which guard the descriptions, and the pass counter, which
 * together with the per-key fences keeps back replies about released objects.
 */
#include "presets/samples/ZDMalvarinBkg.h"

#include "dsp/osc/SplLoadMono.h"
#include "mppi/core/iface/PluginInternal.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplBkgProcInterface.h"
#include "sys/FileOp.h"
#include "sys/PersistentKeyList.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace
{
// A stored path of this length or more would be cut, and a cut path may name another file.
constexpr size_t MAX_PATH_LEN = size_t(dsp::SplLoadObjInfo::PATH_SIZE) - 1;
}  // namespace

// All descriptions exist from here on, so do_load only picks one of them.
ZDMalvarinBkg::ZDMalvarinBkg() : _use_info_arr(NBR_USE_INFOS) {}

void ZDMalvarinBkg::do_process()
{
    mppi::BkgContainer::do_process();
    if (_spl_loader_ptr == nullptr) { return; }

    // Descriptions seen as queued here had their message pushed before: this pass reads it.
    bool queued_arr[NBR_USE_INFOS];
    for (int i = 0; i < NBR_USE_INFOS; ++i)
    {
        queued_arr[i] = _use_info_queued_arr[size_t(i)].load(std::memory_order_acquire);
    }
    // Pairs with the fence after a release push: a pass that starts after the audio thread saw
    // the previous count reads that release.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    _spl_loader_ptr->process();
    // Only flags seen set before the loader ran are cleared: a request pushed during the pass may
    // still be unread, and its description must not be reused yet.
    for (int i = 0; i < NBR_USE_INFOS; ++i)
    {
        if (queued_arr[i])
        {
            _use_info_queued_arr[size_t(i)].store(false, std::memory_order_release);
        }
    }
    // Counted only after the loader has run, so whoever reads the new count finds that pass's
    // replies in the ring. do_check_events relies on this order.
    _nbr_passes.fetch_add(1, std::memory_order_seq_cst);
}

bool ZDMalvarinBkg::is_loading() const noexcept
{
    return _spl_loader_ptr != nullptr && _spl_loader_ptr->is_busy();
}

// The reference cast throws std::bad_cast when the DSP object is not a mppi::PluginInternal.
void ZDMalvarinBkg::do_set_dsp(mppi::DspInterface& dsp)
{
    mppi::BkgContainer::do_set_dsp(dsp);
    _pref_path = dynamic_cast<mppi::PluginInternal&>(dsp).get_pref_path();
    check_user_defined_sample_dir();
}

void ZDMalvarinBkg::set_spl_loader(dsp::SplLoadMono& loader)
{
    _spl_loader_ptr = &loader;
    check_user_defined_sample_dir();
}

void ZDMalvarinBkg::do_connect_bkg_to_proc_interface(SplBkgProcInterface& proc)
{
    _proc_ptr = &proc;
    check_user_defined_sample_dir();
}

// Called from all three wiring steps, so they can come in any order: the folder is read at the
// step that completes the set, and again at any later one.
void ZDMalvarinBkg::check_user_defined_sample_dir()
{
    if (_proc_ptr != nullptr && _spl_loader_ptr != nullptr) { read_user_defined_sample_dir(); }
}

void ZDMalvarinBkg::read_user_defined_sample_dir()
{
    // Without a DSP part there is no node to read from.
    if (_pref_path.empty()) { return; }
    std::string dir;
    try
    {
        // A non-zero result leaves the preset folders as they are. A key that was read goes
        // through the setter, which also writes it back.
        if (sys::PersistentKeyList(_pref_path, true).get_key(SAMPLE_PATH_KEY_0, dir) != 0)
        {
            return;
        }
    }
    catch (const std::runtime_error& e)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR, "Can't read %1%: %2%",
                             SAMPLE_PATH_KEY_0, e.what());
        return;
    }
    set_user_defined_sample_dir(dir.c_str());
}

// Takes the folder in system form. The preset list gets the portable form, while the key store
// keeps the system form that read_user_defined_sample_dir expects back.
void ZDMalvarinBkg::set_user_defined_sample_dir(const char* dir_0)
{
    const std::string dir = (dir_0 != nullptr) ? dir_0 : "";
    do_set_preset_path(PresetDirLookup_USER, sys::FileOp::conv_path_sys_to_port(dir).c_str());
    store_user_defined_sample_dir(dir.c_str());
}

// Failures are only logged: the preset list was already updated by the caller, so the folder
// applies even if it could not be stored.
void ZDMalvarinBkg::store_user_defined_sample_dir(const char* dir_0)
{
    try
    {
        if (sys::PersistentKeyList(_pref_path, true).set_key(SAMPLE_PATH_KEY_0, dir_0) != 0)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR, "Can't store %1%",
                                 SAMPLE_PATH_KEY_0);
        }
    }
    catch (const std::runtime_error& e)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR, "Can't store %1%: %2%",
                             SAMPLE_PATH_KEY_0, e.what());
    }
}

std::string ZDMalvarinBkg::get_lookup_sample_dir(int index) const
{
    if (index < 0 || size_t(index) >= _preset_path_arr.size()) { return std::string(); }
    return sys::FileOp::conv_path_port_to_sys(_preset_path_arr[size_t(index)]);
}

// Maps case by case, so a state not listed here becomes INVALID instead of an arbitrary number.
SplStatus ZDMalvarinBkg::convert_state(basic::BkgLoadObjInterface::State state) noexcept
{
    switch (state)
    {
    case basic::BkgLoadObjInterface::MISSING: return SplStatus_MISSING;
    case basic::BkgLoadObjInterface::LOADING: return SplStatus_LOADING;
    case basic::BkgLoadObjInterface::AVAILABLE: return SplStatus_AVAILABLE;
    case basic::BkgLoadObjInterface::FAILED: return SplStatus_FAILED;
    default: return SplStatus_INVALID;
    }
}

// Continues where the last search stopped and makes at most one full turn. With the cursor at 0
// and entries 0 and 1 queued, entry 2 is returned and the cursor ends at 3. Null means that every
// description still waits for the loader.
dsp::SplLoadObjInfo* ZDMalvarinBkg::allocate_new_use_info() noexcept
{
    for (int n = 0; n < NBR_USE_INFOS; ++n)
    {
        const int index = _next_use_info;
        _next_use_info  = (_next_use_info + 1) % NBR_USE_INFOS;
        if (!_use_info_queued_arr[size_t(index)].load(std::memory_order_acquire))
        {
            return &_use_info_arr[size_t(index)];
        }
    }
    return nullptr;
}

// Returns a description in every case, even when the request was dropped. Later calls overwrite
// it, so the caller must copy what it wants to keep.
const dsp::SplLoadObjInfo* ZDMalvarinBkg::do_load(long id, const char* path_0, int chn)
{
    if (path_0 == nullptr) { path_0 = ""; }
    // Refused paths travel as empty ones: the sample then fails instead of loading a cut path.
    if (std::strlen(path_0) > MAX_PATH_LEN) { path_0 = ""; }

    dsp::SplLoadObjInfo* info_ptr = allocate_new_use_info();
    if (info_ptr == nullptr)
    {
        // 64 requests since the last loader pass: like a full queue, the request is dropped.
        _overflow_info.set_info(id, path_0, chn);
        return &_overflow_info;
    }
    KeyFence* const fence_ptr = find_or_make_fence(id);
    if (fence_ptr == nullptr)
    {
        // Its replies could not be told from those of a freed object: dropped like a full queue.
        _overflow_info.set_info(id, path_0, chn);
        return &_overflow_info;
    }
    info_ptr->set_info(id, path_0, chn);
    if (_spl_loader_ptr != nullptr && _spl_loader_ptr->use_port(LOADER_PORT)
                                          .use_cli_to_svr()
                                          .push(basic::BkgLoadMsg::make_cli_use(*info_ptr)))
    {
        const auto index = size_t(info_ptr - _use_info_arr.data());
        // Release order: a pass that sees this flag also sees the push made before it.
        _use_info_queued_arr[index].store(true, std::memory_order_release);
        // One ack is expected per pushed use. Counting a refused push would leave the fence
        // waiting for a reply that never comes.
        ++fence_ptr->_nbr_acks_due;
    }
    // After a failed push, a fence made just above has nothing to wait for and is given back.
    free_fence_if_idle(*fence_ptr);
    return info_ptr;
}

void ZDMalvarinBkg::do_dispose(long id)
{
    if (_spl_loader_ptr == nullptr) { return; }
    if (!_spl_loader_ptr->use_port(LOADER_PORT)
             .use_cli_to_svr()
             .push(basic::BkgLoadMsg::make_cli_release(id)))
    {
        return;
    }
    // Keeps the pass count below from being read before the push is visible. Otherwise a pass
    // could start after that count, miss the release and still be counted as having read it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    KeyFence* const fence_ptr = find_or_make_fence(id);
    if (fence_ptr == nullptr)
    {
        zel::zdbg::log_write_cache(zel::zdbg::Debugger::Level_ERROR,
                                   "ZDMalvarinBkg::do_dispose() : No fence left for sample %1%.",
                                   id);
        return;
    }
    // Every ack due now answers a use sent before this release. A second release simply overwrites
    // the figure, as the due count still includes older unanswered uses.
    fence_ptr->_nbr_acks_old = fence_ptr->_nbr_acks_due;
    // The pass under way may have read the ring before the push; the one after it has not.
    fence_ptr->_pass_end = _nbr_passes.load(std::memory_order_seq_cst) + 2;
}

ZDMalvarinBkg::KeyFence* ZDMalvarinBkg::find_fence(long key) noexcept
{
    for (KeyFence& f : _fence_arr)
    {
        if (f._in_use_flag && f._key == key) { return &f; }
    }
    return nullptr;
}

ZDMalvarinBkg::KeyFence* ZDMalvarinBkg::find_or_make_fence(long key) noexcept
{
    KeyFence* const found_ptr = find_fence(key);
    if (found_ptr != nullptr) { return found_ptr; }
    for (KeyFence& f : _fence_arr)
    {
        if (!f._in_use_flag)
        {
            // Clears the counts left by the key that held this entry before.
            f              = KeyFence();
            f._key         = key;
            f._in_use_flag = true;
            return &f;
        }
    }
    return nullptr;
}

// Acks still due keep the entry too, since a later release needs their number to tell old acks
// from new ones.
void ZDMalvarinBkg::free_fence_if_idle(KeyFence& fence) noexcept
{
    if (fence._nbr_acks_due <= 0 && fence._pass_end == 0) { fence._in_use_flag = false; }
}

// Relies on acks arriving in the order of their uses. After load, load, release, load, 3 acks are
// due and 2 are old: the first two are dropped, the third ends the fence and passes. State and
// ready messages cannot be matched to a use, so they are held back as long as a release is
// pending.
bool ZDMalvarinBkg::let_reply_through(long key, bool ack_flag) noexcept
{
    KeyFence* const f = find_fence(key);
    if (f == nullptr) { return true; }
    bool through_flag = true;
    if (ack_flag)
    {
        f->_nbr_acks_due = std::max(f->_nbr_acks_due - 1, 0);
        if (f->_pass_end != 0)
        {
            if (f->_nbr_acks_old > 0)
            {
                --f->_nbr_acks_old;
                through_flag = false;
            }
            else { f->_pass_end = 0; }  // answers a use sent after the release
        }
    }
    else { through_flag = (f->_pass_end == 0); }
    free_fence_if_idle(*f);
    return through_flag;
}

// Ends the fences that no newer ack has ended. The count must be read before the ring is drained:
// one taken afterwards could include a pass whose stale replies are still in the ring, and they
// would then pass as new ones.
void ZDMalvarinBkg::lift_fences(uint64_t nbr_passes) noexcept
{
    for (KeyFence& f : _fence_arr)
    {
        if (f._in_use_flag && f._pass_end != 0 && nbr_passes >= f._pass_end)
        {
            // Every reply about the freed object came before that pass ended, and is drained.
            f._pass_end     = 0;
            f._nbr_acks_old = 0;
            free_fence_if_idle(f);
        }
    }
}

void ZDMalvarinBkg::do_check_events()
{
    if (_spl_loader_ptr == nullptr) { return; }
    auto& ring = _spl_loader_ptr->use_port(LOADER_PORT).use_svr_to_cli();
    // Read before draining: replies of every pass counted here are in the ring by now.
    const uint64_t    nbr_passes = _nbr_passes.load(std::memory_order_acquire);
    basic::BkgLoadMsg msg;
    while (ring.pop(msg))
    {
        // Word 0 of every reply is the key.
        if (!let_reply_through(msg.get_cli_key(), msg._type == basic::BkgLoadMsg::SVR_USE_ACK))
        {
            continue;
        }
        switch (msg._type)
        {
        case basic::BkgLoadMsg::SVR_USE_ACK: process_msg_ack_use(msg.get_svr_use_ack()); break;
        case basic::BkgLoadMsg::SVR_STATE_OBJ:
            process_msg_ack_state_obj(msg.get_svr_state_obj());
            break;
        case basic::BkgLoadMsg::SVR_READY: process_msg_svr_ready(msg.get_svr_ready()); break;
        default: break;
        }
    }
    lift_fences(nbr_passes);
}

// An ack can already bring the object, and its handle is used only when the state is AVAILABLE.
void ZDMalvarinBkg::process_msg_ack_use(const basic::BkgLoadMsgSvrUseAck& msg) noexcept
{
    const SplStatus status = convert_state(msg._state);
    report(msg._key, status,
           (status == SplStatus_AVAILABLE) ? reinterpret_cast<SampleLoadObj*>(msg._handle)
                                           : nullptr);
}

void ZDMalvarinBkg::process_msg_ack_state_obj(const basic::BkgLoadMsgSvrStateObj& msg) noexcept
{
    // AVAILABLE comes with its object in the ready message.
    const SplStatus status = convert_state(msg._state);
    // Reporting AVAILABLE here would announce a sample without an object to play.
    if (status != SplStatus_AVAILABLE) { report(msg._key, status, nullptr); }
}

void ZDMalvarinBkg::process_msg_svr_ready(const basic::BkgLoadMsgSvrReady& msg) noexcept
{
    report(msg._key, SplStatus_AVAILABLE, reinterpret_cast<SampleLoadObj*>(msg._handle));
}

void ZDMalvarinBkg::report(long id, SplStatus status, SampleLoadObj* obj_ptr) noexcept
{
    if (_proc_ptr != nullptr) { _proc_ptr->report_sample_status(id, status, obj_ptr); }
}

void ZDMalvarinBkg::do_add_search_path(const char* path_0)
{
    _search_path_arr.emplace_back((path_0 != nullptr) ? path_0 : "");
}

void ZDMalvarinBkg::do_set_preset_path(int index, const char* path_0)
{
    if (index < 0) { return; }
    // Grows the list up to the index: setting index 2 in an empty list leaves 0 and 1 empty, and
    // the search skips empty folders.
    if (_preset_path_arr.size() < size_t(index) + 1) { _preset_path_arr.resize(size_t(index) + 1); }
    _preset_path_arr[size_t(index)] = (path_0 != nullptr) ? path_0 : "";
}

long ZDMalvarinBkg::do_make_key(const char* path_0, int chn)
{
    return _path_db.make_key(path_0, chn);
}

void ZDMalvarinBkg::do_update_path(long id, const char* path_0, int chn)
{
    _path_db.update_path(id, path_0, chn);
}

// count numbers the non-empty folders and carries on from one list to the next, so the caller must
// pass the same variable for both. path changes only on a match.
bool ZDMalvarinBkg::tweak_path_on_list(std::string& path, const std::vector<std::string>& list,
                                       const std::string& file, int index, int& count)
{
    for (const std::string& dir : list)
    {
        if (dir.empty()) { continue; }
        if (count == index)
        {
            path = dir;
            if (!file.empty())
            {
                path += sys::FileOp::FILE_PORT_ESC;
                path += sys::FileOp::FILE_PORT_DELIM;
                path += file;
            }
            ++count;
            return true;
        }
        ++count;
    }
    return false;
}

// Preset folders come before search paths. With presets "" and A and search path B, index 0 gives
// A, 1 gives B, and 2 gives false, which ends the caller's search.
bool ZDMalvarinBkg::do_tweak_path(std::string& path, const int& index)
{
    // Taken first, because a match overwrites path.
    const std::string file  = sys::FileOp::extract_filename_port(path);
    int               count = 0;
    if (tweak_path_on_list(path, _preset_path_arr, file, index, count)) { return true; }
    // After a fruitless first list, index >= count holds for any index from 0 up, so this turns
    // away only negative ones.
    return index >= count && tweak_path_on_list(path, _search_path_arr, file, index, count);
}

// No pass or block may run meanwhile, as this replaces arrays that both threads use without a
// lock. The pass counter can keep its value because all fences measured against it are cleared.
// _pref_path stays too, so wiring the loader and the DSP side again rereads the user folder.
void ZDMalvarinBkg::restore()
{
    _proc_ptr = nullptr;
    _path_db.clear();
    std::vector<dsp::SplLoadObjInfo>(NBR_USE_INFOS).swap(_use_info_arr);
    for (auto& queued : _use_info_queued_arr) { queued.store(false, std::memory_order_relaxed); }
    _next_use_info = 0;
    _fence_arr.fill(KeyFence());
    _preset_path_arr.clear();
    _search_path_arr.clear();
    _spl_loader_ptr = nullptr;
    mppi::BkgContainer::restore();
}
