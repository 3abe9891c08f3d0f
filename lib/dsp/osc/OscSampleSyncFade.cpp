/*
 * Compiles the crossfading sync oscillator for mip-mapped samples, once for all includers.
 */
#include "dsp/osc/OscSampleSyncFade.h"

namespace dsp
{

template class OscSampleSyncFade<OscSampleMip>;

}  // namespace dsp
