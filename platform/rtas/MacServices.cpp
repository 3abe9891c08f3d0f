/*
 * Runs timers on a loop that the host pumps, and tells a plug-in where a standard folder or its
 * own bundle lies. The C-style timer functions forward to an EventLoop; removing a timer only
 * marks it, and pump frees the marked ones. The bundle lookup succeeds only after
 * set_bundle_identifier has stored the same identifier, which is kept behind a mutex.
 */
#include "rtas/MacServices.h"

#include "sys/VarMac.h"
#include "sys/fnc.h"
#include "zel/sys/FileRefFactory.h"
#include "zel/zdbg/LogCall.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

// One installed timer, times in nanoseconds. Once live_flag is false it never fires again and only
// waits to be freed.
struct EventLoopTimer
{
    int64_t               next_ns     = 0;
    int64_t               interval_ns = 0;
    EventLoopTimerProcPtr proc        = nullptr;
    void*                 user_ptr    = nullptr;
    bool                  live_flag   = true;
};

// Defined here, not in the header, because unique_ptr needs the complete EventLoopTimer to destroy
// it.
EventLoop::EventLoop()  = default;
EventLoop::~EventLoop() = default;

int64_t EventLoop::seconds_to_ns(double s) noexcept { return int64_t(std::llround(s * 1e9)); }

int64_t EventLoop::now_ns() noexcept { return seconds_to_ns(sys::get_time_stamp()); }

EventLoopTimerRef EventLoop::install_timer(double first_delay_s, double interval_s,
                                           EventLoopTimerProcPtr proc, void* user_data_ptr)
{
    // Written as !(x >= 0) so that NaN is refused too; infinity passes that test and is caught by
    // isfinite.
    if (proc == nullptr || !(first_delay_s >= 0) || !(interval_s >= 0) ||
        !std::isfinite(first_delay_s) || !std::isfinite(interval_s))
    {
        return nullptr;
    }
    auto timer_ptr         = std::make_unique<EventLoopTimer>();
    timer_ptr->next_ns     = now_ns() + seconds_to_ns(first_delay_s);
    timer_ptr->interval_ns = seconds_to_ns(interval_s);
    timer_ptr->proc        = proc;
    timer_ptr->user_ptr    = user_data_ptr;
    _timer_arr.push_back(std::move(timer_ptr));
    // The timer has its own heap block, so this reference stays valid when the array grows.
    return _timer_arr.back().get();
}

bool EventLoop::remove_timer(EventLoopTimerRef timer) noexcept
{
    for (auto& t : _timer_arr)
    {
        // A timer already marked counts as unknown, so a second removal answers false.
        if (t.get() == timer && t->live_flag)
        {
            t->live_flag = false;  // freed by the next pump, which may be iterating right now
            return true;
        }
    }
    return false;
}

int EventLoop::pump()
{
    const int64_t now   = now_ns();
    // The count is taken once, so timers appended by a callback are not visited; positions are
    // used because an append may move the array.
    const size_t  count = _timer_arr.size();
    int           fired = 0;
    for (size_t pos = 0; pos < count; ++pos)
    {
        EventLoopTimer& t = *_timer_arr[pos];
        if (!t.live_flag || t.next_ns > now) { continue; }
        // A one-shot timer is marked before its callback runs, so removing itself from there
        // answers false.
        if (t.interval_ns <= 0) { t.live_flag = false; }
        else
        {
            // Skips missed periods but keeps the phase: with next 100, interval 20 and now 165, it
            // steps through 120, 140 and 160 to 180, and the timer fires once.
            do {
                t.next_ns += t.interval_ns;
            } while (t.next_ns <= now);
        }
        ++fired;
        try
        {
            // An exception is logged and goes no further, so the remaining timers still fire and a
            // periodic one stays scheduled.
            t.proc(&t, t.user_ptr);
        }
        catch (const std::exception& e)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "EventLoop::pump : timer exception %1%", e.what());
        }
        catch (...)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "EventLoop::pump : timer unknown exception");
        }
    }
    // Freed only after the loop, since erasing earlier would shift the positions being walked.
    std::erase_if(_timer_arr, [](const auto& t) { return !t->live_flag; });
    return fired;
}

int EventLoop::get_nbr_timers() const noexcept
{
    int n = 0;
    for (const auto& t : _timer_arr) { n += t->live_flag ? 1 : 0; }
    return n;
}

