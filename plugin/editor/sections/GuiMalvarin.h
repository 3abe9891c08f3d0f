/*
 * Declares the controls, listeners and menu objects that edit the Malvarin parameters, all held by
 * value in one section object. Each knob parameter combines a knob, a manager, a knob listener and
 * a text box with its own listener, while the channel and sensitivity settings pair a menu
 * listener with an empty control. init() links these members to each other and to the editor, and
 * build() then places them and fills the notch lists. Because the links are references and
 * pointers to members, the section has to stay where it is once init() has run.
 */
#pragma once

#include "editor/GuiPart.h"

#include "mppi/gui/panel/CtrlBundle.h"
#include "mppi/malv/panel/MalvarinDensMenuMgr.h"
#include "mppi/malv/panel/MalvarinListenerChn.h"
#include "mppi/malv/panel/MalvarinListenerCtrl.h"
#include "mppi/malv/panel/MalvarinListenerCtrlNotch.h"
#include "mppi/malv/panel/MalvarinListenerSens.h"
#include "mppi/malv/panel/MalvarinListenerTb.h"
#include "mppi/malv/panel/MalvarinParamMgr.h"
#include "mppi/malv/param/ParamMKbdTime.h"
#include "pengui/ctrl/EmptyCtrl.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/TextBox.h"

#include <vector>

namespace mppi
{
class HPListenerBase;
class TimeUnit;
}  // namespace mppi

// The Malvarin section: mode, key-offset and morph-time knobs with their value boxes, and the
// "Malvarin settings" menu (sensitivity, density, channel) that the setup menu shows. Every
// control but density edits a hidden parameter of the Malvarin keyboard; density sets the
// morpher's change frequency. Editor thread only.
class GuiMalvarin : public GuiPart
{
public:
    using KnobBundle =
        mppi::CtrlBundle<pengui::Knob, mppi::MalvarinParamMgr, mppi::MalvarinListenerCtrl>;
    using TimeListener =
        mppi::MalvarinListenerCtrlNotch<mppi::MalvarinListenerCtrl,
                                        mppi::ParamMKbdTime<mppi::TimeUnit::BasicUnitType_BEATS>>;

    // Positions are relative to the section's control group. A knob and its text boxes have
    // separate coordinates, so moving one means moving the others by hand.
    static constexpr int TYPE_CTRL_X      = 69;
    static constexpr int TYPE_CTRL_Y      = 149;
    static constexpr int OFFSET_CTRL_X    = 32;
    static constexpr int OFFSET_CTRL_Y    = 236;
    static constexpr int TIME_CTRL_X      = 97;
    static constexpr int TIME_CTRL_Y      = 236;
    static constexpr int TYPE_TB_X        = 5;
    static constexpr int TYPE_TB_Y        = 201;
    static constexpr int TYPE_TB_W        = 122;
    static constexpr int TYPE_TB_H        = 12;
    static constexpr int OFFSET_TB_X      = 17;
    static constexpr int OFFSET_TB_Y      = 253;
    static constexpr int OFFSET_TB_W      = 30;
    static constexpr int OFFSET_TB_H      = 12;
    static constexpr int TIME_TB_X        = 61;
    static constexpr int TIME_TB_Y        = 253;
    static constexpr int TIME_TB_W        = 41;
    static constexpr int TIME_TB_H        = 12;
    // The unit box continues the time box without a gap: 61 + 41 = 102. It ends at 102 + 25 = 127,
    // the same right edge as the mode box, 5 + 122. Changing one width means adjusting the
    // neighbour.
    static constexpr int TIME_UNIT_TB_X   = 102;
    static constexpr int TIME_UNIT_TB_Y   = 253;
    static constexpr int TIME_UNIT_TB_W   = 25;
    static constexpr int TIME_UNIT_TB_H   = 12;
    // Passed to the time listener together with the notch table, so it has to agree with that
    // table's length.
    static constexpr int NBR_TIME_NOTCHES = 36;

    // Both limits go to the density menu manager in init(), as the range it works with.
    static constexpr float DENS_MIN = 10000.f;  // morpher parameter changes per second
    static constexpr float DENS_MAX = 30000.f;

