/*
 * Hands the factory to the loader and caps its operations per pass.
 */
#include "presets/samples/TotalSampleObject.h"

TotalSampleObject::TotalSampleObject(SplPathTweakerInterface& tweaker)
    : _factory(tweaker), _spl_loader(NBR_PORTS, _factory)
{
    _spl_loader.set_max_op_per_process(MAX_OP_PER_PASS);
}
