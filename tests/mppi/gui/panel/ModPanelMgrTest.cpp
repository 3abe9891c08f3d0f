/*
 * Checks the envelope and LFO panels, which each hold one sub-manager per slot and bind slots to
 * host parameters. Most tests are typed and run once for each panel, with the differences kept in
 * a traits template. A panel is first given indices, widgets and listeners, then bound with
 * associate_param(), and select() inserts its controls and activates one main slot. That
 * activation makes the slot's own manager the hub's current one and shows its boxes. The remaining
 * tests cover time-unit changes, the modulation flag and the link up to the main parameter's
 * manager.
 */
#include "mppi/gui/panel/AdsrParamMgr.h"
#include "mppi/gui/panel/LfoParamMgr.h"

#include "FakeDsp.h"
#include "gui/PanelFakes.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/support/TestHost.h"
#include "mppi/units/TimeUnit.h"
#include "mppi/units/TimeUnitUpdatableInterface.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

using tvx::test::PanelCtrl;

// A sub-parameter control listener that follows the time unit and counts the changes.
class UnitSpyListener : public mppi::ModParamCtrlListener, public mppi::TimeUnitUpdatableInterface
{
public:
    // Deriving from both bases lets one object act as an ordinary slot listener and as something
    // that follows the time unit. The panel must tell the two kinds apart at run time, since its
    // setter takes the common base type.
    int             _nbr_change = 0;
    pengui::TextBox _unit_tb;

protected:
    void             do_change_time_unit(const mppi::TimeUnit&) override { ++_nbr_change; }
    pengui::TextBox& do_use_unit_text_box() override { return _unit_tb; }
};

// What differs between the two panels.
template <typename P> struct PanelTraits;
// The general template has no body, so adding a panel type to PanelTypes without a specialisation
// fails to compile instead of running with wrong slots.
template <> struct PanelTraits<mppi::AdsrParamMgr>
{
    static constexpr int    ACTIVATED = mppi::AdsrParamMgr::AMT;
    // The slots whose listeners a panel-wide time-unit change has to reach. Slot 5 is in neither
    // panel's set, which the stray listener in the time-unit test depends on.
    static std::set<int>    time_slots() { return {2, 3, 4, 6}; }
    static std::vector<int> unbound_slots() { return {mppi::AdsrParamMgr::SPARE}; }
};
template <> struct PanelTraits<mppi::LfoParamMgr>
{
    static constexpr int    ACTIVATED = mppi::LfoParamMgr::PER;
    static std::set<int>    time_slots() { return {0, 6}; }
    static std::vector<int> unbound_slots() { return {7, 8}; }
};

