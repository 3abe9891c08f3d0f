// The picture-layer displays of the oscillator pane: the balance display, its five display
// managers, and the mixer display with its cell managers.
#include "editor/panes/mix/GuiPaneMixPlMgr.h"
#include "editor/panes/osc/GuiPaneOscPlMgr.h"

#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/pic/PicLayer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

// A layer of n pictures at opacity `start` that counts its redraws.
class CountingLayer : public pengui::PicLayer
{
public:
    explicit CountingLayer(int n, float start = 0.f)
    {
        for (int k = 0; k < n; ++k) { add_pic(pengui::Picture(), start); }
    }
    void               refresh_display() override { ++_nbr_refresh; }
    std::vector<float> alphas() const
    {
        std::vector<float> v;
        for (int k = 0; k < get_nbr_pic(); ++k) { v.push_back(get_alpha(k)); }
        return v;
    }
    int _nbr_refresh = 0;
};

// State carries over between the moves of a test, so a case sets every control it depends on
// before it checks anything.
class BalanceDisplay : public ::testing::Test
{
protected:
    BalanceDisplay() { _mgr.init(_pl); }
    // Through the managers the controls' listeners carry.
    void                 move_bal(double v) { _bal_mgr.misc_change_num_val(v, 1); }
    void                 move_spread(double v) { _spread_mgr.misc_change_num_val(v, 1); }
    std::array<float, 4> bases() const
    {
        return {_mgr.get_base(0), _mgr.get_base(1), _mgr.get_base(2), _mgr.get_base(3)};
    }

    CountingLayer          _pl{4};
    GuiPaneOscPlMgr        _mgr;
    GuiPaneOscBalMgr       _bal_mgr;
    GuiPaneOscSpreadMgr    _spread_mgr;
    GuiPaneOscSubGainMgr   _sub_mgr;
    GuiPaneOscNoiseBalMgr  _noise_bal_mgr;
    GuiPaneOscNoiseGainMgr _noise_gain_mgr;

    // Until init links them to _mgr, the control managers ignore their controls, so this has to
    // run before the first move.
    void SetUp() override
    {
        for (GuiPaneOscPlMiscMgr* m : std::initializer_list<GuiPaneOscPlMiscMgr*>{
                 &_bal_mgr, &_spread_mgr, &_sub_mgr, &_noise_bal_mgr, &_noise_gain_mgr})
        {
            m->init(_mgr);
        }
    }
};

