// The editor's routines that bind a main parameter's panel manager, for the editing panes.
#include "editor/ZDMalvarinGui.h"
#include "editor/ZDMalvarinGuiData.h"
#include "editor/panes/main/ParamMidiCmdSourceInterface.h"
#include "editor/panes/main/ZdmMainParamMgr.h"
#include "engine/ZDMalvarinDsp.h"

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "mppi/gui/panel/ModParamMgr.h"
#include "mppi/gui/notch/TimeNListenerTpl.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/mod/ParamModTimeBase.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/button/Switch.h"

#include <functional>
#include <initializer_list>

// A reference to the framework's table, not a copy. The length is part of the type, so a table of
// another size would not compile, but the 36 passed to the time listeners is a separate literal
// that must be kept in step.
const double (&ZDMalvarinGui::_adsr_time_notch_list)[36] =
    mppi::TimeNotchTables::_adsr_time_notch_list;
// The period mutator's own table: editor and mutator share one.
const double* const ZDMalvarinGui::_lfo_per_notch_list =
    mppi::TimeNotchTables::use_lfo_per_notch_list();

namespace
{

using CtrlSptr     = basic::SharedPtr<pengui::ControlInterface>;
using ListenerSptr = basic::SharedPtr<mppi::NumParamListenerBase>;
using TbSptr       = basic::SharedPtr<pengui::TextBox>;

using LfoPerListener = mppi::TimeNListenerTpl<mppi::ModParamMgr, mppi::ModParamCtrlListener,
                                              mppi::TimeNListenerTplNaturalizerDefault>;
using AdsrTimeListener =
    mppi::TimeNListenerTpl<mppi::ModParamMgr, mppi::ModParamCtrlListener,
                           mppi::ParamModTimeBase<mppi::TimeUnit::BasicUnitType_BEATS>>;

// One slot of an LFO or envelope panel: where it goes and how its control and listener are made.
struct ModSlot
{
    // Place within the panel, whereas index numbers the parameter in the whole DSP part. With a
    // main index of 20, the envelope's slot 2 holds parameter 28.
    int                           slot;
    int                           index;
    std::function<CtrlSptr()>     make_ctrl;  // styled and placed
    // Makes a new listener at each call, so panels of different parameters don't share one.
    std::function<ListenerSptr()> make_listener;
};

using TbStyler =
    std::function<void(pengui::TextBox& name, pengui::TextBox& val, pengui::TextBox& unit)>;

// Both panels are built in the same phases, each over the slots in the given order; everything
// goes into the group of the selected parameter.
template <class Panel>
void build_mod_panel(ZDMalvarinGui& gui, Panel& panel, std::initializer_list<ModSlot> slot_list,
                     const TbStyler& style_tbs)
{
    // The same group that setup_main_param gives to the main parameter's text boxes.
    pengui::CtrlGroupItem& cgi = gui.use_gui_layout().use_cgi(5);
    // Each phase covers all the slots before the next begins, so every slot has its index and
    // groups by the time the first control is made.
    for (const ModSlot& s : slot_list) { panel.set_index(s.slot, s.index); }
    for (const ModSlot& s : slot_list) { panel.set_ctrl_cgi_ptr(s.slot, &cgi); }
    for (const ModSlot& s : slot_list) { panel.set_tb_name_cgi_ptr(s.slot, &cgi); }
    for (const ModSlot& s : slot_list) { panel.set_tb_val_cgi_ptr(s.slot, &cgi); }
    for (const ModSlot& s : slot_list) { panel.set_tb_unit_cgi_ptr(s.slot, &cgi); }
    for (const ModSlot& s : slot_list)
    {
        // The control has to be in the panel before the listener phase, which fetches it back from
        // the sub-manager to connect it.
        panel.set_ctrl(s.slot, s.make_ctrl());
        TbSptr name(new pengui::TextBox);
        TbSptr val(new pengui::TextBox);
        TbSptr unit(new pengui::TextBox);
        // The styler isn't told the slot, so the boxes of all the slots in a panel look alike.
        style_tbs(*name, *val, *unit);
        panel.set_tb_name(s.slot, name);
        panel.set_tb_val(s.slot, val);
        panel.set_tb_unit(s.slot, unit);
    }
    mppi::MetaControlList& mcl = gui.use_mcl();
    for (const ModSlot& s : slot_list)
    {
        ListenerSptr listener = s.make_listener();
        panel.set_ctrl_listener(s.slot, listener);
        panel.set_tb_val_listener(s.slot, ListenerSptr(new mppi::ModParamTbListener));
        // The parameter's index is also its position in the meta-control list and must lie within
        // it. From here on the entry refers to the panel's control, which is why
        // release_meta_control must run before that control is destroyed while the editor lives
        // on.
        mcl[size_t(s.index)].connect(*panel.use_sub_mgr(s.slot).use_ctrl(), *listener);
    }
    // Runs once every slot has its control, boxes and listeners.
    for (const ModSlot& s : slot_list)
    {
        gui.setup_mod_param_midi(panel.use_sub_mgr(s.slot), s.index);
    }
}

template <class Part>
std::function<CtrlSptr()> knob_maker(Part& part, void (Part::*setup)(pengui::Knob&))
{
    // The lambda keeps a reference to part, which must outlive the returned function. The panel
    // set-up meets this by calling it before build_mod_panel returns.
    return [&part, setup]
    {
        // Held as a Knob because the styling method needs that type, and converted to the base
        // type on return.
        basic::SharedPtr<pengui::Knob> knob(new pengui::Knob);
        (part.*setup)(*knob);
        return CtrlSptr(knob);
    };
}

// For listener classes that need no constructor argument; those with a notch table have a lambda
// of their own.
template <class L> ListenerSptr make_plain_listener() { return ListenerSptr(new L); }

}  // namespace

