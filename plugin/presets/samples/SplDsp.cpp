/*
 * Tracks the samples a program uses and which oscillator plays which, between the background
 * loader, the synth core and the GUI. Requests wait in rings until check_events takes them to the
 * banker or the loader. Load results come back through do_report_sample_status, which updates the
 * sample table, installs the data in the oscillators set to that id, and then tells the GUI. The
 * table and the oscillator array are linked by sample id alone, so an oscillator may be set before
 * its sample has loaded. An object must leave the oscillators before its sample is released.
 */
#include "presets/samples/SplDsp.h"

#include "engine/voice/SynthCore.h"
#include "presets/samples/SampleBanker.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplDspOwnerInterface.h"
#include "presets/samples/SplProcBkgInterface.h"

#include "basic/fnc.h"
#include "zel/zdbg/LogCall.h"

SplDsp::SplDsp(SplDspOwnerInterface& dsp, SampleBanker& banker) : _dsp(dsp), _banker(banker) {}

void SplDsp::set_spl_loader(dsp::SplLoadMono& loader) noexcept { _spl_loader_ptr = &loader; }

void SplDsp::restore() noexcept
{
    // Back to the unconnected state: check_events does nothing until a background part is
    // connected again.
    _spl_loader_ptr = nullptr;
    _bkg_ptr.store(nullptr, std::memory_order_release);
    _gui_ptr.store(nullptr, std::memory_order_release);
    clear_sample_array();
    clear_osc_array();
    _failure_log.clear();
    // What was asked before belongs to the old run; the next program sets its own.
    _req_mirror_flag_arr.fill(false);
    _req_mirror_arr.fill(LoadRequest());
}

void SplDsp::clear_sample_array() noexcept
{
    for (SplEntry& e : _spl_arr)
    {
        // The description stays in the slot, but find_entry skips slots not in use, so the old key
        // is no longer found.
        e._in_use_flag = false;
        e._status      = SplStatus_MISSING;
        e._obj_ptr     = nullptr;
    }
}

void SplDsp::clear_osc_array() noexcept
{
    for (OscEntry& o : _osc_arr) { o = OscEntry(); }
}

void SplDsp::check_events() noexcept
{
    // The acquire pairs with the release store made when connecting, so the object is seen fully
    // built.
    SplProcBkgInterface* const bkg_ptr = _bkg_ptr.load(std::memory_order_acquire);
    if (bkg_ptr == nullptr) { return; }

    bkg_ptr->check_events();

    long id = 0;
    while (_rescan_ring.pop(id)) { dsp_rescan_sample(id); }

    // The exchange reads and clears the flag in one step: a request that arrives during the rescan
    // stays set for the next call instead of being lost.
    if (_rescan_all_flag.exchange(false, std::memory_order_relaxed))
    {
        dsp_rescan_all_bad_samples();
    }

    // An empty path is how a release travels through the ring, so sets and releases for an
    // oscillator keep the order they were asked in.
    while (_request_ring.pop(_req_work))
    {
        if (_req_work._path_0[0] != '\0')
        {
            _banker.set_sample(_req_work._osc, _req_work._id, _req_work._path_0);
        }
        else { _banker.release_osc(_req_work._osc); }
    }
}

void SplDsp::do_rescan_sample(long id)
{
    // A full ring turns the request into the wider rescan, which reloads this sample only if its
    // status is FAILED.
    if (!_rescan_ring.push(id)) { _rescan_all_flag.store(true, std::memory_order_relaxed); }
}

void SplDsp::do_rescan_all_bad_samples()
{
    _rescan_all_flag.store(true, std::memory_order_relaxed);
}

void SplDsp::do_set_sample(int osc, long id, const char* path_0)
{
    LoadRequest req;
    req._osc = osc;
    req._id  = id;
    // A null path becomes an empty one, which check_events takes as a release of the oscillator.
    basic::strncpy_0(req._path_0, (path_0 != nullptr) ? path_0 : "", PATH_SIZE);
    if (!_request_ring.push(req)) { return; }  // a full ring drops the request
    if (is_osc(osc))
    {
        // Mirrored only once the ring has accepted it, so get_requested_sample never shows a
        // dropped request.
        _req_mirror_arr[size_t(osc)]      = req;
        _req_mirror_flag_arr[size_t(osc)] = true;
    }
}

