/*
 * Checks the parameter numbering a host sees against a written-out table, so that a shifted id, a
 * renamed parameter, another class or a changed default fails a test. The main test walks the
 * table with a running id and steps over the sub-parameters that follow each block, which proves
 * that the ids are covered without holes. Other tests repeat a few ids by hand, check which values
 * are tied to a filter type, and send a message to the first id after the parameters. They all
 * read a DSP object that the rig has already initialised.
 */
#include "engine/ZDMalvarinDsp.h"

#include "engine/voice/param/FullZdmParamBase.h"
#include "engine/voice/SynthCore.h"

#include "mppi/mod/LfoParamBase.h"
#include "mppi/param/NormalizedParamInterface.h"

#include "DspRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>

namespace
{

using tvx::test::DspRig;

// Gives the readable name of the parameter's dynamic class, namespace included. typeid looks at
// the object behind the reference, so this yields the derived class and not the interface.
std::string class_of(const mppi::NormalizedParamInterface& param)
{
    int                                    status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer must be released with free
    // and not with delete.
    std::unique_ptr<char, decltype(&free)> name_uptr(
        abi::__cxa_demangle(typeid(param).name(), nullptr, nullptr, &status), &free);
    // A failed demangling leaves a null pointer, which must not reach the std::string constructor.
    // The empty string returned instead matches no class in the tables, so the comparison fails.
    return (status == 0) ? std::string(name_uptr.get()) : std::string();
}

// Reads the name through the parameter's own get_name, using a local buffer that is copied into
// the returned string before it goes out of scope.
std::string name_of(ZDMalvarinDsp& dsp, int id)
{
    char txt_0[256];
    dsp.get_param_ref(id).get_name(txt_0, sizeof(txt_0));
    return txt_0;
}

// One row of the expected layout. A row stands for one id, or for 14 consecutive ids when it heads
// a block.
struct MainParam
{
    int         _id;
    const char* _name_0;
    // Compared as a whole with the demangled name, so a class inside a namespace needs its prefix
    // here.
    const char* _class_0;
    // True when get_zdm_param must find an object for this parameter and 13 sub-parameters must
    // follow it.
    bool        _block;
    // Given in natural units, not in the normalized range: the test converts the parameter's
    // default with denormalize_val before comparing.
    double      _def_nat;  // registered default
};

// Every main parameter in registration order; a block's 13 sub-parameters follow its id.
const MainParam main_param_arr[] = {
    // clang-format off
        {0, "Tempo", "ParamTempo", false, 120},
        {1, "Osc 1 Master Transp Coarse", "ParamOscTranspCoarse", true, 0},
        {15, "Osc 1 Master Transp Fine", "ParamOscTranspFine", true, 0},
        {29, "Osc 1 Slave Transp Coarse", "ParamOscTranspCoarse", true, 0},
        {43, "Osc 1 Slave Transp Fine", "ParamOscTranspFine", true, 0},
        {57, "Osc 1 Sync Pos", "ParamOscSyncPos", true, 0},
        {71, "Osc 1 Sync Speed", "ParamOscSyncPosSpeed", true, 0},
        {85, "Osc 1 Link Pitch", "ParamOscLinkP2Pr", true, 1},
        {99, "Osc 1 Link Speed", "ParamOscLinkP2Spsl", true, 1},
        {113, "Osc 1 Auto-Gain", "ParamOscAutoGain", false, 0},
        {114, "Osc 1 Sync Style", "ParamOscSyncStyle", false, 1},
        {115, "Osc 1 Playback mode", "ParamOscPbkMode", false, 1},
        {116, "Osc 1 Loop", "ParamOscLoop", false, 1},
        {117, "Osc 2 Master Transp Coarse", "ParamOscTranspCoarse", true, 0},
        {131, "Osc 2 Master Transp Fine", "ParamOscTranspFine", true, 0},
        {145, "Osc 2 Slave Transp Coarse", "ParamOscTranspCoarse", true, 0},
        {159, "Osc 2 Slave Transp Fine", "ParamOscTranspFine", true, 0},
        {173, "Osc 2 Sync Pos", "ParamOscSyncPos", true, 0},
        {187, "Osc 2 Sync Speed", "ParamOscSyncPosSpeed", true, 0},
        {201, "Osc 2 Link Pitch", "ParamOscLinkP2Pr", true, 1},
        {215, "Osc 2 Link Speed", "ParamOscLinkP2Spsl", true, 1},
        {229, "Osc 2 Auto-Gain", "ParamOscAutoGain", false, 0},
        {230, "Osc 2 Sync Style", "ParamOscSyncStyle", false, 1},
        {231, "Osc 2 Playback mode", "ParamOscPbkMode", false, 1},
        {232, "Osc 2 Loop", "ParamOscLoop", false, 1},
        {233, "Voice Filter type", "ParamFilterType", false, 0},
        {234, "Voice Filter Cutoff", "ParamFilterCutoff", true, 999.9998},
        {248, "Voice Filter Reso", "ParamFilterReso", true, 1},
        {262, "Osc Sub Brightness Type", "ParamFilterType", false, 1},
        {263, "Osc Sub Brightness Amount", "ParamOscSubBrightness", true, 0},
        {277, "Osc Sub Gain", "ParamOscSubGain", true, 0},
        {291, "Osc Sub Pitch Transp Coarse", "ParamOscSubTranspCoarse", true, 0},
        {305, "Osc Sub Pitch Transp Fine", "ParamOscSubTranspFine", true, 0},
        {319, "Noise Gain", "ParamNoiseAmount", true, 0},
        {333, "Noise Color", "ParamNoiseColor", true, 0},
        {347, "Noise Balance", "ParamNoiseBalance", true, 0},
        {361, "Noise Stereo", "ParamNoiseStereo", false, 0},
        {362, "Osc Spread", "ParamOscSpread", true, 0},
        {376, "Osc Balance", "ParamOscBal", true, 0},
        {390, "VCA", "ParamVoiceVol", true, 0.2511887},
        {404, "Portamento time", "ParamPortaTime", false, 0},
        {405, "Polyphony Mode", "ParamPolyMode", false, 0},
        {406, "Mix Bus1-B1", "ParamMatrixMixGain", true, 0.7053886},
        {420, "Mix Bus1-B2", "ParamMatrixMixGain", true, 0},
        {434, "Mix Bus1-B3", "ParamMatrixMixGain", true, 0},
        {448, "Mix Bus1-B4", "ParamMatrixMixGain", true, 0},
        {462, "Mix Bus2-B1", "ParamMatrixMixGain", true, 0},
        {476, "Mix Bus2-B2", "ParamMatrixMixGain", true, 0.7053886},
        {490, "Mix Bus2-B3", "ParamMatrixMixGain", true, 0},
        {504, "Mix Bus2-B4", "ParamMatrixMixGain", true, 0},
        {518, "Mix Sub-B1", "ParamMatrixMixGain", true, 0},
        {532, "Mix Sub-B2", "ParamMatrixMixGain", true, 0},
        {546, "Mix Sub-B3", "ParamMatrixMixGain", true, 0.7053886},
        {560, "Mix Sub-B4", "ParamMatrixMixGain", true, 0},
        {574, "Mix RM-B1", "ParamMatrixMixGain", true, 0},
        {588, "Mix RM-B2", "ParamMatrixMixGain", true, 0},
        {602, "Mix RM-B3", "ParamMatrixMixGain", true, 0},
        {616, "Mix RM-B4", "ParamMatrixMixGain", true, 0.7053886},
        {630, "Master Vol", "zd_lib::ParamMasterVol", false, 0.4999999},
        {631, "Limiter Amount", "ParamLimiterAmount", false, 0},
        {632, "Dly Lnk", "zd_lib::ParamDlyTimeLinkFlag", false, 0},
        {633, "Frq Lnk", "zd_lib::ParamCutoffLinkFlag", false, 0},
        {634, "Frq Lnk Mode", "zd_lib::ParamCutoffLinkMode", false, 0},
        {635, "Frq Lnk Rat", "zd_lib::ParamCutoffLinkVal", true, 0},
        {649, "Band 12-34", "zd_lib::ParamSerialFlagGlobal", false, 0},
        {650, "Band 1-2", "zd_lib::ParamSerialFlag12", false, 0},
        {651, "Band 3-4", "zd_lib::ParamSerialFlag34", false, 0},
        {652, "B1 Dly", "zd_lib::ParamVoiceDlyTime", true, 0},
        {666, "B1 Flt Type", "zd_lib::ParamVoiceFiltType", false, 4},
        {667, "B1 Flt Frq", "zd_lib::ParamVoiceFiltCutoff", true, 20480},
        {681, "B1 Flt Fat", "zd_lib::ParamVoiceFiltFatness", true, 0.5},
        {695, "B1 Flt Res", "zd_lib::ParamVoiceFiltReso", true, 0.25},
        {709, "B1 Dist Type", "zd_lib::ParamVoiceDistType", true, 0},
        {723, "B1 Dist Lvl", "zd_lib::ParamVoiceDistLvl", true, 0},
        {737, "B1 Dist Fat", "zd_lib::ParamVoiceDistDensity", true, 0},
        {751, "B1 Dry/Wet", "ParamBandDryWet", true, 1},
        {765, "B1 Gain", "zd_lib::ParamVoiceGain", true, 1},
        {779, "B1 Pan", "zd_lib::ParamVoicePan", true, -0.4},
        {793, "B2 Dly", "zd_lib::ParamVoiceDlyTime", true, 0},
        {807, "B2 Flt Type", "zd_lib::ParamVoiceFiltType", false, 4},
        {808, "B2 Flt Frq", "zd_lib::ParamVoiceFiltCutoff", true, 20480},
        {822, "B2 Flt Fat", "zd_lib::ParamVoiceFiltFatness", true, 0.5},
        {836, "B2 Flt Res", "zd_lib::ParamVoiceFiltReso", true, 0.25},
        {850, "B2 Dist Type", "zd_lib::ParamVoiceDistType", true, 0},
        {864, "B2 Dist Lvl", "zd_lib::ParamVoiceDistLvl", true, 0},
        {878, "B2 Dist Fat", "zd_lib::ParamVoiceDistDensity", true, 0},
        {892, "B2 Dry/Wet", "ParamBandDryWet", true, 1},
        {906, "B2 Gain", "zd_lib::ParamVoiceGain", true, 1},
        {920, "B2 Pan", "zd_lib::ParamVoicePan", true, 0.4},
        {934, "B3 Dly", "zd_lib::ParamVoiceDlyTime", true, 0},
        {948, "B3 Flt Type", "zd_lib::ParamVoiceFiltType", false, 4},
        {949, "B3 Flt Frq", "zd_lib::ParamVoiceFiltCutoff", true, 20480},
        {963, "B3 Flt Fat", "zd_lib::ParamVoiceFiltFatness", true, 0.5},
        {977, "B3 Flt Res", "zd_lib::ParamVoiceFiltReso", true, 0.25},
        {991, "B3 Dist Type", "zd_lib::ParamVoiceDistType", true, 0},
        {1005, "B3 Dist Lvl", "zd_lib::ParamVoiceDistLvl", true, 0},
        {1019, "B3 Dist Fat", "zd_lib::ParamVoiceDistDensity", true, 0},
        {1033, "B3 Dry/Wet", "ParamBandDryWet", true, 1},
        {1047, "B3 Gain", "zd_lib::ParamVoiceGain", true, 1},
        {1061, "B3 Pan", "zd_lib::ParamVoicePan", true, 0},
        {1075, "B4 Dly", "zd_lib::ParamVoiceDlyTime", true, 0},
        {1089, "B4 Flt Type", "zd_lib::ParamVoiceFiltType", false, 4},
        {1090, "B4 Flt Frq", "zd_lib::ParamVoiceFiltCutoff", true, 20480},
        {1104, "B4 Flt Fat", "zd_lib::ParamVoiceFiltFatness", true, 0.5},
        {1118, "B4 Flt Res", "zd_lib::ParamVoiceFiltReso", true, 0.25},
        {1132, "B4 Dist Type", "zd_lib::ParamVoiceDistType", true, 0},
        {1146, "B4 Dist Lvl", "zd_lib::ParamVoiceDistLvl", true, 0},
        {1160, "B4 Dist Fat", "zd_lib::ParamVoiceDistDensity", true, 0},
        {1174, "B4 Dry/Wet", "ParamBandDryWet", true, 1},
        {1188, "B4 Gain", "zd_lib::ParamVoiceGain", true, 1},
        {1202, "B4 Pan", "zd_lib::ParamVoicePan", true, 0},
    // clang-format on
};

// What a sub-parameter adds to its block: the suffix is appended to the main parameter's name, and
// the class does not depend on the block.
struct SubParam
{
    const char* _suffix_0;
    const char* _class_0;  // prefix: the period class is a template
};

// The order is the id order: entry k sits at the block's id + 1 + k. " ADSR Vel" is entry 12, so
// in the block at 1202 it has the id 1215. An entry too many would not compile, while a missing
// one would leave null pointers at the end.
const SubParam sub_param_arr[FullZdmParamBase::NBR_SUB_PARAM] = {
    {" LFO Per", "mppi::ParamLfoPer"},        {" LFO Amt", "mppi::ParamLfoDepth"},
    {" LFO WF", "mppi::ParamLfoWf"},          {" LFO S&H", "mppi::ParamLfoSh"},
    {" LFO Smooth", "mppi::ParamLfoSmooth"},  {" LFO Resync", "mppi::ParamLfoResync"},
    {" ADSR Amt", "mppi::ParamAdsrAmt"},      {" ADSR Atk-T", "mppi::ParamAdsrAtk"},
    {" ADSR Dcy-T", "mppi::ParamAdsrDcy"},    {" ADSR Sus-T", "mppi::ParamAdsrSusTime"},
    {" ADSR Sus-L", "mppi::ParamAdsrSusLvl"}, {" ADSR Rel-T", "mppi::ParamAdsrRls"},
    {" ADSR Vel", "mppi::ParamAdsrVelo"}};

// Builds a complete rig with the default bank for each test, since GoogleTest creates a new
// fixture object every time. Messages sent by one test therefore do not reach the DSP object of
// another.
class HostParamLayout : public ::testing::Test
{
protected:
    // The rig calls init() in its constructor, where a failure can only be stored. Asserting here
    // keeps the test body from running on a DSP object that did not start.
    void SetUp() override { ASSERT_EQ(_rig._init_ret, 0); }

