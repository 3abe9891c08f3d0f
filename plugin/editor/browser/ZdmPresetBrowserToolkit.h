#pragma once

#include "editor/browser/BrowserTreeListener.h"

#include "mppi/core/prog/PresetListenerToolkitBase.h"
#include "presets/mgr/PresetEditorInterfaces.h"

namespace mppi
{
class MalvLedMgrInterface;
class PresetListenerBase;
}  // namespace mppi
class PresetSaveAsListener;
class PresetStLdFilter;

// What the preset browser's listeners share: the store/load manager and data of the base, the
// browser's tree listener and Save As listener, its exclusion filter and the Malvarin key LEDs.
// Nothing is owned; the browser manager sets every link in its init. Editor thread only.
class ZdmPresetBrowserToolkit : public mppi::PresetListenerToolkitBase,
                                public ZdmPresetBrowserToolkitInterface
{
public:
    ZdmPresetBrowserToolkit()                                          = default;
    ZdmPresetBrowserToolkit(const ZdmPresetBrowserToolkit&)            = delete;
    ZdmPresetBrowserToolkit& operator=(const ZdmPresetBrowserToolkit&) = delete;
    ~ZdmPresetBrowserToolkit() override                                = default;

    // The browser toolkit a listener was given; std::bad_cast when it has none or another one.
    static ZdmPresetBrowserToolkit& use_from(mppi::PresetListenerBase& listener);

    // The use_ accessors throw std::runtime_error while their link is not set.
    void                    set_save_as_listener(PresetSaveAsListener& listener) noexcept;
    PresetSaveAsListener&   use_save_as_listener();
    void                    set_tree_listener(BrowserTreeListener& listener) noexcept;
    void                    set_led_mgr(mppi::MalvLedMgrInterface& led_mgr) noexcept;
    void                    set_stld_filter(PresetStLdFilter& filter) noexcept;
    const PresetStLdFilter& use_stld_filter() const;

    // ZdmPresetBrowserToolkitInterface
    BrowserTreeListener&       use_tree_listener() override;
    mppi::MalvLedMgrInterface& use_led_mgr() override;
    PresetStLdFilter&          use_stld_filter() override;

private:
    PresetSaveAsListener*      _save_as_ptr       = nullptr;  // not owned
    BrowserTreeListener*       _tree_listener_ptr = nullptr;  // not owned
    mppi::MalvLedMgrInterface* _led_mgr_ptr       = nullptr;  // not owned
    PresetStLdFilter*          _filter_ptr        = nullptr;  // not owned
};
