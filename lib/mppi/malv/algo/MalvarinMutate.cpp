/*
 * Turns key hits into morph commands between two programs held here, a source and a work copy.
 * Activation fills both from the DSP; a variation key then rebuilds the work copy from the source
 * and starts a morph to it. The consistency checker must be set before a variation key is hit,
 * since its pointer is used untested.
 */
#include "mppi/malv/algo/MalvarinMutate.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/core/prog/PresetConsistencyInterface.h"
#include "mppi/malv/algo/MalvMorphTime.h"
#include "mppi/param/PresetMutatorInterface.h"

namespace mppi
{

MalvarinMutate::MalvarinMutate(int nbr_param)
{
    _source.set_nbr_param(nbr_param);
    _work.set_nbr_param(nbr_param);
}

void MalvarinMutate::randomize_preset(ProgramSlot& dst, const ProgramSlot& src, float amount)
{
    use_toolkit().use_mutator()->do_mutate(dst, src, amount);
    _consistency_ptr->check_preset(dst);
}

void MalvarinMutate::get_mutate_source_from_dsp()
{
    use_toolkit().use_dsp()->get_program_parameters(_source);
    _work = _source;
}

void MalvarinMutate::do_activate(bool active_flag)
{
    if (active_flag) { get_mutate_source_from_dsp(); }
}

// The amount grows in ninths: key 0 gives 1/9, key 8 gives 9/9 = 1. Recapturing leaves the work
// copy as it was.
void MalvarinMutate::do_send_key_down(int key, float velo)
{
    const float           sec       = compute_morph_time(*this, velo);
    PMorpherCmdInterface& morph_cmd = *use_toolkit().use_morph_cmd();
    if (key == KEY_RECAPTURE) { use_toolkit().use_dsp()->get_program_parameters(_source); }
    else if (key == KEY_TO_SOURCE) { morph_cmd.start(_source, sec); }
    else if (key == KEY_TO_WORK) { morph_cmd.start(_work, sec); }
    else if (key >= 0 && key < NBR_AMOUNT_KEY)
    {
        // Always from the source: the same key twice gives two variations of one sound.
        randomize_preset(_work, _source, float(key + 1) / NBR_AMOUNT_KEY);
        _held_key = key;
        morph_cmd.start(_work, sec);
    }
}

void MalvarinMutate::do_send_key_up(int key, float)
{
    // The test for negative keys matters because -1, the idle value, would match itself.
    if (key != _held_key || key < 0) { return; }
    _held_key = -1;
    use_toolkit().use_morph_cmd()->stop();
}

}  // namespace mppi
