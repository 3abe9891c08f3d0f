// The main-parameter panel manager: its private masters, selection with scopes, copy and paste
// buttons and optional panel, the modulation highlight, and what it releases when destroyed.
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "FakeDsp.h"
#include "editor/sections/OscilloMgrInterface.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/panel/ModParamMgr.h"
#include "mppi/gui/PanelFakes.h"
#include "mppi/support/RecordingControl.h"
#include "mppi/support/TestHost.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

// The order of members matters: the host is built on the DSP, and the master on the list, the
// host's interface and the DSP. The manager comes last and is destroyed first, while the master it
// may point to still exists.
struct MainRig
{
    FakeDsp               _dsp{20};
    TestHost              _host{_dsp};
    mppi::MetaControlList _mcl;
    mppi::MasterMgr2      _master{&_mcl, &_host.use_host_gui(), &_dsp};
    ZdmMainParamMgr       _mgr;
};

TEST(ZdmMainParamMgr, PanelsWorkOnPrivateCopiesOfTheMaster)
{
    MainRig r;
    r._mgr.set_master_mgr_ptr(&r._master);
    r._mgr.set_index(1);
    mppi::MasterMgr2* lfo_ptr  = r._mgr.use_lfo_mgr().use_master_mgr();
    mppi::MasterMgr2* adsr_ptr = r._mgr.use_adsr_mgr().use_master_mgr();
    for (mppi::MasterMgr2* m : {lfo_ptr, adsr_ptr})
    {
        ASSERT_NE(m, nullptr);
        // A panel's master shares the DSP, host interface and meta-control list with the original
        // but is a separate object with its own current manager. That lets a panel remember a
        // selected sub-parameter without disturbing the main selection.
        EXPECT_NE(m, &r._master);
        EXPECT_EQ(m->use_dsp(), &r._dsp);
        EXPECT_EQ(m->use_host_gui_ptr(), &r._host.use_host_gui());
        EXPECT_EQ(m->use_mcl_ptr(), &r._mcl);
        EXPECT_EQ(m->use_current_mgr_ptr(), nullptr);
    }
    // The two panels must not share one copy either, or selecting in one would replace the
    // selection in the other.
    EXPECT_NE(lfo_ptr, adsr_ptr);
    EXPECT_EQ(r._mgr.use_lfo_mgr().get_main_index(), 1);
    EXPECT_EQ(r._mgr.use_adsr_mgr().get_main_index(), 1);
    EXPECT_EQ(r._mgr.use_lfo_mgr().use_parent_mgr(), &r._mgr);
    EXPECT_EQ(r._mgr.use_adsr_mgr().use_parent_mgr(), &r._mgr);

    // Deselection forgets the sub-parameter selected in either panel.
    lfo_ptr->set_current_mgr_ptr(&r._mgr.use_lfo_mgr().use_sub_mgr(0));
    adsr_ptr->set_current_mgr_ptr(&r._mgr.use_adsr_mgr().use_sub_mgr(0));
    // Called without a prior select(), so clearing the panels' selections can't depend on the
    // manager being the current one.
    r._mgr.deselect();
    EXPECT_EQ(lfo_ptr->use_current_mgr_ptr(), nullptr);
    EXPECT_EQ(adsr_ptr->use_current_mgr_ptr(), nullptr);
}

TEST(ZdmMainParamMgr, BuiltEmptyWithNullLinks)
{
    ZdmMainParamMgr mgr;
    EXPECT_EQ(mgr.use_zdm_param_ptr(), nullptr);
    EXPECT_EQ(mgr.use_oscillo_mgr(), nullptr);
    EXPECT_EQ(mgr.use_zdm_gui_ptr(), nullptr);
    EXPECT_EQ(mgr.use_optional_mgr(), nullptr);
    // An index of -1 stands for no parameter, the same value the panels' slots use below.
    EXPECT_EQ(mgr.get_index(), -1);
    EXPECT_EQ(mgr.use_master_mgr(), nullptr);
    // The parent links are compared as the interface type. They must be there right after
    // construction, before any set-up call.
    mppi::MainParamMgrInterface* base_ptr = &mgr;
    EXPECT_EQ(mgr.use_lfo_mgr().use_parent_mgr(), base_ptr);
    EXPECT_EQ(mgr.use_adsr_mgr().use_parent_mgr(), base_ptr);
}

