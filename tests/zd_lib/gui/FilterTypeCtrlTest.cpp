/*
 * Drives the filter type selector from both sides and checks that they agree. A value of index /
 * 29 goes in through set_val, or a simulated click goes to one of its switches; the tests then
 * read back the type index, the triple of main type, sub-type and slope, the switches standing in
 * the group and the label. A spy listener separates the two paths, since a click that changes the
 * type sends a value and set_val sends none. The fixture joins selector, group and spy before each
 * test.
 */
#include "zd_lib/gui/FilterTypeCtrl.h"

#include "pengui/win/CtrlGroupItem.h"
#include "zd_lib/param/ParamVoiceFilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using zd_lib::FilterTypeCtrl;

// Listener of the whole selector: records what the selector sends.
class SelectorSpy : public pengui::DefaultEventListener
{
public:
    void   activate() override { ++_nbr_activate; }
    void   deactivate() override { ++_nbr_deactivate; }
    // Returns the value as received, so the spy observes a change without altering it.
    double change_num_val_user(double val, int priority) override
    {
        _sent.push_back(val);
        _priorities.push_back(priority);
        return val;
    }
    // Grows in step with _priorities: entry n of both belongs to the same call.
    std::vector<double> _sent;
    std::vector<int>    _priorities;
    int                 _nbr_activate   = 0;
    int                 _nbr_deactivate = 0;
};

// Button a switch of n buttons shows for its value, halves rounded up.
int shown_button(const pengui::Switch& sw, int n)
{
    // With 4 buttons and a value of 2/3 this gives floor(3 * 2/3 + 0.5) = 2, the third button.
    return int(std::floor((n - 1) * sw.get_val() + 0.5));
}

// What a click on button k of a switch of n buttons does.
void click(pengui::Switch& sw, int k, int n)
{
    // The inverse of shown_button: button 2 of 8 becomes 2/7. A switch with a single button would
    // divide by zero, so it gets 0.
    sw.set_val_user(n > 1 ? double(k) / (n - 1) : 0.0, pengui::Switch::PRIORITY);
}

// Expected display names, which also label the failure messages of the other tests.
struct Names
{
    // The index is not checked; callers must stay within 0 to 29.
    static const char* name_of(int index)
    {
        static const char* const name_arr[] = {
            "LP SVF 12dB", "LP SVF 24dB", "LP SVF 36dB",  "LP STD 6dB",   "LP STD 12dB",
            "LP STD 24dB", "LP STD 36dB", "HP SVF 12dB",  "HP SVF 24dB",  "HP SVF 36dB",
            "HP STD 6dB",  "HP STD 12dB", "HP STD 24dB",  "HP STD 36dB",  "BP SVF 6dB",
            "BP SVF 12dB", "BP SVF 18dB", "BP STD 6dB",   "BP STD 12dB",  "BP STD 18dB",
            "Peak SVF 2-p", "Peak SVF 4-p", "Peak STD 2-p", "Peak STD 4-p", "Notch SVF",
            "Notch STD",   "LP Moog",     "Comb +",       "Comb -",       "Ring Mod"};
        return name_arr[index];
    }
};

class FilterTypeCtrlTest : public ::testing::Test
{
protected:
    // The spy is attached last, so its records start with what the test itself does.
    void SetUp() override
    {
        _ctrl.init(_group);
        _ctrl.build();
        _ctrl.set_listener(&_spy);
    }