// One panel with every slot but the spare ones bound to host parameter 10 + slot, all in one group
// item, on a hub of its own.
template <typename P> class ModPanelRig : public ::testing::Test
{
protected:
    static constexpr int N = P::NBR_SLOTS;

    ModPanelRig()
    {
        // Slots use host parameters 10 + slot, so twenty entries here and in the fake DSP are
        // enough for slots 0 to 9. A panel with more bound slots would need both enlarged.
        _mcl.resize(20);
        _panel.set_master_mgr_ptr(&_hub);
        // The main index 9 lies just below the slots' own range from 10 upwards, so a mix-up of
        // the two would show.
        _panel.set_main_index(9);
        for (int slot = 0; slot < N; ++slot)
        {
            const bool bound_flag = !is_spare(slot);
            _listener_arr[slot]   = basic::SharedPtr<mppi::NumParamListenerBase>(
                (bound_flag && PanelTraits<P>::time_slots().count(slot) > 0)
                      ? static_cast<mppi::NumParamListenerBase*>(new UnitSpyListener)
                      : new mppi::ModParamCtrlListener);
            // Spare slots leave the loop only after their listener has been created. The panel
            // never receives it, but the association test dereferences the listener of every slot
            // and would otherwise meet a null pointer.
            if (!bound_flag) { continue; }
            _panel.set_index(slot, 10 + slot);
            _panel.set_ctrl_cgi_ptr(slot, &_cgi);
            _panel.set_tb_name_cgi_ptr(slot, &_cgi);
            _panel.set_tb_unit_cgi_ptr(slot, &_cgi);
            _panel.set_tb_val_cgi_ptr(slot, &_cgi);
            _panel.set_ctrl(slot, _ctrl_arr[slot]);
            _panel.set_tb_name(slot, _name_arr[slot]);
            _panel.set_tb_val(slot, _val_arr[slot]);
            _panel.set_tb_unit(slot, _unit_arr[slot]);
            _panel.set_ctrl_listener(slot, _listener_arr[slot]);
            _panel.set_tb_val_listener(slot, _tb_listener_arr[slot]);
        }
    }

    static bool is_spare(int slot)
    {
        for (int s : PanelTraits<P>::unbound_slots())
        {
            if (s == slot) { return true; }
        }
        return false;
    }

    template <typename T> using Arr = std::vector<basic::SharedPtr<T>>;
    // Creates one object per slot, held as T but built as U. The second type is needed for the box
    // listeners, which are stored under their base type and built as ModParamTbListener.
    template <typename T, typename U = T> static Arr<T> make()
    {
        Arr<T> arr;
        for (int i = 0; i < N; ++i) { arr.push_back(basic::SharedPtr<T>(new U)); }
        return arr;
    }

    // The order of the members counts: the host is built from the DSP, and the hub takes the
    // addresses of the list, the host's GUI side and the DSP. The panel comes last and so is
    // destroyed before everything it was given.
    tvx::test::FakeDsp              _dsp{20};
    tvx::test::TestHost             _host{_dsp};
    mppi::MetaControlList           _mcl;
    mppi::MasterMgr2                _hub{&_mcl, &_host.use_host_gui(), &_dsp};
    pengui::CtrlGroupItem           _cgi;
    Arr<PanelCtrl>                  _ctrl_arr     = make<PanelCtrl>();
    Arr<pengui::TextBox>            _name_arr     = make<pengui::TextBox>();
    Arr<pengui::TextBox>            _val_arr      = make<pengui::TextBox>();
    Arr<pengui::TextBox>            _unit_arr     = make<pengui::TextBox>();
    // Starts as N empty pointers, because the kind of listener depends on the slot and is chosen
    // in the constructor.
    Arr<mppi::NumParamListenerBase> _listener_arr = Arr<mppi::NumParamListenerBase>(N);
    Arr<mppi::NumParamListenerBase> _tb_listener_arr =
        make<mppi::NumParamListenerBase, mppi::ModParamTbListener>();
    P _panel;
};

using PanelTypes = ::testing::Types<mppi::AdsrParamMgr, mppi::LfoParamMgr>;
// Gives the typed tests readable names. Any type other than the envelope panel is called "Lfo", so
// a third panel needs its own case here.
class PanelNames
{
public:
    template <typename T> static std::string GetName(int)
    {
        return std::is_same_v<T, mppi::AdsrParamMgr> ? "Adsr" : "Lfo";
    }
};
TYPED_TEST_SUITE(ModPanelRig, PanelTypes, PanelNames);

TYPED_TEST(ModPanelRig, AssociateBindsEverySlotOnceItsIndexIsSet)
{
    // Members are reached through this-> because the fixture's base class depends on the type
    // parameter, so plain names would not be looked up in it.
    this->_panel.set_index(1, -1);  // a slot with a listener and a control but no index
    this->_panel.associate_param();
    for (int slot = 0; slot < this->N; ++slot)
    {
        mppi::NumParamListenerBase& listener = *this->_listener_arr[slot];
        // Spare slots were never given their listener.
        EXPECT_EQ(listener.use_num_param_mgr(),
                  this->is_spare(slot) ? nullptr : &this->_panel.use_sub_mgr(slot))
            << slot;
        // Slot 1 has its owner link but, like the spare slots, nothing that comes with binding: no
        // parameter index, no listener on its control and no manager for its box listener.
        if (this->is_spare(slot) || slot == 1)
        {
            EXPECT_EQ(listener.get_param_index(), -1) << slot;
            EXPECT_EQ(this->_ctrl_arr[slot]->get_nbr_listeners(), 0) << slot;
            EXPECT_EQ(this->_tb_listener_arr[slot]->use_num_param_mgr(), nullptr) << slot;
            continue;
        }
        EXPECT_EQ(listener.get_param_index(), 10 + slot);
        EXPECT_EQ(listener.use_param(), &this->_dsp.get_param_ref(10 + slot));
        EXPECT_EQ(listener.get_host(), &this->_host.use_host_gui());
        EXPECT_EQ(listener.use_meta_list(), &this->_mcl);
        // The meta-control list is indexed by host parameter, so slot 2, for example, is found at
        // entry 12.
        EXPECT_EQ(this->_mcl[10 + slot].use_listener(), &listener);
        EXPECT_EQ(this->_tb_listener_arr[slot]->use_num_param_mgr(),
                  &this->_panel.use_sub_mgr(slot));
        EXPECT_EQ(this->_panel.use_sub_mgr(slot).use_parent_mgr(), &this->_panel);
        EXPECT_EQ(this->_panel.use_sub_mgr(slot).get_index(), 10 + slot);
        // Each sub-manager has its own index and shares the panel's main index.
        EXPECT_EQ(this->_panel.use_sub_mgr(slot).get_main_index(), 9);
    }
}