// do_has_mod: LFO period or amount, else the envelope amount.
TEST(ZdmMainParamMgr, ModulatedWhenEitherPanelHasItsAmount)
{
    // The first three fields are parameter indices for the slots that count, with -1 for an empty
    // slot. The field named other goes into two slots that must not count.
    struct Case
    {
        int  lfo_per, lfo_amt, adsr_amt, other;
        bool mod;
    };
    // One filled slot is enough: {-1, 3, -1, -1} is modulated through the LFO amount alone. {-1,
    // -1, -1, 4} is not, since its 4 reaches only the WF slot and the one two after AMT.
    const Case case_arr[] = {
        {-1, -1, -1, -1, false}, {-1, -1, 8, -1, true},  {-1, 3, -1, -1, true},
        {2, -1, -1, -1, true},   {-1, -1, -1, 4, false},
    };
    for (const Case& c : case_arr)
    {
        ZdmMainParamMgr mgr;
        mgr.use_lfo_mgr().set_index(mppi::LfoParamMgr::PER, c.lfo_per);
        mgr.use_lfo_mgr().set_index(mppi::LfoParamMgr::DEPTH, c.lfo_amt);
        mgr.use_adsr_mgr().set_index(mppi::AdsrParamMgr::AMT, c.adsr_amt);
        mgr.use_lfo_mgr().set_index(mppi::LfoParamMgr::WF, c.other);
        mgr.use_adsr_mgr().set_index(mppi::AdsrParamMgr::AMT + 2, c.other);
        EXPECT_EQ(mgr.has_mod(), c.mod) << c.lfo_per << ' ' << c.lfo_amt << ' ' << c.adsr_amt;
    }
}

// A control listener whose parameter is given directly.
class ParamListener : public mppi::ModParamCtrlListener
{
public:
    explicit ParamListener(mppi::NormalizedParamInterface& param) : _param(param) {}
    mppi::NormalizedParamInterface* use_param() const override { return &_param; }
    // Held by reference, so the parameter must outlive the listener. The test below declares its
    // parameters before the manager that holds the listeners, so they are destroyed after it.
    mppi::NormalizedParamInterface& _param;
};

// Opens the hook so that flags set beforehand can be watched.
class OpenMgr : public ZdmMainParamMgr
{
public:
    using ZdmMainParamMgr::do_check_param_highlight;
};

TEST(ZdmMainParamMgr, HighlightFollowsTheAmountsInSinglePrecision)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double lfo, adsr;
        bool   flag;
    };
    // The two amounts follow different rules. The LFO's is signed and includes the limit: 0.001
    // lights it, 0.0009 and -0.5 do not. The envelope's goes by magnitude and excludes the limit:
    // 0.001 and -0.001 stay off, 0.002 and -0.002 light it. NaN lights only the envelope. The
    // boundary rows depend on precision, because 0.001 becomes about 0.00100000005 as a float, so
    // comparing a float with a double limit would flip results.
    const Case case_arr[] = {
        {0.001, 0, true},  {0.0009, 0, false}, {0, 0.001, false}, {0, -0.001, false},
        {0, -0.002, true}, {0, 0.002, true},   {0, nan, true},    {0, 0, false},
        {-0.5, 0, false},  {nan, 0, false},
    };
    for (const Case& c : case_arr)
    {
        TextParam lfo("LFO amount");
        TextParam adsr("ADSR amount");
        lfo.set_val_nat(c.lfo);
        adsr.set_val_nat(c.adsr);
        OpenMgr mgr;
        mgr.use_lfo_mgr().set_ctrl_listener(
            mppi::LfoParamMgr::DEPTH,
            basic::SharedPtr<mppi::NumParamListenerBase>(new ParamListener(lfo)));
        mgr.use_adsr_mgr().set_ctrl_listener(
            mppi::AdsrParamMgr::AMT,
            basic::SharedPtr<mppi::NumParamListenerBase>(new ParamListener(adsr)));
        pengui::HighlightInfo info;
        // Starts at the opposite of the expected value, so a hook that writes nothing fails in
        // each row.
        info.flag_arr[0] = !c.flag;
        // Entries 1 and 3 start set and entry 2 is left at its default, which shows that the hook
        // changes entry 0 alone.
        info.flag_arr[1] = true;
        info.flag_arr[3] = true;
        mgr.do_check_param_highlight(info);
        EXPECT_EQ(info.flag_arr[0], c.flag) << c.lfo << ' ' << c.adsr;
        EXPECT_TRUE(info.flag_arr[1]);
        EXPECT_FALSE(info.flag_arr[2]);
        EXPECT_TRUE(info.flag_arr[3]);
    }
}

