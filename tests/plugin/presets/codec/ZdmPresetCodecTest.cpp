/*
 * Checks the codec that moves a ZdmPreset to and from a ProgramSlot, whose parameter values sit
 * beside a byte block of tagged big-endian chunks. Most tests build presets with make_preset,
 * encode them through slot_from, then either read the block at fixed offsets or decode it and
 * compare with the expect_same helpers. Filters are bit masks in which a set bit keeps the
 * destination's group. Later tests feed the codec truncated, miscounted and randomly altered
 * blocks and check that counts stay in range and block sizes hold. Expected offsets and sizes are
 * written as plain numbers, so a change of the layout has to be made here by hand as well.
 */
#include "presets/codec/ZdmPresetCodec.h"

#include "basic/BigEndian.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "presets/codec/PresetChunk.h"
#include "presets/codec/PresetFltFlag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Doubles as the upper limit for MIDI modulations and for LFO phases, so loops over phases use it
// too.
constexpr int  NBR_PARAM = 1216;
// Six chunk headers of 8 bytes plus their data: 48 + 4 + 2056 + 16 + 9732 + 4868 + 64 = 16788.
constexpr long BLOCK     = 16788;

// A preset where every field differs from construction defaults and from make_preset(other seed).
ZdmPreset make_preset(int seed)
{
    // The values survive storage exactly: levels are multiples of 1/8, which fit a 32-bit float,
    // and phases are sixteenths, which fit a 16-bit fraction. This lets the comparisons use plain
    // equality. Keep that property when changing a formula, and keep seeds small enough for phases
    // to stay below 1, since a phase of 1 is stored as 0.
    ZdmPreset preset;
    for (int index = 0; index < NBR_PARAM; ++index)
    {
        // The seed shifts each value by 13 thousandths: parameter 630 is 0.423 for seed 1 and
        // 0.436 for seed 2.
        preset.set_param(index, float((index * 7 + seed * 13) % 1000) / 1000.f);
    }
    preset.set_polyphony(4 + seed);
    preset.get_malv_desc().set_malvarin_preset(2 + seed);
    preset.get_malv_desc().set_malvarin_morph_time(1.5f + float(seed));
    preset.get_malv_desc().set_malvarin_sensitivity(0.25f * float(seed + 1));
    preset.set_nbr_midi_mod(3 + seed);
    for (int index = 0; index < 3 + seed; ++index)
    {
        mppi::PresetDescMidiMod& mod = preset.get_midi_mod(index);
        mod.set_param(100 * index + seed);
        mod.set_src(index + seed);
        mod.set_curve(index % 3);
        mod.set_lvl(0.5 * (index + 1) + 0.125 * seed);
    }
    preset.set_nbr_lfo(5 + seed);
    for (int index = 0; index < 5 + seed; ++index)
    {
        preset.set_lfo_phase(index, double(index + seed) / 16.0);
    }
    for (int k = 0; k < 2; ++k)
    {
        ZdmPresetSampleSet& spl = preset.get_spl_set(k);
        spl.set_activity(true);
        spl.set_id(1000 * seed + k + 1);
        spl.set_name(
            ("/samples/s" + std::to_string(seed) + "_" + std::to_string(k) + ".wav").c_str());
    }
    preset.set_auth_name(("author " + std::to_string(seed)).c_str());
    return preset;
}

// Stops at the first difference, because one wrong offset would otherwise report up to 1216
// failures. The ASSERT leaves this helper only, so the calling test carries on.
void expect_same_params(const ZdmPreset& a, const ZdmPreset& b)
{
    for (int index = 0; index < NBR_PARAM; ++index)
    {
        ASSERT_EQ(a.get_param(index), b.get_param(index)) << "param " << index;
    }
}

// Compares what the chunks carry, as opposed to the parameter values. Tests that expect a block to
// be ignored call it on its own, since the values are still read in that case.
void expect_same_product_data(const ZdmPreset& a, const ZdmPreset& b)
{
    EXPECT_EQ(a.get_polyphony(), b.get_polyphony());
    EXPECT_EQ(a.get_malv_desc().get_malvarin_preset(), b.get_malv_desc().get_malvarin_preset());
    EXPECT_EQ(a.get_malv_desc().get_malvarin_morph_time(),
              b.get_malv_desc().get_malvarin_morph_time());
    EXPECT_EQ(a.get_malv_desc().get_malvarin_sensitivity(),
              b.get_malv_desc().get_malvarin_sensitivity());
    // Fatal on purpose: the loop below indexes both presets by the count of a, so unequal counts
    // must end the helper here.
    ASSERT_EQ(a.get_nbr_midi_mod(), b.get_nbr_midi_mod());
    for (int index = 0; index < a.get_nbr_midi_mod(); ++index)
    {
        EXPECT_EQ(a.get_midi_mod(index).get_param(), b.get_midi_mod(index).get_param());
        EXPECT_EQ(a.get_midi_mod(index).get_src(), b.get_midi_mod(index).get_src());
        EXPECT_EQ(a.get_midi_mod(index).get_curve(), b.get_midi_mod(index).get_curve());
        EXPECT_EQ(a.get_midi_mod(index).get_lvl(), b.get_midi_mod(index).get_lvl());
    }
    ASSERT_EQ(a.get_nbr_lfo(), b.get_nbr_lfo());
    // Runs over the full range and not just the LFO count, because an entry can set a phase beyond
    // the count and phases that no entry names must keep their value.
    for (int index = 0; index < NBR_PARAM; ++index)
    {
        EXPECT_EQ(a.get_lfo_phase(index), b.get_lfo_phase(index)) << "lfo " << index;
    }
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(a.get_spl_set(k).is_active(), b.get_spl_set(k).is_active());
        EXPECT_EQ(a.get_spl_set(k).get_id(), b.get_spl_set(k).get_id());
        EXPECT_STREQ(a.get_spl_set(k).use_name(), b.get_spl_set(k).use_name());
    }
    char name_a[1024];
    char name_b[1024];
    a.get_auth_name(name_a, 1024);
    b.get_auth_name(name_b, 1024);
    EXPECT_STREQ(name_a, name_b);
}