    static constexpr char MENU_LABEL_0[] = "Malvarin settings";

    GuiMalvarin();

    // std::bad_cast when the editor's DSP part is not the product's.
    int  init(ZDMalvarinGui& gui);
    // Requires init() first, since it uses the stored editor and the connected listeners. It ends
    // by applying the editor's current time unit.
    int  build();
    void restore() {}
    // The morph-time knob snaps to beats only while the unit is beats. Nothing before init.
    void change_time_unit(const mppi::TimeUnit& unit);

    pengui::MenuList&           use_malvarin_menu_list() noexcept { return _menu; }
    KnobBundle&                 use_ctrl_mode() noexcept { return _mode; }
    KnobBundle&                 use_ctrl_offset() noexcept { return _offset; }
    pengui::Knob&               use_time_knob() noexcept { return _time_knob; }
    TimeListener&               use_time_listener() noexcept { return _time_listener; }
    pengui::TextBox&            use_mode_tb() noexcept { return _mode_tb; }
    pengui::TextBox&            use_offset_tb() noexcept { return _offset_tb; }
    pengui::TextBox&            use_time_tb() noexcept { return _time_tb; }
    pengui::TextBox&            use_time_unit_tb() noexcept { return _time_unit_tb; }
    // Normalised knob positions, with the mode as index. Empty until build() has run.
    const std::vector<double>&  use_mode_notches() const noexcept { return _mode_notch_arr; }
    // Normalised as well, but the index is the offset plus one, because the list starts at -1:
    // offset 9 is entry 10.
    const std::vector<double>&  use_offset_notches() const noexcept { return _offset_notch_arr; }
    mppi::MalvarinListenerChn&  use_chn_listener() noexcept { return _chn_listener; }
    mppi::MalvarinListenerSens& use_sens_listener() noexcept { return _sens_listener; }
    mppi::MalvarinDensMenuMgr&  use_dens_mgr() noexcept { return _dens_mgr; }

private:
    // tb_unit_ptr may be null, for a parameter without a unit box. The other arguments are kept by
    // address in the links made here, so they have to be members or live as long.
    void connect_param(int index, pengui::Knob& knob, mppi::MalvarinParamMgr& mgr,
                       mppi::MalvarinListenerCtrl& ctrl_listener, pengui::TextBox& tb_val,
                       mppi::MalvarinListenerTb& tb_listener, pengui::TextBox* tb_unit_ptr);
    // For a parameter edited from the menu: the carrier takes the place that a knob has in
    // connect_param().
    void connect_menu_param(int index, pengui::EmptyCtrl& carrier, mppi::HPListenerBase& listener);
    // Meta-control list, command sink and parameter.
    void bind_listener(int index, mppi::HPListenerBase& listener);
    void init_tb(pengui::TextBox& tb, int w, int h);
    // Clears both lists before filling them, so a further call replaces the notches instead of
    // adding to them.
    void build_notch_lists();

    KnobBundle                 _mode;
    pengui::TextBox            _mode_tb;
    mppi::MalvarinListenerTb   _mode_tb_listener;
    std::vector<double>        _mode_notch_arr;
    KnobBundle                 _offset;
    pengui::TextBox            _offset_tb;
    mppi::MalvarinListenerTb   _offset_tb_listener;
    std::vector<double>        _offset_notch_arr;
    // Separate members rather than a KnobBundle, because the bundle fixes its listener type to the
    // plain one and this knob needs the listener that handles beat notches.
    pengui::Knob               _time_knob;
    mppi::MalvarinParamMgr     _time_mgr;
    TimeListener               _time_listener;
    pengui::TextBox            _time_tb;
    pengui::TextBox            _time_unit_tb;
    mppi::MalvarinListenerTb   _time_tb_listener;
    mppi::MalvarinListenerChn  _chn_listener;
    pengui::EmptyCtrl          _chn_carrier;
    mppi::MalvarinListenerSens _sens_listener;
    pengui::EmptyCtrl          _sens_carrier;
    pengui::MenuList           _menu;
    // Has no carrier beside it, as density is not a hidden parameter and so has no entry in the
    // meta-control list.
    mppi::MalvarinDensMenuMgr  _dens_mgr;
};
