// A program's chunk data comes from bank files and host state: parsing, decoding, merging and
// stamping an author, and what a morph reads of its target's samples and modulations, must stay
// inside the block whatever its chunks say.
#include "basic/IffChunk.h"
#include "engine/malv/MorphLevelMatch.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "presets/codec/PresetChunkPreformated.h"
#include "presets/codec/ZdmPresetCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes one input along three paths: the chunk view, whose five blocks are read to their ends; a
// program slot that is decoded, merged and stamped; and the morph's own reader on the raw bytes.
// Values read go into a volatile sum, so the reads can't be dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536) { return 0; }
    PresetChunkPreformated view;
    view.parse_chunk(basic::IffChunk::from(data), long(size));
    const unsigned char* const ptr_arr[] = {view.use_sample_set(), view.use_misc(),
                                            view.use_midi_mod_set(), view.use_lfo_phase_set(),
                                            view.use_author_name()};
    const long                 len_arr[] = {view.get_sample_set_len(), view.get_misc_len(),
                                            view.get_midi_mod_set_len(), view.get_lfo_phase_set_len(),
                                            view.get_author_name_len()};
    volatile unsigned          sink      = 0;
    for (int k = 0; k < 5; ++k)
    {
        // A null block is skipped whatever its length; a length too long for its block makes this
        // loop read past it.
        for (long pos = 0; ptr_arr[k] != nullptr && pos < len_arr[k]; ++pos)
        {
            sink = sink + ptr_arr[k][pos];
        }
    }

    static ZdmPresetCodec codec;
    static ZdmPreset      preset;
    mppi::ProgramSlot     slot;
    slot.set_extra_byte_size(long(size));
    // The size is set first, so the buffer has room for the copy; an empty input may come with a
    // null pointer, which memcpy must not get.
    if (size > 0) { std::memcpy(slot.use_extra_byte_buf(), data, size); }
    // The first byte fills both low bytes of the filter: 0x03 gives 0x0303.
    const long filter = (size > 0) ? long(data[0]) * 0x0101 : 0;
    codec.program_slot_to_zdm_preset(slot, preset);
    mppi::ProgramSlot dst;
    codec.merge_program_slot(dst, slot, filter);
    // Stamped after the merge, which so reads the input's own bytes; 12 counts the 11 letters and
    // the closing zero.
    codec.set_author_name(slot, "fuzz author", 12);
    MorphLevelMatch::Named named;
    if (MorphLevelMatch::read_named(data, long(size), named))
    {
        sink = sink + unsigned(named._on_arr[0]) + unsigned(named._id_arr[1] > 0);
    }
    sink = sink + unsigned(preset.get_nbr_midi_mod() + preset.get_nbr_lfo());
    (void)sink;
    return 0;
}