TEST_F(BalanceDisplay, BalanceAndSpreadGiveThePictureOpacities)
{
    struct Case
    {
        double               bal;     // control value
        double               spread;  // control value
        std::array<float, 4> base;
        std::vector<float>   pic;  // opacities of pictures 0 to 3
    };
    // With p = 2 * bal - 1, the rows fit b0 = 1 - max(p, 0), b1 = max(p, 0), b2 = max(-p, 0) and
    // b3 = 1 - b2. Spread fades pictures 0 to 3 from b2, b0, b3, b1 to b0, b2, b1, b3. In the last
    // row p = 0.5 gives the bases 0.5, 0.5, 0, 1, and half spread makes picture 0 (0 + 0.5) / 2 =
    // 0.25 and picture 2 (1 + 0.5) / 2 = 0.75.
    const Case case_arr[] = {
        {0.5, 0, {1, 0, 0, 1}, {0, 1, 1, 0}},
        {1.0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {0.0, 0, {1, 0, 1, 0}, {1, 1, 0, 0}},
        // Spread 1 exchanges the roles: a0 = b2, a1 = b3, a2 = b0, a3 = b1.
        {0.5, 1, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {1.0, 1, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {0.0, 1, {1, 0, 1, 0}, {1, 1, 0, 0}},
        {0.75, 0.5, {0.5f, 0.5f, 0, 1}, {0.25f, 0.25f, 0.75f, 0.75f}},
    };
    for (const Case& c : case_arr)
    {
        SCOPED_TRACE(testing::Message() << c.bal << " " << c.spread);
        move_spread(c.spread);
        move_bal(c.bal);
        EXPECT_EQ(bases(), c.base);
        EXPECT_EQ(_pl.alphas(), c.pic);
    }
}

TEST_F(BalanceDisplay, SameBalanceTwiceDrawsOnce)
{
    move_bal(0.2);
    EXPECT_EQ(_pl._nbr_refresh, 1);
    move_bal(0.2);
    EXPECT_EQ(_pl._nbr_refresh, 1);
    // The control value 0.2 stands for a balance of 2 * 0.2 - 1 = -0.6, so this call brings the
    // manager nothing new.
    _mgr.set_osc_bal(2 * 0.2f - 1);  // the same bases through the manager's own setter
    EXPECT_EQ(_pl._nbr_refresh, 1);
    move_spread(0);
    EXPECT_EQ(_pl._nbr_refresh, 1);
    move_spread(0.3);
    EXPECT_EQ(_pl._nbr_refresh, 2);
}

TEST_F(BalanceDisplay, UntouchedLayerKeepsItsStyledOpacities)
{
    // The start of 0.4 differs from the 0 and 1 that a centred balance computes, so a write by
    // init would show.
    CountingLayer   pl(4, 0.4f);
    GuiPaneOscPlMgr mgr;
    mgr.init(pl);
    EXPECT_EQ(pl.alphas(), (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f}));
    EXPECT_EQ(pl._nbr_refresh, 0);
    // The first computed set draws, even when it equals init's.
    mgr.set_osc_bal(0);
    EXPECT_EQ(pl.alphas(), (std::vector<float>{0, 1, 1, 0}));
    EXPECT_EQ(pl._nbr_refresh, 1);
}

TEST_F(BalanceDisplay, NoiseWeightsFollowBalanceAndGain)
{
    struct Case
    {
        double bal;
        double gain_ctrl;
        float  l, r;
    };
    // The rows fit l = gain / 2 * min(1, 2 * (1 - bal)) and r = gain / 2 * min(1, 2 * bal), with
    // gain = 2 * gain_ctrl. For balance 0.25 and gain 2 that is l = 1 * min(1, 1.5) = 1 and r = 1
    // * 0.5 = 0.5: the nearer side stays full while the other fades.
    const Case case_arr[] = {
        {0.5, 0.5, 0.5f, 0.5f}, {0, 0.5, 0.5f, 0},     {1, 0.5, 0, 0.5f},
        {0, 1, 1.0f, 0},        {0.25, 1, 1.0f, 0.5f},
    };
    for (const Case& c : case_arr)
    {
        SCOPED_TRACE(testing::Message() << c.bal << " " << c.gain_ctrl);
        _noise_gain_mgr.misc_change_num_val(c.gain_ctrl, 1);
        _noise_bal_mgr.misc_change_num_val(c.bal, 1);
        EXPECT_FLOAT_EQ(_mgr.get_noise_gain(), float(2 * c.gain_ctrl));
        EXPECT_FLOAT_EQ(_mgr.get_noise_alpha_l(), c.l);
        EXPECT_FLOAT_EQ(_mgr.get_noise_alpha_r(), c.r);
    }
    // Unchanged weights draw nothing; the sub gain always redraws.
    const int n = _pl._nbr_refresh;
    _noise_bal_mgr.misc_change_num_val(0.25, 1);
    EXPECT_EQ(_pl._nbr_refresh, n);
    // The sub gain takes the control value as it is, unlike the noise gain, which doubles it.
    _sub_mgr.misc_change_num_val(0.3, 1);
    EXPECT_EQ(_mgr.get_sub_gain(), 0.3f);
    EXPECT_EQ(_pl._nbr_refresh, n + 1);
}

// Managers never attached (as the panes leave them) do nothing.
TEST(BalanceDisplayManagers, UnattachedManagersDoNothing)
{
    GuiPaneOscBalMgr       bal;
    GuiPaneOscSpreadMgr    spread;
    GuiPaneOscSubGainMgr   sub;
    GuiPaneOscNoiseBalMgr  noise_bal;
    GuiPaneOscNoiseGainMgr noise_gain;
    GuiPaneMixMiscMgr      cell;
    for (pengui::MiscMgrInterface* m : std::initializer_list<pengui::MiscMgrInterface*>{
             &bal, &spread, &sub, &noise_bal, &noise_gain, &cell})
    {
        m->misc_change_num_val(0.7, 1);
    }
    EXPECT_EQ(cell.get_pic(), -1);
    EXPECT_EQ(cell.use_pl_mgr(), nullptr);
    GuiPaneOscPlMgr mgr;  // no layer
    mgr.set_osc_bal(0.5);
    mgr.set_sub_gain(1);
    GuiPaneMixPlMgr mix;
    mix.set_rm_mix(0, 1);
}

TEST(MixerDisplay, SettersAddressTheMatrixCell)
{
    struct Case
    {
        // A lambda without captures converts to this plain function pointer, so one table can
        // cover setters with different parameters.
        void (*set)(GuiPaneMixPlMgr&);
        int   pic;
        float alpha;
    };
    // Cells are numbered four to a row: set_sgo_mix(2, 1) gives 2 + 4 * 1 = 6, set_sub_mix(1)
    // gives 8 + 1 = 9 and set_rm_mix(3) gives 12 + 3 = 15. set_mix takes the picture number
    // itself.
    const Case case_arr[] = {
        {[](GuiPaneMixPlMgr& m) { m.set_sgo_mix(2, 1, 0.3f); }, 6, 0.3f},
        {[](GuiPaneMixPlMgr& m) { m.set_rm_mix(3, 1.0f); }, 15, 1.0f},
        {[](GuiPaneMixPlMgr& m) { m.set_sub_mix(1, 0.5f); }, 9, 0.5f},
        {[](GuiPaneMixPlMgr& m) { m.set_mix(4, 0.25f); }, 4, 0.25f},
    };
    for (const Case& c : case_arr)
    {
        SCOPED_TRACE(c.pic);
        // A new layer per case starts with all opacities at 0, so comparing the whole vector also
        // shows that no other cell was written.
        CountingLayer   pl(16);
        GuiPaneMixPlMgr mgr;
        mgr.init(pl);
        c.set(mgr);
        std::vector<float> want(16, 0.f);
        want[size_t(c.pic)] = c.alpha;
        EXPECT_EQ(pl.alphas(), want);
        EXPECT_EQ(pl._nbr_refresh, 1);
    }
}

// The listener hands the fader value to the cell manager, which gives it unscaled to its picture,
// with one redraw.
TEST(MixerDisplay, CellManagerFollowsItsFader)
{
    CountingLayer                pl(16);
    GuiPaneMixPlMgr              mgr;
    GuiPaneMixMiscMgr            cell;
    pengui::DefaultEventListener listener;
    mgr.init(pl);
    cell.init(mgr, 13);
    listener.set_misc_mgr(cell);
    listener.change_num_val(0.6, 1);
    EXPECT_EQ(pl.get_alpha(13), 0.6f);
    EXPECT_EQ(pl._nbr_refresh, 1);
}

}  // namespace