bool SplDsp::get_requested_sample(int osc, long& id, const char*& path_0) const noexcept
{
    if (!is_osc(osc) || !_req_mirror_flag_arr[size_t(osc)]) { return false; }
    id     = _req_mirror_arr[size_t(osc)]._id;
    // Points into the mirror: the next accepted request for this oscillator, or restore,
    // overwrites the text.
    path_0 = _req_mirror_arr[size_t(osc)]._path_0;
    return true;
}

void SplDsp::do_connect_proc_to_gui_interface(SplProcGuiInterface& gui)
{
    _gui_ptr.store(&gui, std::memory_order_release);
}

void SplDsp::do_connect_proc_to_bkg_interface(SplProcBkgInterface& bkg)
{
    _bkg_ptr.store(&bkg, std::memory_order_release);
}

SplDsp::SplEntry* SplDsp::find_entry(long id) noexcept
{
    for (SplEntry& e : _spl_arr)
    {
        // The flag has to be tested as well, since a released slot keeps its old key and could
        // hide the live entry with the same id.
        if (e._in_use_flag && e._info.get_key() == id) { return &e; }
    }
    return nullptr;
}

const SplDsp::SplEntry* SplDsp::find_entry(long id) const noexcept
{
    return const_cast<SplDsp*>(this)->find_entry(id);
}

const SampleLoadObj* SplDsp::find_available(long id) const noexcept
{
    const SplEntry* e_ptr = find_entry(id);
    if (e_ptr == nullptr || e_ptr->_status != SplStatus_AVAILABLE) { return nullptr; }
    return e_ptr->_obj_ptr;
}

float SplDsp::get_sample_rms(long id) const noexcept
{
    const SampleLoadObj* obj_ptr = find_available(id);
    // The -1 means no data is available, which a silent sample with its level of 0 does not.
    return (obj_ptr == nullptr) ? -1.f : obj_ptr->get_rms();
}

float SplDsp::get_sample_env(long id) const noexcept
{
    const SampleLoadObj* obj_ptr = find_available(id);
    return (obj_ptr == nullptr) ? -1.f : obj_ptr->get_env();
}

void SplDsp::do_report_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr)
{
    // The table is updated first because the global status below is worked out from it.
    store_sample_status(id, status, obj_ptr);
    report_sample_status_to_osc(id, status, obj_ptr);
    report_global_sample_status_to_gui(false);
    // A finished load names the file where the sample was really found.
    _banker.publish();
}

void SplDsp::store_sample_status(long id, SplStatus status, SampleLoadObj* obj_ptr) noexcept
{
    SplEntry* const e = find_entry(id);
    // A result for an id no longer in the table is ignored here.
    if (e == nullptr) { return; }
    e->_status = status;
    // Only an AVAILABLE object may be handed to a voice.
    e->_obj_ptr = (status == SplStatus_AVAILABLE) ? obj_ptr : nullptr;
}

void SplDsp::report_sample_status_to_osc(long id, SplStatus status, SampleLoadObj* obj_ptr) noexcept
{
    SplProcGuiInterface* const gui_ptr = sb_use_proc_gui();
    for (int osc = 0; osc < NBR_OSC; ++osc)
    {
        const OscEntry& o = _osc_arr[size_t(osc)];
        // No early exit from the loop: several oscillators may play the same sample.
        if (!o._set_flag || o._id != id) { continue; }
        if (status == SplStatus_AVAILABLE && obj_ptr != nullptr)
        {
            _dsp.use_synth_core().set_sample_data(osc, *obj_ptr);
        }
        if (gui_ptr != nullptr) { gui_ptr->report_osc_sample_status(osc, id, status); }
    }
}

