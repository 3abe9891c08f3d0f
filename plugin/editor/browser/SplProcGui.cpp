/*
 * Carries sample states from the DSP side to the editor and the user's repairs back. Reports store
 * into the oscillator's record and then raise the notification flag; the next slow tick takes the
 * flag, repaints the lights and, if an oscillator is pending, asks for its file. A chosen file
 * goes through fix_sample_osc() to the background part and the DSP, whose later reports come back
 * by the same route. init() must run before ticks arrive, and the interface must be connected
 * before a rescan can reach the DSP side.
 */
#include "editor/browser/SplProcGui.h"

#include "editor/ZDMalvarinGui.h"
#include "editor/ZDMalvarinGuiData.h"
#include "editor/browser/GuiPaneBrowser.h"
#include "engine/ZDMalvarinDsp.h"
#include "presets/samples/SplGuiProcInterface.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "basic/LocaleC.h"
#include "pengui/win/TimerMultiClient.h"
#include "sys/FileOp.h"
#include "sys/SimpleMessageBox.h"

#include <typeinfo>
#include <vector>

namespace
{

// Takes the oscillator number first and the name second; format_missing_question() passes them in
// this order.
constexpr char QUESTION_FMT_0[] = "I cannot find the sample for oscillator #%d :\nWould you like "
                                  "to locate it manually ?\n[ Sample name : %s ]";

// Shared by every editor of the process: while one shows a box from its tick, no tick acts.
bool still_there_flag = false;

// Ties the flag to a scope, so it drops on an early return or an exception as well.
class StillThereGuard
{
public:
    StillThereGuard() noexcept { still_there_flag = true; }
    ~StillThereGuard() { still_there_flag = false; }
    StillThereGuard(const StillThereGuard&)            = delete;
    StillThereGuard& operator=(const StillThereGuard&) = delete;
};

// A re-read that never sees the sequence settle keeps the last whole copy.
constexpr int MAX_READ_TRIES = 1000;

}  // namespace

int SplProcGui::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    gui.use_timer_multi_client_slow().add_client(*this);
    return 0;
}

void SplProcGui::do_connect_gui_to_proc_interface(SplGuiProcInterface& proc) { _proc_ptr = &proc; }

void SplProcGui::do_report_global_sample_status(GlobStatus status)
{
    _glob_status.store(int(status), std::memory_order_relaxed);
    _notify_flag.set();
}

// The key is stored on each report, the status only when it changes. Only a step from LOADING to
// FAILED queues a question, so repeated FAILED reports do not ask again.
void SplProcGui::do_report_osc_sample_status(int osc, long key, SplStatus status)
{
    if (!is_osc(osc)) { return; }
    OscRecord& rec = _osc_arr[size_t(osc)];
    rec._key.store(key, std::memory_order_relaxed);
    const int old = rec._status.load(std::memory_order_relaxed);
    if (int(status) != old)
    {
        rec._status.store(int(status), std::memory_order_relaxed);
        if (status == SplStatus_FAILED && old == SplStatus_LOADING)
        {
            int none = -1;
            // Succeeds only while nothing is pending: if oscillator 0 is waiting and 1 fails, the
            // value stays 0.
            _pending_osc.compare_exchange_strong(none, osc, std::memory_order_relaxed);
        }
    }
    _notify_flag.set();
}

// With a path, only the path changes here; key and status come through
// do_report_osc_sample_status(). A null path resets all three.
void SplProcGui::do_set_osc_sample(int osc, long /*key*/, const char* path_0)
{
    if (!is_osc(osc)) { return; }
    OscRecord& rec = _osc_arr[size_t(osc)];
    if (path_0 != nullptr) { write_path(rec, path_0); }
    else
    {
        rec._key.store(0, std::memory_order_relaxed);
        rec._status.store(SplStatus_MISSING, std::memory_order_relaxed);
        write_path(rec, "");
    }
    _notify_flag.set();
}