    int  index() const { return _ctrl.compute_index(); }
    // Visibility is judged by group membership: a switch counts as shown when the fixture's group
    // is its group.
    bool stands(pengui::ControlInterface& c) const { return c.get_group() == &_group; }
    // Sub-switches standing in the group, by name.
    std::vector<std::string> visible_subs()
    {
        // The order of these checks is fixed, so expected lists must name "bq" or "cb" before a
        // slope switch.
        std::vector<std::string> v;
        if (stands(_ctrl.use_bq_sub_type_switch())) { v.push_back("bq"); }
        if (stands(_ctrl.use_cb_sub_type_switch())) { v.push_back("cb"); }
        if (stands(_ctrl.use_slope_6122436_switch())) { v.push_back("6/12/24/36"); }
        if (stands(_ctrl.use_slope_122436_switch())) { v.push_back("12/24/36"); }
        if (stands(_ctrl.use_slope_61218_switch())) { v.push_back("6/12/18"); }
        if (stands(_ctrl.use_slope_2p4p_switch())) { v.push_back("2p/4p"); }
        return v;
    }
    // The cast lets this const helper reach the text box, whose text it only reads.
    std::string label() const { return const_cast<FilterTypeCtrl&>(_ctrl).use_label_tb().get_text(); }
    // Divides in float and widens afterwards, as exact comparison with the sent value requires.
    // For 14, a division in double would give a slightly different number.
    double      sent_for(int index) const { return double(float(index) / 29.0f); }

    // Declared before the selector and therefore destroyed after it, so the group outlives the
    // control that was initialised with it.
    pengui::CtrlGroupItem _group;
    FilterTypeCtrl        _ctrl;
    SelectorSpy           _spy;
};

// The selector's names are the band filter-type parameter's texts, in index order.
TEST(FilterTypeCtrlTable, NamesAreTheParameterTexts)
{
    // Ties both tables to one length, which keeps the loop below inside each of them.
    static_assert(FilterTypeCtrl::NBR_TYPES == zd_lib::NBR_FILTER_TYPES);
    for (int i = 0; i < FilterTypeCtrl::NBR_TYPES; ++i)
    {
        EXPECT_STREQ(Names::name_of(i), zd_lib::ParamVoiceFiltType::TYPE_NAME_0[i]) << i;
    }
}

TEST_F(FilterTypeCtrlTest, EveryIndexAndItsTripleInBothDirections)
{
    // Each triple is main type, sub-type and slope, with -1 where the family has no such choice.
    // Sub-type 0 is SVF and 1 is STD; the comb uses 2 and 3. Slope 0 is the 6 dB step of low-pass
    // and high-pass, where 1 means 12 dB, but in the band-pass family 1 means 6 dB. So index 12,
    // "HP STD 24dB", is {1, 1, 2}.
    static const FilterTypeCtrl::Triple expected[FilterTypeCtrl::NBR_TYPES] = {
        {0, 0, 1},  {0, 0, 2},  {0, 0, 3},  {0, 1, 0},   {0, 1, 1},  {0, 1, 2},   {0, 1, 3},
        {1, 0, 1},  {1, 0, 2},  {1, 0, 3},  {1, 1, 0},   {1, 1, 1},  {1, 1, 2},   {1, 1, 3},
        {2, 0, 1},  {2, 0, 2},  {2, 0, 3},  {2, 1, 1},   {2, 1, 2},  {2, 1, 3},   {3, 0, 1},
        {3, 0, 2},  {3, 1, 1},  {3, 1, 2},  {4, 0, -1},  {4, 1, -1}, {5, -1, -1}, {6, 2, -1},
        {6, 3, -1}, {7, -1, -1}};
    for (int i = 0; i < FilterTypeCtrl::NBR_TYPES; ++i)
    {
        _ctrl.set_val(float(i) / 29.0f);
        EXPECT_EQ(expected[i].main, _ctrl.get_main_type()) << Names::name_of(i);
        EXPECT_EQ(expected[i].sub, _ctrl.get_sub_type()) << Names::name_of(i);
        EXPECT_EQ(expected[i].slope, _ctrl.get_slope()) << Names::name_of(i);
        EXPECT_EQ(i, index()) << Names::name_of(i);
    }
    EXPECT_TRUE(_spy._sent.empty()) << "set_val must not notify the selector's listeners";
}

TEST_F(FilterTypeCtrlTest, ValueRoundsHalvesUpInSinglePrecision)
{
    _ctrl.set_val(0.5f);  // 14.5 rounds up
    EXPECT_EQ(15, index());
    _ctrl.set_val(0.0f);
    EXPECT_EQ(0, index());
    _ctrl.set_val(1.0f);
    EXPECT_EQ(29, index());
    // Outside 0..29: the type stays.
    _ctrl.set_val(2.0f);
    EXPECT_EQ(29, index());
    // Of the two tries, this one tells ignoring from clamping: -0.5 * 29 is -14.5, which a clamp
    // would turn into 0, whereas the type must stay at 29.
    _ctrl.set_val(-0.5f);
    EXPECT_EQ(29, index());
}

