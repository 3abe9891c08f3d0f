#pragma once

#include "editor/GuiPart.h"
#include "editor/sections/AudioQualityListener.h"
#include "editor/sections/SampleDirListener.h"
#include "editor/sections/WebSiteJump.h"

#include "mppi/gui/setup/SetupMgr.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"

class ZDMalvarinBkg;
class ZDMalvarinDsp;

// The info strip: the setup push button at the top of the window and the setup menu behind it,
// with the product's web links and its own entries appended after the manager's. It owns the
// appended nodes; the manager only points at them while they are in its menu. Editor thread
// only.
class GuiInfo : public GuiPart
{
public:
    static constexpr int  SETUP_PB_X     = 275;
    static constexpr int  SETUP_PB_Y     = 19;
    static constexpr int  CGI_SETUP      = 0;  // the layout's control-group item of the button
    static constexpr bool WEB_MENU_FLAG  = true;
    static constexpr bool NRPN_MENU_FLAG = false;
    static constexpr bool UPDATES_FLAG   = false;

    GuiInfo() = default;

    // Throws std::bad_cast for a DSP part or background part that is not the product's.
    int init(ZDMalvarinGui& gui);
    int build();
    // After every meta-control is connected: builds the menu, then appends the editor's
    // entries. The manager's init result, which leaves the menu without them.
    int post_build();
    // Takes out the entries that only matter while the editor is up.
    void restore();
    // At each open: check marks that follow the DSP part. Throws std::bad_cast as init does.
    void update_menu_items();
    // Before the other parts' controls die: the menu's learn listeners sit in their chains.
    void release_ctrls() { _setup_mgr.use_midi_ab_mgr().release(); }

    mppi::SetupMgr&        use_setup_mgr() noexcept { return _setup_mgr; }
    pengui::PushButton&    use_setup_pb() noexcept { return _setup_pb; }
    WebSiteJump&           use_jump() noexcept { return _jump; }
    pengui::MenuDelimiter& use_extra_delim() noexcept { return _extra_delim; }
    pengui::MenuItem&      use_quality_item() noexcept { return _quality_item; }
    pengui::MenuItem&      use_sample_dir_item() noexcept { return _sample_dir_item; }

private:
    ZDMalvarinDsp& use_zdm_dsp() const;
    ZDMalvarinBkg& use_zdm_bkg() const;

    pengui::PushButton    _setup_pb;
    mppi::SetupMgr        _setup_mgr{WEB_MENU_FLAG, NRPN_MENU_FLAG};
    WebSiteJump           _jump;
    pengui::MenuDelimiter _extra_delim{""};
    AudioQualityListener  _quality_listener;
    pengui::MenuItem      _quality_item{"", false, true, false};
    SampleDirListener     _sample_dir_listener;
    pengui::MenuItem      _sample_dir_item{"", false, true, false};
};
