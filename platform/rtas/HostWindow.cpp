/*
 * Keeps a list of event handlers for each window target and delivers events to those that
 * registered for the event's class and kind. The free functions check for null and forward to
 * EventTarget, which owns the handlers. A set shared by all targets holds the address of every
 * installed handler: add enters it, remove and the destructor take it out, and RemoveEventHandler
 * consults it before following a reference.
 */
#include "rtas/HostWindow.h"

#include <algorithm>
#include <set>

namespace
{
constexpr OSStatus PARAM_ERR = -50;

// Every installed handler, so that a stale reference is refused, not followed.
std::set<EventHandlerRef>& use_live_handlers()
{
    static std::set<EventHandlerRef> live;
    return live;
}
}  // namespace

EventTarget::~EventTarget()
{
    // The addresses leave the set before the handlers are freed, so a later RemoveEventHandler
    // answers -50 without reading freed memory.
    for (const auto& h : _handler_arr) { use_live_handlers().erase(h.get()); }
}

EventHandlerRef EventTarget::add(EventHandlerProcPtr proc, const EventTypeSpec* type_arr,
                                 uint32_t nbr, void* user_ptr)
{
    auto handler        = std::make_unique<EventHandler>();
    handler->target_ptr = this;
    handler->proc       = proc;
    handler->user_ptr   = user_ptr;
    // With a null type list the handler is installed but matches no event, so send passes over it.
    if (type_arr != nullptr) { handler->type_arr.assign(type_arr, type_arr + nbr); }
    _handler_arr.push_back(std::move(handler));
    use_live_handlers().insert(_handler_arr.back().get());
    return _handler_arr.back().get();
}

bool EventTarget::remove(EventHandlerRef handler) noexcept
{
    const auto it = std::find_if(_handler_arr.begin(), _handler_arr.end(),
                                 [handler](const auto& h) { return h.get() == handler; });
    if (it == _handler_arr.end()) { return false; }
    // Taken out of the set first, because the erase below frees the handler.
    use_live_handlers().erase(handler);
    _handler_arr.erase(it);
    return true;
}

OSStatus EventTarget::send(EventRef evt)
{
    if (evt == nullptr) { return PARAM_ERR; }
    const uint32_t ev_class = evt->platform_event.ev_class;
    const uint32_t kind     = evt->platform_event.kind;
    // A handler may remove itself: walk a copy of the list.
    std::vector<EventHandler*> order;
    for (auto it = _handler_arr.rbegin(); it != _handler_arr.rend(); ++it)
    {
        for (const EventTypeSpec& t : (*it)->type_arr)
        {
            if (t.eventClass == ev_class && t.eventKind == kind)
            {
                order.push_back(it->get());
                // One match is enough: a handler that lists the same type twice is still called
                // once.
                break;
            }
        }
    }
    for (EventHandler* h : order)
    {
        // Only addresses are compared, so a handler freed by an earlier one in this pass is
        // skipped without being read.
        const bool live = std::any_of(_handler_arr.begin(), _handler_arr.end(),
                                      [h](const auto& p) { return p.get() == h; });
        if (!live) { continue; }
        const OSStatus ret = h->proc(nullptr, evt, h->user_ptr);
        // Any other answer ends the walk, errors included; h is not used after the call, as the
        // handler may have freed itself.
        if (ret != eventNotHandledErr) { return ret; }
    }
    return eventNotHandledErr;
}

WindowRef GetWindowFromPort(OpaqueGrafPtr* port) noexcept
{
    return (port != nullptr) ? port->window : nullptr;
}

EventTargetRef GetWindowEventTarget(WindowRef win) noexcept
{
    return (win != nullptr) ? &win->target : nullptr;
}

Rect* GetPortBounds(OpaqueGrafPtr* port, Rect* bounds_ptr) noexcept
{
    if (port == nullptr || bounds_ptr == nullptr) { return bounds_ptr; }
    *bounds_ptr = port->bounds;
    return bounds_ptr;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerProcPtr proc, uint32_t nbr_types,
                             const EventTypeSpec* type_arr, void* user_data_ptr,
                             EventHandlerRef* handler_out_ptr)
{
    if (target == nullptr || proc == nullptr || handler_out_ptr == nullptr) { return PARAM_ERR; }
    *handler_out_ptr = target->add(proc, type_arr, nbr_types, user_data_ptr);
    return 0;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) noexcept
{
    // The lookup must come before target_ptr is read: the reference may point to a freed handler.
    if (use_live_handlers().count(handler) == 0) { return PARAM_ERR; }
    return handler->target_ptr->remove(handler) ? 0 : PARAM_ERR;
}

uint32_t GetEventClass(EventRef evt) noexcept
{
    return (evt != nullptr) ? evt->platform_event.ev_class : 0;
}

uint32_t GetEventKind(EventRef evt) noexcept
{
    return (evt != nullptr) ? evt->platform_event.kind : 0;
}

OSStatus SendEventToEventTarget(EventRef evt, EventTargetRef target)
{
    if (target == nullptr) { return PARAM_ERR; }
    // A null event is refused by send itself, with -50.
    return target->send(evt);
}