TEST_F(FilterTypeCtrlTest, ZeroAndOneShowTheirSwitches)
{
    _ctrl.set_val(0.0f);
    EXPECT_EQ((std::vector<std::string>{"bq", "12/24/36"}), visible_subs());
    // The button order is the reverse of the sub-type numbers: SVF is sub-type 0 but button 1, STD
    // is sub-type 1 but button 0.
    EXPECT_EQ(1, shown_button(_ctrl.use_bq_sub_type_switch(), 2));
    // The three-button switch starts at 12 dB, so slope 1 is its button 0.
    EXPECT_EQ(0, shown_button(_ctrl.use_slope_122436_switch(), 3));
    EXPECT_EQ("Fatn.", label());
    EXPECT_TRUE(stands(_ctrl.use_type_switch()));
    EXPECT_TRUE(stands(_ctrl.use_label_tb()));

    _ctrl.set_val(1.0f);
    EXPECT_TRUE(visible_subs().empty());
    EXPECT_EQ("Color", label());
    EXPECT_EQ(7, shown_button(_ctrl.use_type_switch(), 8));
    EXPECT_TRUE(stands(_ctrl.use_type_switch()));
}

// Visible switches and label for every type.
TEST_F(FilterTypeCtrlTest, OnlyTheCurrentFamilysSwitchesStand)
{
    for (int i = 0; i < FilterTypeCtrl::NBR_TYPES; ++i)
    {
        _ctrl.set_val(float(i) / 29.0f);
        std::vector<std::string> want;
        std::string              want_label = "Fatn.";
        const int                m          = _ctrl.get_main_type();
        if (m <= 1)
        {
            // SVF has no 6 dB type in these two families, hence the switch without that button;
            // STD gets the one with four.
            want = {"bq", _ctrl.get_sub_type() == 0 ? "12/24/36" : "6/12/24/36"};
        }
        else if (m == 2) { want = {"bq", "6/12/18"}; }
        else if (m == 3) { want = {"bq", "2p/4p"}; }
        else if (m == 4) { want = {"bq"}; }
        else if (m == 6) { want = {"cb"}; }
        // Moog and comb have slope -1, not 0, so they fall through to "Fatn."; "Damp." is left for
        // the 6 dB types.
        if (m == 7) { want_label = "Color"; }
        else if (m == 4) { want_label = ""; }
        else if (_ctrl.get_slope() == 0) { want_label = "Damp."; }
        EXPECT_EQ(want, visible_subs()) << Names::name_of(i);
        EXPECT_EQ(want_label, label()) << Names::name_of(i);
        // The type switch and the label always stand: 2 + visible sub-switches members.
        EXPECT_EQ(int(2 + want.size()), _group.get_nbr_controls()) << Names::name_of(i);
    }
}

TEST_F(FilterTypeCtrlTest, StateVariableRaisesASixDecibelSlope)
{
    // Index 3 is {0, 1, 0}. Moving to SVF would give {0, 0, 0}, which is no type, so the slope
    // must rise to 1, which is index 0.
    _ctrl.set_val(3.0f / 29.0f);  // "LP STD 6dB"
    EXPECT_EQ("Damp.", label());
    click(_ctrl.use_bq_sub_type_switch(), 1, 2);  // state-variable
    EXPECT_EQ(0, index());                        // "LP SVF 12dB"
    EXPECT_EQ("Fatn.", label());
    // Sub-type and slope both change, yet the listener must hear of it once, with the final index.
    ASSERT_EQ(1u, _spy._sent.size());
    EXPECT_EQ(sent_for(0), _spy._sent.back());
    EXPECT_EQ(FilterTypeCtrl::FLAG_COMPOSITE, _spy._priorities.back());
    EXPECT_EQ((std::vector<std::string>{"bq", "12/24/36"}), visible_subs());
}