void expect_same_preset(const ZdmPreset& a, const ZdmPreset& b)
{
    expect_same_params(a, b);
    expect_same_product_data(a, b);
}

Bytes extra_bytes(const mppi::ProgramSlot& slot)
{
    return Bytes(slot.use_extra_byte_buf(), slot.use_extra_byte_buf() + slot.get_extra_byte_size());
}

void set_extra_bytes(mppi::ProgramSlot& slot, const Bytes& bytes)
{
    // Sizing comes first, since the pointer fetched for the copy must refer to the resized buffer.
    // An empty vector skips memcpy, as its data() may be null and memcpy does not accept null even
    // for zero bytes.
    slot.set_extra_byte_size(long(bytes.size()));
    if (!bytes.empty()) std::memcpy(slot.use_extra_byte_buf(), bytes.data(), bytes.size());
}

// Does no range check: pos + 4 must not exceed the size of the extra bytes.
uint32_t be32(const mppi::ProgramSlot& slot, long pos)
{
    return basic::read_be_u32(slot.use_extra_byte_buf() + pos);
}

std::string id_at(const mppi::ProgramSlot& slot, long pos)
{
    // The length is given explicitly because a chunk id is four characters with no terminator.
    return std::string(reinterpret_cast<const char*>(slot.use_extra_byte_buf()) + pos, 4);
}

std::string author_of(const ZdmPreset& preset)
{
    char name_0[1024];
    preset.get_auth_name(name_0, 1024);
    return name_0;
}

class ZdmPresetCodecTest : public ::testing::Test
{
protected:
    // Encodes into a new slot, so bytes the writer leaves alone are zero. Tests about preserved
    // bytes prepare their own slot instead.
    mppi::ProgramSlot slot_from(const ZdmPreset& preset, const char* name = "prog")
    {
        mppi::ProgramSlot slot;
        slot.set_name(name);
        codec.zdm_preset_to_program_slot(preset, slot);
        return slot;
    }

    ZdmPresetCodec codec;
};

// Pins the stored format to literal offsets. Round trips alone would still pass if writer and
// reader changed together, yet blocks written earlier would no longer decode.
TEST_F(ZdmPresetCodecTest, WriterLaysOutTheChunkTable)
{
    const mppi::ProgramSlot slot = slot_from(make_preset(1));
    ASSERT_EQ(slot.get_extra_byte_size(), 16788);
    ASSERT_EQ(PresetChunk::get_max_size(), 16788);
    EXPECT_EQ(slot.get_nbr_param(), 1216);

    struct Header
    {
        long        pos;
        const char* id;
        uint32_t    size;
    };
    // Each position is the previous one plus 8 header bytes plus the data size: 12 + 8 + 2056 =
    // 2076 for MISC. The data begins 8 bytes after the position, so the MIDI count is at 2108 and
    // its first entry at 2112.
    const Header header_arr[] = {{0, "PIID", 4},       {12, "SPLS", 2056},    {2076, "MISC", 16},
                                 {2100, "MMST", 9732}, {11840, "LPST", 4868}, {16716, "AUTN", 64}};
    for (const Header& h : header_arr)
    {
        EXPECT_EQ(id_at(slot, h.pos), h.id);
        EXPECT_EQ(be32(slot, h.pos + 4), h.size) << h.id;
    }
    EXPECT_EQ(id_at(slot, 8), "VZDM");

    // MISC: polyphony 5, Malvarin preset 3, morph time 2.5, sensitivity 0.5
    EXPECT_EQ(be32(slot, 2084), 5u);
    EXPECT_EQ(be32(slot, 2088), 3u);
    EXPECT_EQ(be32(slot, 2092), 0x40200000u);
    EXPECT_EQ(be32(slot, 2096), 0x3F000000u);
    EXPECT_EQ(be32(slot, 2108), 4u);   // MIDI modulations
    // The LFO count opens the LPST data at 11840 + 8, and its 4-byte entries follow from 11852.
    EXPECT_EQ(be32(slot, 11848), 6u);  // LFO phases
    // sample slot 1 id and name
    EXPECT_EQ(be32(slot, 1048), 1002u);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.use_extra_byte_buf()) + 1052,
                 "/samples/s1_1.wav");
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.use_extra_byte_buf()) + 16724, "author 1");
    // second MIDI modulation: target 101, source 2, curve 1, level 1.125
    EXPECT_EQ(be32(slot, 2112 + 8), 0x00650201u);
    EXPECT_EQ(be32(slot, 2112 + 12), 0x3F900000u);
    // LFO entry 2: index 2, phase 3/16
    EXPECT_EQ(be32(slot, 11852 + 8), 0x00023000u);
    EXPECT_EQ(slot[17], make_preset(1).get_param(17));
    EXPECT_STREQ(slot.get_name(), "prog");
}

