#pragma once

#include "mppi/midi/dev/MidiDevSelectorInterface.h"

#include <vector>

namespace mppi
{

class MidiDevSelCompInterface;

// Gathers the devices of its components into one list per direction and routes each request to
// the component that owns the device. Components are not owned. Main thread.
class MidiDevSelDispatcher : public MidiDevSelectorInterface
{
public:
    void register_dev_list(MidiDevSelCompInterface& comp);
    void add_dev_in(const Properties& prop) { use_prop_list_in().push_back(prop); }
    void add_dev_out(const Properties& prop) { use_prop_list_out().push_back(prop); }
    bool is_init() const { return _init_flag; }

    int  init() override;
    void restore() override;
    int  configure_dev_in() override;
    int  configure_dev_out() override;
    int  scan_dev_in() override;
    int  scan_dev_out() override;
    int  do_select_dev_in(int id, MidiInInterface*& device_ptr) override;
    int  do_select_dev_out(int id, MidiOutInterface*& device_ptr) override;

private:
    std::vector<MidiDevSelCompInterface*> _comp_arr;
    bool                                  _init_flag = false;
};

}  // namespace mppi
