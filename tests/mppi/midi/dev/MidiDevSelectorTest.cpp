/*
 * Checks how a dispatcher joins the MIDI devices of its registered components into one numbered
 * list, and how the selection is made, saved, loaded and torn down. The fixture wires one fake
 * component with a single input to a MIDI manager and selects the default, so its tests start with
 * input 0 connected. The last two tests build a bare dispatcher to watch ids being handed out over
 * several components. An id of -1 means no device.
 */
#include "mppi/midi/dev/MidiDevSelDispatcher.h"

#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "mppi/midi/MidiMgr.h"

#include "FakeDsp.h"
#include "FakeMidiDevices.h"

#include <gtest/gtest.h>

namespace
{

class DevSelFixture : public ::testing::Test
{
protected:
    DevSelFixture()
    {
        _sel.register_dev_list(_comp);
        _mgr.connect_obj(_client, _dsp, _sel, _cmd);
        EXPECT_EQ(_mgr.init(), 0);
        EXPECT_EQ(_sel.init(), 0);
        EXPECT_EQ(_sel.select_default_dev(true, false), 0);
    }

    tvx::test::FakeMidiIn& host_in() { return _comp._in_arr[0]; }

    // Members are destroyed in reverse order, so the manager and the dispatcher are gone before
    // the component, DSP and command they were handed.
    mppi::MidiReceiverInterface _client;
    tvx::test::FakeDsp          _dsp{4};
    tvx::test::FakePluginCmd    _cmd;
    tvx::test::FakeDevComp      _comp{{"RTAS MIDI In interface"}};
    mppi::MidiDevSelDispatcher  _sel;
    mppi::MidiMgr               _mgr;
};

TEST_F(DevSelFixture, DefaultSelectsTheHostInputAndNoOutput)
{
    EXPECT_TRUE(_sel.are_devices_scanned());
    ASSERT_EQ(_sel.get_nbr_dev_in(), 1);
    EXPECT_EQ(_sel.get_dev_in_prop(0)._name, "RTAS MIDI In interface");
    EXPECT_EQ(_sel.get_nbr_dev_out(), 0);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), 0);
    EXPECT_EQ(_sel.get_dev_out_cur_id(), -1);
    EXPECT_EQ(_mgr.get_input_device(), &host_in());
    EXPECT_TRUE(host_in()._connected_flag);
}

TEST_F(DevSelFixture, NoneDisconnectsAndNamesMatchInAnyCase)
{
    EXPECT_EQ(_sel.select_dev_in(-1), 0);
    EXPECT_FALSE(host_in()._connected_flag);
    EXPECT_EQ(_mgr.get_input_device(), nullptr);
    EXPECT_EQ(_sel.select_dev_in(std::string("rtas midi IN interface")), 0);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), 0);
    EXPECT_TRUE(host_in()._connected_flag);
}

TEST_F(DevSelFixture, UnknownStoredNameKeepsTheCurrentInput)
{
    // An unknown name returns 0, not an error, so a stored name whose device is unplugged does not
    // cost the user the working input.
    EXPECT_EQ(_sel.select_dev_in(std::string("Some USB keyboard")), 0);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), 0);
    EXPECT_TRUE(host_in()._connected_flag);
}

TEST_F(DevSelFixture, SavedNoneDeselectsOnLoad)
{
    _sel.select_dev_in(-1);
    basic::ConfKeyMulti midi("midi");
    ASSERT_EQ(_sel.save_settings(midi), 0);
    EXPECT_EQ(midi.get_key_str("port_in/name"), "none");
    EXPECT_EQ(midi.get_key_str("port_out/name"), "none");
    // Input 0 is selected again so that loading has something to undo; without this step the -1
    // below would prove nothing.
    _sel.select_dev_in(0);
    ASSERT_EQ(_sel.load_settings(midi), 0);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), -1);
    EXPECT_FALSE(host_in()._connected_flag);
}

TEST_F(DevSelFixture, TreeWithoutNamesLeavesTheSelection)
{
    basic::ConfKeyMulti midi("midi");
    // The node exists but holds no name. That differs from a stored "none": a missing name changes
    // nothing, while "none" disconnects.
    midi.add_unique(basic::ConfKeyMulti("port_in"));
    EXPECT_EQ(_sel.load_settings(midi), 0);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), 0);
}

TEST_F(DevSelFixture, FailuresReportTheDeviceCode)
{
    host_in()._disconnect_ret = -7;
    EXPECT_EQ(_sel.select_dev_in(-1), -7);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), 0);  // unchanged
    host_in()._disconnect_ret = 0;
    // Selecting drops the old device before connecting the new one. A failed disconnect therefore
    // leaves id 0 in place, but a failed connect comes too late to go back and ends at -1.
    host_in()._connect_ret    = -8;
    EXPECT_EQ(_sel.select_dev_in(0), -8);
    EXPECT_EQ(_sel.get_dev_in_cur_id(), -1);  // left without a device
    EXPECT_EQ(_mgr.get_input_device(), nullptr);
}

TEST(MidiDevSelDispatcher, FailedScanStopsLaterComponents)
{
    tvx::test::FakeDevComp     first({"a"});
    tvx::test::FakeDevComp     second({"b", "c"});
    tvx::test::FakeDevComp     third({"d"});
    mppi::MidiDevSelDispatcher sel;
    mppi::MidiMgr              mgr;
    sel.register_dev_list(first);
    sel.register_dev_list(second);
    sel.register_dev_list(third);
    sel.connect_midi_mgr(mgr);
    second._scan_ret = -3;
    EXPECT_EQ(sel.scan_devices(), -3);
    EXPECT_FALSE(sel.are_devices_scanned());
    EXPECT_EQ(sel.get_nbr_dev_in(), 1);
    EXPECT_EQ(third.get_start_id_in(), -1);
}

TEST(MidiDevSelDispatcher, ComponentsGetConsecutiveIdsAndRestoreEmptiesTheLists)
{
    tvx::test::FakeDevComp     first({"a"});
    tvx::test::FakeDevComp     second({"b", "c"});
    mppi::MidiDevSelDispatcher sel;
    mppi::MidiMgr              mgr;
    sel.register_dev_list(first);
    sel.register_dev_list(second);
    sel.connect_midi_mgr(mgr);
    ASSERT_EQ(sel.scan_devices(), 0);
    // Ids run on in registration order: "a" is 0, "b" is 1 and "c" is 2. Selecting "C" gives id 2,
    // and taking off the start id 1 leads to entry 1 of the second component.
    EXPECT_EQ(second.get_start_id_in(), 1);
    EXPECT_EQ(second.get_nbr_dev_in(), 2);
    ASSERT_EQ(sel.select_dev_in(std::string("C")), 0);
    EXPECT_EQ(sel.get_dev_in_cur_id(), 2);
    EXPECT_EQ(mgr.get_input_device(), &second._in_arr[1]);
    sel.restore();
    EXPECT_EQ(sel.get_nbr_dev_in(), 0);
    EXPECT_EQ(second.get_start_id_in(), -1);

    // Saving after teardown names no device rather than reading past the emptied list.
    basic::ConfKeyMulti midi("midi");
    ASSERT_EQ(sel.save_settings(midi), 0);
    EXPECT_EQ(midi.get_key_str("port_in/name"), "none");
    EXPECT_EQ(midi.get_key_str("port_out/name"), "none");
}

}  // namespace
