#pragma once

#include "dsp/osc/SplLoadObjInfo.h"
#include "mppi/core/iface/BkgContainer.h"
#include "presets/samples/DbPathSplChn.h"
#include "presets/samples/SplBkgInterface.h"
#include "presets/samples/SplStatus.h"

#include "basic/bkgload/BkgLoadMsg.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace dsp
{
class SplLoadMono;
}
class SampleLoadObj;
class SplBkgProcInterface;

// The plug-in's background part: runs the pushed background parts and one pass of the sample
// loader on each idle tick, relays the DSP side's load and dispose requests to the loader and
// its answers back, and keeps the sample folders and the sample ids.
//
// Threads: load, dispose and check_events run on the audio thread and touch only the
// description ring and loader port 0, of whose client side the audio thread is the one user.
// Everything else runs on the main thread.
class ZDMalvarinBkg : public mppi::BkgContainer, public SplBkgInterface
{
public:
    static constexpr int  NBR_USE_INFOS       = 64;
    static constexpr int  NBR_KEY_FENCES      = 128;
    static constexpr int  LOADER_PORT         = 0;
    static constexpr char SAMPLE_PATH_KEY_0[] = "sample_path";

    enum PresetDirLookup : int
    {
        PresetDirLookup_PRESET  = 0,  // folder of the bank file last loaded
        PresetDirLookup_FACTORY = 1,  // plug-in directory + "samples"
        PresetDirLookup_USER    = 2   // user sample folder
    };

    ZDMalvarinBkg();
    ~ZDMalvarinBkg() override                      = default;
    ZDMalvarinBkg(const ZDMalvarinBkg&)            = delete;
    ZDMalvarinBkg& operator=(const ZDMalvarinBkg&) = delete;

    void set_spl_loader(dsp::SplLoadMono& loader);  // [main]
    void restore();                                 // [main] no loader pass may run
    // A load asked for has not ended, or its answer is still on its way to the loader's client.
    // [main]
    bool is_loading() const noexcept;

    // dir in system form; also stored as "sample_path" under the pref path. [main]
    void set_user_defined_sample_dir(const char* dir_0);
    // The lookup folder of that index in system form, empty when there is none. [main]
    std::string get_lookup_sample_dir(int index) const;

    static SplStatus convert_state(basic::BkgLoadObjInterface::State state) noexcept;

    // Message handlers of check_events, by reply type. [audio]
    void process_msg_ack_use(const basic::BkgLoadMsgSvrUseAck& msg) noexcept;
    void process_msg_ack_state_obj(const basic::BkgLoadMsgSvrStateObj& msg) noexcept;
    void process_msg_svr_ready(const basic::BkgLoadMsgSvrReady& msg) noexcept;

    const std::string&              get_pref_path() const noexcept { return _pref_path; }
    const std::vector<std::string>& use_preset_path_list() const noexcept
    {
        return _preset_path_arr;
    }
    const std::vector<std::string>& use_search_path_list() const noexcept
    {
        return _search_path_arr;
    }
    const DbPathSplChn&        use_path_db() const noexcept { return _path_db; }
    const dsp::SplLoadObjInfo& use_use_info(int index) const noexcept
    {
        return _use_info_arr[size_t(index)];
    }

protected:
    // mppi::BkgInterface
    void do_process() override;  // [main]
    void do_set_dsp(mppi::DspInterface& dsp) override;

    // SplProcBkgInterface [audio]
    const dsp::SplLoadObjInfo* do_load(long id, const char* path_0, int chn) override;
    void                       do_dispose(long id) override;
    void                       do_check_events() override;
    void do_connect_bkg_to_proc_interface(SplBkgProcInterface& proc) override;  // [main]

    // SplGuiBkgInterface [main]
    void do_add_search_path(const char* path_0) override;
    void do_set_preset_path(int index, const char* path_0) override;
    long do_make_key(const char* path_0, int chn) override;
    void do_update_path(long id, const char* path_0, int chn) override;

    // SplPathTweakerInterface [main]
    bool do_tweak_path(std::string& path, const int& index) override;

private:
    using UseInfoQueuedArr = std::array<std::atomic<bool>, NBR_USE_INFOS>;

    // The loader frees an object in the pass that reads its release, while replies naming it
    // may still wait in the port's ring. A disposed key is therefore fenced: its replies are
    // dropped until the acknowledgement of a use sent after the release comes back, or until a
    // whole loader pass has run after the release and its replies were drained. [audio]
    struct KeyFence
    {
        long     _key          = 0;
        int      _nbr_acks_due = 0;  // uses pushed whose acknowledgement has not come back
        int      _nbr_acks_old = 0;  // of those, pushed before the last release
        uint64_t _pass_end     = 0;  // fenced until this many passes ended; 0: not fenced
        bool     _in_use_flag  = false;
    };

    KeyFence*   find_fence(long key) noexcept;
    KeyFence*   find_or_make_fence(long key) noexcept;
    bool        let_reply_through(long key, bool ack_flag) noexcept;
    void        lift_fences(uint64_t nbr_passes) noexcept;
    static void free_fence_if_idle(KeyFence& fence) noexcept;

    void                 check_user_defined_sample_dir();
    void                 read_user_defined_sample_dir();
    void                 store_user_defined_sample_dir(const char* dir_0);
    dsp::SplLoadObjInfo* allocate_new_use_info() noexcept;  // [audio]
    void                 report(long id, SplStatus status, SampleLoadObj* obj_ptr) noexcept;
    static bool          tweak_path_on_list(std::string& path, const std::vector<std::string>& list,
                                            const std::string& file, int index, int& count);

    SplBkgProcInterface*             _proc_ptr       = nullptr;
    dsp::SplLoadMono*                _spl_loader_ptr = nullptr;
    DbPathSplChn                     _path_db;
    std::vector<dsp::SplLoadObjInfo> _use_info_arr;
    int                              _next_use_info = 0;
    // A description whose use message waits in the loader's queue stays untouched until the
    // loader pass that reads the message is over: set by the audio thread after the push,
    // cleared by the main thread after that pass.
    UseInfoQueuedArr _use_info_queued_arr{};
    // Given back, and sent nowhere, when every description is still queued.
    dsp::SplLoadObjInfo                  _overflow_info;
    std::array<KeyFence, NBR_KEY_FENCES> _fence_arr;
    std::atomic<uint64_t>                _nbr_passes{0};    // loader passes ended
    std::vector<std::string>             _preset_path_arr;  // portable form; entries may be empty
    std::vector<std::string>             _search_path_arr;  // portable form, in order of addition
    std::string                          _pref_path;
};