TEST(ZdmMainParamMgr, HighlightWithoutListenersIsOff)
{
    OpenMgr               mgr;
    pengui::HighlightInfo info;
    // With no listeners the hook must still clear the flag; leaving it untouched would keep a
    // stale highlight.
    info.flag_arr[0] = true;
    mgr.do_check_param_highlight(info);
    EXPECT_FALSE(info.flag_arr[0]);
}

// An optional panel that counts its instances and notes its selections in a log.
class CountedPanel : public mppi::NumParamMgrInterface2
{
public:
    explicit CountedPanel(std::vector<std::string>* log_ptr = nullptr, std::string name = "")
        : _log_ptr(log_ptr), _name(std::move(name))
    {
        ++_nbr_alive;
    }
    ~CountedPanel() override { --_nbr_alive; }
    void select() override { note("select "); }
    void deselect() override { note("deselect "); }
    // Does nothing without a log, which lets the tests that only count instances build panels with
    // no arguments.
    void note(const char* what)
    {
        if (_log_ptr != nullptr) { _log_ptr->push_back(what + _name); }
    }
    // One counter serves all the tests in the process and they compare absolute values, so a panel
    // left alive by one test would upset the next.
    static inline int         _nbr_alive = 0;
    // Not owned: the log must outlive the panel whenever select or deselect can still be called.
    std::vector<std::string>* _log_ptr;
    std::string               _name;
};

TEST(ZdmMainParamMgr, OptionalManagerIsSharedAndReplacedAsAWhole)
{
    {
        ZdmMainParamMgr                               mgr;
        basic::SharedPtr<mppi::NumParamMgrInterface2> a(new CountedPanel);
        mgr.set_optional_mgr(a);
        // Two holders: the local pointer and the manager.
        EXPECT_EQ(a.get_count(), 2);
        // Taking the same object again must give up the old hold for the new one, so the count
        // stays at 2.
        mgr.set_optional_mgr(a);  // the same object again
        EXPECT_EQ(a.get_count(), 2);
        basic::SharedPtr<mppi::NumParamMgrInterface2> same = a;
        mgr.set_optional_mgr(same);
        // Three holders now: a, same and the manager. Passing another pointer to the same object
        // adds no hold inside the manager.
        EXPECT_EQ(a.get_count(), 3);
        // Drops the extra holder, otherwise A would survive its replacement further down.
        same = basic::SharedPtr<mppi::NumParamMgrInterface2>();
        {
            basic::SharedPtr<mppi::NumParamMgrInterface2> b(new CountedPanel);
            a = basic::SharedPtr<mppi::NumParamMgrInterface2>();  // the manager holds A alone
            EXPECT_EQ(CountedPanel::_nbr_alive, 2);
            // Replacing must release the old panel at once: two are alive before this call and one
            // after it.
            mgr.set_optional_mgr(b);
            EXPECT_EQ(CountedPanel::_nbr_alive, 1);  // A went with its last holder
            EXPECT_EQ(mgr.use_optional_mgr(), b.get());
        }
        EXPECT_EQ(CountedPanel::_nbr_alive, 1);  // B lives in the manager
    }
    EXPECT_EQ(CountedPanel::_nbr_alive, 0);
}

