#pragma once

// The preset panel on a real, built editor: the section's controls, the panel manager the
// editor's preset manager owns, an editor bank of programs "Prog 1" .. "Prog 12" installed in
// the DSP part, and a recording stand-in for the Malvarin key LEDs.

#include "editor/EditorRig.h"
#include "editor/presetpanel/PanePresetMgr.h"
#include "editor/sections/GuiPresets.h"
#include "presets/PresetEditorDoubles.h"
#include "presets/ZdmProgMaker.h"

#include "mppi/core/prog/PresetStLdData.h"
#include "support/MsgBoxPictures.h"

#include <string>
#include <vector>

namespace tvx::test
{

struct PresetPanelRig
{
    // open_flag false: the editor is left closed.
    explicit PresetPanelRig(EditorRig::Stage stage = EditorRig::Stage_BUILT, bool open_flag = true)
        : _editor(stage)
    {
        write_msg_box_pictures(_editor._rig._dir.get_path() + "/T.bundle");
        if (stage < EditorRig::Stage_BUILT) { return; }
        pane().use_toolkit().set_led_mgr(_led);
        _editor.data()._preset_mgr.set_bank(make_zdm_bank(12, 1));
        _editor.host().render();
        _editor.host()._program_call_arr.clear();
        // The window delivers timer ticks only while open.
        if (open_flag) { _editor.open(); }
    }

    GuiPresets&                  sec() { return _editor.data()._presets; }
    PanePresetMgr&               pane() { return *sec().use_pane_mgr(); }
    mppi::PresetStLdData&        data() { return _editor.data()._preset_mgr.use_stld_data(); }
    const mppi::BankManager&     bank() { return _editor.data()._preset_mgr.use_bank(); }
    mppi::PresetGuiInterpolator& interp() { return _editor.data()._preset_mgr.use_interpolator(); }
    ZDMalvarinDsp&               dsp() { return _editor.dsp(); }

    void press(int i) { sec().use_button(i).send_custom_event(0, nullptr); }
    void press_all() { sec().use_button(12).send_custom_event(0, nullptr); }
    // The memory switch as the user flips it.
    void set_store(bool flag) { sec().use_mem_ff().set_val_user(flag ? 1.0 : 0.0, 200); }
    void type_name(const std::string& txt)
    {
        sec().use_name_tb().set_text(txt.c_str());
        sec().use_name_tb().send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    }
    // The DSP part runs this program under this name; answers the program as the DSP part
    // holds it.
    mppi::ProgramSlot set_running(const mppi::ProgramSlot& prog, const std::string& name)
    {
        dsp().set_program(prog);
        dsp().set_program_name(name);
        mppi::ProgramSlot running;
        dsp().get_program(running);
        return running;
    }
    // One tick of the interpolator's 0.1 s timer.
    void             tick() { _editor.run(0.1, 1); }
    std::vector<int> program_priorities()
    {
        std::vector<int> res;
        for (const auto& call : _editor._rig.host()._program_call_arr)
        {
            res.push_back(call._priority);
        }
        return res;
    }

    EditorRig    _editor;
    LedMgrDouble _led;
};

}  // namespace tvx::test
