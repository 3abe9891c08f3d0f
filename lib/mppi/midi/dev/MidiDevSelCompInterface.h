/*
 * Splits a MIDI back end into public calls that deal with ids and protected hooks that deal with
 * devices. The dispatcher registers itself first, then scans, and each scan fixes the id range
 * that later calls are checked against. Input and output ranges are independent. Hooks taking an
 * id get it in the dispatcher's numbering, so an implementation subtracts the start id to index
 * its own devices.
 */
#pragma once

namespace mppi
{

class MidiDevSelDispatcher;
class MidiInInterface;
class MidiOutInterface;

// One MIDI back end: its devices occupy the ids first .. first + number - 1 of each list of the
// dispatcher. Main thread.
class MidiDevSelCompInterface
{
public:
    virtual ~MidiDevSelCompInterface() = default;

    // Must come before any scan, which reads the list sizes through this pointer.
    void register_ack(MidiDevSelDispatcher& dispatcher) { _dispatcher_ptr = &dispatcher; }
    MidiDevSelDispatcher* use_dispatcher() const { return _dispatcher_ptr; }
    int                   get_start_id_in() const { return _first_in; }
    int                   get_nbr_dev_in() const { return _nbr_in; }
    int                   get_start_id_out() const { return _first_out; }
    int                   get_nbr_dev_out() const { return _nbr_out; }

    int scan_dev_in(int first);
    int scan_dev_out(int first);
    int configure_dev_in(int id);
    int configure_dev_out(int id);
    int select_dev_in(int id, MidiInInterface*& device_ptr);
    int select_dev_out(int id, MidiOutInterface*& device_ptr);
    int restore();

    virtual int init() = 0;

protected:
    // Hooks return 0 on success; another value stops the dispatcher's loop over the back ends,
    // except in restore(), where it is ignored.
    virtual int do_restore()                                             = 0;
    virtual int do_configure_dev_in(int id)                              = 0;
    virtual int do_configure_dev_out(int id)                             = 0;
    // On success, the list must have grown by this back end's devices only, as the caller derives
    // their number from its size.
    virtual int do_scan_dev_in(int first)                                = 0;
    virtual int do_scan_dev_out(int first)                               = 0;
    virtual int do_select_dev_in(int id, MidiInInterface*& device_ptr)   = 0;
    virtual int do_select_dev_out(int id, MidiOutInterface*& device_ptr) = 0;
    virtual int do_remove_dev_in()                                       = 0;
    virtual int do_remove_dev_out()                                      = 0;

private:
    // The range is half open: first = 2 and nbr = 3 accept 2, 3 and 4. A first of -1 means not
    // scanned and rejects every id.
    static bool is_in_range(int id, int first, int nbr)
    {
        return id >= first && id < first + nbr && first >= 0;
    }

    MidiDevSelDispatcher* _dispatcher_ptr = nullptr;
    int                   _first_in       = -1;
    int                   _nbr_in         = 0;
    int                   _first_out      = -1;
    int                   _nbr_out        = 0;
};

}  // namespace mppi