TEST_F(ZdmPresetCodecTest, WriterKeepsBytesTheTablesDoNotName)
{
    mppi::ProgramSlot slot;
    // The block already has the final size, so the writer does not resize it and the fill value
    // shows exactly which bytes it touches.
    set_extra_bytes(slot, Bytes(BLOCK, 0xAB));
    ZdmPreset preset;  // inactive samples, no entries, empty author
    preset.get_spl_set(1).set_activity(true);
    preset.get_spl_set(1).set_id(-2);
    preset.get_spl_set(1).set_name("ab");
    codec.zdm_preset_to_program_slot(preset, slot);
    const Bytes b = extra_bytes(slot);

    // inactive slot 0: five zero bytes, the rest of its name untouched
    EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 26), (Bytes{0, 0, 0, 0, 0, 0xAB}));
    // active slot 1: id, name, terminator, old bytes, byte 1023 zero
    EXPECT_EQ(Bytes(b.begin() + 1048, b.begin() + 1056),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 'a', 'b', 0, 0xAB}));
    // The name field spans 1052 to 2075. Its last byte is forced to zero even for a short name, so
    // the field ends in a terminator whatever older bytes lie between.
    EXPECT_EQ(b[1052 + 1022], 0xAB);
    EXPECT_EQ(b[1052 + 1023], 0);
    // unused entries and the author's tail keep their bytes
    EXPECT_EQ(b[2112], 0xAB);
    EXPECT_EQ(b[11852], 0xAB);
    EXPECT_EQ(b[16724], 0);
    EXPECT_EQ(b[16725], 0xAB);
    // Last of the author's 64 bytes: 16724 + 63.
    EXPECT_EQ(b[16787], 0);
    // Malvarin part after construction: -1, -1.0, -1.0
    EXPECT_EQ(be32(slot, 2088), 0xFFFFFFFFu);
    EXPECT_EQ(be32(slot, 2092), 0xBF800000u);
}

// A block of another size is brought to 16788. In a new slot, byte 30 lies in the name of an
// inactive sample and byte 2200 in an unused MIDI entry. The writer skips both places, so their
// zeros come from the resizing.
TEST_F(ZdmPresetCodecTest, ResizedBlockStartsWithZeros)
{
    mppi::ProgramSlot slot;
    set_extra_bytes(slot, Bytes(20000, 0xCD));
    codec.zdm_preset_to_program_slot(ZdmPreset(), slot);
    EXPECT_EQ(slot.get_extra_byte_size(), 16788);

    mppi::ProgramSlot fresh;
    codec.zdm_preset_to_program_slot(ZdmPreset(), fresh);
    EXPECT_EQ(fresh.get_extra_byte(30), 0);
    EXPECT_EQ(fresh.get_extra_byte(2200), 0);
}

// Both name fields reserve their last byte for the terminator, leaving 1023 characters of 1024 for
// a sample and 63 of 64 for the author.
TEST_F(ZdmPresetCodecTest, LongNamesAreCut)
{
    ZdmPreset         preset;
    const std::string long_name(1500, 'n');
    preset.get_spl_set(0).set_activity(true);
    preset.get_spl_set(0).set_name(long_name.c_str());
    EXPECT_EQ(preset.get_spl_set(0).get_name_len(), 1023);
    const std::string author(100, 'a');
    preset.set_auth_name(author.c_str());

    mppi::ProgramSlot slot = slot_from(preset);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(slot.use_extra_byte_buf()) + 24), 1023u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.use_extra_byte_buf()) + 16724),
              author.substr(0, 63));

    ZdmPreset back;
    codec.program_slot_to_zdm_preset(slot, back);
    EXPECT_EQ(author_of(back), author.substr(0, 63));
    EXPECT_EQ(std::string(back.get_spl_set(0).use_name()), long_name.substr(0, 1023));

    // The length passed to get_name includes the terminator, so 5 bytes hold four characters.
    char small[5];
    back.get_spl_set(0).get_name(small, 5);
    EXPECT_STREQ(small, "nnnn");
}

TEST_F(ZdmPresetCodecTest, UnsetMidiModulationRoundTrips)
{
    ZdmPreset preset;
    preset.set_nbr_midi_mod(1);
    preset.get_midi_mod(0).set_lvl(-0.75);  // target, source and curve stay -1
    mppi::ProgramSlot slot = slot_from(preset);
    // -1 becomes 0xFFFF in the target and 0xFF in source and curve, filling the whole word. The
    // reader has to turn these back into -1 and not into 65535 or 255.
    EXPECT_EQ(be32(slot, 2112), 0xFFFFFFFFu);
    EXPECT_EQ(be32(slot, 2116), 0xBF400000u);

    // Starts with five modulations holding other values, so the -1 results below must come from
    // decoding and not from defaults.
    ZdmPreset back = make_preset(2);
    codec.program_slot_to_zdm_preset(slot, back);
    ASSERT_EQ(back.get_nbr_midi_mod(), 1);
    EXPECT_EQ(back.get_midi_mod(0).get_param(), -1);
    EXPECT_EQ(back.get_midi_mod(0).get_src(), -1);
    EXPECT_EQ(back.get_midi_mod(0).get_curve(), -1);
    EXPECT_EQ(back.get_midi_mod(0).get_lvl(), -0.75);
}

