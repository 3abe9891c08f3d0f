// The part of the main-parameter panel manager that the modulation clipboard relies on.
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "FakeDsp.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/support/TestHost.h"

#include <gtest/gtest.h>

namespace tvx::test
{
namespace
{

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
        EXPECT_NE(m, &r._master);
        EXPECT_EQ(m->use_dsp(), &r._dsp);
        EXPECT_EQ(m->use_host_gui_ptr(), &r._host.use_host_gui());
        EXPECT_EQ(m->use_mcl_ptr(), &r._mcl);
        EXPECT_EQ(m->use_current_mgr_ptr(), nullptr);
    }
    EXPECT_NE(lfo_ptr, adsr_ptr);
    EXPECT_EQ(r._mgr.use_lfo_mgr().get_main_index(), 1);
    EXPECT_EQ(r._mgr.use_adsr_mgr().get_main_index(), 1);
    EXPECT_EQ(r._mgr.use_lfo_mgr().use_parent_mgr(), &r._mgr);
    EXPECT_EQ(r._mgr.use_adsr_mgr().use_parent_mgr(), &r._mgr);

    // Deselection forgets the sub-parameter selected in either panel.
    lfo_ptr->set_current_mgr_ptr(&r._mgr.use_lfo_mgr().use_sub_mgr(0));
    adsr_ptr->set_current_mgr_ptr(&r._mgr.use_adsr_mgr().use_sub_mgr(0));
    r._mgr.deselect();
    EXPECT_EQ(lfo_ptr->use_current_mgr_ptr(), nullptr);
    EXPECT_EQ(adsr_ptr->use_current_mgr_ptr(), nullptr);
}

TEST(ZdmMainParamMgr, ModulatedWhenEitherPanelHasItsAmount)
{
    MainRig r;
    EXPECT_FALSE(r._mgr.has_mod());
    r._mgr.use_adsr_mgr().set_index(mppi::AdsrParamMgr::AMT, 8);
    EXPECT_TRUE(r._mgr.has_mod());
    r._mgr.use_adsr_mgr().set_index(mppi::AdsrParamMgr::AMT, -1);
    r._mgr.use_lfo_mgr().set_index(mppi::LfoParamMgr::DEPTH, 3);
    EXPECT_TRUE(r._mgr.has_mod());
}

}  // namespace
}  // namespace tvx::test
