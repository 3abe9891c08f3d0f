/*
 * Builds a variation zone by zone in a work program, drawing the new values from a separate source
 * program. A zone key selects the zone's parameters, mutates them one by one, has the result
 * checked and starts a morph to it. The reset flag links the key hits: while it is set, the next
 * zone key first copies the source over the work program. Both the consistency checker and the
 * zone selector must be set before a zone key is hit.
 */
#include "mppi/malv/algo/MalvarinMutatePart.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/core/prog/PresetConsistencyInterface.h"
#include "mppi/malv/algo/MalvMorphTime.h"
#include "mppi/malv/algo/MalvarinZoneInterface.h"
#include "mppi/param/PresetMutatorInterface.h"

#include <algorithm>

namespace mppi
{

MalvarinMutatePart::MalvarinMutatePart(int nbr_param)
{
    _source.set_nbr_param(nbr_param);
    _work.set_nbr_param(nbr_param);
    _zone_set.set_nbr_elt(nbr_param);
}

void MalvarinMutatePart::do_restore()
{
    _consistency_ptr = nullptr;
    _zone_sel_ptr    = nullptr;
}

// The flag is cleared because the work program already equals the source here.
void MalvarinMutatePart::get_mutate_source_from_dsp()
{
    use_toolkit().use_dsp()->get_program_parameters(_source);
    _work       = _source;
    _reset_flag = false;
}

void MalvarinMutatePart::do_activate(bool active_flag)
{
    if (active_flag) { get_mutate_source_from_dsp(); }
}

void MalvarinMutatePart::do_send_key_down(int key, float velo)
{
    const float           sec       = compute_morph_time(*this, velo);
    PMorpherCmdInterface& morph_cmd = *use_toolkit().use_morph_cmd();
    if (key == KEY_TO_WORK) { morph_cmd.start(_work, sec); }
    else if (key == KEY_RECAPTURE)
    {
        use_toolkit().use_dsp()->get_program_parameters(_source);
        // The copy waits for the next zone key, so key 9 can still morph to the old variation
        // until then.
        _reset_flag = true;
    }
    else if (key == KEY_TO_SOURCE)
    {
        morph_cmd.start(_source, sec);
        _reset_flag = true;
    }
    else if (key >= 0 && key < NBR_ZONE_KEY)
    {
        if (_reset_flag)
        {
            _work       = _source;
            _reset_flag = false;
        }
        part_mutation(key, AMOUNT);
        morph_cmd.start(_work, sec);
    }
}

void MalvarinMutatePart::fetch_zone(int zone)
{
    // Hitting the same zone again reuses the set already filled.
    if (zone == _cached_zone) { return; }
    _zone_sel_ptr->get_zone(zone, _zone_set);
    _cached_zone = zone;
}

void MalvarinMutatePart::part_mutation(int zone, float amount)
{
    fetch_zone(zone);
    PresetMutatorInterface& mutator = *use_toolkit().use_mutator();
    // The loop goes on as long as end() returns true.
    for (_zone_set.start(); _zone_set.end(); _zone_set.next())
    {
        mutator.do_mutate(_work, _source, amount, int(_zone_set.get_cur_pos()), 1);
    }
    // Runs once after the loop, on the whole program rather than on the zone alone.
    _consistency_ptr->check_preset(_work);
}

void MalvarinMutatePart::part_demutation(int zone)
{
    fetch_zone(zone);
    // Zone positions beyond the shorter of the two programs are skipped.
    const int nbr = std::min(_work.get_nbr_param(), _source.get_nbr_param());
    for (_zone_set.start(); _zone_set.end(); _zone_set.next())
    {
        const int i = int(_zone_set.get_cur_pos());
        if (i < nbr) { _work[i] = _source[i]; }
    }
}

}  // namespace mppi