// Scopes that note what they are told, checking the state of the world at each call.
class FakeScopes : public OscilloMgrInterface
{
public:
    explicit FakeScopes(std::vector<std::string>& log) : _log(log) {}
    // Optional probe, run in the middle of a selection just after the scope entry is logged, so a
    // test can look at the state at that moment.
    std::function<void()> _on_select;

protected:
    void do_select(FullZdmParamBase* p) override
    {
        _log.push_back("scope select " + name_of(p));
        if (_on_select) { _on_select(); }
    }
    void do_unselect(FullZdmParamBase* p) override
    {
        _log.push_back("scope unselect " + name_of(p));
    }

private:
    // Turns the address into a decimal number without ever reading through it, which is why the
    // made-up addresses 1 and 2 can stand for parameters and appear as such in the log.
    static std::string name_of(FullZdmParamBase* p)
    {
        return std::to_string(reinterpret_cast<std::uintptr_t>(p));
    }
    std::vector<std::string>& _log;
};

// Managers bound to one rig share its master, scopes, button group and the copy and paste
// controls, so moving the selection from one to another shows up in a single log. Tests declare
// their managers after the rig, which makes them go first.
struct SelectRig
{
    FakeDsp                  _dsp{20};
    TestHost                 _host{_dsp};
    mppi::MetaControlList    _mcl;
    mppi::MasterMgr2         _master{&_mcl, &_host.use_host_gui(), &_dsp};
    std::vector<std::string> _log;
    // Keeps a reference to _log, which therefore has to be declared before it.
    FakeScopes               _scopes{_log};
    pengui::CtrlGroupItem    _group;
    RecordingControl         _copy;
    RecordingControl         _paste;

    // Manager for the product parameter with the given fake address (1 is A, 2 is B).
    void bind(ZdmMainParamMgr& mgr, int id)
    {
        mgr.set_master_mgr_ptr(&_master);
        mgr.set_index(id);
        mgr.set_oscillo_mgr(&_scopes);
        mgr.set_zdm_param_ptr(reinterpret_cast<FullZdmParamBase*>(std::uintptr_t(id)));
        mgr.set_copy_ctrl(&_copy);
        mgr.set_paste_ctrl(&_paste);
        mgr.set_copy_paste_ctrl_cgi(&_group);
        // Each binding creates a new panel that logs under A or B. The local pointer ends with the
        // function, leaving the manager as its only holder.
        basic::SharedPtr<mppi::NumParamMgrInterface2> opt(
            new CountedPanel(&_log, id == 1 ? "A" : "B"));
        mgr.set_optional_mgr(opt);
    }
};

TEST(ZdmMainParamMgr, SelectingTheCurrentManagerAgainDoesNothingMore)
{
    SelectRig       r;
    ZdmMainParamMgr a;
    r.bind(a, 1);
    a.select();
    // The scopes are told before the optional panel.
    EXPECT_EQ(r._log, (std::vector<std::string>{"scope select 1", "select A"}));
    EXPECT_EQ(r._group.get_nbr_controls(), 2);
    EXPECT_EQ(r._master.use_current_mgr_ptr(), &a);
    // The master already has this manager as current, so nothing is logged and the two buttons are
    // not added a second time.
    a.select();
    EXPECT_EQ(r._log.size(), 2u);
    EXPECT_EQ(r._group.get_nbr_controls(), 2);
    a.deselect();
    // The test called deselect() directly, so it also clears the master's pointer itself; the
    // master must not refer to a once it is destroyed.
    r._master.set_current_mgr_ptr(nullptr);
    EXPECT_EQ(r._group.get_nbr_controls(), 0);
    EXPECT_EQ(r._log.back(), "deselect A");
}