// Common part of set_main_mgr and set_main_mgr_mod. It stops short of mgr.associate_param(), which
// the callers run last. The manager gets only the address of listener, so the caller's object has
// to outlive that link.
void ZDMalvarinGui::setup_main_param(ZdmMainParamMgr& mgr, mppi::MainParamCtrlListener& listener,
                                     int index)
{
    ZDMalvarinGuiData&     data   = use_data();
    mppi::MasterMgr2&      master = data._master_mgr;
    pengui::CtrlGroupItem& cgi    = data._layout.use_cgi(5);
    mgr.set_zdm_gui(*this);
    // Comes before any sub-panel is built, so that the private masters already carry the DSP, host
    // and meta-control links.
    mgr.set_master_mgr_ptr(&master);
    mgr.set_index(index);
    mgr.set_tb_val_cgi_ptr(&cgi);
    mgr.set_tb_name_cgi_ptr(&cgi);
    mgr.set_tb_unit_cgi_ptr(&cgi);
    TbSptr val(new pengui::TextBox);
    data._edit.setup_param_val_tb(*val);
    mgr.set_tb_val(val);
    mgr.set_tb_val_listener(ListenerSptr(new mppi::MainParamTbListener));
    TbSptr unit(new pengui::TextBox);
    data._edit.setup_param_unit_tb(*unit);
    mgr.set_tb_unit(unit);
    TbSptr name(new pengui::TextBox);
    data._edit.setup_param_name_tb(*name);
    mgr.set_tb_name(name);
    // The master's meta-control list, host and DSP are dereferenced here and below, so all three
    // must be set before a parameter is bound.
    listener.set_meta_list(*master.use_mcl_ptr());
    listener.set_host(*master.use_host_gui_ptr());
    listener.associate_param(index, master.use_dsp()->get_param_ref(index));
    mgr.set_ctrl_listener(&listener);
}

void ZDMalvarinGui::set_main_mgr(ZdmMainParamMgr& mgr, mppi::MainParamCtrlListener& listener,
                                 int index)
{
    // No sub-panels, scopes or copy and paste links are set on this path.
    setup_main_param(mgr, listener, index);
    mgr.associate_param();
}

