/*
 * Stands in for MIDI hardware and for the plug-in side that receives parameter changes. A scan
 * reports the given names to the dispatcher, and selecting an ID hands back the fake input at the
 * same position. Tests set the return codes beforehand to provoke failures, then read the inputs'
 * public fields to see what reached them.
 */
#pragma once

#include "mppi/core/iface/PluginCmdInterface.h"
#include "mppi/midi/dev/MidiDevSelCompInterface.h"
#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/midi/dev/MidiInInterface.h"

#include <string>
#include <vector>

namespace tvx::test
{

class FakeMidiIn : public mppi::MidiInInterface
{
public:
    int connect() override
    {
        // The flag follows only a successful call: with _connect_ret at -1 the input stays as it
        // was. disconnect() keeps the same rule.
        if (_connect_ret == 0) { _connected_flag = true; }
        return _connect_ret;
    }
    int disconnect() override
    {
        if (_disconnect_ret == 0) { _connected_flag = false; }
        return _disconnect_ret;
    }
    void process_pre() override { ++_nbr_pre; }
    void process_post() override {}
    int  read_from_memory(const unsigned char*, long) override { return 0; }
    int  write_to_memory(unsigned char*) const override { return 0; }
    long get_object_size() const override { return 0; }

    bool               _connected_flag = false;
    int                _connect_ret    = 0;
    int                _disconnect_ret = 0;
    int                _nbr_pre        = 0;
    std::vector<float> _bend_range_arr;  // every range it was given, in order

protected:
    void do_reset_time_stamp(long) override {}
    void do_set_pitch_bend_range(float semitones) override { _bend_range_arr.push_back(semitones); }
    double do_get_pitch_bend_range(int) const override
    {
        // Ignores the channel and returns the latest range set, or 2 semitones before the first
        // one.
        return _bend_range_arr.empty() ? 2.0 : double(_bend_range_arr.back());
    }
};

// A back end with the given inputs and no output.
class FakeDevComp : public mppi::MidiDevSelCompInterface
{
public:
    explicit FakeDevComp(std::vector<std::string> names)
        : _name_arr(std::move(names)), _in_arr(_name_arr.size())
    {
    }

    int init() override { return 0; }

    // Must stay declared before _in_arr: members are initialised in declaration order, and the
    // constructor sizes _in_arr from this array after the names were moved into it.
    std::vector<std::string> _name_arr;
    // do_select_dev_in() gives out pointers into this vector, so resizing it would leave them
    // dangling.
    std::vector<FakeMidiIn>  _in_arr;
    int                      _scan_ret = 0;

protected:
    int do_restore() override { return 0; }
    int do_configure_dev_in(int) override { return 0; }
    int do_configure_dev_out(int) override { return 0; }
    int do_scan_dev_in(int) override
    {
        // A failing scan returns before any device is added.
        if (_scan_ret != 0) { return _scan_ret; }
        for (const std::string& name : _name_arr) { use_dispatcher()->add_dev_in({name, false}); }
        return 0;
    }
    int do_scan_dev_out(int) override { return 0; }
    int do_select_dev_in(int id, mppi::MidiInInterface*& device_ptr) override
    {
        // IDs count from the component's start ID in the order of the scan: with a start of 4, ID
        // 5 selects _in_arr[1].
        device_ptr = &_in_arr[size_t(id - get_start_id_in())];
        return 0;
    }
    int do_select_dev_out(int, mppi::MidiOutInterface*&) override { return 0; }
    int do_remove_dev_in() override { return 0; }
    int do_remove_dev_out() override { return 0; }
};

// Grants every request and drops the values, for code that needs a command interface but whose
// parameter changes are not under test.
class FakePluginCmd : public mppi::PluginCmdInterface
{
public:
    bool is_param_free(int, int) override { return true; }
    bool reserve_param(int, int) override { return true; }
    void release_param(int, int) override {}
    bool set_param_pi(long, float, int) override { return true; }
    void set_param_host(long, float, int) override {}
    bool set_param_pi_and_host(long, float, int) override { return true; }
    void set_program_pi_and_host(const mppi::ProgramSlot&, int, bool, bool) override {}
};

}  // namespace tvx::test
