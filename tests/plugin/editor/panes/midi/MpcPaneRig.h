#pragma once

// The MIDI-control side of the MIDI-mapping pane without an editor: a real MPC manager over a
// parameter registry with named parameters, the editor's hidden-parameter hub with a recording
// command sink, MIDI-control groups wired as the pane wires them, and a headless window whose
// scripted menus record what they showed.

#include "editor/panes/midi/MPCCurveCtrlListener.h"
#include "editor/panes/midi/MPCSensCtrlListener.h"
#include "editor/panes/midi/MPCSrcCtrlListener.h"
#include "engine/ZdmMPCPresetConf.h"

#include "basic/SharedPtr.h"
#include "mppi/gui/panel/MCGroupMgr.h"
#include "mppi/gui/PanelFakes.h"
#include "mppi/hp/HPGuiMgrInterface.h"
#include "mppi/hp/HPMasterMgr.h"
#include "mppi/hp/HPMetaControl.h"
#include "mppi/support/MpcDspDouble.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/menu/TextBox.h"
#include "pengui/pic/PicLayer.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/WindowMachO.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tvx::test
{

// A MIDI-modulated parameter with a given name.
class NamedModParam : public ModParamFake
{
public:
    explicit NamedModParam(std::string name) : _name(std::move(name)) {}
    void get_name(char* txt_0, long max_len) const override
    {
        basic::strncpy_0(txt_0, _name.c_str(), max_len);
    }

private:
    std::string _name;
};

// The DSP side: host parameter i is named name_arr[i] and takes MIDI modulation when is_midi(i);
// hidden parameter 7 is the preset number, 3i + 8 to 3i + 10 source, sensitivity and curve.
class NamedMpcDsp : public MpcDspDouble
{
public:
    static constexpr int HIDDEN_BEFORE = 7;

    NamedMpcDsp(const std::vector<std::string>& name_arr, const std::function<bool(int)>& is_midi)
        : MpcDspDouble(int(name_arr.size()), HIDDEN_BEFORE, is_midi)
    {
        for (int i = 0; i < int(name_arr.size()); ++i)
        {
            mppi::NormalizedParamInterface* param_ptr = nullptr;
            if (is_midi(i)) { param_ptr = new NamedModParam(name_arr[size_t(i)]); }
            else { param_ptr = new TextParam(name_arr[size_t(i)]); }
            param_ptr->init(0.5, 0);
            register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(param_ptr));
        }
    }
};

// The editor's list of hidden parameters, read from the DSP side.
class HiddenView : public mppi::HPGuiMgrInterface
{
public:
    explicit HiddenView(mppi::HPDspMgr& mgr) : _mgr(mgr) {}
    void set_param(int index, float val) override { _mgr.use_param_ref(index).set_val(val); }
    int  get_nbr_param() const override { return _mgr.get_nbr_param(); }
    mppi::NormalizedParamInterface& use_param_ref(int index) override
    {
        return _mgr.use_param_ref(index);
    }
    const mppi::NormalizedParamInterface& use_param_ref(int index) const override
    {
        return _mgr.use_param_ref(index);
    }

private:
    mppi::HPDspMgr& _mgr;
};

// The controls and listeners of one group, as the pane makes them: a button, a fader and a spin
// with their listeners; the source and sensitivity shown in text boxes, the curve in a stack of
// 26 pictures.
struct MpcGroup
{
    static constexpr int NBR_CURVES = 26;

    MpcGroup()
    {
        for (int k = 0; k < NBR_CURVES; ++k) { _curve_disp->add_pic(pengui::Picture(), 0.5f); }
    }

    MPCSrcCtrlListener&   src() { return static_cast<MPCSrcCtrlListener&>(*_src_lsn); }
    MPCSensCtrlListener&  sens() { return static_cast<MPCSensCtrlListener&>(*_sens_lsn); }
    MPCCurveCtrlListener& curve() { return static_cast<MPCCurveCtrlListener&>(*_curve_lsn); }

    mppi::MCGroupMgr                       _group;
    basic::SharedPtr<PanelCtrl>            _src_ctrl{new PanelCtrl};
    basic::SharedPtr<pengui::TextBox>      _src_disp{new pengui::TextBox};
    basic::SharedPtr<PanelCtrl>            _sens_ctrl{new PanelCtrl};
    basic::SharedPtr<pengui::TextBox>      _sens_disp{new pengui::TextBox};
    basic::SharedPtr<PanelCtrl>            _curve_ctrl{new PanelCtrl};
    basic::SharedPtr<pengui::PicLayer>     _curve_disp{new pengui::PicLayer};
    basic::SharedPtr<mppi::MCListenerBase> _src_lsn{new MPCSrcCtrlListener};
    basic::SharedPtr<mppi::MCListenerBase> _sens_lsn{new MPCSensCtrlListener};
    basic::SharedPtr<mppi::MCListenerBase> _curve_lsn{new MPCCurveCtrlListener};
};

