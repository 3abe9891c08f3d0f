/*
 * Checks the preset tables of ZdmMPCPresetConf twice: as raw records, and as live MIDI assignments
 * inside a test double. expected_presets() holds a second copy of the tables for the tests to
 * compare with. The fixture loads the configuration into the double; a test then writes a preset
 * number to the hidden parameter HIDDEN, reads the shown name from that same parameter, and lets
 * expect_live() compare the connected parameters with a table. The later tests alter the live
 * state, directly or through a stored program, and check which name it then matches.
 */
#include "engine/ZdmMPCPresetConf.h"
#include "presets/mgr/ZdmDspPresetStLd.h"

#include "mppi/core/prog/PresetDesc.h"
#include "mppi/mpc/MPCMgrInterface.h"

#include "mppi/support/MpcDspDouble.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zdm_mpc_preset_conf_test
{
namespace
{

using Rec = mppi::MPCPresetConf::ParamData;

constexpr int NBR_PARAM = 1216;
constexpr int HIDDEN    = 7;  // polyphony, master volume and the five keyboard parameters

struct Preset
{
    std::string      name;
    std::vector<Rec> rec_arr;
};

// The level goes through float before it is widened, so 0.3f keeps its float rounding and is not
// the double 0.3. The table test compares levels with EXPECT_EQ and depends on this.
Rec rec(int param, int src, int curve, float lvl) { return {param, src, curve, double(lvl)}; }

std::vector<Preset> expected_presets()
{
    // Records stay in ascending parameter order, here and in the additions below, because
    // expect_live() walks the connected parameters upwards and compares them one by one.
    std::vector<Rec> std_arr = {
        rec(17, 6, 0, 0.3f),   rec(29, 14, 0, 0.3f),   rec(133, 6, 0, 0.3f),  rec(145, 14, 0, 0.3f),
        rec(234, 18, 0, 0.2f), rec(236, 19, 0, 0.4f),  rec(241, 15, 0, 0.5f), rec(263, 18, 0, 0.3f),
        rec(307, 6, 0, 0.3f),  rec(376, 11, 13, 0.5f), rec(390, 10, 0, 0.3f), rec(398, 16, 0, 0.4f),
        rec(399, 16, 0, 0.3f), rec(400, 8, 4, 1.0f),   rec(402, 17, 0, 0.5f), rec(404, 9, 0, 1.0f)};
    // Twelve records, 408, 422 and so on up to 562 inclusive.
    for (int p = 408; p <= 562; p += 14) { std_arr.push_back(rec(p, 5, 0, 0.5f)); }
    for (const Rec& r : {rec(709, 12, 13, 1.0f), rec(723, 13, 0, 0.5f), rec(850, 12, 13, 1.0f),
                         rec(864, 13, 0, 0.5f)})
    {
        std_arr.push_back(r);
    }
    // The same four parameters, 141 apart, serve both filter presets; only curve and level differ.
    auto four = [](int curve, float lvl)
    {
        return std::vector<Rec>{rec(667, 0, curve, lvl), rec(808, 0, curve, lvl),
                                rec(949, 0, curve, lvl), rec(1090, 0, curve, lvl)};
    };
    return {{"MIDI standard", std_arr},
            {"tuned filters", four(13, 0.64f)},
            {"tuned filters octave", four(12, 0.12f)},
            {"layered per note", {rec(57, 0, 12, 1.0f), rec(173, 0, 12, 1.0f)}},
            {"layer per octave", {rec(57, 0, 11, 1.0f), rec(173, 0, 11, 1.0f)}},
            {"Nothing Connected", {}}};
}

TEST(ZdmMPCPresetConf, HoldsTheSixProductPresetsExactly)
{
    const mppi::MPCPresetConf& conf     = ZdmMPCPresetConf::use_preset_conf();
    const std::vector<Preset>  expected = expected_presets();
    ASSERT_EQ(conf.get_nbr_presets(), 6);
    // The index just past the last preset yields an entry with a null data pointer.
    EXPECT_EQ(conf.use_preset(6).data_ptr, nullptr);
    // Guards the expected table itself: 16 listed records, 12 from the loop and 4 more.
    ASSERT_EQ(expected[0].rec_arr.size(), 32u);
    for (int k = 0; k < 6; ++k)
    {
        const mppi::MPCPresetConf::ConfData& entry = conf.use_preset(k);
        EXPECT_STREQ(entry.name_0, expected[k].name.c_str());
        // A fatal check, since the loop below indexes the record array by the expected size.
        ASSERT_EQ(mppi::MPCPresetConf::get_nbr_records(entry), int(expected[k].rec_arr.size()))
            << expected[k].name;
        for (std::size_t r = 0; r < expected[k].rec_arr.size(); ++r)
        {
            const Rec& a = entry.data_ptr[r];
            const Rec& b = expected[k].rec_arr[r];
            EXPECT_EQ(a.param, b.param) << expected[k].name << " #" << r;
            EXPECT_EQ(a.src, b.src) << expected[k].name << " #" << r;
            EXPECT_EQ(a.curve, b.curve) << expected[k].name << " #" << r;
            EXPECT_EQ(a.lvl, b.lvl) << expected[k].name << " #" << r;  // the float, widened
        }
        // A record with param -1 ends each list. The empty preset therefore still needs a non-null
        // array, whose first record is the terminator.
        EXPECT_EQ(entry.data_ptr[expected[k].rec_arr.size()].param, -1);
    }
}

// Every fifth parameter from 1 takes no MIDI modulation, unless a preset names it.
bool is_midi(int i)
{
    // Built once, on the first call, as the double may ask about each of the 1216 parameters.
    static const std::set<int> named = []
    {
        std::set<int> s;
        for (const Preset& p : expected_presets())
        {
            for (const Rec& r : p.rec_arr) { s.insert(r.param); }
        }
        return s;
    }();
    // For example 1 is refused, while 236 and 241 also leave a remainder of 1 but are accepted
    // because the standard preset names them.
    return i % 5 != 1 || named.count(i) != 0;
}

class ProductMpc : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(_dsp.init_all(ZdmMPCPresetConf::use_preset_conf()), 0); }

    void        choose(int preset) { _dsp.write_hidden_nat(HIDDEN, preset); }
    std::string shown() { return _dsp.hidden_text(HIDDEN); }

    // Compares the count first and then each connection in order, so a connection left over from
    // an earlier preset fails as surely as a missing one.
    void expect_live(const Preset& preset)
    {
        const mppi::MPCMgrInterface& mgr = _dsp.use_mpc_mgr();
        ASSERT_EQ(mgr.get_nbr_connected_params(), int(preset.rec_arr.size())) << preset.name;
        int start = 0;
        for (const Rec& r : preset.rec_arr)
        {
            const int p = mgr.get_next_connected_param(start);
            EXPECT_EQ(p, r.param) << preset.name;
            EXPECT_EQ(mgr.get_param_src(p), r.src) << preset.name << " " << p;
            EXPECT_EQ(mgr.get_param_curve(p), r.curve) << preset.name << " " << p;
            EXPECT_NEAR(mgr.get_param_sens(p), r.lvl, 1e-6) << preset.name << " " << p;
            // The search includes its start index, so it resumes one past the parameter just
            // found.
            start = p + 1;
        }
    }

    tvx::test::MpcDspDouble _dsp{NBR_PARAM, HIDDEN, is_midi};
};

