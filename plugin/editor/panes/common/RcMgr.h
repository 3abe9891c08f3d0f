#pragma once

#include "editor/panes/common/RcMirror.h"
#include "pengui/ctrl/MiscMgrInterface.h"

// Mirrors the edits of one control to the same parameter of the other groups (oscillators or
// bands): a click with the secondary button (or Command) turns mirroring on until the control's
// next click; Control mirrors the complement, Shift moves the mirrors by the same amount. The
// manager is the misc manager of the control's parameter listener. GUI thread only.
template <int FIRST_IND, int STRIDE, int NBR_GROUPS> class RcMgr : public pengui::MiscMgrInterface
{
    static_assert(NBR_GROUPS >= 2);

public:
    static constexpr int NBR_MIRRORS = NBR_GROUPS - 1;

    RcMgr() noexcept
    {
        rc_mirror::clear<NBR_MIRRORS>(_link_arr, _max_arr, _min_arr, _start_val_arr);
    }

    // False, and nothing written, for a listener outside the covered range.
    bool find_ind_mirror_arr(int (&ind_arr)[NBR_MIRRORS]) const noexcept
    {
        const mppi::ListenerBase* l_ptr = use_param_listener();
        return l_ptr != nullptr &&
               rc_mirror::find_mirrors<FIRST_IND, STRIDE, NBR_GROUPS>(l_ptr->get_param_index(),
                                                                       ind_arr);
    }

    void misc_change_num_val(double val, int flags) override
    {
        rc_mirror::propagate<FIRST_IND, STRIDE, NBR_GROUPS>(val, flags, use_param_listener(),
                                                            _link_arr, _max_arr, _min_arr,
                                                            _busy_flag, _mirror_flag,
                                                            _relative_flag, _invert_flag);
    }
    void misc_spy_message_pre(const pengui::MessageInterface& msg) override
    {
        const mppi::ListenerBase* l_ptr = use_param_listener();
        if (rc_mirror::latch<FIRST_IND, STRIDE, NBR_GROUPS>(msg, l_ptr, _link_arr, _max_arr,
                                                            _min_arr, _start_val_arr, _mirror_flag,
                                                            _relative_flag, _invert_flag) &&
            l_ptr != nullptr && l_ptr->has_ci())
        {
            misc_change_num_val(l_ptr->use_ci().get_val(), 1);
        }
    }
    void misc_spy_message_post(const pengui::MessageInterface&) override {}

    bool is_mirroring() const noexcept { return _mirror_flag; }

private:
    const mppi::ListenerBase* use_param_listener() const noexcept
    {
        return dynamic_cast<const mppi::ListenerBase*>(get_def_list_ptr());
    }

    double _link_arr[NBR_MIRRORS];
    double _max_arr[NBR_MIRRORS];
    double _min_arr[NBR_MIRRORS];
    double _start_val_arr[NBR_MIRRORS];
    bool   _busy_flag     = false;
    bool   _mirror_flag   = false;
    bool   _relative_flag = false;
    bool   _invert_flag   = false;
};
