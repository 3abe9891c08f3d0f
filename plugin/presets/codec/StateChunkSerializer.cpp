/*
 * Packs the owner's live program, bank and engine settings into one fixed-size big-endian image,
 * and applies such an image back. Writing fills the program slot first, then lays down all chunks
 * inside the owner's bank visit, so the bank's size and data come from the same unchanged bank.
 * Reading parses the whole image before anything is applied, then hands program, bank and settings
 * to the owner one after the other. A failure in one part does not undo the parts already applied.
 */
#include "presets/codec/StateChunkSerializer.h"

#include "presets/codec/StateChunk.h"
#include "presets/codec/StateChunkOwnerInterface.h"
#include "presets/codec/StateChunkPreformated.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/ChunkPluginId.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/hp/HPDspCmdInterface.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "presets/codec/PresetChunk.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Returns the address of the data behind the header, where the caller continues; size counts the
// data alone.
unsigned char* write_header(unsigned char* dst_ptr, const unsigned char* id_ptr, long size)
{
    basic::IffChunk& chunk = *basic::IffChunk::from(dst_ptr);
    chunk.set_id(id_ptr);
    chunk.set_size(size);
    return chunk.get_data();
}

void write_f32(unsigned char* dst_ptr, double val)
{
    basic::write_be_u32(dst_ptr, std::bit_cast<uint32_t>(float(val)));
}

// Nearest integer, halves upward, held to the field.
void write_rounded(unsigned char* dst_ptr, double val)
{
    // 2.5 gives 3 and -2.5 gives -2.
    double r = std::floor(val + 0.5);
    if (!(r >= -32768.0)) { r = -32768.0; }  // NaN included
    r = std::min(r, 32767.0);
    // Goes through int16_t because converting a negative double straight to an unsigned type is
    // undefined; -1 is stored as 0xFFFF.
    basic::write_be_u16(dst_ptr, uint16_t(int16_t(r)));
}

}  // namespace

long StateChunkSerializer::get_object_size() const { return StateChunk::get_max_size(); }

int StateChunkSerializer::write_to_memory(unsigned char* dst_ptr) const
{
    const long max_size = get_object_size();
    // The tail stays zero: a reader walks it as empty chunks of no known id.
    std::memset(dst_ptr, 0, size_t(max_size));

    mppi::ProgramSlot prog;
    prog.set_name(_owner.get_program_name());
    _owner.get_state_program(prog);
    // Taken once the slot is filled, as the size check and the "Sett" header below both need the
    // size of the actual contents.
    const long prog_size = prog.get_object_size();

    int ret = 0;
    _owner.visit_state_bank(
        [&](const mppi::BankManager& bank)
        {
            const long bank_size = bank.get_object_size();
            // 72 is 12 for the whole "PIID" chunk, 3 * 8 for the other headers and 36 for the
            // "Malv" data. Checked before the first header is written, so a refused image stays
            // all zeros.
            if (72 + prog_size + bank_size > max_size)
            {
                ret = ERR_TOO_LARGE;
                return;
            }

            unsigned char* pos_ptr = write_header(dst_ptr, mppi::ChunkPluginId::_id_plugin_id, 4);
            std::memcpy(pos_ptr, PresetChunk::_id_plugin, 4);
            pos_ptr += 4;

            pos_ptr = write_header(pos_ptr, StateChunk::_id_cur_settings, prog_size);
            ret     = prog.write_to_memory(pos_ptr);
            pos_ptr += prog_size;

            pos_ptr = write_header(pos_ptr, StateChunk::_id_cur_bank, bank_size);
            // After a failed program write the bank is skipped, and the first error code is kept.
            if (ret == 0) { ret = bank.write_to_memory(pos_ptr); }
            pos_ptr += bank_size;

            pos_ptr = write_header(pos_ptr, StateChunk::_id_m_state, StateChunk::MALV_SIZE);
            if (ret != 0) { return; }
            const mppi::HPDspMgrInterface& hp = _owner.use_state_hp_mgr();
            auto nat = [&hp](int k) { return hp.use_param_ref(k).get_val_nat(); };
            write_f32(pos_ptr + StateChunk::MALV_POS_SENSIT, nat(StateChunk::HP_SENSIT));
            pos_ptr[StateChunk::MALV_POS_OVRSPL] = uint8_t(int8_t(_owner.get_ovrspl()));
            // -1 is stored as 0xFF and comes back as -1 through the int8_t cast in read_malv.
            pos_ptr[StateChunk::MALV_POS_CHANNEL] =
                uint8_t(int8_t(std::clamp(_owner.get_synth_channel(), -1, 15)));
            write_rounded(pos_ptr + StateChunk::MALV_POS_MIDI_CH, nat(StateChunk::HP_MIDI_CH));
            write_rounded(pos_ptr + StateChunk::MALV_POS_MODE, nat(StateChunk::HP_MODE));
            write_rounded(pos_ptr + StateChunk::MALV_POS_OFFSET, nat(StateChunk::HP_OFFSET));
            write_f32(pos_ptr + StateChunk::MALV_POS_TIME, nat(StateChunk::HP_TIME));
            write_f32(pos_ptr + StateChunk::MALV_POS_VOL, nat(StateChunk::HP_MASTER_VOL));
        });
    return ret;
}

