/*
 * Tests the listeners that tie a panel's menus, knobs and text boxes to parameters. A user's
 * choice goes from the menu item or the box through its listener to a recording command sink,
 * which logs the write and applies it to the parameter. An automatic change goes the other way,
 * from the control through the listener to the checked item or the text, and must leave no write.
 * The density menu has no such sink: it sets the frequency of a morpher, which is also stored in
 * the preferences. Each fixture wires its objects completely before a test acts on them.
 */
#include "FakeDsp.h"
#include "mppi/support/MalvRecorders.h"
#include "mppi/support/PluginInternalDouble.h"
#include "mppi/support/RecordingControl.h"
#include "support/TempPrefsDir.h"

#include "gui/PanelFakes.h"
#include "mppi/core/morph/PMorpherDspPart.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/hp/HPGuiCmdInterface.h"
#include "mppi/malv/panel/MalvarinDensMenuMgr.h"
#include "mppi/malv/panel/MalvarinListenerChn.h"
#include "mppi/malv/panel/MalvarinListenerCtrl.h"
#include "mppi/malv/panel/MalvarinListenerCtrlNotch.h"
#include "mppi/malv/panel/MalvarinListenerSens.h"
#include "mppi/malv/panel/MalvarinListenerTb.h"
#include "mppi/malv/panel/MalvarinParamMgr.h"
#include "mppi/malv/param/ParamMKbdMidiCh.h"
#include "mppi/malv/param/ParamMKbdMode.h"
#include "mppi/malv/param/ParamMKbdSensit.h"
#include "mppi/malv/param/ParamMKbdTime.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/TextBox.h"
#include "sys/PersistentKeyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

// The editor's hidden-parameter sink: records every write and applies it to the parameter.
class RecCmd : public mppi::HPGuiCmdInterface
{
public:
    struct Write
    {
        int   index;
        float val;
        // Compares member by member, so the floats must match exactly. The expected values are
        // either exact in binary or computed by the same parameter.
        bool  operator==(const Write&) const = default;
    };

    void set_param(int index, float val) override
    {
        write_arr.push_back({index, val});
        const auto it = param_map.find(index);
        // A write to an index without an entry is still logged but changes no parameter.
        if (it != param_map.end()) { it->second->set_val(val); }
    }
    int get_nbr_param() const override { return 3656; }

    std::vector<Write>                             write_arr;
    // The parameters are not owned: the fixture or the test holds them, and the entry must be
    // replaced when another parameter takes the index.
    std::map<int, mppi::NormalizedParamInterface*> param_map;
};

std::vector<std::string> labels_of(pengui::MenuList& menu)
{
    // The menu's own label comes first, so the result has one string more than the menu has items.
    std::vector<std::string> res{menu.get_label()};
    for (int i = 0; i < menu.get_size(); ++i) { res.push_back(menu.use_node(i)->get_label()); }
    return res;
}

pengui::MenuItem& item_of(pengui::MenuList& menu, int index)
{
    // The cast to a reference throws std::bad_cast if the node is not a plain item, which fails
    // the test. The index is not checked here and must be below get_size().
    return dynamic_cast<pengui::MenuItem&>(*menu.use_node(index));
}

// Chooses the item as the pop-up menu does: through its listener.
void choose(pengui::MenuList& menu, int index)
{
    // The expectation is not fatal: if act() returns something else, the failure is reported and
    // the test goes on.
    EXPECT_EQ(item_of(menu, index).use_listener()->act(), 0);
}

std::vector<bool> checks_of(pengui::MenuList& menu)
{
    // One flag per item, so that a comparison also catches a second item left checked, which
    // get_checked_item() alone would not show.
    std::vector<bool> res;
    for (int i = 0; i < menu.get_size(); ++i) { res.push_back(item_of(menu, i).is_checked()); }
    return res;
}

// A negative index gives nbr times false, the pattern for "no item checked". Otherwise the index
// must be below nbr.
std::vector<bool> only(int index, int nbr)
{
    std::vector<bool> res(size_t(nbr), false);
    if (index >= 0) { res[size_t(index)] = true; }
    return res;
}