TEST(ZdmMainParamMgr, SelectingBClearsAFirst)
{
    SelectRig       r;
    ZdmMainParamMgr a;
    ZdmMainParamMgr b;
    r.bind(a, 1);
    r.bind(b, 2);
    a.select();
    a.use_lfo_mgr().use_master_mgr()->set_current_mgr_ptr(&a.use_lfo_mgr().use_sub_mgr(0));
    a.use_adsr_mgr().use_master_mgr()->set_current_mgr_ptr(&a.use_adsr_mgr().use_sub_mgr(0));
    // Drops the entries of A's selection, leaving only the switch from A to B for the comparison
    // below.
    r._log.clear();
    bool checked         = false;
    // Runs inside b.select(), after A has been cleared and before B's buttons are added, a moment
    // that checks made after the call could not see.
    r._scopes._on_select = [&]
    {
        checked = true;
        EXPECT_EQ(r._group.get_nbr_controls(), 0);  // A's buttons out, B's not yet in
        EXPECT_EQ(a.use_lfo_mgr().use_master_mgr()->use_current_mgr_ptr(), nullptr);
        EXPECT_EQ(a.use_adsr_mgr().use_master_mgr()->use_current_mgr_ptr(), nullptr);
    };
    b.select();
    // If the probe were never called, its checks would be skipped and the test would still pass;
    // this flag rules that out.
    EXPECT_TRUE(checked);
    // A is taken down completely, scopes first and then its panel, before B does anything.
    // Notifying B earlier would leave both active for a moment.
    EXPECT_EQ(r._log, (std::vector<std::string>{"scope unselect 1", "deselect A", "scope select 2",
                                                "select B"}));
    EXPECT_EQ(r._group.get_nbr_controls(), 2);
    EXPECT_EQ(r._master.use_current_mgr_ptr(), &b);
    // b is destroyed before the rig, so it must leave the shared master and group first.
    b.detach();
}

TEST(ZdmMainParamMgr, SelectionWithoutLinksSkipsThem)
{
    MainRig r;
    r._mgr.set_master_mgr_ptr(&r._master);
    // With no scopes, buttons or optional panel, selecting still has to make the manager current
    // and pass over the null links.
    r._mgr.select();
    EXPECT_EQ(r._master.use_current_mgr_ptr(), &r._mgr);
    r._mgr.deselect();
    r._master.set_current_mgr_ptr(nullptr);
}

// Instance-counting doubles for the teardown.
struct Counted
{
    Counted() { ++_nbr_alive; }
    ~Counted() { --_nbr_alive; }
    static inline int _nbr_alive = 0;
};
class CountedBox : public pengui::TextBox, public Counted
{
};
class CountedCtrl : public RecordingControl, public Counted
{
};
class CountedListener : public mppi::ModParamCtrlListener, public Counted
{
};

// Fills each slot with six Counted objects (a control, three text boxes, two listeners) plus one
// optional panel, which has its own counter. The pointers are temporaries, so the panel is the
// only holder and must free them all.
template <class Panel> void fill_panel(Panel& p, std::vector<std::string>& log)
{
    for (int s = 0; s < Panel::NBR_SLOTS; ++s)
    {
        p.set_index(s, 100 + s);
        p.set_ctrl(s, basic::SharedPtr<pengui::ControlInterface>(new CountedCtrl));
        p.set_tb_name(s, basic::SharedPtr<pengui::TextBox>(new CountedBox));
        p.set_tb_val(s, basic::SharedPtr<pengui::TextBox>(new CountedBox));
        p.set_tb_unit(s, basic::SharedPtr<pengui::TextBox>(new CountedBox));
        p.set_ctrl_listener(s, basic::SharedPtr<mppi::NumParamListenerBase>(new CountedListener));
        p.set_tb_val_listener(s, basic::SharedPtr<mppi::NumParamListenerBase>(new CountedListener));
        p.use_sub_mgr(s).set_optional_mgr(
            basic::SharedPtr<mppi::NumParamMgrInterface2>(new CountedPanel(&log, "sub")));
    }
}

