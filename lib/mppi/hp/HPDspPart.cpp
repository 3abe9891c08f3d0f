/*
 * Joins the write chain; before init_hp() runs, writes are dropped.
 */
#include "mppi/hp/HPDspPart.h"

namespace mppi
{

int HPDspPart::init_hp()
{
    _hp_dsp_cmd.set_main_mgr(_hp_main_mgr);
    _hp_main_mgr.set_dsp_mgr(_hp_dsp_mgr);
    return 0;
}

}  // namespace mppi