TEST_F(ZdmPresetCodecTest, LfoPhaseCodes)
{
    struct Row
    {
        double   phase;
        uint16_t code;
    };
    // The code is the phase times 65536, rounded down and wrapped to 16 bits. 0.1 gives 6553.6 and
    // so 6553; 1.25 gives 81920 - 65536 = 16384; -0.25 gives -16384 + 65536 = 49152.
    const Row row_arr[] = {{0.5, 32768}, {1.0, 0},      {0.0, 0},      {65535.0 / 65536.0, 65535},
                           {0.1, 6553},  {1.25, 16384}, {-0.25, 49152}};
    ZdmPreset preset;
    preset.set_nbr_lfo(long(std::size(row_arr)));
    for (size_t i = 0; i < std::size(row_arr); ++i) preset.set_lfo_phase(int(i), row_arr[i].phase);
    const mppi::ProgramSlot slot = slot_from(preset);
    for (size_t i = 0; i < std::size(row_arr); ++i)
    {
        EXPECT_EQ(be32(slot, 11852 + 4 * long(i)), (uint32_t(i) << 16) | row_arr[i].code)
            << "phase " << row_arr[i].phase;
    }

    ZdmPreset back;
    codec.program_slot_to_zdm_preset(slot, back);
    EXPECT_EQ(back.get_nbr_lfo(), long(std::size(row_arr)));
    EXPECT_EQ(back.get_lfo_phase(0), 0.5);
    // A phase of 1.0 wrapped to code 0, so it comes back as 0.0, the same point of the cycle.
    EXPECT_EQ(back.get_lfo_phase(1), 0.0);
    EXPECT_EQ(back.get_lfo_phase(3), 65535.0 / 65536.0);
}

// The count tells how many entries to read, not which phases they set: two entries here reach
// phases 700 and 5, although the LFO count ends up as 2.
TEST_F(ZdmPresetCodecTest, LfoEntriesSetThePhaseTheirIndexNames)
{
    mppi::ProgramSlot slot = slot_from(ZdmPreset());
    // Points at the count inside the LPST data; the entries follow at +4 and +8. 0x4000 is 0.25
    // and 0xC000 is 0.75 of 65536.
    unsigned char*    lpst = slot.use_extra_byte_buf() + 11848;
    basic::write_be_u32(lpst, 2);
    basic::write_be_u32(lpst + 4, (700u << 16) | 0x4000u);
    basic::write_be_u32(lpst + 8, (5u << 16) | 0xC000u);

    ZdmPreset back = make_preset(0);  // phases 0/16 .. 4/16 in LFOs 0..4
    codec.program_slot_to_zdm_preset(slot, back);
    EXPECT_EQ(back.get_nbr_lfo(), 2);
    EXPECT_EQ(back.get_lfo_phase(700), 0.25);
    EXPECT_EQ(back.get_lfo_phase(5), 0.75);
    EXPECT_EQ(back.get_lfo_phase(1), 1.0 / 16.0);  // not named: kept
}

TEST_F(ZdmPresetCodecTest, SampleSlotActiveByFirstNameByte)
{
    mppi::ProgramSlot slot = slot_from(make_preset(1));
    // Byte 24 is the first character of the name, right behind the 4-byte id at 20. Clearing it
    // makes the set inactive although its id is still 1001.
    slot.set_extra_byte(24, 0);  // slot 0: id stays non-zero, name empty
    ZdmPreset back = make_preset(2);
    codec.program_slot_to_zdm_preset(slot, back);
    EXPECT_FALSE(back.get_spl_set(0).is_active());
    EXPECT_TRUE(back.get_spl_set(1).is_active());
    EXPECT_EQ(back.get_spl_set(1).get_id(), 1002);

    // An inactive set is written as zeros and reads inactive again.
    mppi::ProgramSlot again = slot_from(back);
    EXPECT_EQ(be32(again, 20), 0u);
    EXPECT_EQ(again.get_extra_byte(24), 0);
}

TEST_F(ZdmPresetCodecTest, SlotPresetSlotRoundTrips)
{
    const ZdmPreset         preset = make_preset(3);
    const mppi::ProgramSlot first  = slot_from(preset);
    ZdmPreset               decoded;
    codec.program_slot_to_zdm_preset(first, decoded);
    expect_same_preset(decoded, preset);

    const mppi::ProgramSlot second = slot_from(decoded);
    // Byte equality holds because both slots began empty, which leaves zeros in the unused entries
    // of each. It would not hold for a slot that had been written before.
    EXPECT_EQ(extra_bytes(second), extra_bytes(first));
    for (int index = 0; index < NBR_PARAM; ++index) ASSERT_EQ(second[index], first[index]);
}

TEST_F(ZdmPresetCodecTest, FullFilterReadsNothing)
{
    const mppi::ProgramSlot slot   = slot_from(make_preset(1));
    ZdmPreset               preset = make_preset(2);
    // A set bit excludes its group, so a mask with the low 16 bits set leaves the preset as it
    // was.
    codec.program_slot_to_zdm_preset(slot, preset, 0xFFFF);
    expect_same_preset(preset, make_preset(2));
    // bits above the low 16 do not count
    codec.program_slot_to_zdm_preset(slot, preset, 0x7FFFFFFF);
    expect_same_preset(preset, make_preset(2));
}

