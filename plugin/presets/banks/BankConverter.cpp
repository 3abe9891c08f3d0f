/*
 * Judges a bank by its program count, then by parsing the extra bytes of program 0 alone.
 */
#include "presets/banks/BankConverter.h"

#include "presets/codec/PresetChunkPreformated.h"

#include "basic/IffChunk.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"

bool BankConverter::convert_bank(mppi::BankManager& bank)
{
    // Tested before bank[0] is touched, so an empty bank is refused without being indexed.
    if (bank.get_nbr_prog() != NBR_PROG) { return false; }
    return convert_prog(bank[0]);
}

bool BankConverter::convert_prog(mppi::ProgramSlot& prog)
{
    PresetChunkPreformated view;
    return view.parse_chunk(basic::IffChunk::from(prog.use_extra_byte_buf()),
                            prog.get_extra_byte_size()) == 0;
}
