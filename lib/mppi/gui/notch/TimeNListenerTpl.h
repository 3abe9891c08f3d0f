#pragma once

#include "mppi/gui/panel/NumParamMgrInterface2.h"
#include "mppi/gui/notch/TimeNotchListenerBase.h"

#include <stdexcept>
#include <typeinfo>

namespace mppi
{

// Time-notch listener of a panel whose manager, of class M, holds the unit text box. L is a
// panel listener (it knows its manager through NumParamListenerBase). GUI thread only.
template <typename M, typename L, typename P>
class TimeNListenerTpl : public TimeNotchListenerBase<L, P>
{
public:
    TimeNListenerTpl(const double notch_beats_ptr[], long nbr_notches)
        : TimeNotchListenerBase<L, P>(notch_beats_ptr, nbr_notches)
    {
    }

protected:
    // std::bad_cast when the listener has no manager or one of another class.
    pengui::TextBox& do_use_unit_text_box() override
    {
        NumParamMgrInterface2* mgr_ptr = this->use_num_param_mgr();
        if (mgr_ptr == nullptr) { throw std::bad_cast(); }
        pengui::TextBox* tb_ptr = dynamic_cast<M&>(*mgr_ptr).use_tb_unit_ptr();
        if (tb_ptr == nullptr)
        {
            throw std::runtime_error(
                "mppi::TimeNListenerTpl::do_use_unit_text_box() : No unit text box.");
        }
        return *tb_ptr;
    }
};

}  // namespace mppi