// Source and destination are the same object here. The copy must not clear or overwrite a field
// before reading it, whichever groups the filter lets through.
TEST_F(ZdmPresetCodecTest, ZdmToZdmOntoItselfChangesNothing)
{
    ZdmPreset preset = make_preset(1);
    preset.set_auth_name(std::string(200, 'x').c_str());  // longer than a stored author
    const ZdmPreset before = preset;
    for (long filter : {0x0000L, 0xFFFFL, 0x2000L, 0x4000L, 0x1000L, 0x8000L, 0x00FFL, 0x5A5AL})
    {
        codec.zdm_to_zdm(preset, preset, filter);
        expect_same_preset(preset, before);
    }
}

TEST_F(ZdmPresetCodecTest, ZdmToZdmCopiesOnlyGroupsNotExcluded)
{
    const ZdmPreset src = make_preset(1);
    ZdmPreset       dst = make_preset(2);
    // Leaves just bits 0x0080, 0x0400 and 0x4000 clear, so polyphony, parameters 630 and 631 and
    // the author are copied. Parameters 629 and 632 are checked as neighbours to catch a range
    // that is off by one.
    codec.zdm_to_zdm(src, dst, 0xFFFF & ~(0x0080 | 0x0400 | 0x4000));
    EXPECT_EQ(dst.get_polyphony(), src.get_polyphony());
    EXPECT_EQ(dst.get_param(630), src.get_param(630));
    EXPECT_EQ(dst.get_param(631), src.get_param(631));
    EXPECT_EQ(dst.get_param(632), make_preset(2).get_param(632));
    EXPECT_EQ(dst.get_param(629), make_preset(2).get_param(629));
    EXPECT_EQ(author_of(dst), "author 1");
    EXPECT_EQ(dst.get_nbr_midi_mod(), make_preset(2).get_nbr_midi_mod());
    EXPECT_STREQ(dst.get_spl_set(0).use_name(), make_preset(2).get_spl_set(0).use_name());

    ZdmPreset all;  // phases past the source's count are kept, and are 0 in both
    // With filter 0 nothing is excluded, and a newly built destination must end up equal to the
    // source.
    codec.zdm_to_zdm(src, all, 0);
    expect_same_preset(all, src);
}

TEST_F(ZdmPresetCodecTest, MergeWithoutFilterTakesEverythingButNameAndFlags)
{
    mppi::ProgramSlot       dst = slot_from(make_preset(2), "dest");
    const mppi::ProgramSlot src = slot_from(make_preset(1), "source");
    // The flags get a recognisable value, and the slots get different names, to show that a merge
    // leaves both alone even with an empty filter.
    dst.set_flags(0x55);
    codec.merge_program_slot(dst, src, 0);
    // Unused entries keep the destination's old bytes; every field matches.
    ZdmPreset merged;
    codec.program_slot_to_zdm_preset(dst, merged);
    expect_same_preset(merged, make_preset(1));
    for (int index = 0; index < NBR_PARAM; ++index) ASSERT_EQ(dst[index], src[index]);
    EXPECT_STREQ(dst.get_name(), "dest");
    EXPECT_EQ(dst.get_flags(), 0x55);
}

TEST_F(ZdmPresetCodecTest, MergeWithFullFilterKeepsTheDestination)
{
    mppi::ProgramSlot       dst    = slot_from(make_preset(2));
    const Bytes             before = extra_bytes(dst);
    const mppi::ProgramSlot src    = slot_from(make_preset(1));
    codec.merge_program_slot(dst, src, 0xFFFF);
    // Compares raw bytes, so even re-encoding the kept groups must reproduce the block exactly.
    EXPECT_EQ(extra_bytes(dst), before);
    ZdmPreset decoded;
    codec.program_slot_to_zdm_preset(dst, decoded);
    expect_same_preset(decoded, make_preset(2));
}

TEST_F(ZdmPresetCodecTest, MergeKeepingSamplesTakesTheRest)
{
    mppi::ProgramSlot dst = slot_from(make_preset(2));
    // Bit 0x2000 stands for both sample sets, id and name together; the expected preset below
    // therefore takes sets 0 and 1 from seed 2.
    codec.merge_program_slot(dst, slot_from(make_preset(1)), 0x2000);
    ZdmPreset decoded;
    codec.program_slot_to_zdm_preset(dst, decoded);

    ZdmPreset expected = make_preset(1);
    expected.set_spl_set(0, make_preset(2).get_spl_set(0));
    expected.set_spl_set(1, make_preset(2).get_spl_set(1));
    expect_same_preset(decoded, expected);
}

TEST_F(ZdmPresetCodecTest, FilteredWriteKeepsExcludedGroupsOfTheSlot)
{
    mppi::ProgramSlot slot = slot_from(make_preset(2));
    // The filter also applies when writing: an excluded group keeps what the slot holds. 0x4000
    // guards the author, 0x0001 parameters 1 to 232. Parameter 0 belongs to 0x0800 and is written,
    // so the loop below starts at 1.
    codec.zdm_preset_to_program_slot(make_preset(1), slot, 0x4000 | 0x0001);
    ZdmPreset decoded;
    codec.program_slot_to_zdm_preset(slot, decoded);

    ZdmPreset expected = make_preset(1);
    expected.set_auth_name("author 2");
    for (int index = 1; index < 233; ++index)
        expected.set_param(index, make_preset(2).get_param(index));
    expect_same_preset(decoded, expected);
}

