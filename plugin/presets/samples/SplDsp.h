#pragma once

#include "basic/LockFreeRingFifo.h"
#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleFailureLog.h"
#include "presets/samples/SplDspInterface.h"
#include "presets/samples/SplProcGuiInterface.h"
#include "presets/samples/SplStatus.h"

#include <array>
#include <atomic>

namespace dsp
{
class SplLoadMono;
}
class SampleBanker;
class SampleLoadObj;
class SplDspOwnerInterface;

// The DSP side of sample loading: keeps the samples it asked the background part for, with their
// load states and loaded objects, installs loaded samples into both oscillators of every voice
// slot, and reports every change to the editor.
//
// Threads: the editor's requests (and program changes made on the main thread) arrive through
// two single-producer rings and the rescan-all flag; the main thread is their one producer.
// Everything else runs on the audio thread, which never waits or allocates here. Wiring and
// restore happen while no block runs.
class SplDsp : public SplDspInterface
{
public:
    static constexpr int  NBR_SAMPLES = 64;  // entries of the sample table
    static constexpr int  NBR_OSC     = 2;
    static constexpr long RING_SIZE   = 64;  // slots per ring; one always stays free
    static constexpr long PATH_SIZE   = dsp::SplLoadObjInfo::PATH_SIZE;

    // One oscillator request, copied by value through the request ring.
    struct LoadRequest
    {
        int  _osc               = 0;
        long _id                = 0;
        char _path_0[PATH_SIZE] = {};  // portable form; empty: the oscillator plays nothing
    };

    SplDsp(SplDspOwnerInterface& dsp, SampleBanker& banker);
    ~SplDsp() override               = default;
    SplDsp(const SplDsp&)            = delete;
    SplDsp& operator=(const SplDsp&) = delete;

    void              set_spl_loader(dsp::SplLoadMono& loader) noexcept;  // [main]
    dsp::SplLoadMono* get_spl_loader() const noexcept { return _spl_loader_ptr; }
    // Back to the constructed state, except that waiting requests stay queued. [main]
    void restore() noexcept;

    // Once per block, before any audio: background replies, rescans, oscillator requests. Does
    // nothing while no background part is connected, so waiting requests keep. [audio]
    void check_events() noexcept;

    // Helpers of the sample banker. [audio]
    void sb_set_osc(int osc, long id) noexcept;
    void sb_release_osc(int osc) noexcept;
    // The description kept in the table, valid while the sample's entry is in use; null when the
    // table is full and the load was refused.
    const dsp::SplLoadObjInfo* sb_load_sample(long id, int chn, const char* path_0) noexcept;
    void                       sb_release_sample(long id) noexcept;
    const char*                sb_get_osc_sample_name(int osc) const noexcept;
    SplProcGuiInterface*       sb_use_proc_gui() const noexcept
    {
        return _gui_ptr.load(std::memory_order_acquire);
    }

    // What the main thread last asked the oscillator to play: false when it never asked since
    // construction or restore; otherwise path_0 is empty for no sample. [main]
    bool get_requested_sample(int osc, long& id, const char*& path_0) const noexcept;

    // State as the audio thread sees it. [audio]
    SplStatus get_sample_status(long id) const noexcept;  // INVALID when the table lacks the id
    int       get_nbr_samples() const noexcept;           // entries in use
    bool      is_osc_set(int osc) const noexcept;
    long      get_osc_id(int osc) const noexcept;
    // RMS of a loaded sample (SampleLoadObj::get_rms); negative while the id is not AVAILABLE.
    float get_sample_rms(long id) const noexcept;
    // The level its auto-gain follows (SampleLoadObj::get_env); negative while not AVAILABLE.
    float get_sample_env(long id) const noexcept;
    bool  is_rescan_all_pending() const noexcept
    {
        return _rescan_all_flag.load(std::memory_order_relaxed);
    }
    // Requests of the main thread that no block has taken yet. [main]
    bool has_waiting_requests() const noexcept
    {
        return !_request_ring.is_empty() || !_rescan_ring.is_empty() || is_rescan_all_pending();
    }

    // Logs each sample an oscillator plays that failed to load. Once per block that renders
    // frames, after check_events. [audio]
    void note_failed_osc_samples() noexcept;
    // Emptied by restore. [any]
    const SampleFailureLog& use_failure_log() const noexcept { return _failure_log; }

protected:
    // SplBkgProcInterface [audio]
    void do_report_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr) override;
    void do_connect_proc_to_bkg_interface(SplProcBkgInterface& bkg) override;  // [main]

    // SplGuiProcInterface [main]
    void do_rescan_sample(long id) override;
    void do_rescan_all_bad_samples() override;
    void do_set_sample(int osc, long id, const char* path_0) override;
    void do_connect_proc_to_gui_interface(SplProcGuiInterface& gui) override;

private:
    struct SplEntry
    {
        bool _in_use_flag = false;
        // Own copy of what was sent to the loader: the background part reuses its descriptions.
        dsp::SplLoadObjInfo _info;
        SplStatus           _status  = SplStatus_MISSING;
        SampleLoadObj*      _obj_ptr = nullptr;  // owned by the loader; set while AVAILABLE
    };

    struct OscEntry
    {
        long _id       = 0;
        bool _set_flag = false;
    };

    static bool is_osc(int osc) noexcept { return osc >= 0 && osc < NBR_OSC; }

    SplEntry*            find_entry(long id) noexcept;
    const SplEntry*      find_entry(long id) const noexcept;
    const SampleLoadObj* find_available(long id) const noexcept;  // nullptr unless AVAILABLE
    void      store_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr) noexcept;
    SplEntry* allocate_if_missing(const dsp::SplLoadObjInfo& info) noexcept;
    void report_sample_status_to_osc(long id, SplStatus status, SampleLoadObj* obj_ptr) noexcept;
    void report_global_sample_status_to_gui(bool refused_flag) noexcept;
    void dsp_rescan_sample(long id) noexcept;
    void dsp_rescan_all_bad_samples() noexcept;
    void refuse_load(long id) noexcept;
    void clear_sample_array() noexcept;
    void clear_osc_array() noexcept;

    SplDspOwnerInterface&                _dsp;
    SampleBanker&                        _banker;
    dsp::SplLoadMono*                    _spl_loader_ptr = nullptr;
    std::atomic<SplProcBkgInterface*>    _bkg_ptr{nullptr};
    std::atomic<SplProcGuiInterface*>    _gui_ptr{nullptr};
    std::array<SplEntry, NBR_SAMPLES>    _spl_arr;
    std::array<OscEntry, NBR_OSC>        _osc_arr;
    std::array<LoadRequest, NBR_OSC>     _req_mirror_arr;            // [main]
    std::array<bool, NBR_OSC>            _req_mirror_flag_arr = {};  // [main]
    basic::LockFreeRingFifo<long>        _rescan_ring{RING_SIZE};
    basic::LockFreeRingFifo<LoadRequest> _request_ring{RING_SIZE};
    std::atomic<bool>                    _rescan_all_flag{false};
    LoadRequest                          _req_work;  // drained requests land here [audio]
    SampleFailureLog                     _failure_log;
};
