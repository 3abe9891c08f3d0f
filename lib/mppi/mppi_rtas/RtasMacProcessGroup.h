#pragma once

#include "rtas/CProcessGroup.h"

#include <cstdint>
#include <string>

class CEffectProcess;

namespace mppi
{

class BkgInterface;
class DspInterface;
class GuiInterface;

// The plug-in's effect group: identity for the host, the effect types it offers (decided by
// probing a throw-away DSP part) and the factories every process builds its parts with. One per
// loaded bundle; the library owns it. [main]
class RtasMacProcessGroup : public CEffectGroupMIDI
{
public:
    using DspFactory = DspInterface* (*)();
    using BkgFactory = BkgInterface* (*)();
    using GuiFactory = GuiInterface* (*)();

    RtasMacProcessGroup(const std::string& plugin_name, int32_t plugin_fcc_id,
                        DspFactory dsp_factory, BkgFactory bkg_factory, GuiFactory gui_factory,
                        uint32_t plugin_category, std::string rel_plugin_dir, bool midi_enabled);
    ~RtasMacProcessGroup() override;
    RtasMacProcessGroup(const RtasMacProcessGroup&)            = delete;
    RtasMacProcessGroup& operator=(const RtasMacProcessGroup&) = delete;

    void Initialize() override;

    static RtasMacProcessGroup* get_process_group_ptr() noexcept { return _process_group_ptr; }
    static std::string          get_rel_plugin_dir() { return _rel_plugin_dir; }

    // Ownership of the part passes to the caller; null without a factory.
    DspInterface* exec_dsp_callback()
    {
        return (_dsp_factory != nullptr) ? _dsp_factory() : nullptr;
    }
    BkgInterface* exec_bkg_callback()
    {
        return (_bkg_factory != nullptr) ? _bkg_factory() : nullptr;
    }
    GuiInterface* exec_gui_callback()
    {
        return (_gui_factory != nullptr) ? _gui_factory() : nullptr;
    }
    bool is_midi_enabled() const noexcept { return _midi_enabled; }

protected:
    void CreateEffectTypes() override;

private:
    void probe_and_register();

    std::string _plugin_name;
    int32_t     _plugin_fcc_id;
    DspFactory  _dsp_factory;
    BkgFactory  _bkg_factory;
    GuiFactory  _gui_factory;
    uint32_t    _plugin_category;
    bool        _midi_enabled;

    // Written by the constructor before any process exists, only read afterwards.
    static RtasMacProcessGroup* _process_group_ptr;
    static std::string          _rel_plugin_dir;
};

// The creator every effect type carries: a new audio process, or null without a record.
CEffectProcess* NewRtasMacProcessAS();

}  // namespace mppi