// Binding a second time is not neutral for the controls: the same listener is then registered
// twice, at positions 0 and 1, while the value box still holds its listener once. Code that calls
// associate_param() again has to reckon with this.
TYPED_TEST(ModPanelRig, SecondAssociateAppendsTheControlListenerAgainButNotTheBoxListener)
{
    this->_panel.associate_param();
    this->_panel.associate_param();
    const int slot = PanelTraits<TypeParam>::ACTIVATED;
    EXPECT_EQ(this->_ctrl_arr[slot]->get_nbr_listeners(), 2);
    EXPECT_EQ(this->_ctrl_arr[slot]->get_listener(1), this->_listener_arr[slot].get());
    EXPECT_EQ(this->_val_arr[slot]->get_nbr_listeners(), 1);
}

TYPED_TEST(ModPanelRig, SelectInsertsTheControlsAndActivatesOnlyTheMainSlot)
{
    this->_panel.associate_param();
    this->_panel.select();
    const int activated = PanelTraits<TypeParam>::ACTIVATED;
    for (int slot = 0; slot < this->N; ++slot)
    {
        PanelCtrl& ctrl = *this->_ctrl_arr[slot];
        EXPECT_EQ(ctrl.get_group(), this->is_spare(slot) ? nullptr : &this->_cgi) << slot;
        // The controls of all bound slots go into the item, but only the main slot's is activated,
        // and with it come that slot's boxes.
        EXPECT_EQ(ctrl.is_activated(), slot == activated) << slot;
        // Only the activated slot's manager shows its boxes.
        EXPECT_EQ(this->_val_arr[slot]->get_group(), slot == activated ? &this->_cgi : nullptr);
    }
    // The hub's current manager is the activated slot's sub-manager and not the panel itself.
    EXPECT_EQ(this->_hub.use_current_mgr_ptr(), &this->_panel.use_sub_mgr(activated));
}

TYPED_TEST(ModPanelRig, SelectWithoutTheMainSlotsControlActivatesNothing)
{
    const int activated = PanelTraits<TypeParam>::ACTIVATED;
    // An empty pointer takes the control away from the main slot. With nothing to activate, no
    // sub-manager registers itself, and the hub's current manager stays null.
    this->_panel.set_ctrl(activated, basic::SharedPtr<pengui::ControlInterface>());
    this->_panel.associate_param();
    this->_panel.select();
    for (int slot = 0; slot < this->N; ++slot)
    {
        EXPECT_FALSE(this->_ctrl_arr[slot]->is_activated());
    }
    EXPECT_EQ(this->_hub.use_current_mgr_ptr(), nullptr);
}

TYPED_TEST(ModPanelRig, DeselectTakesOutEveryControlAndBox)
{
    this->_panel.associate_param();
    this->_panel.select();
    // Makes slot 3 the hub's current one in place of the main slot, so that deselecting starts
    // from a state the panel did not set up itself.
    this->_ctrl_arr[3]->activate();  // slot 3's manager shows its boxes too
    // Boxes of a slot never selected, put there by hand.
    this->_cgi.push_back(*this->_name_arr[4]);
    this->_panel.deselect();
    // An empty item proves that the panel goes through the boxes of all slots and not just those
    // of the current one: slot 4's name box was never shown by a selection.
    EXPECT_EQ(this->_cgi.get_nbr_controls(), 0);
    for (int slot = 0; slot < this->N; ++slot)
    {
        EXPECT_FALSE(this->_ctrl_arr[slot]->is_activated());
    }
    EXPECT_EQ(this->_hub.use_current_mgr_ptr(),
              &this->_panel.use_sub_mgr(3));  // the owner's to clear
}