    DspRig _rig;
};

// Compares the DSP object with the table row by row, and counts the ids, the blocks and the single
// parameters on the way.
TEST_F(HostParamLayout, EveryIdHasItsClassNameKindAndDefault)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    // The total follows from the table: 85 blocks of 14 ids and 26 single ids give 1190 + 26 =
    // 1216. It is asserted first because the loop below looks parameters up by id.
    ASSERT_EQ(dsp.get_next_param_id(), 1216);
    ASSERT_EQ(dsp.get_nbr_param(), 1216);

    // The id the next row must have. It advances by what the previous row occupies, so a wrong row
    // is noticed at the row after it.
    int next_id   = 0;
    int nbr_block = 0;
    int nbr_plain = 0;
    for (const MainParam& m : main_param_arr)
    {
        // Adds the row's id to each failure message in this pass, including the checks that print
        // no id themselves.
        SCOPED_TRACE(m._id);
        // The rows cover the ids without gap or overlap.
        ASSERT_EQ(m._id, next_id);
        const mppi::NormalizedParamInterface& param = dsp.get_param_ref(m._id);
        EXPECT_EQ(name_of(dsp, m._id), m._name_0);
        EXPECT_EQ(class_of(param), m._class_0);
        // The lookup goes by the parameter's address and tells blocks from single parameters: it
        // must return null for a single one.
        EXPECT_EQ(dsp.get_zdm_param(&param) != nullptr, m._block);
        // The tolerance is relative for large values and absolute below 1: a cutoff of 20480 may
        // be off by about 0.02, a gain of 0.2511887 by 0.000001. A purely absolute limit would be
        // too strict for values that went through a normalized float.
        EXPECT_NEAR(param.denormalize_val(param.get_default_val()), m._def_nat,
                    1e-6 * std::max(1.0, std::fabs(m._def_nat)));
        if (m._block)
        {
            for (int k = 0; k < FullZdmParamBase::NBR_SUB_PARAM; ++k)
            {
                // For the block at id 1 this runs from 2 to 14, and the next row starts at 15.
                const int id = m._id + 1 + k;
                EXPECT_EQ(name_of(dsp, id), std::string(m._name_0) + sub_param_arr[k]._suffix_0)
                    << id;
                // rfind with position 0 can match only at the start, so this is a prefix test. It
                // accepts the template arguments that follow the name of the period class.
                EXPECT_EQ(class_of(dsp.get_param_ref(id)).rfind(sub_param_arr[k]._class_0, 0), 0u)
                    << id;
                // Only the head of a block leads to the block object; its sub-parameters must not
                // be mistaken for heads.
                EXPECT_EQ(dsp.get_zdm_param(&dsp.get_param_ref(id)), nullptr) << id;
            }
            // The main parameter and its 13 sub-parameters.
            next_id += 14;
            ++nbr_block;
        }
        else
        {
            next_id += 1;
            ++nbr_plain;
        }
    }
    // Closes the range: the loop compares a row only with the rows before it, so missing rows at
    // the end of the table would show up here alone.
    EXPECT_EQ(next_id, 1216);
    EXPECT_EQ(nbr_block, 85);
    EXPECT_EQ(nbr_plain, 26);
}

