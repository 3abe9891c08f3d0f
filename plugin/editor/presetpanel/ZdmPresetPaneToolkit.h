#pragma once

#include "mppi/core/prog/PresetListenerToolkitBase.h"

#include <vector>

namespace mppi
{
class MalvLedMgrInterface;
class PresetListenerBase;
}  // namespace mppi
class PresetAllListener;
class PresetMemListener;
class PresetNameTbListener;
class PresetNumberListener;
class PresetScopeListener;
class PresetSelectorListener;
class PresetStLdFilter;
class PresetTimeDisplayListener;
class PresetTimeFaderListener;

// What the preset panel's listeners share: the store/load manager and data of the base, every
// listener of the panel, its exclusion filter and the Malvarin key LEDs. Nothing is owned; each
// listener setter also makes this toolkit the listener's. Editor thread only.
class ZdmPresetPaneToolkit : public mppi::PresetListenerToolkitBase
{
public:
    // One number-listener link per preset.
    explicit ZdmPresetPaneToolkit(int nbr_presets);
    ZdmPresetPaneToolkit(const ZdmPresetPaneToolkit&)            = delete;
    ZdmPresetPaneToolkit& operator=(const ZdmPresetPaneToolkit&) = delete;
    ~ZdmPresetPaneToolkit() override                             = default;

    // The panel toolkit a listener was given; std::bad_cast when it has none or another one.
    static ZdmPresetPaneToolkit& use_from(mppi::PresetListenerBase& listener);

    // The use_ accessors throw std::runtime_error while their link is not set.
    void                       set_time_display_listener(PresetTimeDisplayListener& listener);
    PresetTimeDisplayListener& use_time_display_listener();
    void                       set_time_fader_listener(PresetTimeFaderListener& listener);
    PresetTimeFaderListener&   use_time_fader_listener();
    void                       set_scope_listener(PresetScopeListener& listener);
    PresetScopeListener&       use_scope_listener();
    void                       set_mem_listener(PresetMemListener& listener);
    PresetMemListener&         use_mem_listener();
    void                       set_all_listener(PresetAllListener& listener);
    PresetAllListener&         use_all_listener();
    // A number outside 0 .. presets - 1 is ignored by the setter, refused by the getter.
    void                       set_number_listener(int n, PresetNumberListener& listener);
    PresetNumberListener&      use_number_listener(int n);
    void                       set_sel_listener(PresetSelectorListener& listener);
    PresetSelectorListener&    use_sel_listener();
    void                       set_name_tb_listener(PresetNameTbListener& listener);
    PresetNameTbListener&      use_name_tb_listener();
    void                       set_led_mgr(mppi::MalvLedMgrInterface& led_mgr) noexcept;
    mppi::MalvLedMgrInterface& use_led_mgr();
    void                       set_stld_filter(PresetStLdFilter& filter) noexcept;
    PresetStLdFilter&          use_stld_filter();
    const PresetStLdFilter&    use_stld_filter() const;

private:
    PresetTimeDisplayListener*         _time_display_ptr = nullptr;
    PresetTimeFaderListener*           _time_fader_ptr   = nullptr;
    PresetScopeListener*               _scope_ptr        = nullptr;
    PresetMemListener*                 _mem_ptr          = nullptr;
    PresetAllListener*                 _all_ptr          = nullptr;
    std::vector<PresetNumberListener*> _number_ptr_arr;
    PresetSelectorListener*            _sel_ptr     = nullptr;
    PresetNameTbListener*              _name_tb_ptr = nullptr;
    mppi::MalvLedMgrInterface*         _led_mgr_ptr = nullptr;
    PresetStLdFilter*                  _filter_ptr  = nullptr;
};