// Fills the item by hand and skips both associate_param() and select(), so the result depends on
// deselect() and the switch alone. The value box belongs to a spare slot, which shows that spare
// slots are cleared as well.
TEST(LfoParamMgr, WithTheSwitchOffDeselectLeavesTheBoxes)
{
    mppi::MasterMgr2                  hub;
    pengui::CtrlGroupItem             cgi;
    mppi::LfoParamMgr                 panel;
    basic::SharedPtr<PanelCtrl>       ctrl(new PanelCtrl);
    basic::SharedPtr<pengui::TextBox> name(new pengui::TextBox), val(new pengui::TextBox);
    panel.set_master_mgr_ptr(&hub);
    panel.set_ctrl(mppi::LfoParamMgr::WF, ctrl);
    panel.set_tb_name(mppi::LfoParamMgr::WF, name);
    panel.set_tb_val(mppi::LfoParamMgr::SPARE_2, val);
    panel.set_ctrl_cgi_ptr(mppi::LfoParamMgr::WF, &cgi);
    panel.set_tb_name_cgi_ptr(mppi::LfoParamMgr::WF, &cgi);
    panel.set_tb_val_cgi_ptr(mppi::LfoParamMgr::SPARE_2, &cgi);
    cgi.push_back(*ctrl);
    cgi.push_back(*name);
    cgi.push_back(*val);
    panel.show_text_boxes_on_select(false);
    // With the switch off, only the control leaves the item. The same call with the switch on then
    // removes both boxes, taking the count from two to zero.
    panel.deselect();
    EXPECT_EQ(ctrl->get_group(), nullptr);
    EXPECT_EQ(name->get_group(), &cgi);
    EXPECT_EQ(val->get_group(), &cgi);
    panel.show_text_boxes_on_select(true);
    panel.deselect();
    EXPECT_EQ(cgi.get_nbr_controls(), 0);
}

TYPED_TEST(ModPanelRig, TimeUnitReachesOnlyTheTimeSlotsUpdatableListeners)
{
    // A time-unit listener in a slot that is no time slot, and a plain one in a time slot.
    auto* stray_ptr = new UnitSpyListener;
    // The shared pointer takes over the new listener. stray_ptr is only a view of it, usable as
    // long as the panel holds on to the object.
    this->_panel.set_ctrl_listener(5, basic::SharedPtr<mppi::NumParamListenerBase>(stray_ptr));
    // The set is ordered, so rbegin() gives the largest time slot, which is 6 in both panels.
    const int plain_slot = *PanelTraits<TypeParam>::time_slots().rbegin();
    this->_panel.set_ctrl_listener(
        plain_slot, basic::SharedPtr<mppi::NumParamListenerBase>(new mppi::ModParamCtrlListener));
    // The plain listener in slot 6 cannot follow a time unit and must be passed over without
    // error.
    this->_panel.change_time_unit(mppi::TimeUnit());
    EXPECT_EQ(stray_ptr->_nbr_change, 0);
    for (int slot : PanelTraits<TypeParam>::time_slots())
    {
        // _listener_arr still holds the listener that was replaced in the panel, so its count
        // would stay at 0 and fail the check below.
        if (slot == plain_slot) { continue; }
        auto* spy_ptr = dynamic_cast<UnitSpyListener*>(this->_listener_arr[slot].get());
        ASSERT_NE(spy_ptr, nullptr);
        EXPECT_EQ(spy_ptr->_nbr_change, 1) << slot;
    }
}