void SplDsp::report_global_sample_status_to_gui(bool refused_flag) noexcept
{
    SplProcGuiInterface* const gui_ptr = sb_use_proc_gui();
    if (gui_ptr == nullptr) { return; }
    // A refused sample has no slot in the table, so the loop below cannot find it and the caller
    // has to pass the failure in.
    bool failed_flag = refused_flag;
    for (const SplEntry& e : _spl_arr)
    {
        failed_flag = failed_flag || (e._in_use_flag && e._status == SplStatus_FAILED);
    }
    gui_ptr->report_global_sample_status(failed_flag ? SplProcGuiInterface::GlobStatus_FAILED
                                                     : SplProcGuiInterface::GlobStatus_OK);
}

void SplDsp::dsp_rescan_sample(long id) noexcept
{
    SplProcBkgInterface* const bkg_ptr = _bkg_ptr.load(std::memory_order_acquire);
    const SplEntry* const      e       = find_entry(id);
    if (e == nullptr || bkg_ptr == nullptr) { return; }
    // The status is not changed here; the entry keeps its old one until a result is reported.
    bkg_ptr->load(id, e->_info.get_pathname(), e->_info.get_chn_info());
}

void SplDsp::dsp_rescan_all_bad_samples() noexcept
{
    SplProcBkgInterface* const bkg_ptr = _bkg_ptr.load(std::memory_order_acquire);
    if (bkg_ptr == nullptr) { return; }
    for (const SplEntry& e : _spl_arr)
    {
        if (e._in_use_flag && e._status == SplStatus_FAILED)
        {
            bkg_ptr->load(e._info.get_key(), e._info.get_pathname(), e._info.get_chn_info());
        }
    }
}

void SplDsp::sb_set_osc(int osc, long id) noexcept
{
    if (!is_osc(osc)) { return; }
    OscEntry& o             = _osc_arr[size_t(osc)];
    o._id                   = id;
    // Recorded before the lookup, so a sample still loading reaches this oscillator later, through
    // report_sample_status_to_osc.
    o._set_flag             = true;
    const SplEntry* const e = find_entry(id);
    // _obj_ptr is set only while the status is AVAILABLE, which is why AVAILABLE can be reported
    // below without another test.
    if (e == nullptr || e->_obj_ptr == nullptr) { return; }
    _dsp.use_synth_core().set_sample_data(osc, *e->_obj_ptr);
    SplProcGuiInterface* const gui_ptr = sb_use_proc_gui();
    if (gui_ptr != nullptr) { gui_ptr->report_osc_sample_status(osc, id, SplStatus_AVAILABLE); }
}

void SplDsp::sb_release_osc(int osc) noexcept
{
    if (!is_osc(osc)) { return; }
    // Every voice lets go of the object before anyone may ask the loader to free it.
    _dsp.use_synth_core().remove_sample_data(osc);
    // Only the flag is cleared: get_osc_id still returns the last id, and later results for that
    // id skip this oscillator.
    _osc_arr[size_t(osc)]._set_flag = false;
}

SplDsp::SplEntry* SplDsp::allocate_if_missing(const dsp::SplLoadObjInfo& info) noexcept
{
    // One slot per id: asking again for a tracked sample returns its entry, and unless it has
    // failed its description stays the first one.
    SplEntry* e = find_entry(info.get_key());
    if (e != nullptr)
    {
        // A failed sample is loaded again from the newest description, as the loader does.
        if (e->_status == SplStatus_FAILED)
        {
            e->_info.set_info(info.get_key(), info.get_pathname(), info.get_chn_info());
        }
        return e;
    }
    for (SplEntry& f : _spl_arr)
    {
        if (!f._in_use_flag)
        {
            f._in_use_flag = true;
            f._info.set_info(info.get_key(), info.get_pathname(), info.get_chn_info());
            // A new slot counts as LOADING until the first report, so it is neither rescanned nor
            // logged as failed.
            f._status  = SplStatus_LOADING;
            f._obj_ptr = nullptr;
            return &f;
        }
    }
    return nullptr;
}

