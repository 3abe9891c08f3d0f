/*
 * Guards a back end's own code with a check on device ids. A scan records which ids the back end
 * received, and later configure and select calls reach the derived class only for those ids.
 * restore() forgets the ranges, after which no id matches until the next scan.
 */
#include "mppi/midi/dev/MidiDevSelCompInterface.h"

#include "mppi/midi/dev/MidiDevSelDispatcher.h"

namespace mppi
{

int MidiDevSelCompInterface::scan_dev_in(int first)
{
    // do_scan_dev_in() is expected to append its devices to the dispatcher's list, so the growth
    // gives their number: with first = 2 and 5 entries afterwards, this back end owns ids 2 to 4.
    const int ret = do_scan_dev_in(first);
    if (ret == 0)
    {
        _first_in = first;
        _nbr_in   = _dispatcher_ptr->get_nbr_dev_in() - first;
    }
    return ret;
}

int MidiDevSelCompInterface::scan_dev_out(int first)
{
    const int ret = do_scan_dev_out(first);
    if (ret == 0)
    {
        _first_out = first;
        _nbr_out   = _dispatcher_ptr->get_nbr_dev_out() - first;
    }
    return ret;
}

int MidiDevSelCompInterface::configure_dev_in(int id)
{
    return is_in_range(id, _first_in, _nbr_in) ? do_configure_dev_in(id) : 0;
}

int MidiDevSelCompInterface::configure_dev_out(int id)
{
    return is_in_range(id, _first_out, _nbr_out) ? do_configure_dev_out(id) : 0;
}

int MidiDevSelCompInterface::select_dev_in(int id, MidiInInterface*& device_ptr)
{
    // An id owned by another back end, or -1, makes this one drop its own input. device_ptr is
    // then left alone, so what the owner stored there survives.
    return is_in_range(id, _first_in, _nbr_in) ? do_select_dev_in(id, device_ptr)
                                               : do_remove_dev_in();
}

int MidiDevSelCompInterface::select_dev_out(int id, MidiOutInterface*& device_ptr)
{
    return is_in_range(id, _first_out, _nbr_out) ? do_select_dev_out(id, device_ptr)
                                                 : do_remove_dev_out();
}

int MidiDevSelCompInterface::restore()
{
    const int ret = do_restore();
    // The ranges are reset even when do_restore() fails, since the ids are no longer valid either
    // way.
    _first_in     = -1;
    _nbr_in       = 0;
    _first_out    = -1;
    _nbr_out      = 0;
    return ret;
}

}  // namespace mppi