// The channel and sensitivity menus bound through invisible controls to hidden parameters 3
// and 5, as the panel wires them.
class MalvarinMenuFixture : public ::testing::Test
{
protected:
    MalvarinMenuFixture()
    {
        // The natural channel runs from -1, "Omni", to 15, so it is one less than the item's
        // index.
        chn_param.init(-1.0, 0);
        sens_param.init(0.5, 0);
        cmd.param_map = {{3, &chn_param}, {5, &sens_param}};
        chn.set_cmd(cmd);
        // The index given here is the one the listener passes to the sink, so it must match the
        // key in param_map for a choice to reach the parameter.
        chn.associate_param(3, chn_param);
        chn_ctrl.set_listener(&chn);
        chn.init();
        sens.set_cmd(cmd);
        sens.associate_param(5, sens_param);
        sens_ctrl.set_listener(&sens);
        sens.init();
    }

    RecCmd                     cmd;
    mppi::ParamMKbdMidiCh      chn_param;
    mppi::ParamMKbdSensit      sens_param;
    RecordingControl           chn_ctrl;
    RecordingControl           sens_ctrl;
    mppi::MalvarinListenerChn  chn;
    mppi::MalvarinListenerSens sens;
};

TEST_F(MalvarinMenuFixture, MenusCarryTheirLabels)
{
    std::vector<std::string> chn_labels{"Malvarin Channel", "Omni"};
    for (int c = 1; c <= 16; ++c) { chn_labels.push_back(std::to_string(c)); }
    EXPECT_EQ(labels_of(chn.use_menu_list()), chn_labels);
    EXPECT_EQ(
        labels_of(sens.use_menu_list()),
        (std::vector<std::string>{"Malvarin Sensitivity", "None", "Low", "Medium", "Hi", "Full"}));
    // Building again leaves one set of items.
    chn.build_menu();
    EXPECT_EQ(chn.use_menu_list().get_size(), 17);
}

TEST_F(MalvarinMenuFixture, ChannelItemsWriteTheNormalisedChannel)
{
    const struct
    {
        // The normalised value is item / 16: item 1 gives 0.0625, item 8 gives 0.5 and item 16
        // gives 1.
        int   item;
        float norm;
    } rows[] = {{0, 0.f}, {16, 1.f}, {8, 0.5f}, {1, 0.0625f}};
    for (const auto& r : rows)
    {
        choose(chn.use_menu_list(), r.item);
        ASSERT_FALSE(cmd.write_arr.empty());
        EXPECT_EQ(cmd.write_arr.back(), (RecCmd::Write{3, r.norm})) << r.item;
        // The parameter has changed because the sink applied the write. Item 8 gives natural
        // channel 7.
        EXPECT_EQ(chn_param.get_val_nat(), double(r.item - 1)) << r.item;
    }
    EXPECT_EQ(cmd.write_arr.size(), 4u);
}

TEST_F(MalvarinMenuFixture, ChannelAutomationChecksItsItem)
{
    // 0.5: floor(8.5) - 1 = channel 7, item 8 labelled "8".
    chn_ctrl.set_val_auto(0.5, 100);
    EXPECT_EQ(checks_of(chn.use_menu_list()), only(8, 17));
    EXPECT_EQ(item_of(chn.use_menu_list(), chn.get_checked_item()).get_label(), "8");
    chn_ctrl.set_val_auto(0.0, 100);
    EXPECT_EQ(chn.get_checked_item(), 0);
    EXPECT_TRUE(cmd.write_arr.empty());  // an automatic change writes nothing back

    // Here the parameter changes without the control, so the menu follows only when
    // update_display() reads it again. Channel 15 is item 16, the last.
    chn_param.set_val_nat(15.0);
    chn.update_display();
    EXPECT_EQ(chn.get_checked_item(), 16);
    // 16 would be item 17, one past the last. The former check must go, not stay on item 16.
    chn.refresh_menu(16.0);  // outside the items: none checked
    EXPECT_EQ(checks_of(chn.use_menu_list()), only(-1, 17));
}

TEST_F(MalvarinMenuFixture, SensitivityChecksTheNearestItem)
{
    const struct
    {
        double      val;
        int         item;
        // The items lie 0.25 apart and a tie goes up: 0.125 is halfway between items 0 and 1 and
        // checks 1. 0.6 is 2.4 steps and checks 2, while 0.9 is 3.6 steps and checks 4. The rows
        // jump up and down so that each one also shows the previous check removed.
        const char* label;
    } rows[] = {{0.1, 0, "None"}, {0.125, 1, "Low"}, {0.6, 2, "Medium"},
                {0.9, 4, "Full"}, {0.75, 3, "Hi"},   {0.0, 0, "None"}};
    for (const auto& r : rows)
    {
        sens_ctrl.set_val_auto(r.val, 100);
        EXPECT_EQ(checks_of(sens.use_menu_list()), only(r.item, 5)) << r.val;
        EXPECT_EQ(item_of(sens.use_menu_list(), r.item).get_label(), r.label);
    }
    sens_param.set_val_nat(0.25);
    sens.update_display();
    EXPECT_EQ(sens.get_checked_item(), 1);
    // Below the first item, so nothing is checked and the index is -1. The value is not clamped to
    // "None".
    sens.refresh_menu(-0.5);
    EXPECT_EQ(sens.get_checked_item(), -1);
}

