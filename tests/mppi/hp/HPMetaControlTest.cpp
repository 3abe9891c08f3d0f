/*
 * Runs the hidden-parameter loop between an editor control and the DSP side in both directions. A
 * user edit goes from the control through its listener and the command to the main manager, which
 * stores it in the DSP list and then tells the editor's manager. A DSP-side write takes the same
 * path from the main manager on, and the editor's manager moves the control if its meta-control is
 * connected. The remaining tests cover connecting a meta-control and the pointers held by
 * HPMasterMgr.
 */
#include "mppi/hp/HPMetaControl.h"

#include "mppi/gui/panel/NumParamMgrInterface2.h"
#include "mppi/hp/HPDspPart.h"
#include "mppi/hp/HPGuiMgrInterface.h"
#include "mppi/hp/HPListenerBase.h"
#include "mppi/hp/HPMasterMgr.h"
#include "mppi/param/ParamReserved.h"
#include "mppi/support/PluginInternalDouble.h"
#include "mppi/support/RecordingControl.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace hp_meta_control_test
{
namespace
{

using tvx::test::RecordingControl;
using tvx::test::SpyListener;

class HPDsp : public tvx::test::PluginInternalDouble, public mppi::HPDspPart
{
};

// The editor's hidden-parameter manager as the product's behaves: a write moves the control of
// that index, as an automatic change with flag 0, when its meta-control is connected. It also
// notes what the DSP side held when it was called.
class EditorHPMgr : public mppi::HPGuiMgrInterface
{
public:
    // One entry for each of the three parameters the fixture registers. set_param indexes this
    // list unchecked, so an index must stay below 3.
    explicit EditorHPMgr(HPDsp& dsp) : _dsp(dsp) { _mcl.resize(3); }

    void set_param(int index, float val) override
    {
        _write_arr.emplace_back(index, val);
        // Read at the moment of the call: had the main manager told the editor first, the previous
        // value would be noted here.
        _dsp_val_arr.push_back(_dsp.use_hp_dsp_mgr().use_param_ref(index).get_val());
        if (_mcl[index].is_connected()) { _mcl[index].set_param(val, 0); }
    }
    int get_nbr_param() const override { return _dsp.use_hp_dsp_mgr().get_nbr_param(); }
    mppi::NormalizedParamInterface& use_param_ref(int index) override
    {
        // Forwards to the DSP list, so the editor side and the DSP side see one and the same
        // parameter object.
        return _dsp.use_hp_dsp_mgr().use_param_ref(index);
    }
    const mppi::NormalizedParamInterface& use_param_ref(int index) const override
    {
        return _dsp.use_hp_dsp_mgr().use_param_ref(index);
    }

    HPDsp&                             _dsp;
    mppi::HPMetaControlList            _mcl;
    std::vector<std::pair<int, float>> _write_arr;
    std::vector<float>                 _dsp_val_arr;
};

class HPEditorFixture : public ::testing::Test
{
protected:
    // Parameters are registered first because the wiring below takes a reference to parameter 1,
    // which has to exist by then.
    HPEditorFixture()
    {
        for (int i = 0; i < 3; ++i)
        {
            _dsp.use_hp_dsp_mgr().register_param(
                basic::SharedPtr<mppi::NormalizedParamInterface>(new mppi::ParamReserved));
        }
        _dsp.init_hp();
        // The editor's wiring.
        _dsp.use_hp_main_mgr().set_gui_mgr(_mgr);
        _cmd.set_main_mgr(_dsp.use_hp_main_mgr());
        _listener.set_meta_list(_mgr._mcl);
        _listener.set_cmd(_cmd);
        // The index given here is the one a user edit writes to. It has to match the
        // meta-control's position in the list, or edits and updates of one control would concern
        // different parameters.
        _listener.associate_param(1, _mgr.use_param_ref(1));
        _mgr._mcl[1].connect(_ctrl, _listener);
    }

    // Must stay ahead of _mgr, which is built from it: members are initialised in the order of
    // their declaration.
    HPDsp                _dsp;
    EditorHPMgr          _mgr{_dsp};
    mppi::HPGuiCmd       _cmd;
    mppi::HPListenerBase _listener;
    RecordingControl     _ctrl;
};

TEST_F(HPEditorFixture, UserEditWritesTheSameWhateverTheFlag)
{
    for (const int flag : {200, 0}) { ASSERT_TRUE(_ctrl.set_val_user(0.25, flag)); }
    // Each edit comes back to the control through EditorHPMgr::set_param. Exactly two entries for
    // two edits show that this return trip does not start another write.
    const std::vector<std::pair<int, float>> expected = {{1, 0.25f}, {1, 0.25f}};
    EXPECT_EQ(_mgr._write_arr, expected);
    // The DSP manager had the value before the editor's manager was told.
    EXPECT_EQ(_mgr._dsp_val_arr, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_EQ(_listener.get_cmd(), &_cmd);
    EXPECT_EQ(_listener.get_param_index(), 1);
    EXPECT_EQ(_listener.use_meta_list(), &_mgr._mcl);
}

TEST_F(HPEditorFixture, DspSideWriteMovesOnlyConnectedControls)
{
    SpyListener spy;
    // Added after the fixture has connected the control, because connecting sets the listener anew
    // and drops those added earlier.
    _ctrl.push_back_listener(&spy);
    _dsp.use_hp_dsp_cmd().set_param(0, 0.5f);  // meta-control 0 is not connected
    EXPECT_EQ(_dsp.use_hp_dsp_mgr().use_param_ref(0).get_val(), 0.5f);
    EXPECT_TRUE(spy._change_arr.empty());

    _dsp.use_hp_dsp_cmd().set_param(1, 0.75f);
    EXPECT_EQ(_ctrl.get_val(), 0.75);
    EXPECT_EQ(spy._change_arr, (std::vector<SpyListener::Change>{{0.75, 0, false}}));
    // The write to index 0 is counted too: the editor's manager is told of it even though no
    // control moves.
    EXPECT_EQ(_mgr._write_arr.size(), 2u);  // the automatic change wrote nothing back
}

TEST_F(HPEditorFixture, UpdateShowsTheParametersValue)
{
    SpyListener spy;
    _ctrl.push_back_listener(&spy);
    // Set on the parameter itself, bypassing the command, so that update_param has a new value to
    // fetch.
    _mgr.use_param_ref(1).set_val(0.125f);
    _mgr._mcl[1].update_param();
    EXPECT_EQ(_ctrl.get_val(), 0.125);
    _mgr.use_param_ref(1).set_val(0.625f);
    _listener.update_display();
    EXPECT_EQ(spy._change_arr.back(), (SpyListener::Change{0.625, 1, false}));
    EXPECT_EQ(_mgr._mcl[1].use_param(), &_mgr.use_param_ref(1));
}

// Unlike MetaControl, the hidden meta-control always sets its listener.
TEST(HPMetaControl, ConnectAlwaysSetsTheListener)
{
    RecordingControl     ctrl;
    mppi::HPListenerBase listener;
    SpyListener          spy;
    // The same listener is already in place before connecting, so a connect that skipped this case
    // would leave the spy attached and the count below would not be 1.
    ctrl.set_listener(&listener);
    ctrl.push_back_listener(&spy);
    mppi::HPMetaControl meta;
    EXPECT_FALSE(meta.is_connected());
    meta.connect(ctrl, listener);
    EXPECT_TRUE(meta.is_connected());
    EXPECT_EQ(ctrl.get_nbr_listeners(), 1);
    EXPECT_EQ(ctrl.get_listener(), &listener);
    EXPECT_EQ(meta.use_listener(), &listener);
    EXPECT_EQ(meta.use_control(), &ctrl);
}

class Panel : public mppi::NumParamMgrInterface2
{
public:
    void select() override {}
    void deselect() override {}
};

// The accessors are read back only after all the setters have run, so a setter that overwrote
// another's pointer would show up.
TEST(HPMasterMgr, ConstructorAndAccessors)
{
    mppi::HPMasterMgr hub;
    EXPECT_EQ(hub.use_cmd_ptr(), nullptr);
    EXPECT_EQ(hub.use_mcl_ptr(), nullptr);
    EXPECT_EQ(hub.use_current_mgr_ptr(), nullptr);
    EXPECT_EQ(hub.use_mgr_ptr(), nullptr);
    EXPECT_EQ(hub.use_dsp_ptr(), nullptr);

    HPDsp          dsp;
    EditorHPMgr    mgr(dsp);
    mppi::HPGuiCmd cmd;
    Panel          panel;
    hub.set_cmd_ptr(&cmd);
    hub.set_mcl_ptr(&mgr._mcl);
    hub.set_current_mgr_ptr(&panel);
    hub.set_mgr_ptr(&mgr);
    hub.set_dsp_ptr(&dsp);
    EXPECT_EQ(hub.use_cmd_ptr(), &cmd);
    EXPECT_EQ(hub.use_mcl_ptr(), &mgr._mcl);
    EXPECT_EQ(hub.use_current_mgr_ptr(), &panel);
    EXPECT_EQ(hub.use_mgr_ptr(), &mgr);
    EXPECT_EQ(hub.use_dsp_ptr(), &dsp);
}

}  // namespace
}  // namespace hp_meta_control_test
