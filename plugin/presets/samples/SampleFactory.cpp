/*
 * Builds sample objects for the background loader; a failed cast or any exception while building
 * ends as null.
 */
#include "presets/samples/SampleFactory.h"

#include "dsp/osc/SplLoadObjInfo.h"
#include "presets/samples/SampleLoadObj.h"

basic::BkgLoadObjInterface* SampleFactory::do_create(const basic::BkgLoadObjInfoInterface& info)
{
    try
    {
        return new SampleLoadObj(dynamic_cast<const dsp::SplLoadObjInfo&>(info), _tweaker);
    }
    catch (...)
    {
        return nullptr;
    }
}
