#pragma once

#include "mppi/malv/MalvAlgoMgrInterface.h"

namespace mppi
{

// A Malvarin manager over several algorithms, one per mode.
class MalvAlgoMgrMultiInterface : public virtual MalvAlgoMgrInterface
{
public:
    void set_mode(int mode) { do_set_mode(mode); }
    int  get_mode() const { return do_get_mode(); }
    int  get_nbr_modes() const { return do_get_nbr_modes(); }
    // Copies the mode's name, cut to the buffer (size includes the terminator); 0.
    int get_mode_name(int mode, char* txt_0, int max_len) const
    {
        return do_get_mode_name(mode, txt_0, max_len);
    }

protected:
    virtual void do_set_mode(int mode)                                      = 0;
    virtual int  do_get_mode() const                                        = 0;
    virtual int  do_get_nbr_modes() const                                   = 0;
    virtual int  do_get_mode_name(int mode, char* txt_0, int max_len) const = 0;
};

}  // namespace mppi