TEST_F(MalvarinMenuFixture, SensitivityItemsWriteTheirValue)
{
    // Item i writes i / 4, which a float holds exactly, so the equality below needs no tolerance.
    const float expected[5] = {0.f, 0.25f, 0.5f, 0.75f, 1.f};
    for (int i = 0; i < 5; ++i)
    {
        choose(sens.use_menu_list(), i);
        EXPECT_EQ(cmd.write_arr.back(), (RecCmd::Write{5, expected[i]})) << i;
    }
}

// A morpher with its stored frequency, in a Preferences folder of its own.
class DensMorphDsp : public PluginInternalDouble, public mppi::PMorpherDspPart
{
public:
    // The same two bounds are given to the density menu in SetUp(), which must agree with the
    // morpher for its items to span the morpher's range.
    DensMorphDsp() : mppi::PMorpherDspPart(10000.f, 30000.f) {}
};

class MalvarinDensFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // morpher that did not start. TearDown() still runs.
        ASSERT_EQ(dsp.init_morpher(), 0);
        dens.init(dsp, 10000.f, 30000.f);
    }
    void TearDown() override { dsp.restore_morpher(); }

    static std::string stored_quality()
    {
        std::string val;
        // Opens the key list anew, so the test reads what was really stored and not a value the
        // morpher keeps in memory.
        sys::PersistentKeyList("Vantrel/Tessaron VX", true)
            .get_key(mppi::PMorpherDspPart::QUALITY_KEY_0, val);
        return val;
    }

    // Declared first, so the temporary folder is there before the morpher is built and goes away
    // only after it is destroyed.
    TempPrefsDir              prefs;
    DensMorphDsp              dsp;
    mppi::MalvarinDensMenuMgr dens;
};

TEST_F(MalvarinDensFixture, MenuCarriesItsLabelsAndValues)
{
    EXPECT_EQ(labels_of(dens.use_menu_list()),
              (std::vector<std::string>{"Malvarin Density", "Low", "Medium", "Hi"}));
    dens.update_display();  // nothing stored: the morpher runs 20000
    // 20000 is the middle of the range from 10000 to 30000, which is why the second of the three
    // items is checked.
    EXPECT_EQ(dsp.get_param_change_freq(), 20000.f);
    EXPECT_EQ(checks_of(dens.use_menu_list()), only(1, 3));
}

// Farther than 999999 from every item: none is checked.
TEST_F(MalvarinDensFixture, NearestItemKeepsTheLowerOnTies)
{
    const struct
    {
        // 15000 is 5000 away from both 10000 and 20000 and stays with item 0; one more tips it to
        // item 1. The same happens at 25000 between items 1 and 2. 1e9 is far beyond the distance
        // limit and clears the check.
        float freq;
        int   item;
    } rows[] = {{15000.f, 0}, {15001.f, 1}, {25000.f, 1}, {25001.f, 2},
                {0.f, 0},     {1e9f, -1},   {20000.f, 1}};
    for (const auto& r : rows)
    {
        dens.refresh_menu(r.freq);
        EXPECT_EQ(checks_of(dens.use_menu_list()), only(r.item, 3)) << r.freq;
    }
}

TEST_F(MalvarinDensFixture, ChoosingHiSetsAndStoresTheMorphersFrequency)
{
    choose(dens.use_menu_list(), 2);
    EXPECT_EQ(dsp.get_param_change_freq(), 30000.f);
    // The frequency is stored as text with six decimals, so a change of format would break this
    // comparison even if the number were the same.
    EXPECT_EQ(stored_quality(), "30000.000000");
    EXPECT_EQ(checks_of(dens.use_menu_list()), only(2, 3));
    choose(dens.use_menu_list(), 0);
    EXPECT_EQ(dsp.get_param_change_freq(), 10000.f);
    EXPECT_EQ(checks_of(dens.use_menu_list()), only(0, 3));
}