// With a single writer, a plain load and store can step the counter: from 4 it goes to 5 during
// the copy and to 6 after it. The release fence keeps new characters from being seen without the
// odd count, and the final release store publishes the whole path.
void SplProcGui::write_path(OscRecord& rec, const char* path_0) noexcept
{
    const std::uint32_t seq = rec._seq.load(std::memory_order_relaxed);
    rec._seq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    size_t i = 0;
    // Stops at 1023 characters, which leaves room for the terminator; a longer path is cut.
    for (; i < PATH_SIZE - 1 && path_0[i] != '\0'; ++i)
    {
        rec._path_arr[i].store(path_0[i], std::memory_order_relaxed);
    }
    rec._path_arr[i].store('\0', std::memory_order_relaxed);
    rec._seq.store(seq + 2, std::memory_order_release);
}

std::string SplProcGui::get_osc_path(int osc) const
{
    if (!is_osc(osc)) { return std::string(); }
    const OscRecord& rec = _osc_arr[size_t(osc)];
    std::string&     res = _path_cache_arr[size_t(osc)];
    char             buf[PATH_SIZE];
    for (int t = 0; t < MAX_READ_TRIES; ++t)
    {
        const std::uint32_t seq_1 = rec._seq.load(std::memory_order_acquire);
        // An odd count means a copy is under way, so this try is dropped.
        if ((seq_1 & 1u) != 0) { continue; }
        size_t i = 0;
        for (; i < PATH_SIZE - 1; ++i)
        {
            buf[i] = rec._path_arr[i].load(std::memory_order_relaxed);
            if (buf[i] == '\0') { break; }
        }
        buf[i] = '\0';
        // Keeps the character reads before the second look at the counter. If it still equals
        // seq_1, no write overlapped and the buffer is whole.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (rec._seq.load(std::memory_order_relaxed) == seq_1)
        {
            res.assign(buf, i);
            break;
        }
    }
    return res;
}

SplStatus SplProcGui::get_osc_status(int osc) const noexcept
{
    if (!is_osc(osc)) { return SplStatus_INVALID; }
    return SplStatus(_osc_arr[size_t(osc)]._status.load(std::memory_order_relaxed));
}

long SplProcGui::get_osc_key(int osc) const noexcept
{
    if (!is_osc(osc)) { return 0; }
    return _osc_arr[size_t(osc)]._key.load(std::memory_order_relaxed);
}

SplProcGuiInterface::GlobStatus SplProcGui::get_global_status() const noexcept
{
    return GlobStatus(_glob_status.load(std::memory_order_relaxed));
}

int SplProcGui::get_pending_osc() const noexcept
{
    return _pending_osc.load(std::memory_order_relaxed);
}

int SplProcGui::send_message(pengui::MessageInterface&)
{
    // Tested before the flag is taken, so a report that arrives while a box is open stays notified
    // for a later tick.
    if (still_there_flag) { return 0; }
    // Taken before the records are read: a report landing later raises it again.
    if (!_notify_flag.take()) { return 0; }
    StillThereGuard guard;
    try
    {
        process_tick();
    }
    catch (...)
    {
        // The guard stays up while the box shows, so no tick asks on top of it.
        ZDMalvarinGui::show_sample_error(ZDMalvarinGui::SAMPLE_LOADING_ERROR_0);
    }
    return 0;
}

void SplProcGui::process_tick()
{
    // Lights come first, so the failed state is already set on the pane when the question opens.
    refresh_lights();
    const int osc = _pending_osc.load(std::memory_order_relaxed);
    if (osc >= 0)
    {
        // Cleared whatever happens: a failed hand-over is not asked about again and again.
        struct Clear
        {
            std::atomic<int>& pending;
            int               osc;
            ~Clear()
            {
                // Clears only the oscillator that was just handled. If a rescan has reset the
                // value to -1 and oscillator 1 has failed since, a handler for 0 leaves that 1 in
                // place.
                int expected = osc;
                pending.compare_exchange_strong(expected, -1, std::memory_order_relaxed);
            }
        } clear{_pending_osc, osc};
        fix_sample_osc_user(osc);
    }
}

