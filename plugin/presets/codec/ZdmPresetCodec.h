#pragma once

#include "presets/codec/PresetChunkPreformated.h"
#include "presets/codec/ZdmPreset.h"

namespace mppi
{
class ProgramSlot;
}

// Converts programs between the stored form (values and chunk data of a ProgramSlot) and the
// decoded ZdmPreset, and merges programs group by group under an exclusion filter
// (PresetFltFlag). One owner, one thread; nothing is reported: chunks that are missing or
// damaged leave their groups as they were.
class ZdmPresetCodec
{
public:
    ZdmPresetCodec()                                 = default;
    ZdmPresetCodec(const ZdmPresetCodec&)            = delete;
    ZdmPresetCodec& operator=(const ZdmPresetCodec&) = delete;
    virtual ~ZdmPresetCodec()                        = default;

    void program_slot_to_zdm_preset(const mppi::ProgramSlot& slot, ZdmPreset& preset);
    void program_slot_to_zdm_preset(const mppi::ProgramSlot& slot, ZdmPreset& preset, long filter);
    // Whole preset; the slot's name and flags are kept.
    void zdm_preset_to_program_slot(const ZdmPreset& preset, mppi::ProgramSlot& slot);
    void zdm_preset_to_program_slot(const ZdmPreset& preset, mppi::ProgramSlot& slot, long filter);
    // src and dst may be the same preset.
    void zdm_to_zdm(const ZdmPreset& src, ZdmPreset& dst, long filter) noexcept;
    void merge_program_slot(mppi::ProgramSlot& dst, const mppi::ProgramSlot& src, long filter);

    // In place in the slot's "AUTN" chunk: at most min(len, 64, chunk size) - 1 characters,
    // terminated. Callers pass the name's length + 1. Unchanged without a readable chunk.
    void set_author_name(mppi::ProgramSlot& slot, const char* name_0, long len) noexcept;

    // Parameter ranges [start, end) of a group; a group with one range gives 0, 0 as its
    // second; other values give four zeros.
    static void get_param_range(long flag, int& start_1, int& end_1, int& start_2,
                                int& end_2) noexcept;
    static void set_chunk_id(unsigned char* dst_ptr, const unsigned char* id_ptr) noexcept;

    // Per-group steps. The ps_ ones read the chunk data parsed last by this codec.
    void ps_to_zdm_param_copy(const mppi::ProgramSlot& slot, ZdmPreset& preset,
                              long flag) const noexcept;
    void ps_to_zdm_poly(ZdmPreset& preset) const noexcept;
    void ps_to_zdm_midi(ZdmPreset& preset) const noexcept;
    void ps_to_zdm_spl(ZdmPreset& preset) const noexcept;
    void ps_to_zdm_info(ZdmPreset& preset) const noexcept;
    void ps_to_zdm_phase(ZdmPreset& preset) const noexcept;

    static void zdm_to_zdm_param_copy(const ZdmPreset& src, ZdmPreset& dst, long flag) noexcept;
    static void zdm_to_zdm_poly(const ZdmPreset& src, ZdmPreset& dst) noexcept;
    static void zdm_to_zdm_midi(const ZdmPreset& src, ZdmPreset& dst) noexcept;
    static void zdm_to_zdm_spl(const ZdmPreset& src, ZdmPreset& dst) noexcept;
    static void zdm_to_zdm_info(const ZdmPreset& src, ZdmPreset& dst) noexcept;
    static void zdm_to_zdm_phase(const ZdmPreset& src, ZdmPreset& dst) noexcept;

    // The result of the last parse of a slot's chunk data.
    const PresetChunkPreformated& use_view() const noexcept { return _view; }

private:
    int parse_slot(const mppi::ProgramSlot& slot) noexcept;

    ZdmPreset              _work;
    PresetChunkPreformated _view;
};
