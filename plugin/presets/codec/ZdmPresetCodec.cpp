/*
 * Translates between a program slot, which holds parameter values and a chunk block in its extra
 * bytes, and a decoded preset, group by group under an exclusion filter. Decoding first parses the
 * block into the shared _view, which the ps_to_zdm readers then use, so the slot must not change
 * in between. Encoding writes the complete fixed layout. The filtered operations assemble their
 * result in the shared _work before encoding it, so calls on one codec object must not overlap.
 */
#include "presets/codec/ZdmPresetCodec.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"
#include "basic/fnc.h"
#include "mppi/core/iface/ChunkPluginId.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "presets/codec/PresetChunk.h"
#include "presets/codec/PresetFltFlag.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Parameter ids that one filter bit covers: up to two ranges, each with its start included and its
// end left out. A range of 0, 0 is empty, so loops over it do nothing. The voice filter, for
// example, takes 233 to 261 and 390 to 403.
struct ParamGroup
{
    long flag;
    int  start_1;
    int  end_1;
    int  start_2;
    int  end_2;
};

// In the order the groups are copied. Together they cover ids 0 to 1215 once each.
constexpr ParamGroup param_group_arr[] = {
    {PresetFltFlag_SPL_OSC, 1, 233, 0, 0},      {PresetFltFlag_VOICE_FILTER, 233, 262, 390, 404},
    {PresetFltFlag_SPREAD, 362, 390, 0, 0},     {PresetFltFlag_SUB_OSC, 262, 319, 0, 0},
    {PresetFltFlag_NOISE, 319, 362, 0, 0},      {PresetFltFlag_MIX, 406, 630, 0, 0},
    {PresetFltFlag_BANDS, 632, 649, 652, 1216}, {PresetFltFlag_PORTAMENTO, 404, 406, 0, 0},
    {PresetFltFlag_ROUTING, 649, 652, 0, 0},    {PresetFltFlag_MASTER, 630, 632, 0, 0},
    {PresetFltFlag_TEMPO, 0, 1, 0, 0},
};

constexpr long FILTER_MASK = 0xFFFF;
constexpr int  NBR_PARAM   = PresetChunk::NBR_PARAM;

// Null for flags that own no parameters, such as the polyphony or sample flags; the copy methods
// take that as nothing to copy.
const ParamGroup* find_param_group(long flag) noexcept
{
    for (const ParamGroup& group : param_group_arr)
    {
        if (group.flag == flag) { return &group; }
    }
    return nullptr;
}

bool is_excluded(long filter, long flag) noexcept { return (filter & flag) != 0; }

int32_t read_i32(const unsigned char* src_ptr) noexcept
{
    return int32_t(basic::read_be_u32(src_ptr));
}

float read_float(const unsigned char* src_ptr) noexcept
{
    return std::bit_cast<float>(basic::read_be_u32(src_ptr));
}

void write_i32(unsigned char* dst_ptr, long val) noexcept
{
    basic::write_be_u32(dst_ptr, uint32_t(val));
}

void write_float(unsigned char* dst_ptr, float val) noexcept
{
    basic::write_be_u32(dst_ptr, std::bit_cast<uint32_t>(val));
}

// Entries a chunk really holds: never more than stored, than the capacity, or than its data.
int count_entries(const unsigned char* data_ptr, long data_len, long entry_size) noexcept
{
    // The caller must have checked that data_len is at least 4, for the count itself. With 30
    // bytes and 8-byte entries there is room for 26 / 8 = 3, so a stored 10 gives 3; a negative
    // count gives 0.
    const long stored = read_i32(data_ptr);
    const long room   = (data_len - 4) / entry_size;
    return int(std::clamp(std::min({stored, long(NBR_PARAM), room}), 0L, long(NBR_PARAM)));
}

int clamp_count(long nbr) noexcept { return int(std::clamp(nbr, 0L, long(NBR_PARAM))); }

// Text of at most max_len bytes that may lack its terminator, into a buffer of size bytes.
void copy_bounded_text(char* dst_0, long size, const unsigned char* src_ptr, long max_len) noexcept
{
    // Two bounds meet here: the bytes readable at the source, and the buffer less one for the
    // terminator. A 1024-byte name without a terminator yields 1023 characters in a buffer of
    // 1024; max_len 0 yields an empty text.
    const long lim = std::min(max_len, size - 1);
    long       pos = 0;
    while (pos < lim && src_ptr[pos] != 0)
    {
        dst_0[pos] = char(src_ptr[pos]);
        ++pos;
    }
    dst_0[pos] = '\0';
}

