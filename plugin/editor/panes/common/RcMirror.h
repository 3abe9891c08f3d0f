#pragma once

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/ListenerBase.h"
#include "pengui/win/MouseMessage.h"

// What the mirrored-control managers share: the mirror list of a parameter, the click latch and
// the propagation of one value change. N is the number of mirrors (groups - 1). GUI thread only;
// nothing here allocates.
namespace rc_mirror
{

struct State
{
    static constexpr int MOUSE_MIRROR = 2;  // secondary button, or primary with Command
    static constexpr int KEY_SHIFT    = 2;
    static constexpr int KEY_CONTROL  = 1;
};

// The arrays' value before the first Shift click; never read before it.
template <int N>
void clear(double (&link_arr)[N], double (&max_arr)[N], double (&min_arr)[N],
           double (&start_val_arr)[N]) noexcept
{
    for (int j = 0; j < N; ++j)
    {
        link_arr[j]      = -1.0;
        max_arr[j]       = -1.0;
        min_arr[j]       = -1.0;
        start_val_arr[j] = -1.0;
    }
}

// Writes the mirror indices of parameter index p; false when p lies outside the covered range
// (such a parameter is left alone rather than overrunning the list).
template <int FIRST_IND, int STRIDE, int NBR_GROUPS>
bool find_mirrors(int p, int (&ind_arr)[NBR_GROUPS - 1]) noexcept
{
    const int d = p - FIRST_IND;
    if (d < 0 || d >= NBR_GROUPS * STRIDE) { return false; }
    const int k   = d / STRIDE;
    const int r   = d - k * STRIDE;
    int       pos = 0;
    for (int j = 0; j < NBR_GROUPS; ++j)
    {
        if (j != k) { ind_arr[pos++] = FIRST_IND + j * STRIDE + r; }
    }
    return true;
}

// The control of host parameter index; null when the list does not hold a connected one.
inline pengui::ControlInterface* control_of(const mppi::MetaControlList& mcl, int index) noexcept
{
    if (index < 0 || index >= mcl.size() || !mcl[index].is_connected()) { return nullptr; }
    return mcl[index].use_control();
}

// The parameter listener's mirrors with the meta-control list holding them and every control
// in place; false when any is missing.
template <int FIRST_IND, int STRIDE, int NBR_GROUPS>
bool gather(const mppi::ListenerBase* list_ptr, int (&ind_arr)[NBR_GROUPS - 1],
            pengui::ControlInterface* (&ctrl_arr)[NBR_GROUPS - 1],
            pengui::ControlInterface*& own_ptr) noexcept
{
    if (list_ptr == nullptr || list_ptr->use_meta_list() == nullptr) { return false; }
    const int p = list_ptr->get_param_index();
    if (!find_mirrors<FIRST_IND, STRIDE, NBR_GROUPS>(p, ind_arr)) { return false; }
    const mppi::MetaControlList& mcl = *list_ptr->use_meta_list();
    own_ptr                          = control_of(mcl, p);
    if (own_ptr == nullptr) { return false; }
    for (int j = 0; j < NBR_GROUPS - 1; ++j)
    {
        ctrl_arr[j] = control_of(mcl, ind_arr[j]);
        if (ctrl_arr[j] == nullptr) { return false; }
    }
    return true;
}

// Click latch. Returns true when the caller must then propagate its control's current value.
template <int FIRST_IND, int STRIDE, int NBR_GROUPS>
bool latch(const pengui::MessageInterface& msg, const mppi::ListenerBase* list_ptr,
           double (&link_arr)[NBR_GROUPS - 1], double (&max_arr)[NBR_GROUPS - 1],
           double (&min_arr)[NBR_GROUPS - 1], double (&start_val_arr)[NBR_GROUPS - 1],
           bool& mirror_flag, bool& relative_flag, bool& invert_flag)
{
    const auto* click_ptr = dynamic_cast<const pengui::MouseClick*>(&msg);
    if (click_ptr == nullptr) { return false; }
    mirror_flag   = (click_ptr->get_state() & State::MOUSE_MIRROR) != 0;
    relative_flag = (click_ptr->get_alt_keys() & State::KEY_SHIFT) != 0;
    invert_flag   = (click_ptr->get_alt_keys() & State::KEY_CONTROL) != 0;
    if (relative_flag)
    {
        int                       ind_arr[NBR_GROUPS - 1];
        pengui::ControlInterface* ctrl_arr[NBR_GROUPS - 1];
        pengui::ControlInterface* own_ptr = nullptr;
        if (!gather<FIRST_IND, STRIDE, NBR_GROUPS>(list_ptr, ind_arr, ctrl_arr, own_ptr))
        {
            return false;
        }
        const double c0 = own_ptr->get_val();
        for (int j = 0; j < NBR_GROUPS - 1; ++j)
        {
            const double s   = ctrl_arr[j]->get_val();
            start_val_arr[j] = s;
            if (!invert_flag)
            {
                link_arr[j] = c0 - s;
                max_arr[j]  = s + 1 - c0;
                min_arr[j]  = s - c0;
            }
            else
            {
                link_arr[j] = c0 + s;
                max_arr[j]  = c0 + s;
                min_arr[j]  = s - (1 - c0);
            }
        }
    }
    return true;
}

// Propagation of v to the mirrors, with the flags of the change.
template <int FIRST_IND, int STRIDE, int NBR_GROUPS>
void propagate(double v, int flags, const mppi::ListenerBase* list_ptr,
               const double (&link_arr)[NBR_GROUPS - 1], const double (&max_arr)[NBR_GROUPS - 1],
               const double (&min_arr)[NBR_GROUPS - 1], bool& busy_flag, bool mirror_flag,
               bool relative_flag, bool invert_flag)
{
    if (busy_flag) { return; }
    busy_flag = true;
    int                       ind_arr[NBR_GROUPS - 1];
    pengui::ControlInterface* ctrl_arr[NBR_GROUPS - 1];
    pengui::ControlInterface* own_ptr = nullptr;
    if (!mirror_flag || !gather<FIRST_IND, STRIDE, NBR_GROUPS>(list_ptr, ind_arr, ctrl_arr, own_ptr))
    {
        busy_flag = false;
        return;
    }
    const double c = own_ptr->get_val();
    double       out_arr[NBR_GROUPS - 1];
    for (int j = 0; j < NBR_GROUPS - 1; ++j)
    {
        const double m = ctrl_arr[j]->get_val();
        const double l = link_arr[j];
        double       out;
        if (!relative_flag) { out = invert_flag ? 1 - v : v; }
        else if (!invert_flag)
        {
            out = (v <= l) ? 0.0 : (v >= l + 1) ? 1.0 : m + (v - c);
        }
        else
        {
            out = (v <= l - 1) ? 1.0 : (v >= l) ? 0.0 : m - (v - c);
        }
        // The travel bounds exist only from a Shift click on.
        if (relative_flag)
        {
            if (out < min_arr[j]) { out = min_arr[j]; }
            else if (out > max_arr[j]) { out = max_arr[j]; }
        }
        if (out < 0) { out = 0; }
        else if (out > 1) { out = 1; }
        out_arr[j] = out;
    }
    const mppi::MetaControlList& mcl = *list_ptr->use_meta_list();
    for (int j = 0; j < NBR_GROUPS - 1; ++j)
    {
        mppi::ListenerBase* l_ptr = mcl[ind_arr[j]].use_listener();
        if (l_ptr != nullptr && l_ptr->has_ci()) { l_ptr->use_ci().set_val_user(out_arr[j], flags); }
    }
    busy_flag = false;
}

}  // namespace rc_mirror