// Repeats some ids as separate literals, so an edit that shifts the large table along with the
// code still fails here.
TEST_F(HostParamLayout, SpotChecks)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    struct Spot
    {
        int         _id;
        const char* _name_0;
    };
    // The picks lie where the numbering changes its step, such as 404 to 406 with two single ids
    // in a row, and at the last id, 1202 + 13 = 1215.
    const Spot spot_arr[] = {{390, "VCA"},
                             {404, "Portamento time"},
                             {405, "Polyphony Mode"},
                             {406, "Mix Bus1-B1"},
                             {420, "Mix Bus1-B2"},
                             {616, "Mix RM-B4"},
                             {652, "B1 Dly"},
                             {666, "B1 Flt Type"},
                             {793, "B2 Dly"},
                             {1215, "B4 Pan ADSR Vel"}};
    for (const Spot& s : spot_arr) { EXPECT_EQ(name_of(dsp, s._id), s._name_0) << s._id; }
    EXPECT_EQ(class_of(dsp.get_param_ref(390)), "ParamVoiceVol");
    EXPECT_EQ(class_of(dsp.get_param_ref(404)), "ParamPortaTime");
    EXPECT_EQ(class_of(dsp.get_param_ref(405)), "ParamPolyMode");
    EXPECT_EQ(class_of(dsp.get_param_ref(666)), "zd_lib::ParamVoiceFiltType");
    EXPECT_EQ(class_of(dsp.get_param_ref(1215)), "mppi::ParamAdsrVelo");
}