// Up to the terminator, at most size - 1 characters; the field's last byte is always zero.
// Bytes behind the terminator keep what they held.
void write_text_field(unsigned char* dst_ptr, long size, const char* txt_0) noexcept
{
    long pos = 0;
    while (pos < size - 1 && txt_0[pos] != '\0')
    {
        dst_ptr[pos] = static_cast<unsigned char>(txt_0[pos]);
        ++pos;
    }
    // "abc" in a 64-byte field zeroes bytes 3 and 63; with a text of 63 characters or more both
    // writes hit byte 63.
    dst_ptr[pos]      = 0;
    dst_ptr[size - 1] = 0;
}

void write_chunk_header(unsigned char* dst_ptr, const unsigned char* id_ptr, long size) noexcept
{
    ZdmPresetCodec::set_chunk_id(dst_ptr, id_ptr);
    basic::IffChunk::from(dst_ptr)->set_size(size);
}

uint16_t encode_phase(double phase) noexcept
{
    // floor(phase * 65536) kept in 16 bits; reducing to [0, 1) first gives the same code and
    // keeps the conversion defined for any value.
    if (!std::isfinite(phase)) { return 0; }
    const double frac = phase - std::floor(phase);
    // 0.25 gives 16384 and -0.25 gives 49152. A tiny negative phase can round frac up to exactly
    // 1, hence 65536, which the mask turns back into 0.
    return uint16_t(uint32_t(std::floor(frac * 65536.0)) & 0xFFFFu);
}

}  // namespace

void ZdmPresetCodec::program_slot_to_zdm_preset(const mppi::ProgramSlot& slot, ZdmPreset& preset)
{
    program_slot_to_zdm_preset(slot, preset, PresetFltFlag_NONE);
}

void ZdmPresetCodec::program_slot_to_zdm_preset(const mppi::ProgramSlot& slot, ZdmPreset& preset,
                                                long filter)
{
    // Refreshes _view for this slot, which the chunk readers below depend on. The parameter values
    // lie outside the chunk block and are copied whatever the parser says.
    const int ret = parse_slot(slot);
    for (const ParamGroup& group : param_group_arr)
    {
        if (!is_excluded(filter, group.flag)) { ps_to_zdm_param_copy(slot, preset, group.flag); }
    }
    // The view is empty after this code. After the other error codes it may still hold recorded
    // chunks, and those are used. A group whose chunk is absent leaves the preset as it was.
    if (ret == PresetChunkPreformated::ERR_OUT_OF_BLOCK) { return; }
    if (!is_excluded(filter, PresetFltFlag_POLYPHONY)) { ps_to_zdm_poly(preset); }
    if (!is_excluded(filter, PresetFltFlag_MALV_MIDI)) { ps_to_zdm_midi(preset); }
    if (!is_excluded(filter, PresetFltFlag_SAMPLES)) { ps_to_zdm_spl(preset); }
    if (!is_excluded(filter, PresetFltFlag_AUTHOR)) { ps_to_zdm_info(preset); }
    if (!is_excluded(filter, PresetFltFlag_LFO_PHASE)) { ps_to_zdm_phase(preset); }
}