TEST_F(ProductMpc, HiddenIndicesRunFromSevenToTheLastCurve)
{
    // Seven leading parameters, the preset selector, then source, sensibility and curve for each
    // parameter: 7 + 1 + 3 * 1216 = 3656. The source of parameter p sits at 8 + 3 * p.
    EXPECT_EQ(_dsp.use_hp_dsp_mgr().get_nbr_param(), 3656);
    EXPECT_EQ(_dsp.hidden_name(7), "Midi Preset");
    EXPECT_EQ(_dsp.hidden_name(8), "Midi Src");  // parameter 0
    EXPECT_EQ(_dsp.hidden_name(9), "Midi Sensibility");
    EXPECT_EQ(_dsp.hidden_name(10), "Midi Curve");
    EXPECT_EQ(_dsp.hidden_name(11), "Reserved");      // parameter 1 takes no MIDI modulation
    EXPECT_EQ(_dsp.hidden_name(3655), "Midi Curve");  // parameter 1215
    EXPECT_EQ(shown(), "MIDI standard");  // the parameter reads 0 although nothing is connected
    EXPECT_EQ(_dsp.use_mpc_mgr().get_nbr_connected_params(), 0);
}

TEST_F(ProductMpc, ChoosingEachPresetAppliesItAndShowsItsName)
{
    const std::vector<Preset> expected = expected_presets();
    // The closing 0 goes from the empty preset back to the fullest one.
    for (int k : {0, 1, 2, 3, 4, 5, 0})
    {
        choose(k);
        expect_live(expected[k]);
        EXPECT_EQ(shown(), expected[k].name);
    }
}

TEST_F(ProductMpc, StoredProgramAppliesBackAsMidiStandard)
{
    choose(0);
    mppi::PresetDesc desc(NBR_PARAM);
    ZdmDspPresetStLd::store_midi_mods(_dsp.use_mpc_mgr(), desc);
    EXPECT_EQ(desc.get_nbr_midi_mod(), 32);

    // Clears the live state first, so the assignments found afterwards can only come from the
    // stored program.
    choose(5);
    EXPECT_EQ(_dsp.use_mpc_mgr().get_nbr_connected_params(), 0);
    EXPECT_EQ(shown(), "Nothing Connected");

    _dsp.use_mpc_mgr().apply_preset(desc);
    EXPECT_EQ(shown(), "MIDI standard");
    expect_live(expected_presets()[0]);

    // A level 1e-5 away matches no preset: the live state becomes the custom one.
    mppi::PresetDescMidiMod mod = desc.get_midi_mod(3);
    // Record 3 is parameter 145 at level 0.3f, which the last check of this test reads back.
    mod.set_lvl(mod.get_lvl() + 1e-5);
    desc.set_midi_mod(3, mod);
    _dsp.use_mpc_mgr().apply_preset(desc);
    EXPECT_EQ(shown(), "Custom");

    // Custom then another preset then Custom again brings the captured state back.
    choose(1);
    // Writing -1 selects the custom state rather than one of the table's presets.
    choose(-1);
    EXPECT_EQ(shown(), "Custom");
    // The tolerance is ten times smaller than the 1e-5 edit, so the unedited preset level would
    // fail here.
    EXPECT_NEAR(_dsp.use_mpc_mgr().get_param_sens(145), double(0.3f) + 1e-5, 1e-6);
}

TEST_F(ProductMpc, EditingOneAssignmentLeavesThePreset)
{
    choose(3);
    EXPECT_EQ(shown(), "layered per note");
    _dsp.use_mpc_mgr().set_param_curve(57, 11);
    _dsp.use_mpc_mgr().set_param_curve(173, 11);
    EXPECT_EQ(shown(), "layer per octave");  // the new state equals another preset
    _dsp.use_mpc_mgr().set_param_src(173, 3);
    EXPECT_EQ(shown(), "Custom");
    // Choosing the preset again must undo both the curve and the source edits, which shows that
    // they never reached the preset table.
    choose(3);
    expect_live(expected_presets()[3]);
}

}  // namespace
}  // namespace zdm_mpc_preset_conf_test