// Parameter values are stored outside the block, so they are read even if it has no product
// chunks. Data whose chunk is absent keeps what the preset held.
TEST_F(ZdmPresetCodecTest, SlotWithOnlyPiidFillsValuesAndKeepsProductData)
{
    mppi::ProgramSlot slot;
    set_extra_bytes(slot, Bytes{'P', 'I', 'I', 'D', 0, 0, 0, 4, 'V', 'Z', 'D', 'M'});
    slot.set_nbr_param(NBR_PARAM);
    for (int index = 0; index < NBR_PARAM; ++index) slot[index] = 0.001f * float(index % 900);

    ZdmPreset preset = make_preset(2);
    codec.program_slot_to_zdm_preset(slot, preset, 0);
    for (int index = 0; index < NBR_PARAM; ++index) ASSERT_EQ(preset.get_param(index), slot[index]);
    expect_same_product_data(preset, make_preset(2));
}

TEST_F(ZdmPresetCodecTest, BlockLeadingOutOfItselfLeavesProductData)
{
    // A valid first part, then a chunk whose size runs past the end.
    mppi::ProgramSlot slot = slot_from(make_preset(1));
    // Raises the author chunk's size from 64 to 66, so it would end at 16724 + 66 = 16790, past
    // 16788. The intact chunks before it are not applied either: one bad size makes the reader
    // leave all product data alone, while the values still arrive.
    basic::write_be_u32(slot.use_extra_byte_buf() + 16720, 66);
    ZdmPreset preset = make_preset(2);
    codec.program_slot_to_zdm_preset(slot, preset, 0);
    expect_same_params(preset, make_preset(1));
    expect_same_product_data(preset, make_preset(2));
}

TEST_F(ZdmPresetCodecTest, ShortProgramKeepsValuesPastItsEnd)
{
    mppi::ProgramSlot slot;
    // Sizes the program before values are assigned. Only indices 0 to 9 exist, so decoding must
    // stop there and leave index 10 onward as it was.
    slot.set_nbr_param(10);
    for (int index = 0; index < 10; ++index) slot[index] = 0.5f;
    ZdmPreset preset = make_preset(1);
    codec.program_slot_to_zdm_preset(slot, preset);  // no chunk data at all
    EXPECT_EQ(preset.get_param(9), 0.5f);
    EXPECT_EQ(preset.get_param(10), make_preset(1).get_param(10));
    expect_same_product_data(preset, make_preset(1));
}

TEST(ZdmPresetCodec, ParamRanges)
{
    struct Row
    {
        long flag;
        int  range[4];
    };
    // Each flag yields up to two half-open ranges, with 0, 0 for an unused one: 0x0400 covers 630
    // and 631. 0x0080 and 0x2000 own no parameters, and 0x0003 yields nothing because it combines
    // two flags.
    const Row row_arr[] = {
        {0x0040, {632, 649, 652, 1216}}, {0x0400, {630, 632, 0, 0}}, {0x0080, {0, 0, 0, 0}},
        {0x0002, {233, 262, 390, 404}},  {0x0800, {0, 1, 0, 0}},     {0x0003, {0, 0, 0, 0}},
        {0x2000, {0, 0, 0, 0}},
    };
    for (const Row& row : row_arr)
    {
        // Preset to -1, a value no row expects, so an output the function fails to write shows up
        // even for flags without parameters.
        int r[4] = {-1, -1, -1, -1};
        ZdmPresetCodec::get_param_range(row.flag, r[0], r[1], r[2], r[3]);
        EXPECT_EQ(std::vector<int>(r, r + 4), std::vector<int>(row.range, row.range + 4))
            << "flag " << row.flag;
    }
}

// Walks the 16 single-bit flags. An id with no group could never be filtered, and one in two
// groups would be copied when only one of them is excluded, so each must be hit exactly once.
TEST(ZdmPresetCodec, ParamGroupsCoverEveryIdOnce)
{
    std::vector<int> hits(NBR_PARAM, 0);
    for (long flag = 1; flag <= 0x8000; flag <<= 1)
    {
        int r[4];
        ZdmPresetCodec::get_param_range(flag, r[0], r[1], r[2], r[3]);
        for (int index = r[0]; index < r[1]; ++index) ++hits[size_t(index)];
        for (int index = r[2]; index < r[3]; ++index) ++hits[size_t(index)];
    }
    for (int index = 0; index < NBR_PARAM; ++index) EXPECT_EQ(hits[size_t(index)], 1) << index;
}

TEST_F(ZdmPresetCodecTest, SetAuthorName)
{
    const std::string name(100, 'q');
    struct Row
    {
        const char* txt;
        long        len;
        std::string stored;
    };
    // The length counts the terminator: 3 stores "Jo" in full, 1 leaves room for the terminator
    // alone and stores an empty name, and 101 is cut to the 63 characters the field can hold.
    const Row row_arr[] = {
        {"anything", 1, ""},
        {name.c_str(), 101, name.substr(0, 63)},
        {"Jo", 3, "Jo"},
        {"Jo", 0, "author 1"},  // no room even for the terminator: unchanged
    };
    for (const Row& row : row_arr)
    {
        mppi::ProgramSlot slot = slot_from(make_preset(1));
        codec.set_author_name(slot, row.txt, row.len);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.use_extra_byte_buf()) + 16724),
                  row.stored);
        EXPECT_EQ(slot.get_extra_byte(16787), 0);
        EXPECT_EQ(slot.get_extra_byte_size(), BLOCK);
    }
}