void ZdmPresetCodec::zdm_preset_to_program_slot(const ZdmPreset& preset, mppi::ProgramSlot& slot)
{
    if (slot.get_nbr_param() != NBR_PARAM) { slot.set_nbr_param(NBR_PARAM); }
    // A shorter preset leaves the slot's values past its end untouched.
    const int nbr_src = std::min(preset.get_nbr_param(), NBR_PARAM);
    for (int index = 0; index < nbr_src; ++index) { slot[index] = preset.get_param(index); }

    if (slot.get_extra_byte_size() != PresetChunk::MAX_SIZE)
    {
        slot.set_extra_byte_size(PresetChunk::MAX_SIZE);
    }
    // Fetched after the resize, which may replace the buffer.
    unsigned char* const buf_ptr = slot.use_extra_byte_buf();

    write_chunk_header(buf_ptr + PresetChunk::POS_PIID, mppi::ChunkPluginId::_id_plugin_id, 4);
    set_chunk_id(buf_ptr + PresetChunk::POS_PIID + 8, PresetChunk::_id_plugin);

    write_chunk_header(buf_ptr + PresetChunk::POS_SPLS, PresetChunk::_id_sample_set,
                       2 * PresetChunk::SPL_SLOT_SIZE);
    for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
    {
        // Data starts 8 bytes behind the chunk position, so the two slots lie at 20 and at 20 +
        // 1028 = 1048.
        unsigned char* const slot_ptr =
            buf_ptr + PresetChunk::POS_SPLS + 8 + k * PresetChunk::SPL_SLOT_SIZE;
        const ZdmPresetSampleSet& spl_set = preset.get_spl_set(k);
        // An inactive set clears only the id and the first name byte, 5 bytes in all;
        // ps_to_zdm_spl takes that zero name byte as the mark of an empty slot.
        if (spl_set.is_active())
        {
            write_i32(slot_ptr, spl_set.get_id());
            write_text_field(slot_ptr + 4, PresetChunk::SPL_NAME_SIZE, spl_set.use_name());
        }
        else { std::memset(slot_ptr, 0, 5); }
    }

    unsigned char* const misc_ptr = buf_ptr + PresetChunk::POS_MISC;
    write_chunk_header(misc_ptr, PresetChunk::_id_misc, PresetChunk::MISC_DATA_SIZE);
    const mppi::PresetDescMalv& malv = preset.get_malv_desc();
    // Offsets here count from the chunk's header, so 8, 12, 16 and 20 are the data offsets 0, 4, 8
    // and 12 that ps_to_zdm_poly and ps_to_zdm_midi read.
    write_i32(misc_ptr + 8, preset.get_polyphony());
    write_i32(misc_ptr + 12, malv.get_malvarin_preset());
    write_float(misc_ptr + 16, malv.get_malvarin_morph_time());
    write_float(misc_ptr + 20, malv.get_malvarin_sensitivity());

    unsigned char* const mmst_ptr = buf_ptr + PresetChunk::POS_MMST;
    write_chunk_header(mmst_ptr, PresetChunk::_id_midi_mod_set,
                       4 + NBR_PARAM * PresetChunk::MIDI_MOD_SIZE);
    // The chunk size above is the full capacity whatever the count, which keeps later chunks at
    // their fixed offsets; the stored count tells readers how many entries are meaningful.
    const int nbr_mod = clamp_count(preset.get_nbr_midi_mod());
    write_i32(mmst_ptr + 8, nbr_mod);
    for (int index = 0; index < nbr_mod; ++index)
    {
        unsigned char* const entry_ptr     = mmst_ptr + 12 + index * PresetChunk::MIDI_MOD_SIZE;
        const mppi::PresetDescMidiMod& mod = preset.get_midi_mod(index);
        basic::write_be_u16(entry_ptr, uint16_t(mod.get_param()));
        entry_ptr[2] = uint8_t(mod.get_src());
        entry_ptr[3] = uint8_t(mod.get_curve());
        write_float(entry_ptr + 4, float(mod.get_lvl()));
    }

    unsigned char* const lpst_ptr = buf_ptr + PresetChunk::POS_LPST;
    write_chunk_header(lpst_ptr, PresetChunk::_id_lfo_phase_set,
                       4 + NBR_PARAM * PresetChunk::LFO_PHASE_SIZE);
    const int nbr_lfo = clamp_count(preset.get_nbr_lfo());
    write_i32(lpst_ptr + 8, nbr_lfo);
    for (int index = 0; index < nbr_lfo; ++index)
    {
        unsigned char* const entry_ptr = lpst_ptr + 12 + index * PresetChunk::LFO_PHASE_SIZE;
        // The index is stored with each phase because the reader places entries by it and not by
        // their order.
        basic::write_be_u16(entry_ptr, uint16_t(index));
        basic::write_be_u16(entry_ptr + 2, encode_phase(preset.get_lfo_phase(index)));
    }

    unsigned char* const autn_ptr = buf_ptr + PresetChunk::POS_AUTN;
    write_chunk_header(autn_ptr, PresetChunk::_id_author_name, PresetChunk::AUTH_NAME_SIZE);
    char auth_name_0[PresetChunk::AUTH_NAME_SIZE];
    preset.get_auth_name(auth_name_0, PresetChunk::AUTH_NAME_SIZE);
    write_text_field(autn_ptr + 8, PresetChunk::AUTH_NAME_SIZE, auth_name_0);
}

