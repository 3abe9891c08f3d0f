#pragma once

#include "mppi/hp/HPListenerBase.h"
#include "mppi/malv/panel/MalvarinMenu.h"
#include "mppi/malv/panel/MalvarinMenuItemListener.h"

namespace mppi
{

class MalvarinListenerChn;

// Item value: the natural channel, -1 for Omni.
class MalvarinListenerChnMenu : public MalvarinMenuItemListener<MalvarinListenerChn, double>
{
};

// The Malvarin channel menu ("Omni", "1" to "16"), bound to the channel parameter through an
// invisible control: a chosen item writes the parameter, a change of the parameter checks its
// item. Editor thread only.
class MalvarinListenerChn : public HPListenerBase
{
public:
    static constexpr int         NBR_ITEMS = 17;
    static constexpr const char* LABEL     = "Malvarin Channel";

    MalvarinListenerChn()                                      = default;
    MalvarinListenerChn(const MalvarinListenerChn&)            = delete;
    MalvarinListenerChn& operator=(const MalvarinListenerChn&) = delete;

    void              init() { build_menu(); }
    void              build_menu();
    pengui::MenuList& use_menu_list() noexcept { return _menu.use_menu_list(); }

    // From an item: the channel's normalised value goes to the command sink.
    void menu_set_val(double chn);
    // The control's value changed (automation, program load, the menu itself): its item checked.
    double change_num_val(double val, int priority) override;
    void   update_display() override;
    void   refresh_menu(double chn);

    // Index of the checked item, -1 for none.
    int get_checked_item() const noexcept { return _menu.get_checked(); }

private:
    MalvarinMenu<MalvarinListenerChnMenu, NBR_ITEMS> _menu;
};

}  // namespace mppi
