/*
 * Puts a plain table of functions in front of the plug-in's C++ classes, so that a host can drive
 * them with pointers, numbers and error codes. The host gets the table from get_entry_table, calls
 * load once to obtain the group, then create_instance for a process of one of its types. Controls,
 * chunks, the editor view, MIDI and rendering then work on that instance until destroy_instance,
 * and unload ends the group. The guard helper turns exceptions into an error code before they
 * reach the host. The loaded group is shared state, held in loaded_ptr.
 */
#include "rtas/HostEntry.h"

#include "rtas/CEffectType.h"
#include "rtas/CPlugInView.h"
#include "rtas/CProcess.h"
#include "rtas/CProcessGroup.h"
#include "rtas/HostWindow.h"
#include "pengui/win/WindowMachO.h"
#include "rtas/MacServices.h"
#include "sys/fnc.h"
#include "zel/util/LogMgr.h"
#include "zel/zdbg/LogCall.h"
#include "zel/zdbg/LogMgr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Handle the host holds between load and unload. It has no destructor of its own for the group:
// unload deletes group_ptr first and then this record.
struct RtasPlugIn
{
    CProcessGroupInterface* group_ptr  = nullptr;
    // Null when the group is no CEffectGroup; the type lookups then find nothing, and
    // get_group_info answers with an empty record.
    CEffectGroup*           effect_ptr = nullptr;  // the same object, when it is an effect group
    std::string             refusal_text;          // of the last refused instance
};

// Handle for one process with its view state. create_instance hands it out only after the process
// has initialized, so the entries use proc_ptr and rtas_ptr without testing them for null.
struct RtasInstance
{
    // Owned, though held as a raw pointer: destroy_instance deletes it. The next two pointers are
    // other faces of the same object, found by dynamic_cast, and must not be deleted.
    CEffectProcess*     proc_ptr = nullptr;
    CEffectProcessRTAS* rtas_ptr = nullptr;
    // Null for a process without the MIDI interface; deliver_midi tests for that.
    CEffectProcessMIDI* midi_ptr = nullptr;
    int32_t             nbr_in   = 0;
    int32_t             nbr_out  = 0;
    // The editor view the library took from the process, and the host window it is attached to.
    std::unique_ptr<CPlugInView> view_uptr;
    // These three are linked by raw pointers once a view is attached: port.window points at
    // window, and window.host_window_ptr at host_win. The process is given the address of port, so
    // the instance must stay where it is in memory while attached.
    pengui::HostWindow           host_win;
    OpaqueWindowPtr              window;
    OpaqueGrafPtr                port;
    // True from attach_view to detach_view; destroy_instance reads it to know whether the process
    // still has a port to give up.
    bool                         attached_flag = false;
};

namespace
{

using zel::zdbg::Debugger;

constexpr int MAX_CHANNELS = 2;

// The one group now loaded, or null. load refuses to run while it is set, unload accepts only this
// pointer, and get_chunk takes the manufacturer id from it because an instance keeps no link to
// its group.
RtasPlugIn* loaded_ptr = nullptr;

void copy_name(char (&dst)[64], const std::string& src) noexcept
{
    // Keeps one byte for the terminator: a name of 70 bytes is cut to 63 and the zero goes to
    // dst[63]; an empty name gives just the zero.
    const size_t len = std::min(src.size(), sizeof(dst) - 1);
    std::memcpy(dst, src.data(), len);
    dst[len] = '\0';
}

// Logging may itself fail: nothing of it reaches the host either. The audio thread logs through
// the lock-free record cache.
void log_failure(const char* entry_ptr, const char* what_ptr, bool audio_flag) noexcept
{
    try
    {
        if (audio_flag)
        {
            zel::zdbg::log_write_cache(Debugger::Level_ERROR, "rtas entry %1% : %2%", entry_ptr,
                                       what_ptr);
        }
        else
        {
            zel::zdbg::log_write(Debugger::Level_ERROR, "rtas entry %1% : %2%", entry_ptr,
                                 what_ptr);
        }
    }
    catch (...)
    {
    }
}

// Runs an entry's body and passes its result through unchanged. Any exception is logged and
// becomes ERR_EXCEPTION. It can be noexcept because the second handler takes whatever the first
// does not, and log_failure swallows its own failures. audio_flag selects the log path; render is
// the entry that sets it.
template <typename F> int32_t guard(const char* entry_ptr, bool audio_flag, F&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        log_failure(entry_ptr, e.what(), audio_flag);
    }
    catch (...)
    {
        log_failure(entry_ptr, "unknown exception", audio_flag);
    }
    return rtas::ERR_EXCEPTION;
}

int32_t set_time_source(RtasTimeSource fnc_ptr)
{
    sys::set_time_source(fnc_ptr);
    return rtas::NO_ERR;
}

// The MIDI object judges the tempo: its refusal comes back to the host as ERR_BAD_PARAM.
int32_t set_host_tempo(double bpm)
{
    return rtas::use_host_direct_midi().set_tempo(bpm) ? rtas::NO_ERR : rtas::ERR_BAD_PARAM;
}