TEST_F(FilterTypeCtrlTest, EachFamilyRemembersItsSubTypeAndSlope)
{
    // The selector starts at index 0, so the third slope button leads to index 2.
    click(_ctrl.use_slope_122436_switch(), 2, 3);  // "LP SVF 36dB"
    EXPECT_EQ(2, index());
    click(_ctrl.use_type_switch(), 2, 8);  // band-pass, fresh memory
    EXPECT_EQ(14, index());                // "BP SVF 6dB"
    click(_ctrl.use_type_switch(), 0, 8);  // low-pass again
    EXPECT_EQ(2, index());                 // "LP SVF 36dB"
    // One value per click, in click order.
    EXPECT_EQ((std::vector<double>{sent_for(2), sent_for(14), sent_for(2)}), _spy._sent);
}

TEST_F(FilterTypeCtrlTest, FamilyMemoryIsWrittenWhenTheFamilyIsLeft)
{
    // set_val moves to {1, 1, 2} without storing it for the family. The click that leaves
    // high-pass must store it, or the return below would not find index 12 again.
    _ctrl.set_val(12.0f / 29.0f);          // "HP STD 24dB" by value: memory untouched
    click(_ctrl.use_type_switch(), 2, 8);  // leave high-pass
    EXPECT_EQ(14, index());
    click(_ctrl.use_type_switch(), 1, 8);
    EXPECT_EQ(12, index());
}

TEST_F(FilterTypeCtrlTest, CombFromAFreshSelector)
{
    // Comb sub-types are 2 and 3, so a comb with nothing remembered must come up as 2, index 27,
    // and its switch buttons 0 and 1 stand for 2 and 3.
    click(_ctrl.use_type_switch(), 6, 8);
    EXPECT_EQ(27, index());  // "Comb +"
    EXPECT_EQ((std::vector<std::string>{"cb"}), visible_subs());
    click(_ctrl.use_cb_sub_type_switch(), 1, 2);
    EXPECT_EQ(28, index());  // "Comb -"
    EXPECT_EQ(sent_for(28), _spy._sent.back());
}

TEST_F(FilterTypeCtrlTest, NotchHasNoSlopeSwitchAndNoLabel)
{
    for (int i : {24, 25})
    {
        _ctrl.set_val(float(i) / 29.0f);
        EXPECT_EQ((std::vector<std::string>{"bq"}), visible_subs()) << Names::name_of(i);
        EXPECT_EQ("", label()) << Names::name_of(i);
    }
    // The loop ended on index 25, the STD notch, so button 1 changes it to SVF.
    click(_ctrl.use_bq_sub_type_switch(), 1, 2);
    EXPECT_EQ(24, index());
}

TEST_F(FilterTypeCtrlTest, SelectedButtonSendsNothing)
{
    // Index 5 is {0, 1, 2}, shown as button 0 of the sub-type switch, button 2 of the four-button
    // slope switch and button 0 of the type switch. Each click below hits a button that is already
    // selected.
    _ctrl.set_val(5.0f / 29.0f);  // "LP STD 24dB"
    click(_ctrl.use_bq_sub_type_switch(), 0, 2);
    click(_ctrl.use_slope_6122436_switch(), 2, 4);
    click(_ctrl.use_type_switch(), 0, 8);
    EXPECT_EQ(5, index());
    EXPECT_TRUE(_spy._sent.empty());
}