void ZDMalvarinGui::set_main_mgr_mod(ZdmMainParamMgr& mgr, mppi::MainParamCtrlListener& listener,
                                     int index)
{
    // The modulation settings take the 13 indices after the main one. With a main index of 20, the
    // LFO has 21 to 26 and the envelope 27 to 33.
    setup_main_param(mgr, listener, index);
    // The first two arguments are not in index order: amp_index is index + 2 and per_index is
    // index + 1, so 22 and 21 for a main index of 20.
    setup_main_param_lfo(mgr, index + 2, index + 1, index + 3, index + 4, index + 5, index + 6);
    setup_main_param_adsr(mgr, index + 7, index + 8, index + 9, index + 10, index + 11, index + 12,
                          index + 13);
    setup_main_zdm_param(mgr, index);
    // Last, because do_associate_param passes the call on to both sub-panels, which need their
    // indices and listeners by then.
    mgr.associate_param();
}

void ZDMalvarinGui::setup_main_param_lfo(ZdmMainParamMgr& mgr, int amp_index, int per_index,
                                         int type_index, int sh_index, int smooth_index,
                                         int resync_index)
{
    using Lfo            = mppi::LfoParamMgr;
    GuiLfo& lfo          = use_data()._mod.use_gui_lfo();
    // The notch list is a bare pointer here, so its length has to travel with it.
    auto    per_listener = []
    {
        return ListenerSptr(
            new LfoPerListener(_lfo_per_notch_list, mppi::TimeNotchTables::LFO_PER_NBR_NOTCHES));
    };
    // This slot takes a Switch, which knob_maker can't make.
    auto make_switch = [&lfo]
    {
        basic::SharedPtr<pengui::Switch> sw(new pengui::Switch);
        lfo.setup_type_ctrl(*sw);
        return CtrlSptr(sw);
    };
    // The slots without a notch table share this maker, yet each gets a listener object of its
    // own.
    auto mod = make_plain_listener<mppi::ModParamCtrlListener>;
    build_mod_panel(
        *this, mgr.use_lfo_mgr(),
        {
            {Lfo::DEPTH, amp_index, knob_maker(lfo, &GuiLfo::setup_amp_ctrl), mod},
            {Lfo::PER, per_index, knob_maker(lfo, &GuiLfo::setup_per_ctrl), per_listener},
            {Lfo::WF, type_index, make_switch, mod},
            {Lfo::SH, sh_index, knob_maker(lfo, &GuiLfo::setup_sh_ctrl), mod},
            {Lfo::SMOOTH, smooth_index, knob_maker(lfo, &GuiLfo::setup_smooth_ctrl), mod},
            {Lfo::RESYNC, resync_index, knob_maker(lfo, &GuiLfo::setup_resync_ctrl), mod},
        },
        [&lfo](pengui::TextBox& name, pengui::TextBox& val, pengui::TextBox& unit)
        {
            lfo.setup_name_tb(name);
            lfo.setup_val_tb(val);
            lfo.setup_unit_tb(unit);
        });
}