void ZdmPresetCodec::zdm_preset_to_program_slot(const ZdmPreset& preset, mppi::ProgramSlot& slot,
                                                long filter)
{
    // Set bits are the groups the slot keeps. With filter 0x4000, the complement 0xBFFF lets only
    // the author be decoded from the slot; the copy from preset then fills in the other groups,
    // and the last call writes the complete program back.
    const long keep = filter & FILTER_MASK;
    program_slot_to_zdm_preset(slot, _work, ~keep & FILTER_MASK);
    zdm_to_zdm(preset, _work, keep);
    zdm_preset_to_program_slot(_work, slot);
}

void ZdmPresetCodec::zdm_to_zdm(const ZdmPreset& src, ZdmPreset& dst, long filter) noexcept
{
    if (&src == &dst) { return; }
    for (const ParamGroup& group : param_group_arr)
    {
        if (!is_excluded(filter, group.flag)) { zdm_to_zdm_param_copy(src, dst, group.flag); }
    }
    if (!is_excluded(filter, PresetFltFlag_POLYPHONY)) { zdm_to_zdm_poly(src, dst); }
    if (!is_excluded(filter, PresetFltFlag_MALV_MIDI)) { zdm_to_zdm_midi(src, dst); }
    if (!is_excluded(filter, PresetFltFlag_SAMPLES)) { zdm_to_zdm_spl(src, dst); }
    if (!is_excluded(filter, PresetFltFlag_AUTHOR)) { zdm_to_zdm_info(src, dst); }
    if (!is_excluded(filter, PresetFltFlag_LFO_PHASE)) { zdm_to_zdm_phase(src, dst); }
}

void ZdmPresetCodec::merge_program_slot(mppi::ProgramSlot& dst, const mppi::ProgramSlot& src,
                                        long filter)
{
    const long keep = filter & FILTER_MASK;
    // src supplies the groups whose bit is clear and dst those whose bit is set, so no group is
    // decoded from both sides. dst is written only in the last step, once both slots have been
    // read.
    program_slot_to_zdm_preset(src, _work, keep);
    program_slot_to_zdm_preset(dst, _work, ~keep & FILTER_MASK);
    zdm_to_zdm(_work, _work, keep);
    zdm_preset_to_program_slot(_work, dst);
}

void ZdmPresetCodec::set_author_name(mppi::ProgramSlot& slot, const char* name_0, long len) noexcept
{
    if (parse_slot(slot) == PresetChunkPreformated::ERR_OUT_OF_BLOCK) { return; }
    const unsigned char* const data_ptr = _view.use_author_name();
    // The name is only replaced in place: without an "AUTN" chunk nothing is added to the block.
    if (data_ptr == nullptr) { return; }
    // The short chunk of a damaged block bounds the write as well.
    const long size = std::min({len, PresetChunk::AUTH_NAME_SIZE, _view.get_author_name_len()});
    if (size < 1) { return; }
    // The view hands out a const pointer, so the same place is reached again through the slot's
    // writable buffer.
    const long offset = long(data_ptr - slot.use_extra_byte_buf());
    basic::strncpy_0(reinterpret_cast<char*>(slot.use_extra_byte_buf() + offset),
                     (name_0 != nullptr) ? name_0 : "", size);
}

void ZdmPresetCodec::get_param_range(long flag, int& start_1, int& end_1, int& start_2,
                                     int& end_2) noexcept
{
    const ParamGroup* group_ptr = find_param_group(flag);
    start_1                     = (group_ptr != nullptr) ? group_ptr->start_1 : 0;
    end_1                       = (group_ptr != nullptr) ? group_ptr->end_1 : 0;
    start_2                     = (group_ptr != nullptr) ? group_ptr->start_2 : 0;
    end_2                       = (group_ptr != nullptr) ? group_ptr->end_2 : 0;
}

void ZdmPresetCodec::set_chunk_id(unsigned char* dst_ptr, const unsigned char* id_ptr) noexcept
{
    std::memcpy(dst_ptr, id_ptr, 4);
}

void ZdmPresetCodec::ps_to_zdm_param_copy(const mppi::ProgramSlot& slot, ZdmPreset& preset,
                                          long flag) const noexcept
{
    const ParamGroup* group_ptr = find_param_group(flag);
    if (group_ptr == nullptr) { return; }
    // A short program keeps the preset's values past its end.
    const int lim = std::min(slot.get_nbr_param(), preset.get_nbr_param());
    for (int index = group_ptr->start_1; index < std::min(group_ptr->end_1, lim); ++index)
    {
        preset.set_param(index, slot[index]);
    }
    for (int index = group_ptr->start_2; index < std::min(group_ptr->end_2, lim); ++index)
    {
        preset.set_param(index, slot[index]);
    }
}