const dsp::SplLoadObjInfo* SplDsp::sb_load_sample(long id, int chn, const char* path_0) noexcept
{
    if (path_0 == nullptr) { path_0 = ""; }
    // Refused before the loader hears of it, so it never holds a sample nobody tracks.
    if (find_entry(id) == nullptr && get_nbr_samples() >= NBR_SAMPLES)
    {
        refuse_load(id);
        return nullptr;
    }
    SplProcBkgInterface* const bkg_ptr  = _bkg_ptr.load(std::memory_order_acquire);
    const dsp::SplLoadObjInfo* info_ptr = nullptr;
    if (bkg_ptr != nullptr) { info_ptr = bkg_ptr->load(id, path_0, chn); }
    dsp::SplLoadObjInfo own;
    // Without a background part, or when it returns no description, the entry is made from the
    // arguments.
    if (info_ptr == nullptr)
    {
        own.set_info(id, path_0, chn);
        info_ptr = &own;
    }
    SplEntry* const e = allocate_if_missing(*info_ptr);
    // The result points into the table, never at the local description, and its content changes
    // once the slot is released and reused.
    return (e != nullptr) ? &e->_info : nullptr;
}

void SplDsp::refuse_load(long id) noexcept
{
    zel::zdbg::log_write_cache(zel::zdbg::Debugger::Level_ERROR,
                               "SplDsp::sb_load_sample() : Sample table full, sample %1% refused.",
                               id);
    // The failure goes straight to the oscillators set to this id, as no entry exists to hold the
    // status.
    report_sample_status_to_osc(id, SplStatus_FAILED, nullptr);
    report_global_sample_status_to_gui(true);
}

void SplDsp::sb_release_sample(long id) noexcept
{
    SplProcBkgInterface* const bkg_ptr = _bkg_ptr.load(std::memory_order_acquire);
    // No oscillator is touched here: those playing the sample must have gone through
    // sb_release_osc first, or voices would keep an object the loader may free.
    if (bkg_ptr != nullptr) { bkg_ptr->dispose(id); }
    SplEntry* const e = find_entry(id);
    if (e == nullptr) { return; }
    e->_in_use_flag = false;
    e->_status      = SplStatus_MISSING;
    e->_obj_ptr     = nullptr;
}

const char* SplDsp::sb_get_osc_sample_name(int osc) const noexcept
{
    if (!is_osc(osc) || !_osc_arr[size_t(osc)]._set_flag) { return nullptr; }
    const SplEntry* const e = find_entry(_osc_arr[size_t(osc)]._id);
    if (e == nullptr) { return nullptr; }
    // Once loaded, where the file was really found.
    return (e->_obj_ptr != nullptr) ? e->_obj_ptr->get_pathname() : e->_info.get_pathname();
}

void SplDsp::note_failed_osc_samples() noexcept
{
    for (int osc = 0; osc < NBR_OSC; ++osc)
    {
        const OscEntry& o = _osc_arr[size_t(osc)];
        if (!o._set_flag) { continue; }
        const SplEntry* const e = find_entry(o._id);
        // Only samples that have failed are noted; one still loading is passed over.
        if (e != nullptr && e->_status == SplStatus_FAILED)
        {
            // The log refuses an id it already knows, so a failed sample shared by oscillators 0
            // and 2 is noted for 0 if it is new to the log.
            _failure_log.add(o._id, osc, e->_info.get_pathname());
        }
    }
}

SplStatus SplDsp::get_sample_status(long id) const noexcept
{
    const SplEntry* const e = find_entry(id);
    // INVALID tells that the id is not tracked at all, as opposed to the status of a tracked
    // sample.
    return (e != nullptr) ? e->_status : SplStatus_INVALID;
}

int SplDsp::get_nbr_samples() const noexcept
{
    int nbr = 0;
    for (const SplEntry& e : _spl_arr) { nbr += e._in_use_flag ? 1 : 0; }
    return nbr;
}

bool SplDsp::is_osc_set(int osc) const noexcept
{
    return is_osc(osc) && _osc_arr[size_t(osc)]._set_flag;
}

long SplDsp::get_osc_id(int osc) const noexcept
{
    // The 0 for an index out of range can also be the id of an oscillator never set; is_osc_set
    // tells whether the id counts.
    return is_osc(osc) ? _osc_arr[size_t(osc)]._id : 0;
}
