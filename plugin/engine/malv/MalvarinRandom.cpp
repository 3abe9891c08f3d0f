/*
 * Answers a key press by taking the running program, varying it, repairing it and starting a morph
 * towards the result. The key number sets the strength of the mutation and the velocity the length
 * of the morph. The work program is overwritten by each press.
 */
#include "engine/malv/MalvarinRandom.h"

#include "engine/malv/PresetConsistency.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/param/PresetMutatorInterface.h"

MalvarinRandom::MalvarinRandom()
{
    _work_prog.reserve_nbr_param(NBR_PARAM);
    _work_prog.set_nbr_param(NBR_PARAM);
}

void MalvarinRandom::randomize_preset(mppi::ProgramSlot& prog, float amount)
{
    mppi::PresetMutatorInterface* mutator_ptr = use_toolkit().use_mutator();
    if (mutator_ptr == nullptr || _consistency_ptr == nullptr) { return; }
    mutator_ptr->do_mutate(prog, prog, amount);
    _consistency_ptr->check_preset(prog);
}

void MalvarinRandom::do_send_key_down(int key, float velo)
{
    const mppi::MalvToolkit& toolkit = use_toolkit();
    if (toolkit.use_dsp() == nullptr || toolkit.use_morph_cmd() == nullptr ||
        toolkit.use_mutator() == nullptr || _consistency_ptr == nullptr)
    {
        return;
    }
    const float max_time = get_max_morph_time();
    // With a longest time of 4 and a sensibility of 0.75 the shortest is 1; velocity 0 then takes
    // 4, velocity 1 takes 2.5 and velocity 2 takes 1.
    const float min_time = max_time * (1 - get_sensibility());

    toolkit.use_dsp()->get_program_parameters(_work_prog);
    randomize_preset(_work_prog, float(key + 1) / float(KEY_RANGE));
    // Velocities are MIDI velocity / 64: a full key morphs in about min_time.
    const float time = min_time + (max_time - min_time) * (2 - velo) * 0.5f;
    toolkit.use_morph_cmd()->start(_work_prog, time);
}

void MalvarinRandom::do_send_key_up(int, float)
{
    // Any key's release stops the morph, whichever key started it.
    if (mppi::PMorpherCmdInterface* cmd_ptr = use_toolkit().use_morph_cmd()) { cmd_ptr->stop(); }
}
