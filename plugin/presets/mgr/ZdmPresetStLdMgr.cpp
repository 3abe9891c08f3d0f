/*
 * Moves programs between the editor bank, the DSP part's current program and the caller, with a
 * filter that chooses which groups cross over. Partial transfers go through the codec's merge,
 * while an unfiltered single program is copied whole. What is handed out gets the author stamp
 * last, so a merge cannot overwrite it. Stores change the editor bank first and then send it to
 * the host.
 */
#include "presets/mgr/ZdmPresetStLdMgr.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <algorithm>

void ZdmPresetStLdMgr::load_part(int n, mppi::ProgramSlot& prog, long filter)
{
    // A refused place leaves prog as it was, without a stamp.
    if (!is_place(n)) { return; }
    const mppi::ProgramSlot& src = use_bank_man()[n];
    if (filter == 0) { prog = src; }
    else { _codec.merge_program_slot(prog, src, filter); }
    stamp(prog);
}

void ZdmPresetStLdMgr::load_part(mppi::BankManager& dst, long filter)
{
    const mppi::BankManager& bank = use_bank_man();
    const int                nbr  = nbr_common(dst);
    for (int i = 0; i < nbr; ++i)
    {
        _codec.merge_program_slot(dst[i], bank[i], filter);
        stamp(dst[i]);
    }
}

void ZdmPresetStLdMgr::store_part(int n, const mppi::ProgramSlot& prog, long filter,
                                  bool force_flag)
{
    if (!is_place(n)) { return; }
    mppi::BankManager& bank = use_bank_man();
    _codec.merge_program_slot(bank[n], prog, filter);
    // Runs after the merge, so the consistency pass works from the slot's merged content.
    if (force_flag) { force_bank_consistancy(bank, bank[n]); }
    send_bank_to_host();
}

void ZdmPresetStLdMgr::store_part(const mppi::BankManager& src, long filter)
{
    mppi::BankManager& bank = use_bank_man();
    const int          nbr  = nbr_common(src);
    // With no program in common nothing changes, so the host is not sent a bank.
    if (nbr < 1) { return; }
    for (int i = 0; i < nbr; ++i) { _codec.merge_program_slot(bank[i], src[i], filter); }
    send_bank_to_host();
}

void ZdmPresetStLdMgr::get_cur_program_part(mppi::ProgramSlot& prog, long filter)
{
    if (filter == 0) { read_cur_program(prog); }
    else
    {
        // Read into a temporary, because reading straight into prog would lose the groups the
        // filter keeps.
        mppi::ProgramSlot cur;
        read_cur_program(cur);
        _codec.merge_program_slot(prog, cur, filter);
    }
    stamp(prog);
}

void ZdmPresetStLdMgr::set_cur_program(const mppi::ProgramSlot& prog, long filter)
{
    if (filter == 0)
    {
        mppi::PresetStLdMgr::do_set_cur_program(prog);
        return;
    }
    // The merge starts from the DSP part's present program, so the filtered groups are set back to
    // their current values.
    mppi::ProgramSlot cur;
    read_cur_program(cur);
    _codec.merge_program_slot(cur, prog, filter);
    mppi::PresetStLdMgr::do_set_cur_program(cur);
}

void ZdmPresetStLdMgr::do_load(mppi::BankManager& dst)
{
    const mppi::BankManager& bank = use_bank_man();
    const int                nbr  = nbr_common(dst);
    for (int i = 0; i < nbr; ++i)
    {
        dst[i] = bank[i];
        stamp(dst[i]);
    }
}

void ZdmPresetStLdMgr::do_load(int n, mppi::ProgramSlot& prog) { load_part(n, prog, 0); }

void ZdmPresetStLdMgr::do_get_cur_program(mppi::ProgramSlot& prog)
{
    get_cur_program_part(prog, 0);
}

void ZdmPresetStLdMgr::stamp(mppi::ProgramSlot& prog) noexcept
{
    // The length counts the terminator: a 3-character author passes 4.
    _codec.set_author_name(prog, _author.c_str(), long(_author.size()) + 1);
}

void ZdmPresetStLdMgr::read_cur_program(mppi::ProgramSlot& prog)
{
    mppi::DspInterface& dsp = use_dsp();
    prog.set_name(dsp.get_program_name());
    dsp.get_program(prog);
}

int ZdmPresetStLdMgr::nbr_common(const mppi::BankManager& other) const noexcept
{
    // With 12 programs here and 8 in the other bank, only places 0 to 7 are visited.
    return std::min(use_bank_man().get_nbr_prog(), other.get_nbr_prog());
}
