#include "editor/presetpanel/PresetMemListener.h"

#include "editor/presetpanel/PresetAllListener.h"
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

double PresetMemListener::change_num_val_user(double val, int)
{
    // The switch still holds the value before the change, and only ever toggles.
    PresetAllListener& all = ZdmPresetPaneToolkit::use_from(*this).use_all_listener();
    all.show_ci(!is_on());
    return val;
}
