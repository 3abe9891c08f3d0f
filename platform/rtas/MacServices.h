#pragma once

// What plug-ins on this library ask of the system around the host: an event loop with timers,
// the standard folders, their own bundle.

#include "rtas/RtasTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using OSStatus = int32_t;

struct EventLoopTimer;
using EventLoopTimerRef     = EventLoopTimer*;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* user_data_ptr);

// The host's main event loop. Its timers fire only when the host pumps the loop, on the clock that
// sys::set_time_source chooses; a timer that missed several periods fires once. [main]
class EventLoop
{
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&)            = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // interval 0: fires once. Negative or non-finite times are refused (null).
    EventLoopTimerRef install_timer(double first_delay_s, double interval_s,
                                    EventLoopTimerProcPtr proc, void* user_data_ptr);
    bool              remove_timer(EventLoopTimerRef timer) noexcept;  // false when unknown
    // Fires every timer due at the current time, in the order installed; timers installed by a
    // callback wait for the next pump. Answers how many fired.
    int  pump();
    int  get_nbr_timers() const noexcept;
    void clear() noexcept;

    static int64_t seconds_to_ns(double s) noexcept;  // rounded
    static int64_t now_ns() noexcept;

private:
    std::vector<std::unique_ptr<EventLoopTimer>> _timer_arr;
};

using EventLoopRef = EventLoop*;

EventLoopRef GetCurrentEventLoop() noexcept;
// 0, or -50 for a null loop or procedure or a bad time.
OSStatus InstallEventLoopTimer(EventLoopRef loop, double first_delay_s, double interval_s,
                               EventLoopTimerProcPtr proc, void* user_data_ptr,
                               EventLoopTimerRef* timer_out_ptr);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) noexcept;  // 0, or -50 when unknown

// The folder of a type in a domain, ending in "/": the local domain's Library folder
// (rtas::FOLDER_LIBRARY) and audio components folder (rtas::FOLDER_AUDIO_COMPONENT). 0, or
// rtas::ERR_FOLDER_NOT_FOUND for another domain or type or a folder that does not exist: it is
// never created.
int FindFolder(short domain, OSType folder_type, std::string& path);

// The loaded bundle a plug-in asks for by identifier: only the bundle that holds this shared
// object, and only under the identifier the build gave it.
struct CFBundle
{
    std::string path;        // the bundle folder
    std::string parent_dir;  // the folder that holds it
};
const CFBundle* CFBundleGetBundleWithIdentifier(const char* identifier_ptr);

namespace rtas
{
// Set by the bundle's entry; the identifier the bundle answers to.
void        set_bundle_identifier(const char* identifier_ptr);
std::string get_bundle_identifier();
}  // namespace rtas