TEST_F(ZdmPresetCodecTest, SetAuthorNameLeavesUnreadableBlocksAlone)
{
    const Bytes piid{'P', 'I', 'I', 'D', 0, 0, 0, 4, 'V', 'Z', 'D', 'M'};
    Bytes       out_of_block = piid;
    // Announces 64 bytes of data but supplies two, so the chunk runs past the block and nothing
    // may be written.
    out_of_block.insert(out_of_block.end(), {'A', 'U', 'T', 'N', 0, 0, 0, 64, 'x', 0});
    Bytes short_autn = piid;
    short_autn.insert(short_autn.end(), {'A', 'U', 'T', 'N', 0, 0, 0, 4, 'a', 'b', 'c', 0});
    // A following chunk makes an overrun visible: the author has 4 bytes, and writing a fifth
    // would change the X behind them.
    short_autn.insert(short_autn.end(), {'X', 'X', 'X', 'X', 0, 0, 0, 0});

    struct Row
    {
        const char* name;
        Bytes       block;
        Bytes       expected;
    };
    Bytes short_expected = short_autn;
    // Three characters plus the terminator fill the 4-byte chunk. The copy length of 4 includes
    // that zero.
    std::memcpy(short_expected.data() + 20, "LON\0", 4);
    const Row row_arr[] = {
        {"OnlyPiid", piid, piid},
        {"OutOfBlock", out_of_block, out_of_block},
        {"ShortChunkBoundsTheWrite", short_autn, short_expected},
    };
    for (const Row& row : row_arr)
    {
        mppi::ProgramSlot slot;
        set_extra_bytes(slot, row.block);
        codec.set_author_name(slot, "LONG AUTHOR NAME", 17);
        EXPECT_EQ(extra_bytes(slot), row.expected) << row.name;
    }
}

// Damaged chunk data: each block holds a valid PIID, one damaged chunk, then nothing, so any
// read past a chunk's data is a read past the allocation (seen by the address sanitizer).
struct DamageCase
{
    const char* name;
    const char* id;
    Bytes       data;
    long        nbr_midi_mod;  // -2: not checked
    long        nbr_lfo;
};

Bytes be(uint32_t v)
{
    Bytes b(4);
    basic::write_be_u32(b.data(), v);
    return b;
}

// The count and the number of bytes behind it are separate arguments, so a block can promise more
// entries than it holds.
Bytes with_count(uint32_t count, long nbr_entry_bytes, unsigned char fill = 0)
{
    Bytes b(size_t(4 + nbr_entry_bytes), fill);
    basic::write_be_u32(b.data(), count);
    return b;
}

class ZdmPresetCodecDamage : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(ZdmPresetCodecDamage, ReadsInsideTheChunkOnly)
{
    const DamageCase& c = GetParam();
    Bytes             block{'P', 'I', 'I', 'D', 0, 0, 0, 4, 'V', 'Z', 'D', 'M'};
    block.insert(block.end(), c.id, c.id + 4);
    const Bytes size = be(uint32_t(c.data.size()));
    block.insert(block.end(), size.begin(), size.end());
    block.insert(block.end(), c.data.begin(), c.data.end());

    mppi::ProgramSlot slot;
    set_extra_bytes(slot, block);
    ZdmPresetCodec codec;
    // Seed 1 gives 4 modulations and 6 LFOs, so a case expecting 4 shows that the old count was
    // kept.
    ZdmPreset      preset = make_preset(1);
    codec.program_slot_to_zdm_preset(slot, preset);
    if (c.nbr_midi_mod != -2) { EXPECT_EQ(preset.get_nbr_midi_mod(), c.nbr_midi_mod); }
    if (c.nbr_lfo != -2) { EXPECT_EQ(preset.get_nbr_lfo(), c.nbr_lfo); }
    EXPECT_LE(preset.get_nbr_midi_mod(), 1216);
    EXPECT_LE(preset.get_nbr_lfo(), 1216);

    // writing it back, merging it and stamping it stay inside too
    mppi::ProgramSlot other = slot;
    codec.merge_program_slot(other, slot, 0);
    // A merge writes the destination at the standard size even when it started as a short block,
    // whereas stamping the author works in place and keeps the size.
    EXPECT_EQ(other.get_extra_byte_size(), BLOCK);
    codec.set_author_name(slot, "someone", 8);
    EXPECT_EQ(slot.get_extra_byte_size(), long(block.size()));
}

