#pragma once

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/PresetGuiInterpolator.h"
#include "mppi/core/prog/PresetStLdData.h"
#include "presets/mgr/PresetEditorInterfaces.h"
#include "presets/mgr/ZdmPresetStLdMgr.h"

#include <memory>

// The editor's side of programs and banks: its copy of the bank, the shared preset selection,
// the store/load manager with the interpolator that carries a chosen preset to the DSP part, and
// the preset panel and browser managers built on them. Starts from the factory bank resource,
// then mirrors the bank whenever the DSP part reports a new one. Editor thread only.
class ZdmPresetMgr
{
public:
    static constexpr char RSRC_TYPE_0[] = "VTPB";
    // Stamped into every program the store/load manager hands out.
    static constexpr char AUTHOR_0[] = "Stal version";

    // The two managers are owned from here on; either may be absent (null), and is then
    // skipped.
    ZdmPresetMgr(int nbr_presets, std::unique_ptr<PanePresetMgrInterface> pane_uptr,
                 std::unique_ptr<BrowserPresetMgrInterface> browser_uptr);
    ZdmPresetMgr(const ZdmPresetMgr&)            = delete;
    ZdmPresetMgr& operator=(const ZdmPresetMgr&) = delete;
    virtual ~ZdmPresetMgr()                      = default;

    // Wires the members and loads the bank resource of that name (none when null). 0, -1 for a
    // missing resource (or an editor without DSP part or host), else the bank reader's code; the
    // banks are untouched on failure.
    int init(PresetMgrGuiInterface& gui, const char* rsrc_name_0);
    // Programs 0..min(count, number of presets) - 1 of bank; the others keep their content.
    void set_bank_from_dsp(const mppi::BankManager& bank);
    // set_bank_from_dsp, then the editor bank goes to the DSP part.
    void set_bank(const mppi::BankManager& bank);
    void set_bank_dir(const char* path_0);
    // Undoes init; does nothing when not initialised.
    void restore();

    int                          get_nbr_presets() const noexcept;
    mppi::PresetStLdData&        use_stld_data() noexcept { return _stld_data; }
    // Null when absent.
    PanePresetMgrInterface*      use_pane_mgr() noexcept { return _pane_uptr.get(); }
    BrowserPresetMgrInterface*   use_browser_mgr() noexcept { return _browser_uptr.get(); }
    ZdmPresetStLdMgr&            use_stld_mgr() noexcept { return _stld_mgr; }
    const mppi::BankManager&     use_bank() const noexcept { return _bank; }
    mppi::PresetGuiInterpolator& use_interpolator() noexcept { return _interpolator; }
    bool                         is_init() const noexcept { return _init_flag; }

private:
    int load_rsrc_bank(const char* rsrc_name_0);

    PresetMgrGuiInterface*                     _gui_ptr = nullptr;  // not owned
    mppi::BankManager                          _bank;
    mppi::PresetStLdData                       _stld_data;
    ZdmPresetStLdMgr                           _stld_mgr;
    mppi::PresetGuiInterpolator                _interpolator;
    std::unique_ptr<PanePresetMgrInterface>    _pane_uptr;
    std::unique_ptr<BrowserPresetMgrInterface> _browser_uptr;
    bool                                       _init_flag = false;
    // A bank came from the DSP part before init: it holds what the host restored or the user
    // loaded, which the factory bank must not replace.
    bool _dsp_bank_flag = false;
};
