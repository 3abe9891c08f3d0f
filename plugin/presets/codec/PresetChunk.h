#pragma once

// Identifiers and fixed layout of the chunk data a program carries in its extra bytes. All
// numbers in the block are big-endian; the writer always produces the layout below, readers
// accept the chunks in any order and of any size (see PresetChunkPreformated).

class PresetChunk
{
public:
    static constexpr unsigned char _id_plugin[4]        = {'V', 'Z', 'D', 'M'};
    static constexpr unsigned char _id_sample_set[4]    = {'S', 'P', 'L', 'S'};
    static constexpr unsigned char _id_misc[4]          = {'M', 'I', 'S', 'C'};
    static constexpr unsigned char _id_midi_mod_set[4]  = {'M', 'M', 'S', 'T'};
    static constexpr unsigned char _id_lfo_phase_set[4] = {'L', 'P', 'S', 'T'};
    static constexpr unsigned char _id_author_name[4]   = {'A', 'U', 'T', 'N'};

    static constexpr int  NBR_PARAM      = 1216;  // values per program, also the entry capacity
    static constexpr long SPL_NAME_SIZE  = 1024;  // terminator included
    static constexpr long SPL_SLOT_SIZE  = 4 + SPL_NAME_SIZE;
    static constexpr long MIDI_MOD_SIZE  = 8;   // target (16), source (8), curve (8), level (float)
    static constexpr long LFO_PHASE_SIZE = 4;   // index (16), phase code (16)
    static constexpr long AUTH_NAME_SIZE = 64;  // terminator included
    static constexpr long MISC_DATA_SIZE =
        16;  // polyphony, Malvarin preset, morph time, sensitivity

    // Chunk offsets of the written layout.
    static constexpr long POS_PIID = 0;
    static constexpr long POS_SPLS = 12;
    static constexpr long POS_MISC = POS_SPLS + 8 + 2 * SPL_SLOT_SIZE;
    static constexpr long POS_MMST = POS_MISC + 8 + MISC_DATA_SIZE;
    static constexpr long POS_LPST = POS_MMST + 8 + 4 + NBR_PARAM * MIDI_MOD_SIZE;
    static constexpr long POS_AUTN = POS_LPST + 8 + 4 + NBR_PARAM * LFO_PHASE_SIZE;
    static constexpr long MAX_SIZE = POS_AUTN + 8 + AUTH_NAME_SIZE;

    static constexpr long get_max_size() noexcept { return MAX_SIZE; }
};

static_assert(PresetChunk::MAX_SIZE == 16788);
