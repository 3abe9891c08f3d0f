#include "mppi/mppi_rtas/RtasMacProcessAS.h"

#include "dsp/mix/DenormalGuard.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"

#include <cstring>

namespace mppi
{

void RtasMacProcessAS::UpdateControlValueInAlgorithm(int32_t index)
{
    if (index == BYPASS_CTRL_INDEX)
    {
        const auto* ctrl_ptr = dynamic_cast<const CPluginControl_Discrete*>(GetControl(index));
        if (ctrl_ptr != nullptr)
        {
            _bypass_flag.store(ctrl_ptr->GetDiscrete() != 0, std::memory_order_relaxed);
        }
        return;
    }
    update_param_from_control(index);
}

void RtasMacProcessAS::RenderAudio(float** in_arr, float** out_arr, int32_t nbr_spl)
{
    const dsp::DenormalGuard denormal_guard;
    const RenderThreadScope  render_scope;
    const size_t             len     = (nbr_spl > 0) ? size_t(nbr_spl) : 0;
    // Not while the main thread takes a restored state in (before the host's first render).
    const bool ok_flag = _dsp_ok_flag.load() && _dsp_ptr != nullptr && claim_blocks_for_render();

    // Bypassed or not, the DSP part takes a published bank and the host MIDI, so neither piles
    // up while it stands still.
    if (ok_flag && _shared_bank.has_new_data()) { _dsp_ptr->update_bank(_shared_bank); }

    const int32_t nbr_out = GetNumOutputs();
    const int32_t nbr_in  = GetNumInputs();

    if (ok_flag && _midi_dev_sel_rtas_comp_ptr != nullptr &&
        _midi_dev_sel_rtas_comp_ptr->use_midi_in().is_active())
    {
        _midi_dev_sel_rtas_comp_ptr->process_pre();
    }

    if (!_bypass_flag.load(std::memory_order_relaxed))
    {
        if (ok_flag)
        {
            // A mono instance gives its one input twice: the DSP part always reads a pair.
            const float* in_pair[2] = {nullptr, nullptr};
            if (nbr_in >= 1)
            {
                in_pair[0] = in_arr[0];
                in_pair[1] = (nbr_in == 1) ? in_arr[0] : in_arr[1];
            }
            _dsp_ptr->process_replacing(out_arr, in_pair, long(nbr_spl), false);
        }
        else
        {
            // Not initialised: silence rather than whatever the host's buffers held.
            for (int32_t c = 0; c < nbr_out; ++c)
            {
                std::memset(out_arr[c], 0, sizeof(float) * len);
            }
        }
        return;
    }

    for (int32_t c = 0; c < nbr_out; ++c)
    {
        if (nbr_in < 1)
        {
            std::memset(out_arr[c], 0, sizeof(float) * len);
            continue;
        }
        // Mono in: the one input on every output; stereo in: input k to output k.
        const float* src_ptr = in_arr[(c < nbr_in) ? c : 0];
        float*       dst_ptr = out_arr[c];
        for (size_t i = 0; i < len; ++i) { dst_ptr[i] = src_ptr[i]; }
    }
}

}  // namespace mppi