// A morph moves the values tied to a filter type together with the type: each tie names a type
// and a value of the same filter.
TEST_F(HostParamLayout, TypeTiesNameTheirFilters)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    struct Tie
    {
        const char* _type_0;
        const char* _value_0;
    };
    // The order matters, as entry i is compared with tie i. One type may own several values: the
    // voice filter type has both cutoff and resonance.
    const Tie   exp_arr[] = {{"Voice Filter type", "Voice Filter Cutoff"},
                             {"Voice Filter type", "Voice Filter Reso"},
                             {"Osc Sub Brightness Type", "Osc Sub Brightness Amount"}};
    const auto& tie_arr   = dsp.use_synth_core()->use_type_ties();
    // Must stop the test on a mismatch, because the loop indexes exp_arr with the size of the
    // other list.
    ASSERT_EQ(std::size(exp_arr), tie_arr.size());
    for (size_t i = 0; i < tie_arr.size(); ++i)
    {
        // Ties hold parameter ids; comparing names shows which filter each id belongs to.
        EXPECT_EQ(name_of(dsp, tie_arr[i].type), exp_arr[i]._type_0) << i;
        EXPECT_EQ(name_of(dsp, tie_arr[i].value), exp_arr[i]._value_0) << i;
    }
}

// Ids from 1216 on lie behind the parameters. The first of them must reach the LFO of the block at
// id 1, the first block in the layout.
TEST_F(HostParamLayout, FirstLfoMessageSetsThePhaseOfTheFirstBlock)
{
    ZDMalvarinDsp&    dsp  = _rig.dsp();
    FullZdmParamBase* full = dsp.get_zdm_param(&dsp.get_param_ref(1));
    ASSERT_NE(full, nullptr);
    // Compares addresses to prove that LFO 0 is the block's own object. The cast converts to the
    // LFO base first, whose address may differ from that of the whole object.
    ASSERT_EQ(&dsp.use_lfo(0), static_cast<mppi::LfoParamBase*>(full));

    dsp.send_scalar_msg(1216, 0.75f);
    // One sample is enough to run a block and keeps the LFO's own advance small: at 44100 Hz, a
    // rate of 10 cycles per second moves the phase by about 0.0002.
    _rig.render(1);
    EXPECT_NEAR(full->get_cur_phase(), 0.75f, 1e-3);
    // 1.0 is the start of the cycle again.
    dsp.send_scalar_msg(1216, 1.0f);
    _rig.render(1);
    // The phase must have wrapped to just above 0. A value just below 1 would be almost the same
    // point of the cycle, but would fail here.
    EXPECT_NEAR(full->get_cur_phase(), 0.0f, 1e-3);
}

}  // namespace