// A parameter that reads any number, "nan" and "inf" included, and prints it with two decimals.
class LooseParam : public NamedParam
{
public:
    LooseParam() : NamedParam(0) {}

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override
    {
        std::snprintf(txt_0, size_t(max_len), "%.2f", val);
    }
    double do_scan_val(const char* txt_0, bool& ok_flag) const override
    {
        char*        end_ptr = nullptr;
        const double v       = std::strtod(txt_0, &end_ptr);
        // strtod leaves end_ptr at the start when it reads no number, and only that counts as a
        // failure. "nan" and "inf" therefore scan well, so the tests can see that they are stopped
        // after the scan.
        ok_flag              = (end_ptr != txt_0);
        return v;
    }
};

// The mode knob with its value text box, as the panel holds them: the knob's listener keeps the
// box in step, the box's listener moves the knob.
class MalvarinKnobFixture : public ::testing::Test
{
protected:
    MalvarinKnobFixture()
    {
        mode_param.init(3.0, 0);
        cmd.param_map = {{2, &mode_param}};
        bind(mode_param);
    }

    // Ties knob, box and holder to one parameter at index 2. A test may call it again with another
    // parameter, but must set cmd.param_map itself, since this method leaves it alone.
    void bind(mppi::NormalizedParamInterface& param)
    {
        knob_lsn.set_cmd(cmd);
        knob_lsn.associate_param(2, param);
        knob_lsn.set_param_mgr(holder);
        knob.set_listener(&knob_lsn);
        knob.push_back_listener(&spy);
        tb_lsn.set_cmd(cmd);
        tb_lsn.associate_param(2, param);
        tb_lsn.set_param_mgr(holder);
        tb.set_listener(&tb_lsn);
        holder.set_tb_val(&tb);
        // The holder is the link between the two listeners: the knob's listener finds the box
        // through it, and the box's listener finds the knob's listener. Clearing one link cuts
        // that direction.
        holder.set_ctrl_listener(&knob_lsn);
        holder.set_tb_val_listener(&tb_lsn);
        // Must come last: it sends the parameter's value to the knob and its text to the box,
        // which is reached through the links set above.
        knob_lsn.update_display();
    }

    void type(const char* txt_0)
    {
        tb.set_text(txt_0);
        // Setting the text alone moves nothing; the validation event is what makes the box's
        // listener scan it.
        tb.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    }

    RecordingMalvMgr           malv{7};  // "Mode 0" to "Mode 6"
    // Built from malv, which must therefore stay declared before it.
    mppi::ParamMKbdMode        mode_param{malv};
    RecCmd                     cmd;
    mppi::MalvarinParamMgr     holder;
    RecordingControl           knob;
    SpyListener                spy;
    pengui::TextBox            tb;
    mppi::MalvarinListenerCtrl knob_lsn;
    mppi::MalvarinListenerTb   tb_lsn;
};

TEST_F(MalvarinKnobFixture, ValueBoxFollowsTheKnob)
{
    EXPECT_EQ(knob.get_val(), mode_param.get_val());
    EXPECT_EQ(tb.get_text(), "Mode 3");
    // The flag is false for a change that comes from a display update, and true below when typed
    // text moves the knob as a user would.
    EXPECT_EQ(spy._change_arr.back(), (SpyListener::Change{mode_param.get_val(), 0, false}));
    knob.set_val_auto(mode_param.normalize_val(5.0), 180);  // the morpher moved it
    EXPECT_EQ(tb.get_text(), "Mode 5");
    EXPECT_TRUE(cmd.write_arr.empty());
}

TEST_F(MalvarinKnobFixture, ScannedTextMovesTheKnobAsTheUser)
{
    // The lower-case name is accepted, and the box ends up with the parameter's own spelling,
    // "Mode 4".
    type("mode 4");
    const float n = mode_param.normalize_val(4.0);
    EXPECT_EQ(knob.get_val(), double(n));
    EXPECT_EQ(knob._nbr_stop, 1);
    EXPECT_EQ(spy._change_arr.back(), (SpyListener::Change{double(n), 200, true}));
    // Exactly one write: the box's listener moves the knob, and the change does not come back as a
    // second one.
    EXPECT_EQ(cmd.write_arr, (std::vector<RecCmd::Write>{{2, n}}));
    EXPECT_EQ(mode_param.get_val_nat(), 4.0);
    EXPECT_EQ(tb.get_text(), "Mode 4");
}

