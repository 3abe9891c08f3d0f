/*
 * Checks that the MIDI-control part registers its hidden parameters at the indices the layout
 * functions compute, with MIDI control enabled for every fifth host parameter.
 */
#include "mppi/hp/HPLayout.h"

#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/support/MpcDspDouble.h"

#include <gtest/gtest.h>

namespace
{

const mppi::MPCPresetConf::ParamData rec_none[] = {{-1, -1, 0, 0}};
const mppi::MPCPresetConf::ConfData  conf_arr[] = {{rec_none, "None"}, {nullptr, nullptr}};

// Of the indices tried below, 0 and 1215 (5 times 243) are accepted and 1 is not, so both outcomes
// are covered.
bool every_fifth(int i) { return i % 5 == 0; }

}  // namespace

// The MIDI-control part, given the layout's first index, fills the layout up to 3656.
TEST(HPLayout, MidiControlPartFillsTheLayout)
{
    tvx::test::MpcDspDouble   dsp(mppi::hp::NBR_HOST_PARAM, mppi::hp::MPC_PRESET_NBR, every_fifth);
    const mppi::MPCPresetConf conf(conf_arr);
    ASSERT_EQ(dsp.init_all(conf), 0);
    EXPECT_EQ(dsp.use_hp_dsp_mgr().get_nbr_param(), mppi::hp::NBR_HIDDEN);
    EXPECT_EQ(dsp.hidden_name(mppi::hp::MPC_PRESET_NBR), "Midi Preset");
    for (const int i : {0, 1, 1215})
    {
        const bool midi_flag = every_fifth(i);
        // A host parameter without MIDI control still fills its three slots, with reserved
        // parameters, so the flags do not shift later indices.
        EXPECT_EQ(dsp.hidden_name(mppi::hp::mpc_src(i)), midi_flag ? "Midi Src" : "Reserved");
        EXPECT_EQ(dsp.hidden_name(mppi::hp::mpc_sens(i)),
                  midi_flag ? "Midi Sensibility" : "Reserved");
        EXPECT_EQ(dsp.hidden_name(mppi::hp::mpc_curve(i)), midi_flag ? "Midi Curve" : "Reserved");
    }
    dsp.restore_all();
}
