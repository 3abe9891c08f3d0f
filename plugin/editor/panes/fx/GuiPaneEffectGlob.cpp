/*
 * Binds four link controls to their parameters, lays them out with two LEDs, and later takes them
 * all down again. init() has to come first, because build() dereferences the stored editor without
 * a test. The LEDs have no parameter, so the two notify methods are what light them here, one for
 * each link. detach() reverses build() and also runs from the destructor.
 */
#include "editor/panes/fx/GuiPaneEffectGlob.h"

#include "editor/GuiPaneLayout.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/fx/GuiPaneEffectBand.h"

int GuiPaneEffectGlob::init(ZDMalvarinGui& gui)
{
    set_gui(gui);
    _delay_lnk.bind(gui, DELAY_LNK_PARAM, false);
    _cutoff_lnk.bind(gui, CUTOFF_LNK_PARAM, false);
    _cutoff_lnk_mode.bind(gui, CUTOFF_LNK_MODE_PARAM, false);
    // The ratio knob alone is bound with true; the three flags pass false.
    _cutoff_lnk_val.bind(gui, CUTOFF_LNK_VAL_PARAM, true);
    _delay_link_mgr.init(gui);
    _freq_link_mgr.init(gui);
    return 0;
}

void GuiPaneEffectGlob::notify_delay_link(bool linked_flag)
{
    _delay_lnk_led.set_val_auto(linked_flag ? GuiPaneEffectBand::LED_ON : 0.0,
                                GuiPaneEffectBand::FLAG_LED);
}

void GuiPaneEffectGlob::notify_freq_link(bool linked_flag)
{
    _cutoff_lnk_led.set_val_auto(linked_flag ? GuiPaneEffectBand::LED_ON : 0.0,
                                 GuiPaneEffectBand::FLAG_LED);
}

void GuiPaneEffectGlob::change_time_unit(const mppi::TimeUnit& unit)
{
    _cutoff_lnk_val.use_mgr().change_time_unit(unit);
}

int GuiPaneEffectGlob::build(GuiPaneLayout& layout)
{
    ZDMalvarinGui&         gui   = *use_gui();
    ZdmGuiCtrlSetup&       setup = gui.use_ctrl_setup();
    pengui::CtrlGroupItem& group = layout.use_cgi(GuiPaneLayout::CgiType_SPARE);
    // Holds a reference, so the loop below sets up and places the member controls themselves and
    // not copies.
    struct FlagPlace
    {
        PaneParamCtrl<pengui::FlipFlop>& pc;
        int                              x, y;
    };
    for (const FlagPlace& f :
         {FlagPlace{_delay_lnk, DELAY_LNK_CTRL_X, DELAY_LNK_CTRL_Y},
          FlagPlace{_cutoff_lnk, CUTOFF_LNK_CTRL_X, CUTOFF_LNK_CTRL_Y},
          FlagPlace{_cutoff_lnk_mode, CUTOFF_LNK_MODE_CTRL_X, CUTOFF_LNK_MODE_CTRL_Y}})
    {
        setup.setup_ff_04(f.pc.use_ctrl());
        f.pc.place(gui, f.x, f.y, group);
    }
    setup.setup_kn_47(_cutoff_lnk_val.use_ctrl());
    _cutoff_lnk_val.place(gui, CUTOFF_LNK_VAL_CTRL_X, CUTOFF_LNK_VAL_CTRL_Y, group);

    setup.setup_ff_18(_delay_lnk_led);
    _delay_lnk_led.set_rel_coord(pengui::Coord2D(DELAY_LNK_LED_X, DELAY_LNK_LED_Y));
    setup.setup_ff_18(_cutoff_lnk_led);
    _cutoff_lnk_led.set_rel_coord(pengui::Coord2D(CUTOFF_LNK_LED_X, CUTOFF_LNK_LED_Y));
    group.push_back(_delay_lnk_led);
    group.push_back(_cutoff_lnk_led);

    // The managers are members of this section, and the listeners are given them only once the
    // controls are placed.
    _delay_lnk.use_listener().set_misc_mgr(_delay_link_mgr);
    _cutoff_lnk.use_listener().set_misc_mgr(_freq_link_mgr);
    return 0;
}

void GuiPaneEffectGlob::detach()
{
    ZDMalvarinGui* gui_ptr = use_gui();
    // A null editor means init() never ran, so nothing was bound or placed. The editor pointer is
    // not cleared below, so the destructor repeats these steps after an explicit call, and each
    // must tolerate a second run.
    if (gui_ptr == nullptr) { return; }
    _delay_lnk.detach(gui_ptr);
    _cutoff_lnk.detach(gui_ptr);
    _cutoff_lnk_mode.detach(gui_ptr);
    _cutoff_lnk_val.detach(gui_ptr);
    pane_ctrl::leave_group(_delay_lnk_led);
    pane_ctrl::leave_group(_cutoff_lnk_led);
}

GuiPaneEffectGlob::~GuiPaneEffectGlob() { detach(); }