// Version 0 declares that the host has no direct MIDI, a positive number that it has it in that
// version, and a negative number is refused before anything changes.
int32_t set_direct_midi_version(int32_t version)
{
    if (version < 0) { return rtas::ERR_BAD_PARAM; }
    rtas::set_host_has_direct_midi(version > 0);
    // The stored version is touched only for a positive number; with 0 the presence flag alone
    // changes.
    if (version > 0) { rtas::use_host_direct_midi().set_version(version); }
    return rtas::NO_ERR;
}

int32_t set_midi_log_in_fails(int32_t flag)
{
    rtas::set_midi_log_in_fails(flag != 0);
    return rtas::NO_ERR;
}

// Creates and initializes the group. The output is nulled before the work starts, so the host
// finds null there after any later failure.
int32_t load(RtasPlugIn** group_out)
{
    if (group_out == nullptr) { return rtas::ERR_BAD_PARAM; }
    *group_out = nullptr;
    return guard("load", false,
                 [&]() -> int32_t
                 {
                     // One group per load of the bundle.
                     if (loaded_ptr != nullptr) { return rtas::ERR_BAD_PARAM; }
                     // A null group ends the call with loaded_ptr still null, so the host may try
                     // load again.
                     CProcessGroupInterface* group_ptr = CProcessGroup::CreateProcessGroup();
                     if (group_ptr == nullptr) { return rtas::ERR_INIT_FAILED; }
                     // Holds the group until the handle takes it over: if one of the log managers,
                     // Initialize or the allocation below throws, the group is deleted and
                     // loaded_ptr stays null.
                     std::unique_ptr<CProcessGroupInterface> owned(group_ptr);
                     // The log exists before an audio thread may need it to report a failure.
                     zel::zdbg::LogMgr::use_instance();
                     // The second log manager is likewise created here on the loading thread.
                     zel::util::LogMgr::use_instance();
                     // Initialize comes before the handle is published, so no other entry can
                     // reach a group that is not initialized through it.
                     group_ptr->Initialize();
                     // The handle is allocated before owned gives up the group; the other way
                     // round, a failed allocation would leak the group.
                     auto plugin_ptr        = std::make_unique<RtasPlugIn>();
                     plugin_ptr->group_ptr  = owned.release();
                     // Uses the local group_ptr, which still points at the object after owned has
                     // released it. For another kind of group the cast gives null and load still
                     // succeeds.
                     plugin_ptr->effect_ptr = dynamic_cast<CEffectGroup*>(group_ptr);
                     loaded_ptr             = plugin_ptr.release();
                     *group_out             = loaded_ptr;
                     return rtas::NO_ERR;
                 });
}

// Ends the group and frees the handle. Only the pointer from the current load is accepted; a
// second unload finds loaded_ptr null and returns ERR_BAD_PARAM. Instances are not tracked here,
// so they are ended separately through destroy_instance.
int32_t unload(RtasPlugIn* plugin_ptr)
{
    if (plugin_ptr == nullptr || plugin_ptr != loaded_ptr) { return rtas::ERR_BAD_PARAM; }
    const int32_t ret = guard("unload", false,
                              [&]() -> int32_t
                              {
                                  // effect_ptr is the same object, so this one delete covers both
                                  // pointers.
                                  delete plugin_ptr->group_ptr;
                                  return rtas::NO_ERR;
                              });
    // Done outside the guard, so the handle is freed and a new load becomes possible even when the
    // group's deletion was reported as failed.
    delete plugin_ptr;
    loaded_ptr = nullptr;
    // Comes after the group is deleted and runs whatever the result in ret, so registered view
    // procedures do not outlast this load.
    CCustomView::ClearViewProcs();
    return ret;
}

