#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/button/Switch.h"
#include "pengui/menu/TextBox.h"
#include "zd_lib/gui/FilterTypeCtrlListeners.h"

namespace pengui
{
class CtrlGroupItem;
class EventListenerInterface;
}  // namespace pengui

namespace zd_lib
{

// Selects one of the band filter's 30 types through a main-type switch and the sub-type and
// slope switches that make sense for the current family; only those stand in the group. Towards
// its own listener it is one control whose value is the type index / 29. Each family remembers
// the sub-type and slope last used with it. Draws nothing itself. GUI thread only.
class FilterTypeCtrl : public pengui::ControlInterface
{
public:
    // One filter type as (main type, sub-type, slope); -1 for none.
    struct Triple
    {
        int main;
        int sub;
        int slope;
    };
    static constexpr int NBR_MAIN_TYPES = 8;
    static constexpr int NBR_TYPES      = 30;
    static const Triple  _type_arr[NBR_TYPES];

    // Sub-control numbers of use_switch_listener.
    enum SubCtrl : int
    {
        SubCtrl_MAIN_TYPE = 0,
        SubCtrl_BQ_SUB_TYPE,
        SubCtrl_CB_SUB_TYPE,
        SubCtrl_SLOPE_6122436,
        SubCtrl_SLOPE_122436,
        SubCtrl_SLOPE_2P4P,
        SubCtrl_SLOPE_61218,

        SubCtrl_NBR_ELT
    };

    FilterTypeCtrl();
    ~FilterTypeCtrl() override = default;

    void init(pengui::CtrlGroupItem& group) noexcept { _group_ptr = &group; }
    void build();

    pengui::Switch&  use_type_switch() noexcept { return _type_sw; }
    pengui::Switch&  use_bq_sub_type_switch() noexcept { return _bq_sub_type_sw; }
    pengui::Switch&  use_cb_sub_type_switch() noexcept { return _cb_sub_type_sw; }
    pengui::Switch&  use_slope_6122436_switch() noexcept { return _slope_6122436_sw; }
    pengui::Switch&  use_slope_122436_switch() noexcept { return _slope_122436_sw; }
    pengui::Switch&  use_slope_2p4p_switch() noexcept { return _slope_2p4p_sw; }
    pengui::Switch&  use_slope_61218_switch() noexcept { return _slope_61218_sw; }
    pengui::TextBox& use_label_tb() noexcept { return _label_tb; }
    pengui::DefaultEventListener* use_switch_listener(int sub_ctrl) noexcept;

    // Shows the type of the normalised value; the selector's own listeners are not told.
    void set_val(float val);

    // User choices, from the sub-switch listeners.
    void set_main_type(int main_type);
    void set_sub_type(int sub_type);
    void set_slope(int slope);

    // Sends the current index as a user change, index / 29 with flag value 100.
    void update_val();
    void memorize_cur_type() noexcept;
    void restore_type(int main_type) noexcept;
    void do_set_sub_type(int sub_type) noexcept;
    void check_integrity() const noexcept {}

    int get_main_type() const noexcept { return _main_type; }
    int get_sub_type() const noexcept { return _sub_type; }
    int get_slope() const noexcept { return _slope; }
    // Index of the current triple, as sent to the listeners.
    int compute_index() const noexcept;

    void refresh_display() override;

    static constexpr int FLAG_COMPOSITE = 100;

protected:
    void remove_sub_ctrl();
    void restore_sub_ctrl();
    void update_sub_ctrl();

private:
    struct Memory
    {
        int sub;
        int slope;
    };

    // The sub-switches standing in the group for the current main type and sub-type.
    int list_sub_ctrl(pengui::ControlInterface* ctrl_arr[2]) noexcept;

    pengui::CtrlGroupItem*     _group_ptr = nullptr;  // not owned
    pengui::Switch             _type_sw;
    FilterMainTypeListener     _type_lst;
    pengui::Switch             _bq_sub_type_sw;
    FilterBqSubTypeListener    _bq_sub_type_lst;
    pengui::Switch             _cb_sub_type_sw;
    FilterCbSubTypeListener    _cb_sub_type_lst;
    pengui::Switch             _slope_6122436_sw;
    FilterSlope6122436Listener _slope_6122436_lst;
    pengui::Switch             _slope_122436_sw;
    FilterSlope122436Listener  _slope_122436_lst;
    pengui::Switch             _slope_61218_sw;
    FilterSlope122436Listener  _slope_61218_lst;
    pengui::Switch             _slope_2p4p_sw;
    FilterSlope1224Listener    _slope_2p4p_lst;
    pengui::TextBox            _label_tb;
    int                        _main_type = 0;
    int                        _sub_type  = 0;
    int                        _slope     = 0;
    Memory                     _memory_arr[NBR_MAIN_TYPES]{};
};

}  // namespace zd_lib
