/*
 * Runs the algorithm manager inside a complete DSP object and checks its modes from the outside.
 * Most tests build a DspRig, let apply_settings() bring the settings to the manager, choose a
 * mode, then send keys or wheel moves and compare the running parameters with the program or
 * variation they should reach. Two tests inspect only what the manager holds after initialisation:
 * its algorithms and its table of mutators. The last group plays keys and moves the wheel under an
 * allocation counter.
 */
#include "engine/malv/ZdmMalvAlgoMgr.h"

#include "engine/DspRig.h"
#include "engine/malv/MalvarinMultiParamCtrl.h"
#include "engine/malv/ParamMutatorDelayTime.h"
#include "engine/malv/ParamMutatorP2.h"
#include "engine/malv/ParamMutatorTranspCoarse.h"
#include "mppi/malv/algo/MalvarinMutate.h"
#include "mppi/malv/algo/MalvarinMutatePart.h"
#include "mppi/malv/algo/MalvarinPresetBfKbd.h"
#include "mppi/malv/algo/MalvarinPresetKbd.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using tvx::test::DspRig;

constexpr int BASE_NOTE = 36;  // key 0 of the zone by default

float param_val(DspRig& rig, int index) { return rig.dsp().get_param_ref(index).get_val(); }

// The hidden Malvarin settings reach the manager at the first tick after a change, here the
// tempo a host sends: mode 0, zone from note 36, 1 s maximum morph time at 120 bpm.
void apply_settings(DspRig& rig)
{
    // The tempo has to be set before the block is rendered, as the settings are taken over while
    // rendering. Tests that select another mode call set_mode() after this.
    rig.dsp().set_tempo(120);
    rig.render(64);
    ASSERT_TRUE(rig.dsp().use_malv_algo_mgr()->get_activity());
    ASSERT_FLOAT_EQ(rig.dsp().use_malv_algo_mgr()->get_max_morph_time(), 1.f);
}

// Renders until the running morph must have ended.
void render_morph(DspRig& rig, float sec)
{
    // Rounds the duration up to whole blocks of 512 and adds 8 more, so that the comparison which
    // follows does not catch the last steps of the morph.
    const int nbr_block = int(std::ceil(sec * DspRig::FS / 512)) + 8;
    for (int b = 0; b < nbr_block; ++b) { rig.render(512); }
}

TEST(ZdmMalvAlgoMgr, ModesHoldTheirAlgorithms)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZdmMalvAlgoMgr& mgr = *rig.dsp().use_malv_algo_mgr();
    // The cast is made on the address, so a wrong type gives a null pointer and a failed
    // expectation instead of an exception.
    EXPECT_NE(dynamic_cast<mppi::MalvarinPresetKbd<12>*>(&mgr.use_algo(0)), nullptr);
    EXPECT_NE(dynamic_cast<mppi::MalvarinPresetBfKbd<12>*>(&mgr.use_algo(1)), nullptr);
    EXPECT_NE(dynamic_cast<MalvarinMultiParamCtrl*>(&mgr.use_algo(4)), nullptr);
    EXPECT_NE(dynamic_cast<mppi::MalvarinMutate*>(&mgr.use_algo(5)), nullptr);
    EXPECT_NE(dynamic_cast<mppi::MalvarinMutatePart*>(&mgr.use_algo(6)), nullptr);
    EXPECT_EQ(mgr.use_multi_param_ctrl().use_group(8).size(), 16u);
    for (int mode = 0; mode < ZdmMalvAlgoMgr::NBR_MODES; ++mode)
    {
        EXPECT_EQ(mgr.use_algo(mode).get_key_range(), 12) << mode;
        EXPECT_TRUE(mgr.use_algo(mode).is_initialised()) << mode;
    }
    // The toolkit must hand out the very table that the manager owns, not another one with equal
    // contents.
    EXPECT_EQ(mgr.use_toolkit().use_mutator(), &mgr.use_preset_mutator());
}

