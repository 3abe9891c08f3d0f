/*
 * Checks the registry that keeps a plug-in's parameters, LFOs and tempo users, through a test
 * double. Parameters get consecutive ids from 0 in registration order, and a list of
 * MIDI-modulatable parameters is read with the same ids. LFOs, full LFOs and tempo users are
 * registered by reference and keep their own order. A restore empties the registry but leaves the
 * time unit's settings alone, after which ids start from 0 again.
 */
#include "mppi/core/iface/PluginInternal.h"

#include "mppi/mod/FullLfoParamBase.h"
#include "mppi/param/ParamReserved.h"
#include "mppi/support/PluginInternalDouble.h"
#include "support/MpcFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class CountingFullLfo : public mppi::FullLfoParamBase
{
public:
    void                           update_tempo() override { _order.push_back(_id); }
    int                            _id = 0;
    // One log for all instances, so that it shows the order of calls between objects. It outlives
    // each test and has to be cleared before use.
    static inline std::vector<int> _order;
};

class FixedLfo : public mppi::LfoParamBase
{
public:
    void  set_phase(float phase) override { _phase = phase; }
    float get_cur_phase() const override { return _phase; }
    float _phase = 0;
};

class CountingTempo : public mppi::TempoParamBase
{
public:
    void update_time() override { ++_count; }
    int  _count = 0;
};

// A parameter that counts its own destruction.
class DyingParam : public mppi::ParamReserved
{
public:
    explicit DyingParam(int& nbr_dead) : _nbr_dead(nbr_dead) {}
    ~DyingParam() override { ++_nbr_dead; }
    // Refers to the test's counter, which must outlive the parameter and any registry still
    // holding it.
    int& _nbr_dead;
};

using ParamSPtr = basic::SharedPtr<mppi::NormalizedParamInterface>;

class PluginInternalFixture : public ::testing::Test
{
protected:
    tvx::test::PluginInternalDouble _reg;

    // Registers n parameters, every third one MIDI-modulatable, with normalised values k / 16.
    void register_params(int n)
    {
        for (int k = 0; k < n; ++k)
        {
            mppi::NormalizedParamInterface* param_ptr = nullptr;
            // Ids 1, 4, 7 and so on become MIDI-modulatable; the tests repeat this rule to know
            // what to expect.
            if (k % 3 == 1) { param_ptr = new tvx::test::ModParamFake; }
            else { param_ptr = new mppi::ParamReserved; }
            param_ptr->init(0, 0);
            // Sixteenths are exact in a float, so the tests can compare with ==. More than 17
            // parameters would push the values above 1.
            param_ptr->set_val(float(k) / 16);
            _reg.register_param(ParamSPtr(param_ptr));
        }
    }
};

}  // namespace

TEST_F(PluginInternalFixture, IdsAreConsecutiveFromZero)
{
    EXPECT_EQ(_reg.get_next_param_id(), 0);
    register_params(5);
    EXPECT_EQ(_reg.get_next_param_id(), 5);
    for (int k = 0; k < 5; ++k) { EXPECT_EQ(_reg.get_param_ref(k).get_val(), float(k) / 16); }
}

TEST_F(PluginInternalFixture, MidiListRunsBesideTheRegistry)
{
    register_params(6);
    for (int k = 0; k < 6; ++k)
    {
        mppi::MidiModParam* midi_ptr = _reg.get_midi_mod_param(k);
        // The MIDI list has a null entry for each other parameter, which keeps the ids aligned: of
        // six, only 1 and 4 give a pointer.
        if (k % 3 == 1) { EXPECT_EQ(midi_ptr, &_reg.get_param_ref(k)) << k; }
        else { EXPECT_EQ(midi_ptr, nullptr) << k; }
    }
}

TEST_F(PluginInternalFixture, LfoAndTempoListsKeepRegistrationOrder)
{
    CountingFullLfo full_a, full_b;
    full_a._id = 1;
    full_b._id = 2;
    FixedLfo      lfo_a, lfo_b;
    CountingTempo tempo;
    _reg.register_lfo(full_a);
    _reg.register_lfo(full_b);
    _reg.register_lfo(lfo_a);
    _reg.register_lfo(lfo_b);
    _reg.register_tempo(tempo);

    EXPECT_EQ(_reg.get_nbr_lfo(), 2);  // full LFOs are a list of their own
    // lfo_b was the fourth LFO registered but has index 1, since full LFOs take up no index here.
    EXPECT_EQ(&_reg.use_lfo(1), &lfo_b);
    const mppi::PluginInternal& const_reg = _reg;
    EXPECT_EQ(&const_reg.use_lfo(0), &lfo_a);
    ASSERT_EQ(_reg.get_nbr_tempo(), 1);
    EXPECT_EQ(&_reg.use_tempo(0), &tempo);

    CountingFullLfo::_order.clear();
    _reg.update_tempo_lfos();
    EXPECT_EQ(CountingFullLfo::_order, (std::vector<int>{1, 2}));
}

TEST_F(PluginInternalFixture, PrefPathFollowsThePluginName)
{
    EXPECT_EQ(_reg.get_pref_path(), "Vantrel/Tessaron VX");
    // The path is put together at each call, so a later change of name shows at once.
    _reg._plugin_name = "Other";
    EXPECT_EQ(_reg.get_pref_path(), "Vantrel/Other");
}

TEST_F(PluginInternalFixture, ProgramParametersCopyEveryValue)
{
    mppi::ProgramSlot prog;
    // A wrong count is set on purpose: the copy must resize the slot to the registry, from 7 to 0
    // and then to 4.
    prog.set_nbr_param(7);
    _reg.get_program_parameters(prog);
    EXPECT_EQ(prog.get_nbr_param(), 0);

    register_params(4);
    _reg.get_program_parameters(prog);
    ASSERT_EQ(prog.get_nbr_param(), 4);
    for (int k = 0; k < 4; ++k) { EXPECT_EQ(prog[k], float(k) / 16); }
}

TEST_F(PluginInternalFixture, RestoreEmptiesEverythingButTheTimeUnit)
{
    int nbr_dead = 0;
    // The registry holds the only reference to this parameter, so the restore must destroy it.
    _reg.register_param(ParamSPtr(new DyingParam(nbr_dead)));
    ParamSPtr kept(new DyingParam(nbr_dead));
    _reg.register_param(kept);
    FixedLfo      lfo;
    CountingTempo tempo;
    _reg.register_lfo(lfo);
    _reg.register_tempo(tempo);
    _reg.get_time_unit().set_tempo(97.0);
    _reg.get_time_unit().set_unit(mppi::TimeUnit::UnitType_BEATS);

    _reg.restore_plugin_internal();
    EXPECT_EQ(nbr_dead, 1);  // the other one is still held here
    EXPECT_EQ(_reg.get_next_param_id(), 0);
    EXPECT_EQ(_reg.get_nbr_lfo(), 0);
    EXPECT_EQ(_reg.get_nbr_tempo(), 0);
    EXPECT_EQ(_reg.get_time_unit().get_tempo(), 97.0);
    EXPECT_EQ(_reg.get_time_unit().get_unit(), mppi::TimeUnit::UnitType_BEATS);

    // Registering again shows that both lists restart together: an entry left in the MIDI list
    // would shift it against the ids, and id 1 would no longer match.
    register_params(2);
    EXPECT_EQ(_reg.get_next_param_id(), 2);
    EXPECT_EQ(_reg.get_midi_mod_param(1), &_reg.get_param_ref(1));
}