TEST_F(MalvarinKnobFixture, UnreadableTextPutsTheCurrentNameBack)
{
    const double before = knob.get_val();
    type("xyz");
    EXPECT_EQ(tb.get_text(), "Mode 3");
    EXPECT_EQ(knob.get_val(), before);
    EXPECT_EQ(knob._nbr_stop, 0);
    EXPECT_TRUE(cmd.write_arr.empty());
}

TEST_F(MalvarinKnobFixture, OtherEventsAndMissingLinksDoNothing)
{
    tb.set_text("Mode 6");
    tb.send_custom_event(pengui::TextBox::Event_CLICK, nullptr);
    EXPECT_TRUE(cmd.write_arr.empty());
    // Without the knob's listener in the holder the box has nothing to move, so the typed text is
    // neither written nor replaced.
    holder.set_ctrl_listener(nullptr);
    type("Mode 6");
    EXPECT_TRUE(cmd.write_arr.empty());
    EXPECT_EQ(tb.get_text(), "Mode 6");  // left as typed
    // A knob listener that is not on a text box reacts to nothing.
    knob_lsn.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    EXPECT_TRUE(cmd.write_arr.empty());
}

TEST_F(MalvarinKnobFixture, TypedValuesThatAreNotFiniteNeverReachTheParameter)
{
    LooseParam loose;
    loose.init(0.25, 0);
    // Replaces the entry of the mode parameter, so that writes to index 2 now reach the loose one.
    cmd.param_map = {{2, &loose}};
    bind(loose);
    EXPECT_EQ(tb.get_text(), "0.25");
    for (const char* txt : {"nan", "inf", "-inf"})
    {
        type(txt);
        // The text is put back from the parameter, still at its initial 0.25, as for text that
        // cannot be read.
        EXPECT_EQ(tb.get_text(), "0.25") << txt;
    }
    EXPECT_TRUE(cmd.write_arr.empty());
    type("7");  // beyond the range: the knob's end
    EXPECT_EQ(cmd.write_arr, (std::vector<RecCmd::Write>{{2, 1.f}}));
    EXPECT_EQ(tb.get_text(), "1.00");
}

using KbdTime   = mppi::ParamMKbdTime<mppi::TimeUnit::BasicUnitType_BEATS>;
using TimeNotch = mppi::MalvarinListenerCtrlNotch<mppi::MalvarinListenerCtrl, KbdTime>;

// The morph-time knob: snaps to the notches in beats, prints the unit into the holder's box.
TEST(MalvarinListenerCtrlNotch, UnitSwitchesSetNotchesAndPrintTheUnit)
{
    KbdTime param;
    param.init(1.0, 0);
    RecCmd                 cmd;
    mppi::MalvarinParamMgr holder;
    pengui::TextBox        tb_val;
    pengui::TextBox        tb_unit;
    holder.set_tb_val(&tb_val);
    holder.set_tb_unit(&tb_unit);
    FakePot   pot;
    // The listener is given the notch table in beats, so it has notches to offer only while the
    // time unit is beats.
    TimeNotch lsn(mppi::TimeNotchTables::_morph_time_notch_list, 36);
    lsn.set_cmd(cmd);
    lsn.associate_param(6, param);
    lsn.set_param_mgr(holder);
    pot.set_listener(&lsn);

    mppi::TimeUnit unit;
    unit.set_unit(mppi::TimeUnit::UnitType_BEATS);
    lsn.change_time_unit(unit);
    // Compares addresses: the pot must point to the listener's own array and not to a copy, so the
    // listener has to live as long as the pot uses its notches.
    EXPECT_EQ(pot._notch_ptr, &lsn.use_notch_pos_arr());
    char txt[128];
    // The expected text is read from the parameter after the switch, so the test does not depend
    // on how the unit is spelled.
    param.get_unit(txt, sizeof(txt));
    EXPECT_EQ(tb_unit.get_text(), txt);
    lsn.update_display();
    param.print_val(txt, sizeof(txt));
    EXPECT_EQ(tb_val.get_text(), txt);

    // Without a unit box the unit goes nowhere.
    holder.set_tb_unit(nullptr);
    // A marker text: if the listener still wrote to the box that the holder has let go, it would
    // be overwritten.
    tb_unit.set_text("kept");
    unit.set_unit(mppi::TimeUnit::UnitType_MS);
    lsn.change_time_unit(unit);
    // In milliseconds the notches in beats no longer apply, so the pot's pointer is taken away.
    EXPECT_EQ(pot._notch_ptr, nullptr);
    EXPECT_EQ(tb_unit.get_text(), "kept");
}

}  // namespace
}  // namespace tvx::test