class MpcPaneRig
{
public:
    MpcPaneRig(const std::vector<std::string>& name_arr, const std::function<bool(int)>& is_midi,
               const mppi::MPCPresetConf& conf = ZdmMPCPresetConf::use_preset_conf())
        : _dsp(name_arr, is_midi)
    {
        _dsp.init_all(conf);
        _mcl.resize(_view.get_nbr_param());
        _hub.set_cmd_ptr(&_cmd);
        _hub.set_mcl_ptr(&_mcl);
        _hub.set_mgr_ptr(&_view);
        _hub.set_dsp_ptr(&_dsp);
        _menu_group.set_father(_window_uptr.get());
    }

    ~MpcPaneRig() { _dsp.restore_all(); }

    MpcPaneRig(const MpcPaneRig&)            = delete;
    MpcPaneRig& operator=(const MpcPaneRig&) = delete;

    // The group of main parameter p, bound as the pane binds it; the values its slots send when
    // bound are not kept in the command log.
    MpcGroup& add_group(int p)
    {
        auto& g                 = _group_map[p];
        g                       = std::make_unique<MpcGroup>();
        mppi::MCGroupMgr& group = g->_group;
        group.set_master_mgr_ptr(_hub);
        group.set_parent_mgr(&_highlight);
        group.set_main_index(p);
        group.set_index(mppi::MCGroupMgr::SRC, 3 * p + 8);
        group.set_index(mppi::MCGroupMgr::SENS, 3 * p + 9);
        group.set_index(mppi::MCGroupMgr::CURVE, 3 * p + 10);
        group.set_ctrl(mppi::MCGroupMgr::SRC, g->_src_ctrl);
        group.set_disp_ctrl(mppi::MCGroupMgr::SRC, g->_src_disp);
        group.set_ctrl_listener(mppi::MCGroupMgr::SRC, g->_src_lsn);
        group.set_ctrl(mppi::MCGroupMgr::SENS, g->_sens_ctrl);
        group.set_disp_ctrl(mppi::MCGroupMgr::SENS, g->_sens_disp);
        group.set_ctrl_listener(mppi::MCGroupMgr::SENS, g->_sens_lsn);
        group.set_ctrl(mppi::MCGroupMgr::CURVE, g->_curve_ctrl);
        group.set_disp_ctrl(mppi::MCGroupMgr::CURVE, g->_curve_disp);
        group.set_ctrl_listener(mppi::MCGroupMgr::CURVE, g->_curve_lsn);
        group.set_cgi_ptr(&_cgi);
        group.associate_param();
        _cmd._write_arr.clear();
        return *g;
    }

    // A control whose listener opens menus: in a group of the window.
    void place(pengui::ControlInterface& ctrl) { _menu_group.push_back(ctrl); }

    // Hidden parameter index takes the natural value and tells its control, as the editor's
    // hidden-parameter manager does after any change.
    void echo(int index, double val_nat)
    {
        const float norm = _view.use_param_ref(index).normalize_val(val_nat);
        _view.use_param_ref(index).set_val(norm);
        if (_mcl[index].is_connected()) { _mcl[index].use_control()->set_val_auto(norm, 0); }
    }

    float norm(int index, double val_nat)
    {
        return _view.use_param_ref(index).normalize_val(val_nat);
    }

    pengui::HeadlessMenuPresenter& menus() { return _backend.use_headless_menu_presenter(); }
    // The lines of the last menu shown.
    std::vector<std::string> last_menu()
    {
        const auto& shown = _backend.use_headless_menu_presenter().get_shown();
        return shown.empty() ? std::vector<std::string>{} : shown.back().line_arr;
    }
    int nbr_menus_shown() { return int(_backend.use_headless_menu_presenter().get_shown().size()); }

    NamedMpcDsp                          _dsp;
    HiddenView                           _view{_dsp.use_hp_dsp_mgr()};
    CmdLog                               _cmd;
    mppi::HPMetaControlList              _mcl;
    mppi::HPMasterMgr                    _hub;
    ParentMgr                            _highlight;
    pengui::CtrlGroupItem                _cgi;  // where a selected group shows its controls
    pengui::HeadlessBackend              _backend;
    std::unique_ptr<pengui::WindowMachO> _window_uptr =
        std::make_unique<pengui::WindowMachO>(pengui::Coord2D(400, 300), _backend);
    pengui::CtrlGroupItem                    _menu_group;
    std::map<int, std::unique_ptr<MpcGroup>> _group_map;
};

}  // namespace tvx::test
