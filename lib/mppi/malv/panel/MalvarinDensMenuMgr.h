#pragma once

#include "mppi/malv/panel/MalvarinMenu.h"
#include "mppi/malv/panel/MalvarinMenuItemListener.h"

namespace mppi
{

class MalvarinDensMenuMgr;
class PMorpherCfInterface;

// Item value: parameter writes per second.
class MalvarinListenerDensMenu : public MalvarinMenuItemListener<MalvarinDensMenuMgr, float>
{
};

// The Malvarin density menu ("Low", "Medium", "Hi"): sets the morpher's parameter-change
// frequency directly, not a parameter. Editor thread only.
class MalvarinDensMenuMgr
{
public:
    static constexpr int         NBR_ITEMS = 3;
    static constexpr const char* LABEL     = "Malvarin Density";
    static const char* const     ITEM_LABEL[NBR_ITEMS];

    MalvarinDensMenuMgr()                                      = default;
    MalvarinDensMenuMgr(const MalvarinDensMenuMgr&)            = delete;
    MalvarinDensMenuMgr& operator=(const MalvarinDensMenuMgr&) = delete;
    virtual ~MalvarinDensMenuMgr()                             = default;

    // Frequencies in writes per second; the editor gives 10000 and 30000.
    void              init(PMorpherCfInterface& morpher, float min_freq, float max_freq);
    void              build_menu();
    pengui::MenuList& use_menu_list() noexcept { return _menu.use_menu_list(); }

    void menu_set_val(float freq);
    void update_display();
    // Checks the item nearest to freq; ties keep the lower item.
    void refresh_menu(float freq);

    int   get_checked_item() const noexcept { return _menu.get_checked(); }
    float get_min_freq() const noexcept { return _min_freq; }
    float get_max_freq() const noexcept { return _max_freq; }

private:
    PMorpherCfInterface*                              _morpher_ptr = nullptr;  // not owned
    float                                             _min_freq    = 0;
    float                                             _max_freq    = 0;
    MalvarinMenu<MalvarinListenerDensMenu, NBR_ITEMS> _menu;
};

}  // namespace mppi