// The four-button switch uses the button number as the slope; the others add one. From 17, {2, 1,
// 1}, button 1 of the 6/12/18 switch sets slope 2 and gives 18.
TEST_F(FilterTypeCtrlTest, SlopeSwitchesMapTheirButtons)
{
    struct Row
    {
        int value_index;  // start type
        int sub_ctrl;
        int button;
        int nbr_buttons;
        int expected;
    };
    const Row rows[] = {
        {3, FilterTypeCtrl::SubCtrl_SLOPE_6122436, 3, 4, 6},   // LP STD 36dB
        {6, FilterTypeCtrl::SubCtrl_SLOPE_6122436, 0, 4, 3},   // LP STD 6dB
        {7, FilterTypeCtrl::SubCtrl_SLOPE_122436, 1, 3, 8},    // HP SVF 24dB
        {14, FilterTypeCtrl::SubCtrl_SLOPE_61218, 2, 3, 16},   // BP SVF 18dB
        {17, FilterTypeCtrl::SubCtrl_SLOPE_61218, 1, 3, 18},   // BP STD 12dB
        {20, FilterTypeCtrl::SubCtrl_SLOPE_2P4P, 1, 2, 21},    // Peak SVF 4-p
        {23, FilterTypeCtrl::SubCtrl_SLOPE_2P4P, 0, 2, 22},    // Peak STD 2-p
        {20, FilterTypeCtrl::SubCtrl_BQ_SUB_TYPE, 0, 2, 22},   // Peak STD 2-p
        {25, FilterTypeCtrl::SubCtrl_BQ_SUB_TYPE, 1, 2, 24},   // Notch SVF
    };
    for (const Row& r : rows)
    {
        // The rows share one selector, so each sets its own start type before clicking.
        _ctrl.set_val(float(r.value_index) / 29.0f);
        // Finds the switch through its listener. The downcast holds as long as the rows name
        // sub-controls that are switches.
        auto& sw = static_cast<pengui::Switch&>(_ctrl.use_switch_listener(r.sub_ctrl)->use_ci());
        click(sw, r.button, r.nbr_buttons);
        EXPECT_EQ(r.expected, index()) << "from " << Names::name_of(r.value_index);
    }
}

TEST_F(FilterTypeCtrlTest, SubSwitchesShowTheCurrentTriple)
{
    _ctrl.set_val(6.0f / 29.0f);  // "LP STD 36dB"
    EXPECT_EQ(0, shown_button(_ctrl.use_bq_sub_type_switch(), 2));
    EXPECT_EQ(3, shown_button(_ctrl.use_slope_6122436_switch(), 4));
    _ctrl.set_val(21.0f / 29.0f);  // "Peak SVF 4-p"
    EXPECT_EQ(3, shown_button(_ctrl.use_type_switch(), 8));
    EXPECT_EQ(1, shown_button(_ctrl.use_slope_2p4p_switch(), 2));
    // The 6/12/18 switch does not stand in the group for a peak type, yet it still follows the
    // slope: 2 is its button 1.
    EXPECT_EQ(1, shown_button(_ctrl.use_slope_61218_switch(), 3));
    _ctrl.set_val(28.0f / 29.0f);  // "Comb -"
    EXPECT_EQ(1, shown_button(_ctrl.use_cb_sub_type_switch(), 2));
}

TEST_F(FilterTypeCtrlTest, SubSwitchListenersActivateTheSelectorsListener)
{
    for (int n = 0; n < FilterTypeCtrl::SubCtrl_NBR_ELT; ++n)
    {
        pengui::DefaultEventListener* l = _ctrl.use_switch_listener(n);
        ASSERT_NE(nullptr, l) << n;
        l->activate();
        l->deactivate();
    }
    // Each sub-switch listener must pass on exactly one activate and one deactivate, so the totals
    // equal the number of listeners.
    EXPECT_EQ(FilterTypeCtrl::SubCtrl_NBR_ELT, _spy._nbr_activate);
    EXPECT_EQ(FilterTypeCtrl::SubCtrl_NBR_ELT, _spy._nbr_deactivate);
    // Numbers outside the list must give null rather than a listener.
    EXPECT_EQ(nullptr, _ctrl.use_switch_listener(-1));
    EXPECT_EQ(nullptr, _ctrl.use_switch_listener(7));
}

TEST(FilterTypeCtrlLifecycle, ValueBeforeAGroupChangesOnlyTheType)
{
    // Neither init nor build has run, so set_val must change the type without needing a group or
    // switches.
    FilterTypeCtrl ctrl;
    ctrl.set_val(1.0f);
    EXPECT_EQ(29, ctrl.compute_index());
}

}  // namespace
