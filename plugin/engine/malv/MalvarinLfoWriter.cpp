/*
 * Applies one relative change to one parameter: it reads the current value, changes it, limits it
 * and hands the normalised result to the host. Both writers first pass through host_for, whose
 * null result turns the call into a no-op.
 */
#include "engine/malv/MalvarinLfoWriter.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>

namespace
{

mppi::HostDspInterface* host_for(mppi::DspInterface* dsp_ptr, int id)
{
    if (dsp_ptr == nullptr || id < 0 || id >= dsp_ptr->get_nbr_param()) { return nullptr; }
    return dsp_ptr->get_host();
}

}  // namespace

void MalvarinLfoWriter::scale_freq(mppi::DspInterface* dsp_ptr, int freq_param, double factor)
{
    mppi::HostDspInterface* host_ptr = host_for(dsp_ptr, freq_param);
    if (host_ptr == nullptr) { return; }
    const mppi::NormalizedParamInterface& param = dsp_ptr->get_param_ref(freq_param);
    // The limit makes a change irreversible at the ends: a period of 200 times 4 is held at 256,
    // and a later factor of 1/4 gives 64.
    const double val = std::clamp(param.get_val_nat() * factor, FREQ_MIN, FREQ_MAX);
    const float  n   = std::clamp(param.normalize_val(val), 0.f, 1.f);
    host_ptr->set_param(freq_param, n, PRIORITY);
}

void MalvarinLfoWriter::shift_amp(mppi::DspInterface* dsp_ptr, int amp_param, float delta)
{
    mppi::HostDspInterface* host_ptr = host_for(dsp_ptr, amp_param);
    if (host_ptr == nullptr) { return; }
    const float n = std::clamp(dsp_ptr->get_param_ref(amp_param).get_val() + delta, 0.f, 1.f);
    host_ptr->set_param(amp_param, n, PRIORITY);
}