TEST(ZdmMalvAlgoMgr, MutationTableIsFullWithTheSharedSteppedRules)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    auto& table = rig.dsp().use_malv_algo_mgr()->use_preset_mutator();
    // Fatal, so the pointer comparisons below never pass merely because two entries are both null.
    for (int i = 0; i < 1216; ++i) { ASSERT_NE(table.get_mutator_ptr(i), nullptr) << i; }
    struct Row
    {
        const char*      name;
        int              first;
        // Parameters that must use the same mutator object as first, not just the same type.
        // Objects of these types carry their own generator state, so parameters sharing one also
        // share its sequence of draws.
        std::vector<int> others;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        bool (*is_kind)(mppi::ParamMutatorInterface*);
    };
    // The indices follow regular distances: the delays 652, 793, 934 and 1075 are 141 apart, and
    // 85 to 201 and 99 to 215 are both 116.
    const Row rows[] = {
        {"Transposition",
         1,
         {29, 117, 145, 291},
         [](mppi::ParamMutatorInterface* m)
         { return dynamic_cast<ParamMutatorTranspCoarse*>(m) != nullptr; }},
        {"Delay",
         652,
         {793, 934, 1075},
         [](mppi::ParamMutatorInterface* m)
         {
             return dynamic_cast<ParamMutatorDelayTime<mppi::TimeUnit::BasicUnitType_BEATS>*>(m) !=
                    nullptr;
         }},
        {"LinkPitch",
         85,
         {201},
         [](mppi::ParamMutatorInterface* m)
         { return dynamic_cast<ParamMutatorP2Pr*>(m) != nullptr; }},
        {"LinkSpeed", 99, {215}, [](mppi::ParamMutatorInterface* m) {
             return dynamic_cast<ParamMutatorP2Spsl*>(m) != nullptr;
         }}};
    for (const Row& r : rows)
    {
        EXPECT_TRUE(r.is_kind(table.get_mutator_ptr(r.first))) << r.name;
        for (int i : r.others)
        {
            EXPECT_EQ(table.get_mutator_ptr(i), table.get_mutator_ptr(r.first)) << i;
        }
    }
}

// Default settings: the zone starts at note 36 in "Morphing"; note 60 is the synth's.
TEST(ZdmMalvAlgoMgr, DefaultZoneMorphsToTheFirstProgramAndLeavesTheSynthItsNotes)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZdmMalvAlgoMgr& mgr = *rig.dsp().use_malv_algo_mgr();
    apply_settings(rig);
    EXPECT_EQ(mgr.get_mode(), 0);
    const mppi::ProgramSlot& target = rig.dsp().use_bank()[0];
    const int                index  = 234;  // voice filter cutoff: continuous
    // Guards the test itself: if the parameter already stood at its target, the later checks could
    // not tell a morph from no change.
    ASSERT_GT(std::fabs(param_val(rig, index) - target[index]), 0.01f);
    // The zone has 12 keys, notes 36 to 47, so note 60 lies outside it and must sound a voice.
    rig.note_on(0, 60, 0, 1.f);
    rig.render(64);
    EXPECT_EQ(rig.nbr_active_voices(), 1);
    EXPECT_FALSE(mgr.filter_note(0, 60));
    rig.note_on(0, BASE_NOTE, 0, 1.f);
    rig.render(64);
    // Must be read before render_morph(): one short block after the key, the one-second morph is
    // still running.
    EXPECT_NE(param_val(rig, index), target[index]);  // on its way
    render_morph(rig, mgr.get_max_morph_time());
    EXPECT_NEAR(param_val(rig, index), target[index], 1e-4);
}

// Mode 4 through the DSP object: the wheel goes to the held keys' groups, not to the synth.
TEST(ZdmMalvAlgoMgr, MultiParameterControlTakesTheWheelWhileAKeyIsHeld)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZdmMalvAlgoMgr& mgr = *rig.dsp().use_malv_algo_mgr();
    apply_settings(rig);
    mgr.set_mode(4);
    const float before = param_val(rig, 263);
    // With no key held the call returns 1, but the position 32 still counts: it is the point from
    // which the next wheel move is measured.
    EXPECT_EQ(mgr.send_midi_cc(0, 1, 32), 1);
    EXPECT_EQ(mgr.send_midi_note_on(0, BASE_NOTE + 4, 40.f, 0.f, 1.f, true), 2);
    EXPECT_EQ(mgr.send_midi_cc(0, 1, 48), 2);
    // The wheel acts by its movement, not its position: from 32 to 48 is 16 / 128 = 0.125, added
    // to the old value and limited to 1.
    EXPECT_NEAR(param_val(rig, 263), std::min(1.f, before + 0.125f), 1e-6);
    EXPECT_EQ(mgr.send_midi_note_off(0, BASE_NOTE + 4, 0.f), 2);
    // Once the key is released the wheel is no longer taken, and the return value is 1 again.
    EXPECT_EQ(mgr.send_midi_cc(0, 1, 64), 1);
}