// Counts are read as signed, so 0xFFFFFFFF and 0x80000000 become 0. Positive ones are limited to
// 1216 and to the whole entries present: 100 announced with 3 * 8 + 5 bytes gives 3. A chunk too
// short for its count leaves the old count. In LfoIndexOutside the indices are 1216, 65535 and
// 40000, all beyond the last phase, yet the LFO count is still 3.
const DamageCase damage_case_arr[] = {
    {"MidiCountMinusOne", "MMST", with_count(0xFFFFFFFFu, 16), 0, -2},
    {"MidiCount1217", "MMST", with_count(1217, 1217 * 8), 1216, -2},
    {"MidiCountTwoPow31", "MMST", with_count(0x80000000u, 24), 0, -2},
    {"MidiCountPastData", "MMST", with_count(100, 3 * 8 + 5), 3, -2},
    {"MidiCountWithoutEntries", "MMST", with_count(1216, 0), 0, -2},
    {"MidiChunkWithoutCount", "MMST", Bytes{0, 0}, 4, -2},
    {"LfoCountMinusOne", "LPST", with_count(0xFFFFFFFFu, 16), -2, 0},
    {"LfoCount1217", "LPST", with_count(1217, 1217 * 4, 0xFF), -2, 1216},
    {"LfoCountTwoPow31", "LPST", with_count(0x7FFFFFFFu, 8, 0x7F), -2, 2},
    {"LfoIndexOutside", "LPST",
     Bytes{0, 0, 0, 3, 0x04, 0xC0, 0, 1, 0xFF, 0xFF, 0, 1, 0x9C, 0x40, 0, 1}, -2, 3},
    {"SamplesTruncatedInName", "SPLS", Bytes{0, 0, 0, 9, 'a', 'b', 'c', 'd', 'e', 'f'}, -2, -2},
    {"SamplesTruncatedInId", "SPLS", Bytes{0, 0}, -2, -2},
    {"MiscTruncated", "MISC", Bytes{0, 0, 0, 7, 0, 0}, -2, -2},
    {"AuthorWithoutTerminator", "AUTN", Bytes(6, 'z'), -2, -2},
    {"AuthorLongerThanStored", "AUTN", Bytes(2000, 'y'), -2, -2},
};

// Google Test needs these names to be unique and made of letters and digits, which new entries in
// the table must respect.
INSTANTIATE_TEST_SUITE_P(Blocks, ZdmPresetCodecDamage, ::testing::ValuesIn(damage_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZdmPresetCodec, DamagedChunksReadWhatTheyHold)
{
    ZdmPresetCodec codec;
    const Bytes    piid{'P', 'I', 'I', 'D', 0, 0, 0, 4, 'V', 'Z', 'D', 'M'};
    Bytes          block = piid;
    // SPLS holds an id and six characters without a terminator, MISC the polyphony and half of the
    // next field, and AUTN four characters without a terminator.
    const Bytes    tail{'S', 'P', 'L', 'S', 0,   0,   0,   10, 0, 0, 0,   9,   'a', 'b', 'c',
                     'd', 'e', 'f', 'M', 'I', 'S', 'C', 0,  0, 0, 6,   0,   0,   0,   7,
                     0,   0,   'A', 'U', 'T', 'N', 0,   0,  0, 4, 'z', 'z', 'z', 'z'};
    block.insert(block.end(), tail.begin(), tail.end());
    mppi::ProgramSlot slot;
    set_extra_bytes(slot, block);
    ZdmPreset preset = make_preset(1);
    codec.program_slot_to_zdm_preset(slot, preset);
    EXPECT_TRUE(preset.get_spl_set(0).is_active());
    EXPECT_EQ(preset.get_spl_set(0).get_id(), 9);
    EXPECT_STREQ(preset.get_spl_set(0).use_name(), "abcdef");
    // A sample set missing from a shortened SPLS chunk turns inactive, unlike a MISC field that is
    // cut off, which keeps its value.
    EXPECT_FALSE(preset.get_spl_set(1).is_active());
    EXPECT_EQ(preset.get_polyphony(), 7);
    EXPECT_EQ(preset.get_malv_desc().get_malvarin_preset(), 3);  // not in the chunk: kept
    EXPECT_EQ(author_of(preset), "zzzz");
}

TEST(ZdmPresetCodec, RandomMutationsStayInsideTheBlock)
{
    ZdmPresetCodec    codec;
    mppi::ProgramSlot valid;
    codec.zdm_preset_to_program_slot(make_preset(2), valid);
    const Bytes  base = extra_bytes(valid);
    // The fixed seed repeats the same run, so a failing iteration can be reproduced.
    std::mt19937 rng(12345);
    // Mostly hit headers and counts, where damage matters.
    const long hot_arr[] = {4, 16, 1048, 2080, 2104, 2108, 11844, 11848, 16720, 2076, 12};
    for (int iter = 0; iter < 400; ++iter)
    {
        Bytes     block   = base;
        const int nbr_mut = 1 + int(rng() % 6);
        for (int m = 0; m < nbr_mut; ++m)
        {
            long pos = long(rng() % block.size());
            if (rng() % 2 == 0) pos = hot_arr[rng() % std::size(hot_arr)] + long(rng() % 4);
            block[size_t(pos)] = static_cast<unsigned char>(rng());
        }
        // One block in four is also cut to a random shorter length, which may be 0.
        if (rng() % 4 == 0) block.resize(rng() % block.size());

        mppi::ProgramSlot slot;
        set_extra_bytes(slot, block);
        ZdmPreset preset;
        codec.program_slot_to_zdm_preset(slot, preset, long(rng() & 0xFFFF));
        ASSERT_LE(preset.get_nbr_midi_mod(), 1216);
        ASSERT_LE(preset.get_nbr_lfo(), 1216);
        ASSERT_GE(preset.get_nbr_lfo(), 0);

        // Copied anew in each round, so damage taken over by one merge cannot reach the next.
        mppi::ProgramSlot dst = valid;
        codec.merge_program_slot(dst, slot, long(rng() & 0xFFFF));
        ASSERT_EQ(dst.get_extra_byte_size(), BLOCK);
        codec.set_author_name(slot, "mutant", 7);
        ASSERT_EQ(extra_bytes(slot).size(), block.size());
    }
}

}  // namespace