void SplProcGui::refresh_lights()
{
    GuiPaneBrowser& pane = use_gui()->use_data()._effect.use_pane().use_pane_browser();
    for (int osc = 0; osc < NBR_OSC; ++osc) { pane.set_osc_status(get_osc_status(osc), osc); }
}

std::string SplProcGui::format_missing_question(int osc, const std::string& name)
{
    // The name may hold PATH_SIZE - 1 characters; the number at most 11.
    std::vector<char> buf(sizeof(QUESTION_FMT_0) + name.size() + 16);
    const int         len =
        basic::snprintf_c(buf.data(), buf.size(), QUESTION_FMT_0, osc + 1, name.c_str());
    // A negative length signals a formatting error and gives an empty question. Otherwise the
    // length is capped at what the buffer holds, since snprintf reports the full length even when
    // it cuts.
    if (len < 0) { return std::string(); }
    return std::string(buf.data(), std::min(size_t(len), buf.size() - 1));
}

void SplProcGui::fix_sample_osc_user(int osc)
{
    const std::string     name = sys::FileOp::extract_filename(get_osc_path(osc));
    sys::SimpleMessageBox box;
    // Zero counts as yes here; any other answer leaves the sample as it is.
    if (box.ask("Sample loading failed", format_missing_question(osc, name),
                sys::SimpleMessageBox::Type_YES_NO, 0) != 0)
    {
        return;
    }
    const std::string path = ZDMalvarinGui::select_sample_file();
    if (!path.empty()) { fix_sample_osc(osc, path); }
}

void SplProcGui::fix_sample_osc(int osc, const std::string& path)
{
    if (!is_osc(osc)) { return; }
    int chn = osc;
    if (ZDMalvarinGui::check_sample_format(path.c_str(), chn) != 0) { return; }

    int failed = SplStatus_FAILED;
    // Resets the status only if it is still FAILED, so a newer state stored by the audio thread in
    // the meantime is kept.
    _osc_arr[size_t(osc)]._status.compare_exchange_strong(failed, SplStatus_MISSING,
                                                          std::memory_order_relaxed);

    mppi::DspInterface* dsp_ptr = use_gui()->get_dsp();
    if (dsp_ptr == nullptr || dsp_ptr->get_bkg() == nullptr) { throw std::bad_cast(); }
    auto&               dsp = dynamic_cast<ZDMalvarinDsp&>(*dsp_ptr);
    SplGuiBkgInterface& bkg = dynamic_cast<ZDMalvarinBkg&>(*dsp_ptr->get_bkg());

    const std::string port = sys::FileOp::conv_path_sys_to_port(path);
    const long        key  = bkg.make_key(port.c_str(), chn);
    // The chosen file's folder is registered before the rescan question, because that rescan is
    // meant to find other samples there.
    bkg.add_search_path(sys::FileOp::extract_pathname_port(port).c_str());
    static_cast<SplGuiProcInterface&>(dsp.use_spl_dsp()).set_sample(osc, key, port.c_str());
    prompt_for_full_rescan();
}

void SplProcGui::prompt_for_full_rescan()
{
    sys::SimpleMessageBox box;
    if (box.ask("Rescan",
                "Now, do you want to rescan samples which\nwould have not been found using the "
                "directory\nyou just pointed ?",
                sys::SimpleMessageBox::Type_YES_NO, 0) == 0)
    {
        rescan_all_now();
    }
}

void SplProcGui::rescan_all_now()
{
    // Cleared before the request: a failure reported during the rescan needs -1 here to be queued,
    // and clearing afterwards could erase it.
    _pending_osc.store(-1, std::memory_order_relaxed);
    if (_proc_ptr != nullptr) { _proc_ptr->rescan_all_bad_samples(); }
}
