#pragma once

#include "mppi/hp/HPListenerBase.h"
#include "mppi/malv/panel/MalvarinMenu.h"
#include "mppi/malv/panel/MalvarinMenuItemListener.h"

namespace mppi
{

class MalvarinListenerSens;

// Item value: the sensitivity, 0 to 1 (its natural and normalised values are equal).
class MalvarinListenerSensMenu : public MalvarinMenuItemListener<MalvarinListenerSens, double>
{
};

// The Malvarin sensitivity menu ("None", "Low", "Medium", "Hi", "Full"), bound to the
// sensitivity parameter through an invisible control. Editor thread only.
class MalvarinListenerSens : public HPListenerBase
{
public:
    static constexpr int         NBR_ITEMS = 5;
    static constexpr const char* LABEL     = "Malvarin Sensitivity";
    static const char* const     ITEM_LABEL[NBR_ITEMS];
    static const double          ITEM_VAL[NBR_ITEMS];

    MalvarinListenerSens()                                       = default;
    MalvarinListenerSens(const MalvarinListenerSens&)            = delete;
    MalvarinListenerSens& operator=(const MalvarinListenerSens&) = delete;

    void              init() { build_menu(); }
    void              build_menu();
    pengui::MenuList& use_menu_list() noexcept { return _menu.use_menu_list(); }

    void   menu_set_val(double val);
    double change_num_val(double val, int priority) override;
    void   update_display() override;
    void   refresh_menu(double val);

    int get_checked_item() const noexcept { return _menu.get_checked(); }

private:
    MalvarinMenu<MalvarinListenerSensMenu, NBR_ITEMS> _menu;
};

}  // namespace mppi