TEST(ZdmMainParamMgr, TeardownReleasesWhatItHoldsAndSparesSharedObjects)
{
    // The checks use absolute counts, so both counters start from zero whatever ran before.
    Counted::_nbr_alive      = 0;
    CountedPanel::_nbr_alive = 0;
    {
        // Destroying a manager that was never given anything must also work and leave both
        // counters at zero.
        ZdmMainParamMgr never_bound;
    }
    EXPECT_EQ(Counted::_nbr_alive, 0);
    EXPECT_EQ(CountedPanel::_nbr_alive, 0);

    std::vector<std::string>          log;
    // Held outside the inner block, so it must survive the manager that shares it.
    basic::SharedPtr<pengui::TextBox> kept(new CountedBox);
    {
        ZdmMainParamMgr mgr;
        fill_panel(mgr.use_lfo_mgr(), log);
        fill_panel(mgr.use_adsr_mgr(), log);
        mgr.set_tb_name(basic::SharedPtr<pengui::TextBox>(new CountedBox));
        mgr.set_tb_val(kept);
        mgr.set_tb_unit(basic::SharedPtr<pengui::TextBox>(new CountedBox));
        mgr.set_tb_val_listener(basic::SharedPtr<mppi::NumParamListenerBase>(new CountedListener));
        basic::SharedPtr<mppi::NumParamMgrInterface2> opt(new CountedPanel);
        mgr.set_optional_mgr(opt);
        // 17 slots of six objects, the base's four (one of them shared), one optional per slot.
        EXPECT_EQ(Counted::_nbr_alive, 17 * 6 + 4);
        // The manager's own panel counts once although opt holds it too. opt is destroyed before
        // mgr, so the manager is the last to let it go.
        EXPECT_EQ(CountedPanel::_nbr_alive, 17 + 1);
    }
    EXPECT_EQ(Counted::_nbr_alive, 1);  // the shared value box
    EXPECT_EQ(CountedPanel::_nbr_alive, 0);
    EXPECT_TRUE(log.empty());  // destruction selects and deselects nothing
}

// The owner detaches a selected manager before destroying it: nothing refers to it afterwards.
TEST(ZdmMainParamMgr, DetachedManagerLeavesNoTraceBehind)
{
    SelectRig       r;
    ZdmMainParamMgr b;
    r.bind(b, 2);
    mppi::ModParamCtrlListener listener;
    auto                       a_uptr = std::make_unique<ZdmMainParamMgr>();
    r.bind(*a_uptr, 1);
    a_uptr->set_ctrl_listener(&listener);
    basic::SharedPtr<pengui::TextBox> tb(new pengui::TextBox);
    a_uptr->set_tb_name(tb);
    a_uptr->set_tb_name_cgi_ptr(&r._group);
    a_uptr->select();
    // Three controls: the name box, copy and paste.
    EXPECT_EQ(r._group.get_nbr_controls(), 3);
    a_uptr->detach();
    EXPECT_EQ(r._master.use_current_mgr_ptr(), nullptr);
    EXPECT_EQ(r._group.get_nbr_controls(), 0);
    // Detaching must also clear the listener's link back to the manager, since the listener lives
    // on after it.
    EXPECT_EQ(listener.use_num_param_mgr(), nullptr);
    // A is destroyed before B is selected, so a pointer to A left in the master or the group would
    // now be stale.
    a_uptr.reset();
    r._log.clear();
    b.select();  // nothing of A is reached
    EXPECT_EQ(r._log, (std::vector<std::string>{"scope select 2", "select B"}));
    b.detach();
    EXPECT_EQ(r._group.get_nbr_controls(), 0);
}

}  // namespace
}  // namespace tvx::test
