/*
 * Compiles the sync oscillator for mip-mapped samples, once for all includers.
 */
#include "dsp/osc/OscSampleSync.h"

namespace dsp
{

template class OscSampleSync<OscSampleMip, 16, 8>;

}  // namespace dsp