// Fills the record with the group's name, maker, version and number of types. type_count tells the
// host how many types it can ask get_type_info about.
int32_t get_group_info(RtasPlugIn* plugin_ptr, RtasGroupInfo* info_ptr)
{
    if (plugin_ptr == nullptr || info_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    return guard("get_group_info", false,
                 [&]() -> int32_t
                 {
                     *info_ptr                 = RtasGroupInfo{};
                     const CEffectGroup* g_ptr = plugin_ptr->effect_ptr;
                     // Not an error: the host gets a record with its default values, so it sees a
                     // group that offers no types.
                     if (g_ptr == nullptr) { return rtas::NO_ERR; }
                     copy_name(info_ptr->name, CEffectGroup::first_name(g_ptr->GetPlugInNames()));
                     info_ptr->version = g_ptr->GetVersion();
                     copy_name(info_ptr->maker,
                               CEffectGroup::first_name(g_ptr->GetManufacturerNames()));
                     info_ptr->maker_id   = g_ptr->GetManufacturerID();
                     info_ptr->type_count = g_ptr->GetNumTypes();
                     return rtas::NO_ERR;
                 });
}

// Gives null for a null handle or a group without effects, and otherwise leaves the check of
// type_index to the group. get_type_info therefore needs no test of plugin_ptr itself.
const CEffectType* find_type(RtasPlugIn* plugin_ptr, int32_t type_index)
{
    if (plugin_ptr == nullptr || plugin_ptr->effect_ptr == nullptr) { return nullptr; }
    return plugin_ptr->effect_ptr->GetType(type_index);
}

int32_t get_type_info(RtasPlugIn* plugin_ptr, int32_t type_index, RtasTypeInfo* info_ptr)
{
    if (info_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    return guard("get_type_info", false,
                 [&]() -> int32_t
                 {
                     const CEffectType* t_ptr = find_type(plugin_ptr, type_index);
                     // Returns before the record is reset, so the host's record stays as it was
                     // when the type is unknown.
                     if (t_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
                     *info_ptr                     = RtasTypeInfo{};
                     info_ptr->type_id             = t_ptr->GetTypeID();
                     info_ptr->product_id          = t_ptr->GetProductID();
                     info_ptr->category            = t_ptr->GetCategory();
                     info_ptr->sample_rate_support = t_ptr->GetSampleRateSupport();
                     info_ptr->inputs              = t_ptr->GetNumInputs();
                     info_ptr->outputs             = t_ptr->GetNumOutputs();
                     copy_name(info_ptr->name, CEffectGroup::first_name(t_ptr->GetTypeNames()));
                     return rtas::NO_ERR;
                 });
}

// Builds a process of the chosen type and hands it over only when every step has succeeded.
// *inst_out is null after a failure. When the process itself declines during EffectInit, its error
// code is returned and its message is kept for get_refusal_text.
int32_t create_instance(RtasPlugIn* plugin_ptr, int32_t type_index, int32_t sample_rate,
                        const RtasHostCallbacks* cb_ptr, RtasInstance** inst_out)
{
    if (inst_out == nullptr) { return rtas::ERR_BAD_PARAM; }
    *inst_out = nullptr;
    if (sample_rate <= 0) { return rtas::ERR_BAD_PARAM; }
    return guard("create_instance", false,
                 [&]() -> int32_t
                 {
                     // Looked up directly because find_type returns a const type, while the
                     // process is created from and linked to one that is not const.
                     CEffectType* t_ptr =
                         (plugin_ptr != nullptr && plugin_ptr->effect_ptr != nullptr)
                             ? plugin_ptr->effect_ptr->GetType(type_index)
                             : nullptr;
                     if (t_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
                     // Cleared once the type is known, so an older message cannot be taken for the
                     // outcome of this attempt. A call with an unknown type leaves the older
                     // message in place.
                     plugin_ptr->refusal_text.clear();
                     const int32_t nbr_in  = t_ptr->GetNumInputs();
                     const int32_t nbr_out = t_ptr->GetNumOutputs();
                     // A type with no input or no output is turned away before a process is made
                     // for it.
                     if (nbr_in < 1 || nbr_out < 1) { return rtas::ERR_BAD_PARAM; }
                     // Owns the process until the release below, so each early return and any
                     // exception deletes it.
                     std::unique_ptr<CEffectProcess> proc(t_ptr->CreateProcess());
                     if (!proc) { return rtas::ERR_INIT_FAILED; }
                     auto inst_ptr      = std::make_unique<RtasInstance>();
                     inst_ptr->rtas_ptr = dynamic_cast<CEffectProcessRTAS*>(proc.get());
                     inst_ptr->midi_ptr = dynamic_cast<CEffectProcessMIDI*>(proc.get());
                     inst_ptr->nbr_in   = nbr_in;
                     inst_ptr->nbr_out  = nbr_out;
                     if (inst_ptr->rtas_ptr == nullptr)
                     {
                         return rtas::ERR_INIT_FAILED;
                     }  // cannot render
                     // Type, sample rate and host callbacks are all set before EffectInit, so the
                     // process can already rely on them while it initializes.
                     proc->SetProcessType(t_ptr);
                     proc->SetSampleRate(sample_rate);
                     proc->SetHostCallbacks(cb_ptr);
                     proc->EffectInit();
                     if (proc->GetEffectInitError() != rtas::NO_ERR)
                     {
                         // The text must be copied now: returning destroys the process, and its
                         // text with it.
                         plugin_ptr->refusal_text = proc->GetEffectInitText();
                         return proc->GetEffectInitError();
                     }
                     // From here on the instance owns the process, and nothing that follows can
                     // fail, so the two releases leave no gap in ownership.
                     inst_ptr->proc_ptr = proc.release();
                     *inst_out          = inst_ptr.release();
                     return rtas::NO_ERR;
                 });
}

// Ends the process and its view, then frees the instance. The order inside matters, because the
// process, the view and the port refer to one another.
int32_t destroy_instance(RtasInstance* inst_ptr)
{
    if (inst_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    const int32_t ret = guard("destroy_instance", false,
                              [&]() -> int32_t
                              {
                                  // The process lets go of the port while both still exist; the
                                  // port is a member of the instance and disappears with it.
                                  if (inst_ptr->attached_flag) { inst_ptr->proc_ptr->SetViewPort(nullptr); }
                                  delete inst_ptr->proc_ptr;
                                  // The view goes after the process that made it. Resetting it
                                  // here rather than leaving it to the delete below keeps an
                                  // exception from it within the guard.
                                  inst_ptr->view_uptr.reset();
                                  return rtas::NO_ERR;
                              });
    // Runs even when the guard reports a failure, so the handle is invalid after this call
    // whatever it returns.
    delete inst_ptr;
    return ret;
}

int32_t get_control_count(RtasInstance* inst_ptr, int32_t* count_ptr)
{
    if (inst_ptr == nullptr || count_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    *count_ptr = inst_ptr->proc_ptr->GetNumControls();
    return rtas::NO_ERR;
}

// Describes one control. The process decides whether index exists; if not, the record is left
// untouched and ERR_BAD_PARAM comes back.
int32_t get_control_info(RtasInstance* inst_ptr, int32_t index, RtasControlInfo* info_ptr)
{
    if (inst_ptr == nullptr || info_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    return guard("get_control_info", false,
                 [&]() -> int32_t
                 {
                     const CPluginControl* c_ptr = inst_ptr->proc_ptr->GetControl(index);
                     if (c_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
                     *info_ptr            = RtasControlInfo{};
                     // The class of the control tells continuous from discrete. A discrete control
                     // has no continuous value, so value_continuous repeats its integer: 3 is
                     // reported as 3.0.
                     const auto* cont_ptr = dynamic_cast<const CPluginControl_Continuous*>(c_ptr);
                     info_ptr->continuous = (cont_ptr != nullptr) ? 1 : 0;
                     info_ptr->master_bypass =
                         (index == inst_ptr->proc_ptr->GetMasterBypassControlIndex());
                     info_ptr->id               = c_ptr->GetID();
                     info_ptr->value            = c_ptr->GetValue();
                     info_ptr->value_continuous = (cont_ptr != nullptr) ? cont_ptr->GetContinuous()
                                                                        : double(c_ptr->GetValue());
                     copy_name(info_ptr->name, c_ptr->GetName());
                     return rtas::NO_ERR;
                 });
}

// The count is the limit for get_chunk_info, whose positions run from 0 to count - 1.
int32_t get_chunk_count(RtasInstance* inst_ptr, int32_t* count_ptr)
{
    if (inst_ptr == nullptr || count_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    *count_ptr = int32_t(inst_ptr->proc_ptr->GetChunkList().size());
    return rtas::NO_ERR;
}

int32_t get_chunk_info(RtasInstance* inst_ptr, int32_t pos, RtasChunkInfo* info_ptr)
{
    if (inst_ptr == nullptr || info_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    const auto& list = inst_ptr->proc_ptr->GetChunkList();
    // The sign is tested first, since a negative position turned into size_t would become a huge
    // number.
    if (pos < 0 || size_t(pos) >= list.size()) { return rtas::ERR_BAD_PARAM; }
    *info_ptr    = RtasChunkInfo{};
    info_ptr->id = list[size_t(pos)].id;
    copy_name(info_ptr->name, list[size_t(pos)].name);
    return rtas::NO_ERR;
}

// Tells the host how large a buffer get_chunk needs. The size includes the header, and *size_ptr
// stays 0 unless the call succeeds.
int32_t get_chunk_size(RtasInstance* inst_ptr, uint32_t chunk_id, int32_t* size_ptr)
{
    if (inst_ptr == nullptr || size_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    *size_ptr = 0;
    return guard("get_chunk_size", false,
                 [&]() -> int32_t
                 {
                     int32_t               size = 0;
                     const ComponentResult ret  = inst_ptr->proc_ptr->GetChunkSize(chunk_id, &size);
                     if (ret != rtas::NO_ERR) { return ret; }
                     // A record cannot be smaller than its own header, so a smaller answer counts
                     // as a failure.
                     if (size < rtas::CHUNK_HEADER_SIZE) { return rtas::ERR_BAD_PARAM; }
                     *size_ptr = size;
                     return rtas::NO_ERR;
                 });
}

// Has the process write its record into a private buffer, checks the result and then copies it
// out. The host's buffer is written only on success, so after an error it holds what it held
// before.
int32_t get_chunk(RtasInstance* inst_ptr, uint32_t chunk_id, void* buf_ptr, int32_t buf_size)
{
    if (inst_ptr == nullptr || buf_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    return guard(
        "get_chunk", false,
        [&]() -> int32_t
        {
            // The process may write as much as it announced: the record is as large as that, and
            // the host gets it only when it has room for it.
            int32_t         size = 0;
            ComponentResult ret  = inst_ptr->proc_ptr->GetChunkSize(chunk_id, &size);
            if (ret != rtas::NO_ERR) { return ret; }
            // A host buffer smaller than the announced size is refused before the process writes
            // anything.
            if (size < rtas::CHUNK_HEADER_SIZE || size > buf_size) { return rtas::ERR_BAD_PARAM; }
            // Rounds up to whole words: a size of 101 gives (101 + 3) / 4 = 26 words, or 104
            // bytes. The zero fill also gives defined values to fields and bytes the process
            // leaves alone.
            std::vector<int32_t> rec_buf((size_t(size) + 3) / 4, 0);  // aligned like the record
            auto*                rec_ptr = reinterpret_cast<SFicPlugInChunk*>(rec_buf.data());
            // The header is filled in before GetChunk, so the process finds the size, id and names
            // there and may change them.
            rec_ptr->fSize               = size;
            rec_ptr->fVersion            = 1;
            rec_ptr->fChunkID            = chunk_id;
            if (const CEffectType* t_ptr = inst_ptr->proc_ptr->GetProcessType())
            {
                rec_ptr->fProductID = t_ptr->GetProductID();
                rec_ptr->fTypeID    = t_ptr->GetTypeID();
            }
            if (loaded_ptr != nullptr && loaded_ptr->effect_ptr != nullptr)
            {
                rec_ptr->fManufacturerID = loaded_ptr->effect_ptr->GetManufacturerID();
            }
            for (const auto& decl : inst_ptr->proc_ptr->GetChunkList())
            {
                if (decl.id == chunk_id)
                {
                    // strncpy writes no terminator when the name is too long; the last byte is
                    // left out of the copy and is still zero from the buffer's fill.
                    std::strncpy(rec_ptr->fName, decl.name.c_str(), sizeof(rec_ptr->fName) - 1);
                }
            }
            ret = inst_ptr->proc_ptr->GetChunk(chunk_id, rec_ptr);
            if (ret != rtas::NO_ERR) { return ret; }
            // The process may shrink the record but not enlarge it. With 101 bytes announced, a
            // final fSize of 80 is accepted if the header fits in it, and 120 is refused, as
            // copying it would read past the data.
            if (rec_ptr->fSize < rtas::CHUNK_HEADER_SIZE || rec_ptr->fSize > size)
            {
                return rtas::ERR_BAD_PARAM;  // a size field the bytes do not back
            }
            // Copies the final size, not the announced one; the host learns it from the record's
            // fSize field.
            std::memcpy(buf_ptr, rec_buf.data(), size_t(rec_ptr->fSize));
            return rtas::NO_ERR;
        });
}

// Passes a saved record to the process. The size given by the host must agree with the size in the
// record, and the process works on a copy, so the host's bytes stay unchanged.
int32_t set_chunk(RtasInstance* inst_ptr, uint32_t chunk_id, const void* rec_ptr, int32_t size)
{
    if (inst_ptr == nullptr || rec_ptr == nullptr || size < rtas::CHUNK_HEADER_SIZE)
    {
        return rtas::ERR_BAD_PARAM;
    }
    int32_t size_field = 0;
    // The record begins with its size. memcpy reads it without asking for any alignment of the
    // host's pointer.
    std::memcpy(&size_field, rec_ptr, sizeof(size_field));
    if (size_field != size) { return rtas::ERR_BAD_PARAM; }
    return guard("set_chunk", false,
                 [&]() -> int32_t
                 {
                     // One spare word, so that a process reading its payload as words stays inside
                     // the copy.
                     std::vector<int32_t> rec_buf((size_t(size) + 3) / 4 + 1, 0);
                     // For a record of 101 bytes the copy has 27 words, 108 bytes, and the 7 bytes
                     // after the data are zero.
                     std::memcpy(rec_buf.data(), rec_ptr, size_t(size));
                     CEffectProcess& proc = *inst_ptr->proc_ptr;
                     // The answer is dropped on purpose: it clears a refusal left from earlier, so
                     // that the flag read after SetChunk speaks of this record alone.
                     proc.TakeChunkRefused();
                     const ComponentResult ret = proc.SetChunk(
                         chunk_id, reinterpret_cast<SFicPlugInChunk*>(rec_buf.data()));
                     // The process answers success either way; a host must still know.
                     const bool refused_flag = proc.TakeChunkRefused();
                     // An error from SetChunk itself takes precedence; ERR_CHUNK_REFUSED replaces
                     // only a reported success.
                     return (ret == rtas::NO_ERR && refused_flag) ? rtas::ERR_CHUNK_REFUSED : ret;
                 });
}

// Needs no instance, since it runs the current event loop. The result of pump goes to the host as
// the return value.
int32_t pump_event_loop()
{
    return guard("pump_event_loop", false,
                 []() -> int32_t { return GetCurrentEventLoop()->pump(); });
}

// Gives the process its turn for idle work; it does so for one instance only, so a host with
// several calls it for each.
int32_t idle(RtasInstance* inst_ptr)
{
    if (inst_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    return guard("idle", false,
                 [&]() -> int32_t
                 {
                     inst_ptr->proc_ptr->DoTokenIdle();
                     return rtas::NO_ERR;
                 });
}

// Connects the editor to a host window and reports the view's size. The view is created on the
// first attach and kept through detach_view, so a later attach finds the same object.
int32_t attach_view(RtasInstance* inst_ptr, const RtasViewPort* port_ptr, int32_t* width_ptr,
                    int32_t* height_ptr)
{
    if (inst_ptr == nullptr || port_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    return guard("attach_view", false,
                 [&]() -> int32_t
                 {
                     if (!inst_ptr->view_uptr)
                     {
                         inst_ptr->view_uptr.reset(inst_ptr->proc_ptr->CreateCPlugInView());
                     }
                     auto* view_ptr = dynamic_cast<CNoResourceView*>(inst_ptr->view_uptr.get());
                     // Covers both a process that gives no view and a view of another class, which
                     // has no size to report here.
                     if (view_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
                     // The size is reported before the port is examined, so a host may pass an
                     // empty port and learn the size from the same call.
                     if (width_ptr != nullptr) { *width_ptr = int32_t(view_ptr->GetWidth()); }
                     if (height_ptr != nullptr) { *height_ptr = int32_t(view_ptr->GetHeight()); }
                     RtasViewPort p = *port_ptr;
                     // An empty or inverted port takes the view's own size from its top left
                     // corner. For left 10, top 20 and a view of 600 by 400, right becomes 610 and
                     // bottom 420. Both edges are replaced even if only one was wrong.
                     if (p.right <= p.left || p.bottom <= p.top)
                     {
                         p.right  = p.left + int32_t(view_ptr->GetWidth());
                         p.bottom = p.top + int32_t(view_ptr->GetHeight());
                     }
                     // From here port_ptr means the corrected copy. The copy lives only inside
                     // this body, so its values are stored in the instance rather than its
                     // address.
                     port_ptr = &p;
                     inst_ptr->host_win.global_bounds = pengui::Rect(
                         port_ptr->left, port_ptr->top, port_ptr->right, port_ptr->bottom);
                     inst_ptr->host_win.native_id     = port_ptr->native_window;
                     inst_ptr->window.host_window_ptr = &inst_ptr->host_win;
                     // The view draws from the port's origin.
                     inst_ptr->port.bounds = Rect{0, 0, int16_t(port_ptr->bottom - port_ptr->top),
                                                  int16_t(port_ptr->right - port_ptr->left)};
                     inst_ptr->port.window = &inst_ptr->window;
                     // Called last, when port, window and host window are linked, because the
                     // process may follow these pointers at once.
                     inst_ptr->proc_ptr->SetViewPort(&inst_ptr->port);
                     inst_ptr->attached_flag = true;
                     return rtas::NO_ERR;
                 });
}

// Translates the host's event record into a platform event and sends it to the instance's window.
// The return value tells whether it could be sent; what the view's handlers answered is in
// *status_ptr.
int32_t send_view_event(RtasInstance* inst_ptr, const RtasViewEvent* evt_ptr, int32_t* status_ptr)
{
    if (inst_ptr == nullptr || evt_ptr == nullptr || status_ptr == nullptr)
    {
        return rtas::ERR_BAD_PARAM;
    }
    return guard("send_view_event", false,
                 [&]() -> int32_t
                 {
                     // Lives on the stack, so it is valid only until SendEventToEventTarget
                     // returns.
                     OpaqueEventRef         evt;
                     pengui::PlatformEvent& ev = evt.platform_event;
                     ev.ev_class               = evt_ptr->ev_class;
                     ev.kind                   = evt_ptr->kind;
                     ev.x                      = evt_ptr->x;
                     ev.y                      = evt_ptr->y;
                     ev.modifiers              = evt_ptr->modifiers;
                     ev.button                 = uint16_t(evt_ptr->button);
                     ev.click_count            = uint32_t(evt_ptr->click_count);
                     ev.wheel_axis             = uint16_t(evt_ptr->wheel_axis);
                     ev.wheel_delta            = evt_ptr->wheel_delta;
                     ev.character              = char(evt_ptr->character);
                     ev.key_code               = evt_ptr->key_code;
                     *status_ptr = SendEventToEventTarget(&evt, &inst_ptr->window.target);
                     return rtas::NO_ERR;
                 });
}

int32_t detach_view(RtasInstance* inst_ptr)
{
    if (inst_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    return guard("detach_view", false,
                 [&]() -> int32_t
                 {
                     // The view object itself is kept for the next attach_view. Clearing the flag
                     // spares destroy_instance a second release of the port.
                     inst_ptr->proc_ptr->SetViewPort(nullptr);
                     inst_ptr->attached_flag = false;
                     return rtas::NO_ERR;
                 });
}

// Sets a control from a host value and passes it on to the algorithm. Infinities and NaN are
// refused first: NaN would fail both range comparisons below and reach the integer cast.
int32_t set_control(RtasInstance* inst_ptr, int32_t index, double value)
{
    if (inst_ptr == nullptr || !std::isfinite(value)) { return rtas::ERR_BAD_PARAM; }
    return guard("set_control", false,
                 [&]() -> int32_t
                 {
                     CPluginControl* c_ptr = inst_ptr->proc_ptr->GetControl(index);
                     if (c_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
                     if (const auto* cont_ptr =
                             dynamic_cast<const CPluginControl_Continuous*>(c_ptr))
                     {
                         // The control's own conversion turns the host's value into its integer
                         // scale.
                         c_ptr->SetValue(cont_ptr->ConvertContinuousToControl(value));
                     }
                     else
                     {
                         // Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. Values outside
                         // the integer range are held at its ends, so 3e9 becomes INT32_MAX;
                         // casting it directly would be undefined.
                         const double v = std::round(value);
                         c_ptr->SetValue(v <= double(INT32_MIN)
                                             ? INT32_MIN
                                             : (v >= double(INT32_MAX) ? INT32_MAX : int32_t(v)));
                     }
                     if (index == inst_ptr->proc_ptr->GetMasterBypassControlIndex())
                     {
                         // Reads the value back from the control, so the bypass state follows what
                         // the control actually holds.
                         inst_ptr->rtas_ptr->SetBypassed(c_ptr->GetValue() != 0);
                     }
                     // Must follow SetValue, since only the index is passed and the process takes
                     // the value from the control.
                     inst_ptr->proc_ptr->UpdateControlValueInAlgorithm(index);
                     return rtas::NO_ERR;
                 });
}

// Writes zeros to the output channels. Null channels are skipped, and a count of 0 writes nothing.
void clear_outputs(const RtasInstance& inst, float* const* out_arr, int32_t nbr_spl) noexcept
{
    for (int32_t c = 0; c < inst.nbr_out; ++c)
    {
        if (out_arr[c] != nullptr) { std::memset(out_arr[c], 0, sizeof(float) * size_t(nbr_spl)); }
    }
}

// Renders one block on the audio thread. A null channel or a negative length returns ERR_BAD_PARAM
// before the process runs and leaves the outputs as they were; a block of 0 samples is allowed.
int32_t render(RtasInstance* inst_ptr, float* const* in_arr, float* const* out_arr, int32_t nbr_spl)
{
    if (inst_ptr == nullptr || in_arr == nullptr || out_arr == nullptr || nbr_spl < 0)
    {
        return rtas::ERR_BAD_PARAM;
    }
    float* in_buf[MAX_CHANNELS]  = {};
    float* out_buf[MAX_CHANNELS] = {};
    for (int32_t c = 0; c < inst_ptr->nbr_in; ++c)
    {
        if (in_arr[c] == nullptr) { return rtas::ERR_BAD_PARAM; }
        in_buf[c] = in_arr[c];
    }
    for (int32_t c = 0; c < inst_ptr->nbr_out; ++c)
    {
        if (out_arr[c] == nullptr) { return rtas::ERR_BAD_PARAM; }
        out_buf[c] = out_arr[c];
    }
    // The true flag sends a failure through the record cache, so that the audio thread does not
    // wait on the log.
    const int32_t ret = guard("render", true,
                              [&]() -> int32_t
                              {
                                  inst_ptr->rtas_ptr->RenderAudio(in_buf, out_buf, nbr_spl);
                                  return rtas::NO_ERR;
                              });
    if (ret != rtas::NO_ERR) { clear_outputs(*inst_ptr, out_arr, nbr_spl); }  // silence, not junk
    return ret;
}

int32_t deliver_midi(RtasInstance* inst_ptr, const DirectMidiPacket* packet_ptr)
{
    // The length is checked first because the receiver would read that many bytes from the packet.
    if (inst_ptr == nullptr || packet_ptr == nullptr ||
        packet_ptr->mLength > DirectMidiPacket::MAX_BYTES)
    {
        return rtas::ERR_BAD_PARAM;
    }
    // The packet is dropped and success returned, so a host can send MIDI to every instance
    // without asking which ones use it.
    if (inst_ptr->midi_ptr == nullptr) { return rtas::NO_ERR; }  // a process without MIDI
    return guard("deliver_midi", false,
                 [&]() -> int32_t
                 {
                     inst_ptr->midi_ptr->GetMIDIWorld()->Deliver(*packet_ptr);
                     return rtas::NO_ERR;
                 });
}

// Writes the text for a control value. len counts the terminator, so a buffer of 1 byte can hold
// only the empty string, and the result of the process is passed through.
int32_t map_control_value(RtasInstance* inst_ptr, int32_t index, int32_t value, char* txt_0,
                          int32_t len)
{
    if (inst_ptr == nullptr || txt_0 == nullptr || len < 1) { return rtas::ERR_BAD_PARAM; }
    return guard("map_control_value", false,
                 [&]() -> int32_t
                 {
                     // Gives the host an empty string if the process writes nothing.
                     txt_0[0] = '\0';
                     const int32_t ret =
                         inst_ptr->proc_ptr->MapControlValToString(index, value, txt_0, len);
                     txt_0[len - 1] = '\0';  // whatever the process left there
                     return ret;
                 });
}

int32_t choose_control(RtasInstance* inst_ptr, int32_t h, int32_t v, int32_t* index_ptr)
{
    if (inst_ptr == nullptr || index_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    *index_ptr = 0;
    // Point holds 16-bit coordinates; without this test 40000 would wrap to -25536 and pick a
    // control somewhere else.
    if (h < SHRT_MIN || h > SHRT_MAX || v < SHRT_MIN || v > SHRT_MAX)
    {
        return rtas::ERR_BAD_PARAM;
    }
    return guard("choose_control", false,
                 [&]() -> int32_t
                 {
                     // The vertical coordinate comes first in Point, the reverse of this
                     // function's parameters.
                     const Point pt{short(v), short(h)};
                     return inst_ptr->proc_ptr->ChooseControl(pt, index_ptr);
                 });
}

int32_t set_control_highlight(RtasInstance* inst_ptr, int32_t index, int32_t highlighted,
                              int32_t colour)
{
    if (inst_ptr == nullptr || colour < SHRT_MIN || colour > SHRT_MAX)
    {
        return rtas::ERR_BAD_PARAM;
    }
    return guard("set_control_highlight", false,
                 [&]() -> int32_t
                 {
                     // Any nonzero flag becomes 1 before it is narrowed; a plain cast of 65536 to
                     // short would give 0 and lose the highlight.
                     return inst_ptr->proc_ptr->SetControlHighliteInfo(
                         index, short(highlighted != 0), short(colour));
                 });
}

// Copies the message of the last refused create_instance, or an empty string if there is none. It
// is cut to fit: with len 8, a text of 20 bytes gives 7 bytes and the terminator.
int32_t get_refusal_text(RtasPlugIn* plugin_ptr, char* txt_0, int32_t len)
{
    if (plugin_ptr == nullptr || txt_0 == nullptr || len < 1) { return rtas::ERR_BAD_PARAM; }
    return guard("get_refusal_text", false,
                 [&]() -> int32_t
                 {
                     const std::string& text = plugin_ptr->refusal_text;
                     const size_t       n    = std::min(text.size(), size_t(len) - 1);
                     std::memcpy(txt_0, text.data(), n);
                     txt_0[n] = '\0';
                     return rtas::NO_ERR;
                 });
}

// Lists the samples the process could not find. *count_ptr receives the total, not the number
// written: with 5 missing and max 3, three records are filled and the count is 5. A host may pass
// max 0 and a null array to get the count alone.
int32_t get_missing_samples(RtasInstance* inst_ptr, RtasSampleInfo* arr_ptr, int32_t max,
                            int32_t* count_ptr)
{
    if (inst_ptr == nullptr || count_ptr == nullptr || max < 0 || (max > 0 && arr_ptr == nullptr))
    {
        return rtas::ERR_BAD_PARAM;
    }
    *count_ptr = 0;
    return guard("get_missing_samples", false,
                 [&]() -> int32_t
                 {
                     std::vector<CProcess::MissingSample> list;
                     const ComponentResult ret = inst_ptr->proc_ptr->GetMissingSamples(list);
                     if (ret != rtas::NO_ERR) { return ret; }
                     // Keeps the total within the int32_t the host receives.
                     const size_t nbr = std::min(list.size(), size_t(INT32_MAX));
                     for (size_t i = 0; i < std::min(nbr, size_t(max)); ++i)
                     {
                         RtasSampleInfo& info = arr_ptr[i];
                         info                 = RtasSampleInfo{};
                         // Negative oscillator numbers are reported as 0.
                         info.oscillator      = std::max(list[i].oscillator, 0);
                         // Leaves the last byte of the name free; the record was reset just
                         // before, so the terminator is already there.
                         const size_t n = std::min(list[i].name.size(), sizeof(info.name) - 1);
                         std::memcpy(info.name, list[i].name.data(), n);
                     }
                     *count_ptr = int32_t(nbr);
                     return rtas::NO_ERR;
                 });
}

// Reports 1 while samples are loading and 0 otherwise. A failed query also leaves 0, so the return
// value has to be checked first.
int32_t get_samples_loading(RtasInstance* inst_ptr, int32_t* loading_ptr)
{
    if (inst_ptr == nullptr || loading_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    *loading_ptr = 0;
    return guard("get_samples_loading", false,
                 [&]() -> int32_t
                 {
                     bool                  loading_flag = false;
                     const ComponentResult ret =
                         inst_ptr->proc_ptr->GetSamplesLoading(loading_flag);
                     if (ret != rtas::NO_ERR) { return ret; }
                     *loading_ptr = loading_flag ? 1 : 0;
                     return rtas::NO_ERR;
                 });
}

// The order of the values must match the fields of RtasEntryTable, since they are assigned by
// position. The size lets a host compare the layout with its own. The first four functions have no
// guard inside, so the lambdas add one.
const RtasEntryTable entry_table = {
    RTAS_HOST_API_VERSION,
    uint32_t(sizeof(RtasEntryTable)),
    [](RtasTimeSource f) noexcept
    { return guard("set_time_source", false, [&] { return set_time_source(f); }); },
    [](double bpm) noexcept
    { return guard("set_host_tempo", false, [&] { return set_host_tempo(bpm); }); },
    [](int32_t v) noexcept
    { return guard("set_direct_midi_version", false, [&] { return set_direct_midi_version(v); }); },
    [](int32_t f) noexcept
    { return guard("set_midi_log_in_fails", false, [&] { return set_midi_log_in_fails(f); }); },
    load,
    unload,
    get_group_info,
    get_type_info,
    create_instance,
    destroy_instance,
    get_control_count,
    get_control_info,
    get_chunk_count,
    get_chunk_info,
    get_chunk_size,
    get_chunk,
    set_chunk,
    pump_event_loop,
    idle,
    set_control,
    render,
    deliver_midi,
    map_control_value,
    choose_control,
    set_control_highlight,
    attach_view,
    send_view_event,
    detach_view,
    get_refusal_text,
    get_missing_samples,
    get_samples_loading,
};

}  // namespace

// Starting point for the host. The version must match exactly, otherwise it gets null and nothing
// has been changed. The bundle identifier is stored before the table is handed out, and a failure
// there also gives null.
const RtasEntryTable* rtas::get_entry_table(uint32_t    host_api_version,
                                            const char* bundle_id_ptr) noexcept
{
    if (host_api_version != RTAS_HOST_API_VERSION) { return nullptr; }
    try
    {
        rtas::set_bundle_identifier(bundle_id_ptr);
    }
    catch (...)
    {
        return nullptr;
    }
    // The table is static, so the host may keep the pointer while the library stays loaded and
    // must not free it.
    return &entry_table;
}

// Lends out the process behind a handle. The instance remains its owner, so the pointer is valid
// only until destroy_instance.
CEffectProcess* rtas::get_process(RtasInstance* inst_ptr) noexcept
{
    return (inst_ptr != nullptr) ? inst_ptr->proc_ptr : nullptr;
}
