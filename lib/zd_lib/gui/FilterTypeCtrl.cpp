/*
 * Converts between one normalised value and a (main type, sub-type, slope) triple, and swaps the
 * sub-switches in the group to suit the triple. A value from outside enters through set_val, which
 * looks the triple up in _type_arr. A user choice enters through set_main_type, set_sub_type or
 * set_slope and leaves through update_val as an index computed from the triple. Which switches
 * stand in the group depends on _main_type and _sub_type, so the old ones are erased before either
 * changes and the new ones added afterwards. init must have set the group before build runs.
 */
#include "zd_lib/gui/FilterTypeCtrl.h"

#include "pengui/win/CtrlGroupItem.h"

#include <cmath>

namespace zd_lib
{

// The position is the type number: compute_index must return i for the triple at entry i, so both
// change together. Slope 0 occurs only with sub-type 1 of main types 0 and 1, which gives those
// two seven entries each.
const FilterTypeCtrl::Triple FilterTypeCtrl::_type_arr[NBR_TYPES] = {
    {0, 0, 1},   {0, 0, 2},   {0, 0, 3},  {0, 1, 0},  {0, 1, 1},  {0, 1, 2},   {0, 1, 3},
    {1, 0, 1},   {1, 0, 2},   {1, 0, 3},  {1, 1, 0},  {1, 1, 1},  {1, 1, 2},   {1, 1, 3},
    {2, 0, 1},   {2, 0, 2},   {2, 0, 3},  {2, 1, 1},  {2, 1, 2},  {2, 1, 3},   {3, 0, 1},
    {3, 0, 2},   {3, 1, 1},   {3, 1, 2},  {4, 0, -1}, {4, 1, -1}, {5, -1, -1}, {6, 2, -1},
    {6, 3, -1},  {7, -1, -1},
};

FilterTypeCtrl::FilterTypeCtrl() = default;

pengui::DefaultEventListener* FilterTypeCtrl::use_switch_listener(int sub_ctrl) noexcept
{
    switch (sub_ctrl)
    {
    case SubCtrl_MAIN_TYPE: return &_type_lst;
    case SubCtrl_BQ_SUB_TYPE: return &_bq_sub_type_lst;
    case SubCtrl_CB_SUB_TYPE: return &_cb_sub_type_lst;
    case SubCtrl_SLOPE_6122436: return &_slope_6122436_lst;
    case SubCtrl_SLOPE_122436: return &_slope_122436_lst;
    case SubCtrl_SLOPE_2P4P: return &_slope_2p4p_lst;
    case SubCtrl_SLOPE_61218: return &_slope_61218_lst;
    // Null for a number that names no sub-control.
    default: return nullptr;
    }
}

void FilterTypeCtrl::build()
{
    struct Pair
    {
        FilterSubCtrlListenerBase& lst;
        pengui::Switch&            sw;
    };
    const Pair pair_arr[] = {
        {_type_lst, _type_sw},
        {_bq_sub_type_lst, _bq_sub_type_sw},
        {_cb_sub_type_lst, _cb_sub_type_sw},
        {_slope_6122436_lst, _slope_6122436_sw},
        {_slope_122436_lst, _slope_122436_sw},
        {_slope_2p4p_lst, _slope_2p4p_sw},
        {_slope_61218_lst, _slope_61218_sw},
    };
    // init gives each listener its way back to the selector; with a null selector pointer, a user
    // change would never reach choose.
    for (const Pair& p : pair_arr)
    {
        p.lst.init(*this);
        p.lst.set_ci(p.sw);
        p.sw.set_listener(&p.lst);
    }

    _group_ptr->push_back(_type_sw);
    _group_ptr->push_back(_label_tb);

    // The start triple {0, 0, 1} is type 0. The two switches added below must be the ones
    // list_sub_ctrl names for it, because the next remove_sub_ctrl erases exactly those.
    _main_type = 0;
    _sub_type  = 0;
    _slope     = 1;
    _group_ptr->push_back(_bq_sub_type_sw);
    _group_ptr->push_back(_slope_122436_sw);

    // What each main type shows when first chosen. Every pair completes a triple that exists in
    // _type_arr, with -1 where the type has no such choice.
    for (int m = 0; m < 4; ++m) { _memory_arr[m] = {0, 1}; }
    _memory_arr[4] = {0, -1};
    _memory_arr[5] = {-1, -1};
    _memory_arr[6] = {2, -1};
    _memory_arr[7] = {-1, -1};
}

void FilterTypeCtrl::set_val(float val)
{
    const float scaled = 29.0f * val;
    // Rounds to the nearest index, since index / 29 need not come back exact in float. For example
    // 0.5 gives 14.5, then index 15, the triple {2, 0, 2}.
    const int   index  = int(std::floor(scaled + 0.5f));
    remove_sub_ctrl();
    // An index outside the table keeps the current triple, and the switches just erased are put
    // back.
    if (index >= 0 && index < NBR_TYPES)
    {
        _main_type = _type_arr[index].main;
        _sub_type  = _type_arr[index].sub;
        _slope     = _type_arr[index].slope;
    }
    restore_sub_ctrl();
    update_sub_ctrl();
    refresh_display();
}

void FilterTypeCtrl::set_main_type(int main_type)
{
    if (main_type == _main_type) { return; }
    remove_sub_ctrl();
    // Must come before restore_type overwrites the triple. set_val does not write the memory, so a
    // triple that arrived that way is saved here.
    memorize_cur_type();
    restore_type(main_type);
    restore_sub_ctrl();
    update_sub_ctrl();
    refresh_display();
    update_val();
}

void FilterTypeCtrl::set_sub_type(int sub_type)
{
    if (sub_type == _sub_type) { return; }
    remove_sub_ctrl();
    do_set_sub_type(sub_type);
    // Saved after the change, because do_set_sub_type may have adjusted the slope as well.
    memorize_cur_type();
    restore_sub_ctrl();
    update_sub_ctrl();
    refresh_display();
    update_val();
}

void FilterTypeCtrl::set_slope(int slope)
{
    if (slope == _slope) { return; }
    // The slope has no influence on which switches stand in the group, so none are swapped here.
    _slope = slope;
    memorize_cur_type();
    update_sub_ctrl();
    refresh_display();
    update_val();
}

int FilterTypeCtrl::compute_index() const noexcept
{
    // Slopes 1..3 become 0..2 and "none" becomes 0. Slope 0 becomes -1, which the branch for
    // sub-type 1 makes good.
    int s = (_slope == -1) ? 0 : _slope - 1;
    // Index of the first _type_arr entry of each main type.
    static constexpr int base_arr[NBR_MAIN_TYPES] = {0, 7, 14, 20, 24, 26, 27, 29};
    const int base = (_main_type >= 0 && _main_type < NBR_MAIN_TYPES) ? base_arr[_main_type] : 0;
    int offset = 0;
    if (_sub_type == 1)
    {
        if (_main_type == 3) { offset = 2; }
        else if (_main_type >= 0 && _main_type <= 2)
        {
            offset = 3;
            // Here sub-type 1 starts at slope 0 rather than 1, so the step moves up by one. {1, 1,
            // 2} gives 7 + 3 + 2 = 12, and {0, 1, 0} gives 0 + 3 + 0 = 3.
            if (_main_type <= 1) { ++s; }
        }
        else if (_main_type == 4) { offset = 1; }
    }
    else if (_sub_type == 3) { offset = 1; }
    return base + offset + s;
}

void FilterTypeCtrl::update_val()
{
    set_val_user(double(float(compute_index()) / 29.0f), FLAG_COMPOSITE);
}

void FilterTypeCtrl::memorize_cur_type() noexcept
{
    if (_main_type < 0 || _main_type >= NBR_MAIN_TYPES) { return; }
    _memory_arr[_main_type] = {_sub_type, _slope};
}

void FilterTypeCtrl::restore_type(int main_type) noexcept
{
    if (main_type < 0 || main_type >= NBR_MAIN_TYPES) { return; }
    _main_type = main_type;
    _sub_type  = _memory_arr[main_type].sub;
    _slope     = _memory_arr[main_type].slope;
}

// Keeps the triple inside the table: {0, 1, 0} switched to sub-type 0 becomes {0, 0, 1}. With
// slope 0 left in place, compute_index would return -1.
void FilterTypeCtrl::do_set_sub_type(int sub_type) noexcept
{
    // The state-variable filters have no 6 dB slope.
    if (sub_type == 0 && (_main_type == 0 || _main_type == 1) && _slope == 0) { _slope = 1; }
    _sub_type = sub_type;
}

void FilterTypeCtrl::refresh_display()
{
    if (_group_ptr == nullptr) { return; }
    _group_ptr->refresh_child_coord();
    _group_ptr->invalidate_all();
}

// Returns how many entries it filled; the rest stay unset, so callers must stop at that count.
// Main types 5 and 7 have no sub-switch and give 0.
int FilterTypeCtrl::list_sub_ctrl(pengui::ControlInterface* ctrl_arr[2]) noexcept
{
    switch (_main_type)
    {
    case 0:
    case 1:
        ctrl_arr[0] = &_bq_sub_type_sw;
        // Sub-type 0 has no slope 0, so it gets the switch without that step.
        ctrl_arr[1] = (_sub_type == 0) ? &_slope_122436_sw : &_slope_6122436_sw;
        return 2;
    case 2:
        ctrl_arr[0] = &_bq_sub_type_sw;
        ctrl_arr[1] = &_slope_61218_sw;
        return 2;
    case 3:
        ctrl_arr[0] = &_bq_sub_type_sw;
        ctrl_arr[1] = &_slope_2p4p_sw;
        return 2;
    case 4: ctrl_arr[0] = &_bq_sub_type_sw; return 1;
    case 6: ctrl_arr[0] = &_cb_sub_type_sw; return 1;
    default: return 0;
    }
}

void FilterTypeCtrl::remove_sub_ctrl()
{
    if (_group_ptr == nullptr) { return; }
    pengui::ControlInterface* ctrl_arr[2];
    const int                 n = list_sub_ctrl(ctrl_arr);
    for (int k = 0; k < n; ++k) { _group_ptr->erase(*ctrl_arr[k]); }
}

void FilterTypeCtrl::restore_sub_ctrl()
{
    if (_group_ptr == nullptr) { return; }
    pengui::ControlInterface* ctrl_arr[2];
    const int                 n = list_sub_ctrl(ctrl_arr);
    for (int k = 0; k < n; ++k) { _group_ptr->push_back(*ctrl_arr[k]); }
}

void FilterTypeCtrl::update_sub_ctrl()
{
    // The positions set from here on are the inverse of the listeners' choose methods, so a switch
    // reads back as the state it shows.
    _type_sw.set_val_auto(_main_type / 7.0, FLAG_COMPOSITE);

    if (_sub_type == 0 || _sub_type == 1)
    {
        // Sub-type 1 sits at 0 and sub-type 0 at 0.5, the reverse of the numbering.
        _bq_sub_type_sw.set_val_auto((1 - _sub_type) * 0.5, FLAG_COMPOSITE);
    }
    else if (_sub_type == 2 || _sub_type == 3)
    {
        _cb_sub_type_sw.set_val_auto((_sub_type - 2) * 0.5, FLAG_COMPOSITE);
    }

    if (_slope == 1 || _slope == 2)
    {
        // Each slope switch is set, in the group or not, so one added later already stands right.
        // Slope 2 gives 2/3, 0.5, 0.5 and 1.
        _slope_6122436_sw.set_val_auto(_slope / 3.0, FLAG_COMPOSITE);
        _slope_122436_sw.set_val_auto((_slope - 1) * 0.5, FLAG_COMPOSITE);
        _slope_61218_sw.set_val_auto((_slope - 1) * 0.5, FLAG_COMPOSITE);
        _slope_2p4p_sw.set_val_auto(_slope - 1, FLAG_COMPOSITE);
    }
    else if (_slope == 3)
    {
        _slope_6122436_sw.set_val_auto(1.0, FLAG_COMPOSITE);
        _slope_122436_sw.set_val_auto(1.0, FLAG_COMPOSITE);
        _slope_61218_sw.set_val_auto(1.0, FLAG_COMPOSITE);
    }
    else if (_slope == 0)
    {
        // No other slope switch has a position for slope 0, so they keep theirs.
        _slope_6122436_sw.set_val_auto(0.0, FLAG_COMPOSITE);
    }

    const char* label_0 = "Fatn.";
    // The main type decides before the slope does. Types 5 and 6 have slope -1 and so keep the
    // first text.
    if (_main_type == 7) { label_0 = "Color"; }
    else if (_main_type == 4) { label_0 = ""; }
    else if (_slope == 0) { label_0 = "Damp."; }
    _label_tb.set_text(label_0);
    _label_tb.refresh_display();
}

}  // namespace zd_lib