void ZdmPresetCodec::ps_to_zdm_poly(ZdmPreset& preset) const noexcept
{
    const unsigned char* const misc_ptr = _view.use_misc();
    // Only the first field is needed here, so a "MISC" chunk of just 4 bytes still gives its
    // polyphony.
    if (misc_ptr != nullptr && _view.get_misc_len() >= 4)
    {
        preset.set_polyphony(read_i32(misc_ptr));
    }
}

void ZdmPresetCodec::ps_to_zdm_midi(ZdmPreset& preset) const noexcept
{
    const unsigned char* const misc_ptr = _view.use_misc();
    if (misc_ptr != nullptr)
    {
        const long            misc_len = _view.get_misc_len();
        mppi::PresetDescMalv& malv     = preset.get_malv_desc();
        // Each field has its own length test, so a 12-byte chunk sets preset and morph time and
        // leaves the sensitivity alone. The first 4 bytes are the polyphony, which another filter
        // bit governs.
        if (misc_len >= 8) { malv.set_malvarin_preset(read_i32(misc_ptr + 4)); }
        if (misc_len >= 12) { malv.set_malvarin_morph_time(read_float(misc_ptr + 8)); }
        if (misc_len >= 16) { malv.set_malvarin_sensitivity(read_float(misc_ptr + 12)); }
    }

    const unsigned char* const mmst_ptr = _view.use_midi_mod_set();
    if (mmst_ptr == nullptr || _view.get_midi_mod_set_len() < 4) { return; }
    const int nbr =
        count_entries(mmst_ptr, _view.get_midi_mod_set_len(), PresetChunk::MIDI_MOD_SIZE);
    preset.set_nbr_midi_mod(nbr);
    for (int index = 0; index < nbr; ++index)
    {
        const unsigned char* const entry_ptr = mmst_ptr + 4 + index * PresetChunk::MIDI_MOD_SIZE;
        mppi::PresetDescMidiMod&   mod       = preset.get_midi_mod(index);
        // The signed casts restore negative values: 0xFFFF reads as -1, not 65535.
        mod.set_param(int16_t(basic::read_be_u16(entry_ptr)));
        mod.set_src(int8_t(entry_ptr[2]));
        mod.set_curve(int8_t(entry_ptr[3]));
        mod.set_lvl(double(read_float(entry_ptr + 4)));
    }
}

void ZdmPresetCodec::ps_to_zdm_spl(ZdmPreset& preset) const noexcept
{
    const unsigned char* const spls_ptr = _view.use_sample_set();
    if (spls_ptr == nullptr) { return; }
    const long spls_len = _view.get_sample_set_len();
    for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
    {
        ZdmPresetSampleSet&        spl_set  = preset.get_spl_set(k);
        const long                 pos      = k * PresetChunk::SPL_SLOT_SIZE;
        const unsigned char* const slot_ptr = spls_ptr + pos;
        // A slot the chunk does not reach up to its first name byte reads as empty.
        if (pos + 4 >= spls_len || slot_ptr[4] == 0)
        {
            // In a chunk of just one slot, 1028 bytes, the second has pos 1028, and 1032 >= 1028
            // brings it here. That length test must stand first, as it keeps slot_ptr[4] from
            // being read behind the chunk.
            spl_set.set_activity(false);
            continue;
        }
        char name_0[PresetChunk::SPL_NAME_SIZE];
        // For the first slot the bytes left, 2056 - 4 = 2052 in a full chunk, also cover the
        // second slot; the buffer size is what stops the copy at 1023 characters.
        copy_bounded_text(name_0, PresetChunk::SPL_NAME_SIZE, slot_ptr + 4, spls_len - pos - 4);
        spl_set.set_id(read_i32(slot_ptr));
        spl_set.set_name(name_0);
        spl_set.set_activity(true);
    }
}

void ZdmPresetCodec::ps_to_zdm_info(ZdmPreset& preset) const noexcept
{
    const unsigned char* const autn_ptr = _view.use_author_name();
    if (autn_ptr == nullptr) { return; }
    char name_0[mppi::PresetDesc::AUTH_NAME_SIZE];
    copy_bounded_text(name_0, mppi::PresetDesc::AUTH_NAME_SIZE, autn_ptr,
                      _view.get_author_name_len());
    preset.set_auth_name(name_0);
}