struct MutateCase
{
    const char* name;
    int         mode;
    int         key;
};

class ZdmMalvMutate : public ::testing::TestWithParam<MutateCase>
{
};

// The running parameters end on the variation the key made.
TEST_P(ZdmMalvMutate, KeyMorphsToTheVariation)
{
    const MutateCase& c = GetParam();
    DspRig            rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZdmMalvAlgoMgr& mgr = *rig.dsp().use_malv_algo_mgr();
    apply_settings(rig);
    mgr.set_mode(c.mode);
    rig.note_on(0, BASE_NOTE + c.key, 0, 1.f);
    // Lets the DSP object handle the key, which makes the variation and starts the morph.
    rig.render(64);
    // Both algorithms have use_work() and use_source(), but each is reached through its own type.
    // These are references into the algorithm, so the comparison below sees their contents after
    // the morph.
    const mppi::ProgramSlot& work =
        (c.mode == 5) ? dynamic_cast<mppi::MalvarinMutate&>(mgr.use_algo(5)).use_work()
                      : dynamic_cast<mppi::MalvarinMutatePart&>(mgr.use_algo(6)).use_work();
    const mppi::ProgramSlot& src =
        (c.mode == 5) ? dynamic_cast<mppi::MalvarinMutate&>(mgr.use_algo(5)).use_source()
                      : dynamic_cast<mppi::MalvarinMutatePart&>(mgr.use_algo(6)).use_source();
    render_morph(rig, mgr.get_max_morph_time());
    int nbr_changed = 0;
    int nbr_reached = 0;
    for (int i = 0; i < 1216; ++i)
    {
        // Parameters the variation left alone are skipped; counting them as reached would hide a
        // morph that does nothing.
        if (work[i] == src[i]) { continue; }
        ++nbr_changed;
        nbr_reached += (std::fabs(param_val(rig, i) - work[i]) < 1e-4f) ? 1 : 0;
    }
    EXPECT_GT(nbr_changed, 10);
    // Integer halving: with 11 changed parameters, at least 6 must have arrived.
    EXPECT_GT(nbr_reached, nbr_changed / 2);  // stepped parameters may land elsewhere
}

INSTANTIATE_TEST_SUITE_P(Malv, ZdmMalvMutate,
                         ::testing::Values(MutateCase{"Mutate", 5, 8},
                                           MutateCase{"PartMutation", 6, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

class ZdmMalvAlloc : public ::testing::TestWithParam<int>
{
};

TEST_P(ZdmMalvAlloc, KeysAndWheelAllocateNothing)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    apply_settings(rig);
    dsp.use_malv_algo_mgr()->set_mode(GetParam());
    // Handles the mode change before counting starts, so that its cost is not part of the result.
    rig.render(64);
    float* out[2] = {rig._left.data(), rig._right.data()};
    // The test host records the writes that reach it: room made beforehand.
    rig.host()._pi_write_arr.reserve(1 << 18);
    rig.host()._host_report_arr.reserve(1 << 18);
    for (int round = 0; round < 3; ++round)
    {
        // Clearing keeps the reserved capacity, so each round has the full room of 262144 entries
        // again without an allocation.
        rig.host()._pi_write_arr.clear();
        rig.host()._host_report_arr.clear();
        // Created after the setup of the round, so it covers the key, wheel and processing calls
        // alone. The count is read before the guard goes out of scope.
        tvx::test::AllocGuard guard;
        // The keys pile up until all twelve are held, and the second loop releases them one by
        // one. The wheel thus moves with every number of held keys from twelve down to none. Its
        // values stay within the MIDI range: at most 10 * 11 + 2 = 112.
        for (int key = 0; key < 12; ++key)
        {
            rig.note_on(0, BASE_NOTE + key, 1, 1.5f);
            dsp.send_midi_cc(0, 1, 10 * key + round);
            dsp.process_replacing(out, nullptr, 64, false);
        }
        for (int key = 0; key < 12; ++key)
        {
            rig.note_off(0, BASE_NOTE + key, 2);
            dsp.send_midi_cc(0, 1, 5 * key);
            dsp.process_replacing(out, nullptr, 64, false);
        }
        EXPECT_EQ(guard.get_count(), 0u) << round;
    }
}

// The same five modes whose algorithm types are checked in ModesHoldTheirAlgorithms.
INSTANTIATE_TEST_SUITE_P(Malv, ZdmMalvAlloc, ::testing::Values(0, 1, 4, 5, 6),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

}  // namespace
