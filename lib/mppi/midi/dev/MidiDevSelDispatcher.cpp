/*
 * Presents several back ends as a single device selector. Registration order matters: scans go
 * through the back ends in that order, and each one takes the ids following those already in the
 * list. Requests are then offered to every back end in turn until one fails, and each decides from
 * its id range whether the request concerns it.
 */
#include "mppi/midi/dev/MidiDevSelDispatcher.h"

#include "mppi/midi/dev/MidiDevSelCompInterface.h"

namespace mppi
{

void MidiDevSelDispatcher::register_dev_list(MidiDevSelCompInterface& comp)
{
    _comp_arr.push_back(&comp);
    comp.register_ack(*this);
}

int MidiDevSelDispatcher::init()
{
    int ret = 0;
    // Stops at the first failure, so the back ends after it stay uninitialised.
    for (size_t i = 0; i < _comp_arr.size() && ret == 0; ++i) { ret = _comp_arr[i]->init(); }
    _init_flag = (ret == 0);
    return ret;
}

void MidiDevSelDispatcher::restore()
{
    // Return codes are ignored so that one failing back end does not keep the others from being
    // restored. This includes back ends that init() never reached.
    for (MidiDevSelCompInterface* comp_ptr : _comp_arr) { comp_ptr->restore(); }
    _init_flag = false;
    clear_dev_lists();
}

int MidiDevSelDispatcher::configure_dev_in()
{
    int ret = 0;
    for (size_t i = 0; i < _comp_arr.size() && ret == 0; ++i)
    {
        ret = _comp_arr[i]->configure_dev_in(get_dev_in_cur_id());
    }
    return ret;
}

int MidiDevSelDispatcher::configure_dev_out()
{
    int ret = 0;
    for (size_t i = 0; i < _comp_arr.size() && ret == 0; ++i)
    {
        ret = _comp_arr[i]->configure_dev_out(get_dev_out_cur_id());
    }
    return ret;
}

int MidiDevSelDispatcher::scan_dev_in()
{
    int ret = 0;
    for (size_t i = 0; i < _comp_arr.size() && ret == 0; ++i)
    {
        // The count is read again on each pass because the previous back end has just added its
        // devices. If the first adds 2 to an empty list, the second starts at id 2.
        ret = _comp_arr[i]->scan_dev_in(get_nbr_dev_in());
    }
    return ret;
}

int MidiDevSelDispatcher::scan_dev_out()
{
    int ret = 0;
    for (size_t i = 0; i < _comp_arr.size() && ret == 0; ++i)
    {
        ret = _comp_arr[i]->scan_dev_out(get_nbr_dev_out());
    }
    return ret;
}

int MidiDevSelDispatcher::do_select_dev_in(int id, MidiInInterface*& device_ptr)
{
    device_ptr = nullptr;
    int ret    = 0;
    // The loop does not stop at the owner: the remaining back ends must also see the id in order
    // to release their own device.
    for (size_t i = 0; i < _comp_arr.size() && ret == 0; ++i)
    {
        ret = _comp_arr[i]->select_dev_in(id, device_ptr);
    }
    return ret;
}

int MidiDevSelDispatcher::do_select_dev_out(int id, MidiOutInterface*& device_ptr)
{
    device_ptr = nullptr;
    int ret    = 0;
    for (size_t i = 0; i < _comp_arr.size() && ret == 0; ++i)
    {
        ret = _comp_arr[i]->select_dev_out(id, device_ptr);
    }
    return ret;
}

}  // namespace mppi
