#pragma once

#include "editor/panes/common/RcMirror.h"
#include "pengui/ctrl/MiscMgrInterface.h"

// Mirrored-control manager of a switch of the band filter-type selector: it reads and writes the
// band's filter type through the selector's own listener, and looks at the click after the switch
// has handled it, so that it mirrors the type the click produced. Four bands.
template <int FIRST_IND, int STRIDE> class FilterRcMgr : public pengui::MiscMgrInterface
{
public:
    static constexpr int NBR_GROUPS  = 4;
    static constexpr int NBR_MIRRORS = NBR_GROUPS - 1;

    FilterRcMgr() noexcept
    {
        rc_mirror::clear<NBR_MIRRORS>(_link_arr, _max_arr, _min_arr, _start_val_arr);
    }

    void misc_change_num_val(double val, int flags) override
    {
        rc_mirror::propagate<FIRST_IND, STRIDE, NBR_GROUPS>(val, flags, _param_list_ptr,
                                                            _link_arr, _max_arr, _min_arr,
                                                            _busy_flag, _mirror_flag,
                                                            _relative_flag, _invert_flag);
    }
    void misc_spy_message_pre(const pengui::MessageInterface&) override {}
    void misc_spy_message_post(const pengui::MessageInterface& msg) override
    {
        if (rc_mirror::latch<FIRST_IND, STRIDE, NBR_GROUPS>(msg, _param_list_ptr, _link_arr,
                                                            _max_arr, _min_arr, _start_val_arr,
                                                            _mirror_flag, _relative_flag,
                                                            _invert_flag) &&
            _param_list_ptr != nullptr && _param_list_ptr->has_ci())
        {
            misc_change_num_val(_param_list_ptr->use_ci().get_val(), 1);
        }
    }

private:
    double _link_arr[NBR_MIRRORS];
    double _max_arr[NBR_MIRRORS];
    double _min_arr[NBR_MIRRORS];
    double _start_val_arr[NBR_MIRRORS];
    bool   _busy_flag     = false;
    bool   _mirror_flag   = false;
    bool   _relative_flag = false;
    bool   _invert_flag   = false;

public:
    mppi::ListenerBase* _param_list_ptr = nullptr;  // not owned; set by the owner
};