// Uses slots outside the time sets, SUS_LVL and WF. The panel-wide change passes them by, while
// the call that names a single slot reaches its listener whatever the slot.
TEST(ModPanelMgr, SingleSlotTimeUnitChange)
{
    auto*              spy_ptr = new UnitSpyListener;
    mppi::AdsrParamMgr adsr;
    adsr.set_ctrl_listener(mppi::AdsrParamMgr::SUS_LVL,
                           basic::SharedPtr<mppi::NumParamListenerBase>(spy_ptr));
    adsr.change_time_unit(mppi::TimeUnit());
    EXPECT_EQ(spy_ptr->_nbr_change, 0);
    adsr.change_time_unit_for_param(mppi::AdsrParamMgr::SUS_LVL, mppi::TimeUnit());
    EXPECT_EQ(spy_ptr->_nbr_change, 1);

    auto*             lfo_spy_ptr = new UnitSpyListener;
    mppi::LfoParamMgr lfo;
    lfo.set_ctrl_listener(mppi::LfoParamMgr::WF,
                          basic::SharedPtr<mppi::NumParamListenerBase>(lfo_spy_ptr));
    lfo.change_time_unit(mppi::TimeUnit());
    // The LFO panel takes the unit first and the slot second, the reverse of the envelope panel's
    // call above.
    lfo.change_time_unit_sub_param(mppi::TimeUnit(), mppi::LfoParamMgr::WF);
    // One in total, after both a panel-wide and a single-slot change.
    EXPECT_EQ(lfo_spy_ptr->_nbr_change, 1);
}

TEST(ModPanelMgr, HasModFollowsTheModulationSlots)
{
    mppi::AdsrParamMgr adsr;
    EXPECT_FALSE(adsr.has_mod());
    // Binding slots 1 to 7 leaves the flag false; only the amount slot decides. Its index 0 below
    // is a valid parameter, so just a negative index may count as unbound.
    for (int slot = 1; slot < 8; ++slot) { adsr.set_index(slot, 20 + slot); }
    EXPECT_FALSE(adsr.has_mod());
    adsr.set_index(mppi::AdsrParamMgr::AMT, 0);
    EXPECT_TRUE(adsr.has_mod());

    struct Row
    {
        int  _slot;
        bool _mod_flag;
    };
    // For the LFO, either PER or DEPTH is enough alone. A new panel for each row keeps an earlier
    // slot from affecting the result.
    for (const Row row : {Row{mppi::LfoParamMgr::PER, true}, Row{mppi::LfoParamMgr::DEPTH, true},
                          Row{mppi::LfoParamMgr::WF, false}, Row{mppi::LfoParamMgr::FADE_IN, false},
                          Row{mppi::LfoParamMgr::SPARE_2, false}})
    {
        mppi::LfoParamMgr lfo;
        lfo.set_index(row._slot, 3);
        EXPECT_EQ(lfo.has_mod(), row._mod_flag) << row._slot;
    }
}

// Counts what reaches the main parameter's manager.
class MainCounter : public mppi::MainParamMgrInterface
{
public:
    // Left empty because the test registers this manager with its hub directly, without selecting
    // it.
    void select() override {}
    void deselect() override { ++_nbr_deselect; }
    void check_param_highlight() override { ++_nbr_check; }
    int  _nbr_deselect = 0;
    int  _nbr_check    = 0;
};

using AdsrRig = ModPanelRig<mppi::AdsrParamMgr>;

TEST_F(AdsrRig, ClickingASubParameterLeavesTheMainParameterSelected)
{
    MainCounter      main_mgr;
    // The main parameter has a hub of its own, apart from the one the panel uses. With a single
    // hub, the click on a sub-parameter would replace the main manager as the current one and
    // deselect it.
    mppi::MasterMgr2 main_hub;
    main_hub.set_current_mgr_ptr(&main_mgr);
    // The parent link is the panel's only way to the main manager; it carries highlight checks and
    // no selection.
    _panel.set_parent_mgr(&main_mgr);
    _panel.associate_param();
    _panel.select();
    _ctrl_arr[mppi::AdsrParamMgr::ATK]->activate();
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_panel.use_sub_mgr(mppi::AdsrParamMgr::ATK));
    EXPECT_EQ(main_hub.use_current_mgr_ptr(), &main_mgr);
    EXPECT_EQ(main_mgr._nbr_deselect, 0);
    // A change of a sub-parameter reaches the main manager's highlight through the panel.
    _ctrl_arr[mppi::AdsrParamMgr::ATK]->set_val_auto(0.5, 1);
    // The change goes from the control's listener to the slot's manager, on to the panel and then
    // to its parent. A count of exactly one also shows that the earlier selection and click asked
    // for no highlight check.
    EXPECT_EQ(main_mgr._nbr_check, 1);
}

}  // namespace