void ZdmPresetCodec::ps_to_zdm_phase(ZdmPreset& preset) const noexcept
{
    const unsigned char* const lpst_ptr = _view.use_lfo_phase_set();
    if (lpst_ptr == nullptr || _view.get_lfo_phase_set_len() < 4) { return; }
    const int nbr =
        count_entries(lpst_ptr, _view.get_lfo_phase_set_len(), PresetChunk::LFO_PHASE_SIZE);
    preset.set_nbr_lfo(nbr);
    const int nbr_lfo = std::min(preset.get_nbr_param(), NBR_PARAM);
    for (int index = 0; index < nbr; ++index)
    {
        const unsigned char* const entry_ptr = lpst_ptr + 4 + index * PresetChunk::LFO_PHASE_SIZE;
        const int                  lfo       = int16_t(basic::read_be_u16(entry_ptr));
        // An index out of range drops that entry alone; the ones behind it are still read.
        if (lfo < 0 || lfo >= nbr_lfo) { continue; }
        // 16384 gives 0.25 and the largest code, 65535, stays just under 1. The division by a
        // power of two is exact in float, so encode_phase gives back the same code.
        const float phase = float(basic::read_be_u16(entry_ptr + 2)) / 65536.f;
        preset.set_lfo_phase(lfo, double(phase));
    }
}

void ZdmPresetCodec::zdm_to_zdm_param_copy(const ZdmPreset& src, ZdmPreset& dst, long flag) noexcept
{
    const ParamGroup* group_ptr = find_param_group(flag);
    if (group_ptr == nullptr) { return; }
    const int lim = std::min(src.get_nbr_param(), dst.get_nbr_param());
    for (int index = group_ptr->start_1; index < std::min(group_ptr->end_1, lim); ++index)
    {
        dst.set_param(index, src.get_param(index));
    }
    for (int index = group_ptr->start_2; index < std::min(group_ptr->end_2, lim); ++index)
    {
        dst.set_param(index, src.get_param(index));
    }
}

void ZdmPresetCodec::zdm_to_zdm_poly(const ZdmPreset& src, ZdmPreset& dst) noexcept
{
    dst.set_polyphony(src.get_polyphony());
}

void ZdmPresetCodec::zdm_to_zdm_midi(const ZdmPreset& src, ZdmPreset& dst) noexcept
{
    if (&src == &dst) { return; }
    dst.get_malv_desc() = src.get_malv_desc();
    const int nbr       = clamp_count(src.get_nbr_midi_mod());
    dst.set_nbr_midi_mod(nbr);
    for (int index = 0; index < nbr; ++index) { dst.get_midi_mod(index) = src.get_midi_mod(index); }
}

void ZdmPresetCodec::zdm_to_zdm_spl(const ZdmPreset& src, ZdmPreset& dst) noexcept
{
    for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k) { dst.set_spl_set(k, src.get_spl_set(k)); }
}

void ZdmPresetCodec::zdm_to_zdm_info(const ZdmPreset& src, ZdmPreset& dst) noexcept
{
    // Onto itself it must not cut a longer name to the stored size.
    if (&src == &dst) { return; }
    char name_0[PresetChunk::AUTH_NAME_SIZE];
    // The buffer has the stored field's size, so dst receives no more of the name than the encoder
    // would write.
    src.get_auth_name(name_0, PresetChunk::AUTH_NAME_SIZE);
    dst.set_auth_name(name_0);
}

void ZdmPresetCodec::zdm_to_zdm_phase(const ZdmPreset& src, ZdmPreset& dst) noexcept
{
    if (&src == &dst) { return; }
    const int nbr = clamp_count(src.get_nbr_lfo());
    dst.set_nbr_lfo(nbr);
    // Phases are passed on as they are; rounding to 16 bits happens only in encoding.
    for (int index = 0; index < nbr; ++index)
    {
        dst.set_lfo_phase(index, src.get_lfo_phase(index));
    }
}

int ZdmPresetCodec::parse_slot(const mppi::ProgramSlot& slot) noexcept
{
    // _view then points into this slot's extra bytes, so it holds until the next parse or until
    // those bytes are resized or changed.
    return _view.parse_chunk(basic::IffChunk::from(slot.use_extra_byte_buf()),
                             slot.get_extra_byte_size());
}
