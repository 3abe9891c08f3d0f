/*
 * Holds the objects that the preset browser's listeners share as plain pointers. Each setter
 * stores an address without taking ownership, and each accessor turns it back into a reference
 * through one common null check, which throws until the matching setter has run. A linked object
 * has to outlive its last use through the toolkit.
 */
#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "mppi/core/prog/PresetListenerBase.h"

#include <stdexcept>
#include <typeinfo>

namespace
{

template <class T> T& checked(T* ptr, const char* fnc_0)
{
    // The accessor's name goes into the message, so a missing LED manager reads
    // "ZdmPresetBrowserToolkit::use_led_mgr() : Link not set."
    if (ptr == nullptr)
    {
        throw std::runtime_error(std::string("ZdmPresetBrowserToolkit::") + fnc_0 +
                                 "() : Link not set.");
    }
    return *ptr;
}

}  // namespace

ZdmPresetBrowserToolkit& ZdmPresetBrowserToolkit::use_from(mppi::PresetListenerBase& listener)
{
    // Same exception type as the failed reference cast below, so callers handle both cases with
    // one catch.
    if (!listener.has_toolkit()) { throw std::bad_cast(); }
    return dynamic_cast<ZdmPresetBrowserToolkit&>(listener.use_toolkit());
}

void ZdmPresetBrowserToolkit::set_save_as_listener(PresetSaveAsListener& listener) noexcept
{
    _save_as_ptr = &listener;
}

PresetSaveAsListener& ZdmPresetBrowserToolkit::use_save_as_listener()
{
    return checked(_save_as_ptr, "use_save_as_listener");
}

void ZdmPresetBrowserToolkit::set_tree_listener(BrowserTreeListener& listener) noexcept
{
    _tree_listener_ptr = &listener;
}

BrowserTreeListener& ZdmPresetBrowserToolkit::use_tree_listener()
{
    return checked(_tree_listener_ptr, "use_tree_listener");
}

void ZdmPresetBrowserToolkit::set_led_mgr(mppi::MalvLedMgrInterface& led_mgr) noexcept
{
    _led_mgr_ptr = &led_mgr;
}

mppi::MalvLedMgrInterface& ZdmPresetBrowserToolkit::use_led_mgr()
{
    return checked(_led_mgr_ptr, "use_led_mgr");
}

void ZdmPresetBrowserToolkit::set_stld_filter(PresetStLdFilter& filter) noexcept
{
    _filter_ptr = &filter;
}

PresetStLdFilter& ZdmPresetBrowserToolkit::use_stld_filter()
{
    return checked(_filter_ptr, "use_stld_filter");
}

const PresetStLdFilter& ZdmPresetBrowserToolkit::use_stld_filter() const
{
    return checked(_filter_ptr, "use_stld_filter");
}
