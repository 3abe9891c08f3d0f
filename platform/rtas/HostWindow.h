#pragma once

// The host's windows as a plug-in sees them: a graphics port with its bounds and window, and the
// window's event target, whose handlers are chosen by event class and kind. Each event carries
// the platform's event as the plug-in's window layer reads it. [main]

#include "pengui/win/PlatformEvent.h"
#include "rtas/MacServices.h"
#include "sys/sys_mac_fnc.h"

#include <cstdint>
#include <memory>
#include <vector>

using Rect = sys::Rect;  // QuickDraw order: top, left, bottom, right

struct EventTypeSpec
{
    uint32_t eventClass = 0;
    uint32_t eventKind  = 0;
};

struct OpaqueEventRef
{
    pengui::PlatformEvent platform_event;
};
using EventRef = OpaqueEventRef*;
struct OpaqueEventHandlerCallRef;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef call_ref, EventRef evt,
                                         void* user_data_ptr);

constexpr OSStatus eventNotHandledErr = -9874;

class EventTarget;

struct EventHandler
{
    EventTarget*               target_ptr = nullptr;
    EventHandlerProcPtr        proc       = nullptr;
    void*                      user_ptr   = nullptr;
    std::vector<EventTypeSpec> type_arr;
};
using EventHandlerRef = EventHandler*;

class EventTarget
{
public:
    EventTarget() = default;
    ~EventTarget();
    EventTarget(const EventTarget&)            = delete;
    EventTarget& operator=(const EventTarget&) = delete;

    EventHandlerRef add(EventHandlerProcPtr proc, const EventTypeSpec* type_arr, uint32_t nbr,
                        void* user_ptr);
    bool            remove(EventHandlerRef handler) noexcept;  // false when unknown
    // The handlers registered for the event's class and kind, the latest first, until one
    // handles it; eventNotHandledErr when none does.
    OSStatus send(EventRef evt);
    int      get_nbr_handlers() const noexcept { return int(_handler_arr.size()); }

private:
    std::vector<std::unique_ptr<EventHandler>> _handler_arr;
};
using EventTargetRef = EventTarget*;

// A host window: its event target, and what the plug-in's window layer opens on (a
// pengui::HostWindow, owned by the host).
struct OpaqueWindowPtr
{
    EventTarget target;
    void*       host_window_ptr = nullptr;
};
using WindowRef = OpaqueWindowPtr*;

// The graphics port the host hands to a process's view: the drawable area and its window.
struct OpaqueGrafPtr
{
    Rect      bounds;
    WindowRef window = nullptr;
};

struct EventRecord;

WindowRef      GetWindowFromPort(OpaqueGrafPtr* port) noexcept;  // null for a null port
EventTargetRef GetWindowEventTarget(WindowRef win) noexcept;     // null for a null window
Rect*          GetPortBounds(OpaqueGrafPtr* port, Rect* bounds_ptr) noexcept;
// 0; -50 for a null target, procedure or result.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerProcPtr proc, uint32_t nbr_types,
                             const EventTypeSpec* type_arr, void* user_data_ptr,
                             EventHandlerRef* handler_out_ptr);
// 0, or -50 for a handler not installed (removed, or its window gone).
OSStatus RemoveEventHandler(EventHandlerRef handler) noexcept;
uint32_t GetEventClass(EventRef evt) noexcept;
uint32_t GetEventKind(EventRef evt) noexcept;
OSStatus SendEventToEventTarget(EventRef evt, EventTargetRef target);
