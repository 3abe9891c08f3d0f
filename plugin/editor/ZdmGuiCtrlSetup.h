#pragma once

#include "editor/GuiPart.h"

#include <functional>
#include <string>

namespace pengui
{
class Diode;
class Fader;
class FlipFlop;
class Knob;
class PicLayer;
class PushButton;
class Spin;
class Switch;
class VuMeterLed;
class VuMeterNeedle;
class VuMeterRail;
}  // namespace pengui
class CustomChecker;

// The look and feel of the editor's standard controls, one operation per picture family: the
// pictures from the editor's table, frame counts, hit box, drag and timing values and the
// top-layer slots through which host highlighting shows. A part calls the operation on a control
// it has just made, before placing it. Frames of one family are taken by table index from the
// first frame, so the table keeps each family's frames consecutive and in order.
//
// A picture name missing from the table, or frames running past its end, throw
// std::runtime_error naming the operation and the picture: a control drawn without its picture
// would fail silently. So does an operation before init. Editor thread only.
class ZdmGuiCtrlSetup : public GuiPart
{
public:
    ZdmGuiCtrlSetup() = default;

    int init(ZDMalvarinGui& gui);

    void setup_clipping_led(pengui::Diode& diode);
    void setup_fc_01(pengui::Fader& fader);
    void setup_fd_32(pengui::Fader& fader);
    void setup_fd_33(pengui::Fader& fader);
    void setup_fd_34(pengui::Fader& fader);
    void setup_ff_04(pengui::FlipFlop& ff);
    void setup_ff_04_inv(pengui::FlipFlop& ff);
    void setup_ff_18(pengui::FlipFlop& ff);
    void setup_ff_47(pengui::FlipFlop& ff);
    void setup_ff_48(pengui::FlipFlop& ff);
    void setup_kn_01f(pengui::Knob& knob);
    void setup_kn_37(pengui::Knob& knob, bool selection_flag);
    void setup_kn_37_base(pengui::Knob& knob);
    void setup_kn_47(pengui::Knob& knob);
    void setup_kn_47b(pengui::Knob& knob);
    void setup_kn_48(pengui::Knob& knob);
    void setup_kn_49(pengui::Knob& knob);
    void setup_pb_103(pengui::PushButton& pb);
    void setup_pb_105(pengui::PushButton& pb);
    void setup_pb_106(pengui::PushButton& pb);
    void setup_pb_108(pengui::PushButton& pb);
    // Variant v (0 to 12) takes the frames of button 131 + v.
    void setup_pb_131_143(pengui::PushButton& pb, int variant);
    void setup_pb_144(pengui::PushButton& pb);
    void setup_pb_145(pengui::PushButton& pb);
    void setup_pb_146(pengui::PushButton& pb);
    void setup_pb_147(pengui::PushButton& pb);
    void setup_pb_157(pengui::PushButton& pb);
    void setup_pb_158(pengui::PushButton& pb);
    void setup_pl_02(pengui::PicLayer& pl);
    void setup_pl_03(pengui::PicLayer& pl);
    void setup_pl_04(pengui::PicLayer& pl);
    void setup_sp_07(pengui::Spin& spin);
    // Each position answers clicks in its own band; the checkers must outlive the switch.
    void setup_sw_06(pengui::Switch& sw, CustomChecker (&checker_arr)[3]);
    void setup_sw_32(pengui::Switch& sw);
    void setup_sw_33(pengui::Switch& sw);
    void setup_sw_34(pengui::Switch& sw);
    void setup_sw_35_6122436(pengui::Switch& sw);
    void setup_sw_35_122436(pengui::Switch& sw);
    void setup_sw_36(pengui::Switch& sw);
    void setup_sw_37(pengui::Switch& sw);
    void setup_sw_38(pengui::Switch& sw);
    void setup_sw_39(pengui::Switch& sw);
    void setup_sw_40(pengui::Switch& sw);
    void setup_sw_41(pengui::Switch& sw);
    void setup_sw_42(pengui::Switch& sw);
    // Meters: their own timer off, a client (once) of the editor's fast timer.
    void setup_vl_01(pengui::VuMeterLed& vu);
    void setup_vr_06(pengui::VuMeterRail& vu);
    void setup_vr_07(pengui::VuMeterRail& vu);
    void setup_vn_15(pengui::VuMeterNeedle& vu);
    void setup_vn_16(pengui::VuMeterNeedle& vu);

    // Told every setter call as it is made, as text such as "set_radius(25)" or
    // "set_button_pic(32, kn_37_32)", for tests of what an operation does and in which order.
    void set_trace(std::function<void(const std::string&)> fnc) { _trace_fnc = std::move(fnc); }

private:
    std::function<void(const std::string&)> _trace_fnc;
};