void ZDMalvarinGui::setup_main_param_adsr(ZdmMainParamMgr& mgr, int amt_index, int atk_index,
                                          int dcy_index, int sus_time_index, int sus_lvl_index,
                                          int rls_index, int velo_index)
{
    GuiModAdsr& adsr          = use_data()._mod.use_gui_adsr();
    // Used for the four slots that hold times, converted on a base of beats; the amount, level and
    // velo slots take the plain listener.
    auto        time_listener = []
    { return ListenerSptr(new AdsrTimeListener(_adsr_time_notch_list, 36)); };
    auto mod = make_plain_listener<mppi::ModParamCtrlListener>;
    // Slot 1 is left out while the parameter indices run on without a gap: from set_main_mgr_mod,
    // index + 7 goes to slot 0 and index + 8 to slot 2.
    build_mod_panel(
        *this, mgr.use_adsr_mgr(),
        {
            {0, amt_index, knob_maker(adsr, &GuiModAdsr::setup_adsr_amt_ctrl), mod},
            {2, atk_index, knob_maker(adsr, &GuiModAdsr::setup_adsr_atk_ctrl), time_listener},
            {3, dcy_index, knob_maker(adsr, &GuiModAdsr::setup_adsr_dcy_ctrl), time_listener},
            {4, sus_time_index, knob_maker(adsr, &GuiModAdsr::setup_adsr_sus_time_ctrl),
             time_listener},
            {5, sus_lvl_index, knob_maker(adsr, &GuiModAdsr::setup_adsr_sus_lvl_ctrl), mod},
            {6, rls_index, knob_maker(adsr, &GuiModAdsr::setup_adsr_rls_ctrl), time_listener},
            {7, velo_index, knob_maker(adsr, &GuiModAdsr::setup_adsr_velo_ctrl), mod},
        },
        [&adsr](pengui::TextBox& name, pengui::TextBox& val, pengui::TextBox& unit)
        {
            adsr.setup_adsr_name_tb(name);
            adsr.setup_adsr_val_tb(val);
            adsr.setup_adsr_unit_tb(unit);
        });
}

void ZDMalvarinGui::setup_main_zdm_param(ZdmMainParamMgr& mgr, int index)
{
    ZDMalvarinGuiData& data = use_data();
    ZDMalvarinDsp&     dsp  = use_zdm_dsp();
    // The lookup goes by the address of the parameter object, so the reference must come from this
    // same DSP.
    mgr.set_zdm_param_ptr(dsp.get_zdm_param(&dsp.get_param_ref(index)));
    mgr.set_oscillo_mgr(&data._oscillo_mgr);
    // The edit pane has one pair of these buttons, lent to each manager set up here. That is why a
    // manager keeps them in the group only while it is selected.
    mgr.set_copy_ctrl(&data._edit.use_copy_pb());
    mgr.set_paste_ctrl(&data._edit.use_paste_pb());
    mgr.set_copy_paste_ctrl_cgi(&data._layout.use_cgi(5));
}

void ZDMalvarinGui::setup_main_param_midi(ZdmMainParamMgr& mgr, int index)
{
    // The command source is optional; without one the manager keeps the extra panel it has, if
    // any.
    if (_midi_cmd_src_ptr == nullptr) { return; }
    // A named variable is needed because set_optional_mgr takes a non-const reference, which can't
    // bind to a temporary.
    basic::SharedPtr<mppi::NumParamMgrInterface2> cmd =
        _midi_cmd_src_ptr->create_cmd_for_main_param(index);
    // The pointer may be empty for a parameter without a MIDI group. That clears an extra panel
    // set earlier, and the select and deselect steps test for it.
    mgr.set_optional_mgr(cmd);
}

void ZDMalvarinGui::setup_mod_param_midi(mppi::ModParamMgr& mgr, int index)
{
    // build_mod_panel calls this for each slot without looking for a source, so the test belongs
    // here.
    if (_midi_cmd_src_ptr == nullptr) { return; }
    mgr.set_optional_mgr(_midi_cmd_src_ptr->create_cmd_for_mod_param(index));
}

// Puts the spare knob and listener of this index back in place of a panel control that is about to
// go.
void ZDMalvarinGui::release_meta_control(int index, const pengui::ControlInterface& ctrl)
{
    ZDMalvarinGuiData& data = use_data();
    // Tested before the conversion to size_t, which would turn -1 into a huge position.
    if (index < 0 || index >= int(data._mcl.size())) { return; }
    mppi::MetaControl& mc = data._mcl[size_t(index)];
    // An entry since connected to another control, for example by a manager set up later for the
    // same index, is left alone; resetting it would cut that control off.
    if (mc.use_control() != &ctrl || index >= int(data._spare_knob_arr.size())) { return; }
    mc.connect(data._spare_knob_arr[size_t(index)], data._spare_listener_arr[size_t(index)]);
}