int StateChunkSerializer::read_from_memory(const unsigned char* src_ptr, long len)
{
    // Never beyond what the host holds, nor beyond the largest image.
    const long            bound = std::min(len, get_object_size());
    StateChunkPreformated view;
    const int             ret_parse = view.parse_chunk(basic::IffChunk::from(src_ptr), bound);
    if (ret_parse != 0) { return ret_parse; }

    // A missing "Sett" chunk leaves this at 0 and is therefore no error, unlike a missing "Bank"
    // or "Malv".
    int ret_prog = 0;
    if (view.use_settings_data() != nullptr)
    {
        mppi::ProgramSlot prog;
        ret_prog = prog.read_from_memory(view.use_settings_data(), view.get_settings_len());
        if (ret_prog == 0)
        {
            _owner.set_program_name(prog.get_name());
            _owner.apply_state_program(prog);
        }
        else
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                                 "Can't read the current program of the state image: %1%",
                                 ret_prog);
        }
    }

    int ret = -1;
    if (view.use_bank_data() != nullptr)
    {
        mppi::BankManager bank;
        ret = bank.read_from_memory(view.use_bank_data(), view.get_bank_len());
        if (ret == 0)
        {
            // A stored bank of 20 programs is reduced to 12 before the owner sees it.
            if (bank.get_nbr_prog() > StateChunk::MAX_NBR_PROG)
            {
                bank.set_nbr_prog(StateChunk::MAX_NBR_PROG);
            }
            _owner.apply_state_bank(bank);
        }
    }

    // A settings chunk too short for its fields is no settings chunk.
    if (view.use_malvarin_state() == nullptr || view.get_malvarin_len() < StateChunk::MALV_SIZE)
    {
        // By now the program and bank may be applied already; -1 also replaces whatever code the
        // bank reader gave.
        return (ret_prog != 0) ? ret_prog : -1;
    }
    // The settings are applied even when the program or bank could not be read; the program's code
    // is then reported first.
    read_malv(view.use_malvarin_state());

    return (ret_prog != 0) ? ret_prog : ret;
}

void StateChunkSerializer::read_malv(const unsigned char* data_ptr)
{
    mppi::HPDspMgrInterface& hp  = _owner.use_state_hp_mgr();
    mppi::HPDspCmdInterface& cmd = _owner.use_state_hp_cmd();

    auto apply = [&](int k, double val_nat)
    {
        mppi::NormalizedParamInterface& param = hp.use_param_ref(k);
        // A value that is not finite becomes NAN here, fails the next test and selects the
        // default.
        const float norm = std::isfinite(val_nat) ? param.normalize_val(val_nat) : NAN;
        const float val =
            std::isfinite(norm) ? std::clamp(norm, 0.f, 1.f) : param.get_default_val();
        // Must come before the natural value is set below, because it sets the parameter from the
        // normalized one. That refinement is skipped when val differs from norm: a norm of 1.2 was
        // clamped to 1, and NAN equals nothing.
        cmd.set_param(k, val);
        // The stored natural value itself where it is in range, so a saved state is written
        // again to the same bytes.
        if (val == norm && param.get_val_nat() != val_nat) { param.set_val_nat(val_nat); }
    };
    auto rounded = [data_ptr](long pos)
    { return double(int16_t(basic::read_be_u16(data_ptr + pos))); };
    auto f32 = [data_ptr](long pos)
    { return double(std::bit_cast<float>(basic::read_be_u32(data_ptr + pos))); };

    apply(StateChunk::HP_MIDI_CH, rounded(StateChunk::MALV_POS_MIDI_CH));
    apply(StateChunk::HP_MODE, rounded(StateChunk::MALV_POS_MODE));
    apply(StateChunk::HP_SENSIT, f32(StateChunk::MALV_POS_SENSIT));
    apply(StateChunk::HP_OFFSET, rounded(StateChunk::MALV_POS_OFFSET));
    apply(StateChunk::HP_TIME, f32(StateChunk::MALV_POS_TIME));
    apply(StateChunk::HP_MASTER_VOL, f32(StateChunk::MALV_POS_VOL));

    const int chn = int8_t(data_ptr[StateChunk::MALV_POS_CHANNEL]);
    _owner.set_synth_channel(std::clamp(chn, -1, 15));

    const int ovrspl = int8_t(data_ptr[StateChunk::MALV_POS_OVRSPL]);
    // 0 and below give 1, 1 and 2 pass, 3 and above give 2.
    _owner.set_ovrspl((ovrspl <= 0) ? 1 : (ovrspl >= 3) ? 2 : ovrspl);
}
