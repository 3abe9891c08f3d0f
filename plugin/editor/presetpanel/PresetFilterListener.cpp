/*
 * Merges one switch into the shared exclusion mask, leaving the other bits alone: with filter 5
 * and mask 2, on gives 7 and off gives 5.
 */
#include "editor/presetpanel/PresetFilterListener.h"

#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "presets/mgr/PresetStLdFilter.h"

double PresetFilterListener::change_num_val(double val, int)
{
    PresetStLdFilter& filter = ZdmPresetBrowserToolkit::use_from(*this).use_stld_filter();
    const long        cur    = filter.get_exclusion_filter();
    filter.set_exclusion_filter((val >= 0.5) ? (cur | _mask) : (cur & ~_mask));
    return val;
}
