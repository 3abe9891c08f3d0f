/*
 * Keeps the panel's links as plain pointers and hands them out as references. Listener setters go
 * through link, which stores the pointer and gives the listener this toolkit; getters go through
 * checked, which turns a null link into an exception. A listener finds its way back with use_from,
 * so it needs its toolkit before its first event. The LED manager and the filter are only stored.
 */
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "editor/presetpanel/PresetAllListener.h"
#include "editor/presetpanel/PresetMemListener.h"
#include "editor/presetpanel/PresetNameTbListener.h"
#include "editor/presetpanel/PresetNumberListener.h"
#include "editor/presetpanel/PresetScopeListener.h"
#include "editor/presetpanel/PresetSelectorListener.h"
#include "editor/presetpanel/PresetTimeDisplayListener.h"
#include "editor/presetpanel/PresetTimeFaderListener.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace
{

// The getter's name becomes part of the message, so a missing scope link reads
// "ZdmPresetPaneToolkit::use_scope_listener() : Link not set."
template <class T> T& checked(T* ptr, const char* fnc_0)
{
    if (ptr == nullptr)
    {
        throw std::runtime_error(std::string("ZdmPresetPaneToolkit::") + fnc_0 +
                                 "() : Link not set.");
    }
    return *ptr;
}

// The link, and the toolkit as the listener's.
template <class T> void link(T*& ptr, T& listener, mppi::PresetListenerToolkitBase& toolkit)
{
    // A second call replaces the link, but the listener linked before keeps its toolkit.
    ptr = &listener;
    listener.set_toolkit(toolkit);
}

}  // namespace

// A negative count is raised to 0 before the cast to size_t, which would otherwise turn -1 into a
// huge size.
ZdmPresetPaneToolkit::ZdmPresetPaneToolkit(int nbr_presets)
    : _number_ptr_arr(size_t(std::max(nbr_presets, 0)), nullptr)
{
}

ZdmPresetPaneToolkit& ZdmPresetPaneToolkit::use_from(mppi::PresetListenerBase& listener)
{
    // The missing toolkit is reported with the exception the reference cast below throws for a
    // toolkit of another class, so both cases look the same to the caller.
    if (!listener.has_toolkit()) { throw std::bad_cast(); }
    return dynamic_cast<ZdmPresetPaneToolkit&>(listener.use_toolkit());
}

void ZdmPresetPaneToolkit::set_time_display_listener(PresetTimeDisplayListener& listener)
{
    link(_time_display_ptr, listener, *this);
}

PresetTimeDisplayListener& ZdmPresetPaneToolkit::use_time_display_listener()
{
    return checked(_time_display_ptr, "use_time_display_listener");
}

void ZdmPresetPaneToolkit::set_time_fader_listener(PresetTimeFaderListener& listener)
{
    link(_time_fader_ptr, listener, *this);
}

PresetTimeFaderListener& ZdmPresetPaneToolkit::use_time_fader_listener()
{
    return checked(_time_fader_ptr, "use_time_fader_listener");
}

void ZdmPresetPaneToolkit::set_scope_listener(PresetScopeListener& listener)
{
    link(_scope_ptr, listener, *this);
}

PresetScopeListener& ZdmPresetPaneToolkit::use_scope_listener()
{
    return checked(_scope_ptr, "use_scope_listener");
}

void ZdmPresetPaneToolkit::set_mem_listener(PresetMemListener& listener)
{
    link(_mem_ptr, listener, *this);
}

PresetMemListener& ZdmPresetPaneToolkit::use_mem_listener()
{
    return checked(_mem_ptr, "use_mem_listener");
}

void ZdmPresetPaneToolkit::set_all_listener(PresetAllListener& listener)
{
    link(_all_ptr, listener, *this);
}

PresetAllListener& ZdmPresetPaneToolkit::use_all_listener()
{
    return checked(_all_ptr, "use_all_listener");
}

void ZdmPresetPaneToolkit::set_number_listener(int n, PresetNumberListener& listener)
{
    // Both ends are tested before the cast to size_t. With 10 presets, 0 to 9 pass, while -1 or 10
    // leaves the listener with neither link nor toolkit.
    if (n < 0 || n >= int(_number_ptr_arr.size())) { return; }
    link(_number_ptr_arr[size_t(n)], listener, *this);
}

PresetNumberListener& ZdmPresetPaneToolkit::use_number_listener(int n)
{
    // A number out of range gets its own message, apart from that of a valid number whose link is
    // still null.
    if (n < 0 || n >= int(_number_ptr_arr.size()))
    {
        throw std::runtime_error("ZdmPresetPaneToolkit::use_number_listener() : No such preset.");
    }
    return checked(_number_ptr_arr[size_t(n)], "use_number_listener");
}

void ZdmPresetPaneToolkit::set_sel_listener(PresetSelectorListener& listener)
{
    link(_sel_ptr, listener, *this);
}

PresetSelectorListener& ZdmPresetPaneToolkit::use_sel_listener()
{
    return checked(_sel_ptr, "use_sel_listener");
}

void ZdmPresetPaneToolkit::set_name_tb_listener(PresetNameTbListener& listener)
{
    link(_name_tb_ptr, listener, *this);
}

PresetNameTbListener& ZdmPresetPaneToolkit::use_name_tb_listener()
{
    return checked(_name_tb_ptr, "use_name_tb_listener");
}

void ZdmPresetPaneToolkit::set_led_mgr(mppi::MalvLedMgrInterface& led_mgr) noexcept
{
    // Only the address is kept, so the manager must outlive its use through this toolkit.
    _led_mgr_ptr = &led_mgr;
}

mppi::MalvLedMgrInterface& ZdmPresetPaneToolkit::use_led_mgr()
{
    return checked(_led_mgr_ptr, "use_led_mgr");
}

void ZdmPresetPaneToolkit::set_stld_filter(PresetStLdFilter& filter) noexcept
{
    _filter_ptr = &filter;
}

PresetStLdFilter& ZdmPresetPaneToolkit::use_stld_filter()
{
    return checked(_filter_ptr, "use_stld_filter");
}

const PresetStLdFilter& ZdmPresetPaneToolkit::use_stld_filter() const
{
    // The const of this method covers the pointer and not the filter it points to; the const in
    // the return type is what keeps callers from changing the filter.
    return checked(_filter_ptr, "use_stld_filter");
}
