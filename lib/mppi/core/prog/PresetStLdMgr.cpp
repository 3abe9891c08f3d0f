/*
 * Applies edits to the bank the editor holds and passes the whole bank to the host after each
 * stored change, while the current program is exchanged directly with the DSP part. The header's
 * public calls land in the virtual methods here, so a derived class can replace the work behind
 * them.
 */
#include "mppi/core/prog/PresetStLdMgr.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mppi
{

void PresetStLdMgr::set_preset_name(int n, const char* name_0)
{
    // A bad place returns before anything is sent to the host.
    if (!is_place(n)) { return; }
    (*_bank_ptr)[n].set_name(name_0 == nullptr ? "" : name_0);
    send_bank_to_host();
}

bool PresetStLdMgr::is_place(int n) const noexcept
{
    return n >= 0 && n < _bank_ptr->get_nbr_prog();
}

void PresetStLdMgr::send_bank_to_host() { _host_ptr->update_dsp_bank(*_bank_ptr); }

void PresetStLdMgr::do_store(const BankManager& src)
{
    BankManager& bank = *_bank_ptr;
    // With 128 programs here and 100 in the source, the first 100 are replaced and the last 28
    // stay as they were.
    const int    nbr  = std::min(bank.get_nbr_prog(), src.get_nbr_prog());
    for (int i = 0; i < nbr; ++i) { bank[i] = src[i]; }
    send_bank_to_host();
}

void PresetStLdMgr::do_store(int n, const ProgramSlot& prog, bool force_flag)
{
    if (!is_place(n)) { return; }
    (*_bank_ptr)[n] = prog;
    if (force_flag) { do_force_bank_consistancy(*_bank_ptr, prog); }
    send_bank_to_host();
}

void PresetStLdMgr::do_load(int n, ProgramSlot& prog)
{
    // A bad place leaves prog unchanged and gives the caller no sign of it.
    if (is_place(n)) { prog = (*_bank_ptr)[n]; }
}

void PresetStLdMgr::do_load(BankManager& dst)
{
    const BankManager& bank = *_bank_ptr;
    const int          nbr  = std::min(bank.get_nbr_prog(), dst.get_nbr_prog());
    for (int i = 0; i < nbr; ++i) { dst[i] = bank[i]; }
}

void PresetStLdMgr::do_set_cur_program(const ProgramSlot& prog)
{
    // Name and values go over in two calls, name first; do_get_cur_program fetches them in the
    // same order.
    _dsp_ptr->set_program_name(std::string(prog.get_name()));
    _dsp_ptr->set_program(prog);
}

void PresetStLdMgr::do_get_cur_program(ProgramSlot& prog)
{
    prog.set_name(_dsp_ptr->get_program_name());
    _dsp_ptr->get_program(prog);
}

void PresetStLdMgr::do_force_bank_consistancy(BankManager& bank, const ProgramSlot& ref)
{
    // A copy: ref may be one of the bank's own programs, which the loop resizes.
    const std::vector<unsigned char> extra(ref.use_extra_byte_buf(),
                                           ref.use_extra_byte_buf() + ref.get_extra_byte_size());
    const long                       size = long(extra.size());
    for (int i = 0; i < bank.get_nbr_prog(); ++i)
    {
        ProgramSlot& prog = bank[i];
        if (prog.get_extra_byte_size() != size) { prog.set_extra_byte_size(size); }
        // With size 0 the resize has already emptied the program, so nothing is left to copy.
        if (size != 0) { std::copy(extra.begin(), extra.end(), prog.use_extra_byte_buf()); }
    }
}

}  // namespace mppi