void EventLoop::clear() noexcept
{
    // Only marks, so a timer callback may call it.
    for (auto& t : _timer_arr) { t->live_flag = false; }
}

EventLoopRef GetCurrentEventLoop() noexcept
{
    static EventLoop main_loop;
    return &main_loop;
}

OSStatus InstallEventLoopTimer(EventLoopRef loop, double first_delay_s, double interval_s,
                               EventLoopTimerProcPtr proc, void* user_data_ptr,
                               EventLoopTimerRef* timer_out_ptr)
{
    // Cleared first, so the caller holds null after a refusal.
    if (timer_out_ptr != nullptr) { *timer_out_ptr = nullptr; }
    if (loop == nullptr) { return -50; }
    EventLoopTimerRef t = loop->install_timer(first_delay_s, interval_s, proc, user_data_ptr);
    if (t == nullptr) { return -50; }
    if (timer_out_ptr != nullptr) { *timer_out_ptr = t; }
    return 0;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) noexcept
{
    // Searches the main loop only; a timer installed on another EventLoop is answered with -50.
    return GetCurrentEventLoop()->remove_timer(timer) ? 0 : -50;
}

int FindFolder(short domain, OSType folder_type, std::string& path)
{
    using zel::sys::FileRefFactory;
    path.clear();
    if (domain != rtas::LOCAL_DOMAIN) { return rtas::ERR_FOLDER_NOT_FOUND; }
    std::string found;
    if (folder_type == rtas::FOLDER_LIBRARY)
    {
        found = FileRefFactory::find_folder(FileRefFactory::Folder_LOCAL_LIBRARY);
    }
    else if (folder_type == rtas::FOLDER_AUDIO_COMPONENT)
    {
        found = FileRefFactory::find_folder(FileRefFactory::Folder_LOCAL_PLUGINS);
    }
    else { return rtas::ERR_FOLDER_NOT_FOUND; }
    struct stat st
    {
    };
    // An empty result from find_folder fails here as well, since stat refuses an empty path.
    if (::stat(found.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        return rtas::ERR_FOLDER_NOT_FOUND;
    }
    path = found;
    return 0;
}

namespace
{
std::mutex& use_id_mutex()
{
    static std::mutex m;
    return m;
}
std::string& use_id()
{
    static std::string id;
    return id;
}
}  // namespace

void rtas::set_bundle_identifier(const char* identifier_ptr)
{
    std::lock_guard<std::mutex> lock(use_id_mutex());
    // Null is stored as empty, and with an empty identifier the bundle lookup refuses every
    // request.
    use_id() = (identifier_ptr != nullptr) ? identifier_ptr : "";
}

std::string rtas::get_bundle_identifier()
{
    std::lock_guard<std::mutex> lock(use_id_mutex());
    return use_id();
}

const CFBundle* CFBundleGetBundleWithIdentifier(const char* identifier_ptr)
{
    const std::string own_id = rtas::get_bundle_identifier();
    if (identifier_ptr == nullptr || own_id.empty() || own_id != identifier_ptr) { return nullptr; }
    // One static object serves all calls: the caller must not free it, and a later successful call
    // rewrites its strings.
    static CFBundle bundle;
    std::string     path;
    std::string     dir;
    // This function lives in the shared object itself.
    if (!sys::VarMac::find_bundle_of_address(
            path, dir, reinterpret_cast<const void*>(&CFBundleGetBundleWithIdentifier)))
    {
        return nullptr;
    }
    bundle.path       = path;
    bundle.parent_dir = dir;
    return &bundle;
}

char* p2cstrcpy(char* dst_ptr, const unsigned char* src_ptr) noexcept
{
    if (dst_ptr == nullptr) { return dst_ptr; }
    if (src_ptr == nullptr)
    {
        dst_ptr[0] = '\0';
        return dst_ptr;
    }
    // The length byte allows up to 255 characters, so dst needs room for 256 bytes. It is read
    // before the move, which overwrites it when dst is src.
    const size_t len = src_ptr[0];
    // The ranges overlap when converting in place, hence memmove: the bytes 3 a b c become a b c
    // 0.
    std::memmove(dst_ptr, src_ptr + 1, len);
    dst_ptr[len] = '\0';
    return dst_ptr;
}
