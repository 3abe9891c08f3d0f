/*
 * Tests the table of mixing routines that CpuOpt fills with either the plain or the SSE set,
 * depending on the processor. The table is compared with both sets pointer by pointer, to see
 * which one was selected and when a setup may change it. The routines are then run on a bus with
 * both sets and their results compared, and a gain ramp is checked against plain arithmetic. The
 * table is shared by the whole process, so the fixture selects it again after each of its tests.
 */
#include "engine/CpuOpt.h"

#include "engine/AudioBus.h"

#include "dsp/mix/BasicMixingSseGccAlign.h"
#include "zel/archi/CpuId.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Fnc   = void (*)();
using Table = std::array<Fnc, 29>;

// Brings routines of different signatures to one pointer type so that they fit in an array and can
// be compared. The result is never called, as that would need the original type.
template <class F> Fnc as_fnc(F f) { return reinterpret_cast<Fnc>(f); }

// The 29 entries in table order, as held now.
Table current_table()
{
    // The order must match kernel_set() entry by entry, because the tables are compared position
    // by position.
    return {as_fnc(CpuOpt::scale_1_v),
            as_fnc(CpuOpt::scale_1_vlr),
            as_fnc(CpuOpt::scale_1_vlrauto),
            as_fnc(CpuOpt::copy_1_1),
            as_fnc(CpuOpt::copy_1_1_v),
            as_fnc(CpuOpt::copy_1_1_vlr),
            as_fnc(CpuOpt::copy_1_1_vlrauto),
            as_fnc(CpuOpt::copy_1_2),
            as_fnc(CpuOpt::copy_2_1),
            as_fnc(CpuOpt::copy_2_2),
            as_fnc(CpuOpt::copy_mat_2_2_v),
            as_fnc(CpuOpt::copy_mat_2_2_vlr),
            as_fnc(CpuOpt::copy_mat_2_2_vlrauto),
            as_fnc(CpuOpt::mix_1_1),
            as_fnc(CpuOpt::mix_1_1_v),
            as_fnc(CpuOpt::mix_1_1_vlr),
            as_fnc(CpuOpt::mix_1_1_vlrauto),
            as_fnc(CpuOpt::mix_1_2),
            as_fnc(CpuOpt::mix_2_1_v),
            as_fnc(CpuOpt::mix_2_1_vlr),
            as_fnc(CpuOpt::mix_2_2),
            as_fnc(CpuOpt::mix_mat_2_2_v),
            as_fnc(CpuOpt::mix_mat_2_2_vlr),
            as_fnc(CpuOpt::mix_mat_2_2_vlrauto),
            as_fnc(CpuOpt::mult_ip_1_1),
            as_fnc(CpuOpt::mult_ip_1_2),
            as_fnc(CpuOpt::clear),
            as_fnc(CpuOpt::fill),
            as_fnc(CpuOpt::add_cst_1_1)};
}

// The same 29 routines of one kernel set.
template <class M> Table kernel_set()
{
    // An entry added to or moved in current_table() needs the same change here and in the size of
    // Table, or the comparisons fail for a correct selection.
    return {as_fnc(&M::scale_1_v),
            as_fnc(&M::scale_1_vlr),
            as_fnc(&M::scale_1_vlrauto),
            as_fnc(&M::copy_1_1),
            as_fnc(&M::copy_1_1_v),
            as_fnc(&M::copy_1_1_vlr),
            as_fnc(&M::copy_1_1_vlrauto),
            as_fnc(&M::copy_1_2),
            as_fnc(&M::copy_2_1),
            as_fnc(&M::copy_2_2),
            as_fnc(&M::copy_mat_2_2_v),
            as_fnc(&M::copy_mat_2_2_vlr),
            as_fnc(&M::copy_mat_2_2_vlrauto),
            as_fnc(&M::mix_1_1),
            as_fnc(&M::mix_1_1_v),
            as_fnc(&M::mix_1_1_vlr),
            as_fnc(&M::mix_1_1_vlrauto),
            as_fnc(&M::mix_1_2),
            as_fnc(&M::mix_2_1_v),
            as_fnc(&M::mix_2_1_vlr),
            as_fnc(&M::mix_2_2),
            as_fnc(&M::mix_mat_2_2_v),
            as_fnc(&M::mix_mat_2_2_vlr),
            as_fnc(&M::mix_mat_2_2_vlrauto),
            as_fnc(&M::mult_ip_1_1),
            as_fnc(&M::mult_ip_1_2),
            as_fnc(&M::clear),
            as_fnc(&M::fill),
            as_fnc(&M::add_cst_1_1)};
}

// The two possible contents of the table, taken from the kernel classes themselves and so
// independent of what CpuOpt holds at the moment.
const Table plain_set = kernel_set<dsp::BasicMixing>();
const Table sse_set   = kernel_set<dsp::BasicMixingSseGccAlign>();

// Runs the processor selection again, as a fresh load would.
class FreshSelection : public CpuOpt
{
};

// Leaves the process with the table its processor calls for.
class CpuOptTable : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The flag goes back first, since the selection on the next line reads it. In the other
        // order a test that disabled SSE would leave the plain table to the tests after it.
        archi::CpuId::set_sse_disabled(false);
        // Needed just for what its constructor does: the table is static and outlives this object.
        FreshSelection restore;
    }
};

TEST_F(CpuOptTable, FirstUseFillsTheTableForTheProcessor)
{
    CpuOpt::setup();
    EXPECT_TRUE(CpuOpt::use_instance().is_ready());
    const bool sse = archi::CpuId::_instance.has_sse2();
    EXPECT_EQ(sse ? sse_set : plain_set, current_table());
}

TEST_F(CpuOptTable, ClearedSseFlagsGiveOnlyPlainRoutines)
{
    // Goes off, on and off again, so the selection is seen to follow the flags in both directions.
    for (const bool disabled : {true, false, true})
    {
        archi::CpuId::set_sse_disabled(disabled);
        FreshSelection sel;
        EXPECT_TRUE(sel.is_ready());
        // Read after the switch, so a processor without SSE2 expects the plain set in all three
        // passes.
        const bool sse = archi::CpuId::_instance.has_sse2();
        EXPECT_EQ(sse ? sse_set : plain_set, current_table()) << "disabled " << disabled;
        if (disabled) { EXPECT_FALSE(sse); }
    }
}

TEST_F(CpuOptTable, SecondSetupChangesNothing)
{
    CpuOpt::setup();
    // Writes the table directly, without going through the selection. If one of the next two calls
    // selected again, an SSE2 processor would get its SSE table back and the comparison would
    // fail.
    CpuOpt::setup_cpp();  // stands out from the SSE table a fresh selection would give
    CpuOpt::setup();
    CpuOpt::use_instance().setup_internal();
    EXPECT_EQ(plain_set, current_table());
    // The same in the other direction, which shows a repeated selection on a processor without
    // SSE2. The pointers are compared and not called.
    CpuOpt::setup_sse();
    CpuOpt::setup();
    EXPECT_EQ(sse_set, current_table());
}

TEST_F(CpuOptTable, OtherFamiliesLeaveTheTableAlone)
{
    CpuOpt::setup_cpp();
    // Starting from the known plain table, neither of these two calls may replace an entry.
    CpuOpt::setup_altivec();
    CpuOpt::setup_3dnow();
    EXPECT_EQ(plain_set, current_table());
}

// One call of a table entry on bus buffers 0 to 3 (bus buffer k is argument k).
struct KernelCase
{
    const char* name;
    // The lambdas capture nothing, so they convert to a plain function pointer. They read the
    // CpuOpt entry when called, so the same case runs whichever set is in the table at that time.
    void (*run)(AudioBus& bus, long n);
};

float* b(AudioBus& bus, int k) { return bus[k].data(); }

// All eight gains of the two matrices differ and some are negative, so a swapped coefficient or a
// lost sign changes the output.
const dsp::StereoLevel mat_0{0.9f, -0.3f, 0.45f, 1.2f};
const dsp::StereoLevel mat_1{-0.2f, 0.7f, 1.1f, 0.05f};

// Each of the 29 entries has a case. The five vlrauto entries have a second one with equal start
// and end gains, where the ramp has no slope. That makes 34 cases.
const KernelCase kernel_cases[] = {
    {"scale_1_v", [](AudioBus& s, long n) { CpuOpt::scale_1_v(b(s, 0), n, 0.7f); }},
    {"scale_1_vlr", [](AudioBus& s, long n) { CpuOpt::scale_1_vlr(b(s, 0), n, 0.2f, 1.3f); }},
    {"scale_1_vlrauto",
     [](AudioBus& s, long n) { CpuOpt::scale_1_vlrauto(b(s, 0), n, 1.4f, -0.6f); }},
    {"scale_1_vlrauto_const",
     [](AudioBus& s, long n) { CpuOpt::scale_1_vlrauto(b(s, 0), n, 0.8f, 0.8f); }},
    {"copy_1_1", [](AudioBus& s, long n) { CpuOpt::copy_1_1(b(s, 0), b(s, 1), n); }},
    {"copy_1_1_v", [](AudioBus& s, long n) { CpuOpt::copy_1_1_v(b(s, 0), b(s, 1), n, -0.6f); }},
    {"copy_1_1_vlr",
     [](AudioBus& s, long n) { CpuOpt::copy_1_1_vlr(b(s, 0), b(s, 1), n, 0.3f, -1.1f); }},
    {"copy_1_1_vlrauto",
     [](AudioBus& s, long n) { CpuOpt::copy_1_1_vlrauto(b(s, 0), b(s, 1), n, 2.f, 0.5f); }},
    {"copy_1_1_vlrauto_const",
     [](AudioBus& s, long n) { CpuOpt::copy_1_1_vlrauto(b(s, 0), b(s, 1), n, 0.4f, 0.4f); }},
    {"copy_1_2", [](AudioBus& s, long n) { CpuOpt::copy_1_2(b(s, 0), b(s, 1), b(s, 2), n); }},
    {"copy_2_1", [](AudioBus& s, long n) { CpuOpt::copy_2_1(b(s, 0), b(s, 1), b(s, 2), n); }},
    {"copy_2_2",
     [](AudioBus& s, long n) { CpuOpt::copy_2_2(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n); }},
    {"copy_mat_2_2_v", [](AudioBus& s, long n)
     { CpuOpt::copy_mat_2_2_v(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_0); }},
    {"copy_mat_2_2_vlr", [](AudioBus& s, long n)
     { CpuOpt::copy_mat_2_2_vlr(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_0, mat_1); }},
    {"copy_mat_2_2_vlrauto", [](AudioBus& s, long n)
     { CpuOpt::copy_mat_2_2_vlrauto(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_1, mat_0); }},
    {"copy_mat_2_2_vlrauto_const", [](AudioBus& s, long n)
     { CpuOpt::copy_mat_2_2_vlrauto(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_1, mat_1); }},
    {"mix_1_1", [](AudioBus& s, long n) { CpuOpt::mix_1_1(b(s, 0), b(s, 1), n); }},
    {"mix_1_1_v", [](AudioBus& s, long n) { CpuOpt::mix_1_1_v(b(s, 0), b(s, 1), n, 1.7f); }},
    {"mix_1_1_vlr",
     [](AudioBus& s, long n) { CpuOpt::mix_1_1_vlr(b(s, 0), b(s, 1), n, -0.5f, 0.9f); }},
    {"mix_1_1_vlrauto",
     [](AudioBus& s, long n) { CpuOpt::mix_1_1_vlrauto(b(s, 0), b(s, 1), n, 0.f, 1.f); }},
    {"mix_1_1_vlrauto_const",
     [](AudioBus& s, long n) { CpuOpt::mix_1_1_vlrauto(b(s, 0), b(s, 1), n, 0.25f, 0.25f); }},
    {"mix_1_2", [](AudioBus& s, long n) { CpuOpt::mix_1_2(b(s, 0), b(s, 1), b(s, 2), n); }},
    {"mix_2_1_v",
     [](AudioBus& s, long n) { CpuOpt::mix_2_1_v(b(s, 0), b(s, 1), b(s, 2), n, 0.35f); }},
    {"mix_2_1_vlr",
     [](AudioBus& s, long n) { CpuOpt::mix_2_1_vlr(b(s, 0), b(s, 1), b(s, 2), n, 1.f, -1.f); }},
    {"mix_2_2",
     [](AudioBus& s, long n) { CpuOpt::mix_2_2(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n); }},
    {"mix_mat_2_2_v", [](AudioBus& s, long n)
     { CpuOpt::mix_mat_2_2_v(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_1); }},
    {"mix_mat_2_2_vlr", [](AudioBus& s, long n)
     { CpuOpt::mix_mat_2_2_vlr(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_0, mat_1); }},
    {"mix_mat_2_2_vlrauto", [](AudioBus& s, long n)
     { CpuOpt::mix_mat_2_2_vlrauto(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_1, mat_0); }},
    {"mix_mat_2_2_vlrauto_const", [](AudioBus& s, long n)
     { CpuOpt::mix_mat_2_2_vlrauto(b(s, 0), b(s, 1), b(s, 2), b(s, 3), n, mat_0, mat_0); }},
    {"mult_ip_1_1", [](AudioBus& s, long n) { CpuOpt::mult_ip_1_1(b(s, 0), b(s, 1), n); }},
    {"mult_ip_1_2", [](AudioBus& s, long n) { CpuOpt::mult_ip_1_2(b(s, 0), b(s, 1), b(s, 2), n); }},
    {"clear", [](AudioBus& s, long n) { CpuOpt::clear(b(s, 0), n); }},
    {"fill", [](AudioBus& s, long n) { CpuOpt::fill(b(s, 0), n, -0.125f); }},
    {"add_cst_1_1", [](AudioBus& s, long n) { CpuOpt::add_cst_1_1(b(s, 0), n, 0.75f); }},
};

// Every sample of every buffer in [-1, 1] from a fixed seed.
void fill_bus(AudioBus& bus)
{
    std::uint32_t seed = 12345;
    for (AudioBusBuf& buf : bus)
    {
        for (float& s : buf)
        {
            // A linear congruential generator; the unsigned product wraps modulo 2^32, which is
            // well defined. The sequence is therefore the same in each run.
            seed = seed * 1103515245u + 12345u;
            // Takes bits 8 to 23, as the lowest bits of such a generator repeat quickly. 0 gives
            // -1 and 65535 gives 65535 / 32767.5 - 1 = 1.
            s    = float((seed >> 8) & 0xffff) / 32767.5f - 1.f;
        }
    }
}

// Runs one case on a freshly filled bus with the given kernel set in the table.
void run_with(void (*setup)() noexcept, const KernelCase& c, long n, AudioBus& bus)
{
    // Filled again for each run because the routines write to the bus, and the mixing ones also
    // read their destination. Both sets must start from the same samples.
    fill_bus(bus);
    setup();
    c.run(bus, n);
}

TEST_F(CpuOptTable, PlainAndSseTablesComputeTheSame)
{
    // The SSE routines are really executed here, which a processor without SSE2 cannot do.
    if (!archi::CpuId::_instance.has_sse2()) { GTEST_SKIP() << "no SSE2"; }
    AudioBusStore     plain_store = create_audio_bus_store();
    AudioBusStore     sse_store   = create_audio_bus_store();
    std::vector<long> lengths;
    // Lengths 1 to 17 cover each remainder of a division by four, the number of floats in an SSE
    // register, with and without full vectors before it. 127 and 128 do the same at the end of a
    // buffer.
    for (long n = 1; n <= 17; ++n) { lengths.push_back(n); }
    for (long n : {64L, 127L, 128L}) { lengths.push_back(n); }

    for (const KernelCase& c : kernel_cases)
    {
        for (long n : lengths)
        {
            run_with(&CpuOpt::setup_cpp, c, n, plain_store[0]);
            run_with(&CpuOpt::setup_sse, c, n, sse_store[0]);
            // The whole bus: samples past n must be untouched by both.
            for (long k = 0; k < AudioBus::size(); ++k)
            {
                for (long i = 0; i < AudioBusBuf::size(); ++i)
                {
                    const float e = plain_store[0][k][i];
                    const float a = sse_store[0][k][i];
                    // The tolerance is 1e-5 up to a magnitude of 1 and grows with the value above
                    // that: for an expected 2.5 it is 2.5e-5. The two sets may round differently.
                    ASSERT_NEAR(e, a, 1e-5f * std::fmax(1.f, std::fabs(e)))
                        << c.name << " n " << n << " buffer " << k << " sample " << i;
                }
            }
        }
    }
}

// The plain table against the arithmetic the table promises, so the comparison above cannot
// pass on two equally wrong sets.
TEST_F(CpuOptTable, GainRampStartsAtTheOldGainAndStopsShortOfTheNew)
{
    AudioBusStore store = create_audio_bus_store();
    AudioBus&     bus   = store[0];
    for (void (*setup)() noexcept : {&CpuOpt::setup_cpp, &CpuOpt::setup_sse})
    {
        setup();
        // With a source of ones and a cleared destination, each mixed sample is equal to the gain
        // applied to it.
        CpuOpt::fill(b(bus, 1), 128, 1.f);
        CpuOpt::clear(b(bus, 0), 128);
        CpuOpt::mix_1_1_vlrauto(b(bus, 0), b(bus, 1), 16, 0.f, 1.f);
        // The gain rises by 1/16 per sample: sample 0 gets 0, sample 8 gets 0.5 and sample 15 gets
        // 0.9375. The end gain of 1 is left for the first sample of the next block.
        for (long i = 0; i < 16; ++i) { EXPECT_FLOAT_EQ(float(i) / 16, bus[0][i]) << i; }
        // The first sample past the length keeps its cleared value.
        EXPECT_EQ(0.f, bus[0][16]);
    }
}

TEST(CpuOptConcurrency, TwoThreadsSettingUpAtOnceGetOneTable)
{
    CpuOpt*          inst_arr[2] = {};
    // Each thread writes to its own slot, and the joins come before the results are read, so the
    // arrays need no lock.
    Table            table_arr[2];
    bool             ready_arr[2] = {};
    std::atomic<int> waiting{2};
    auto             load = [&](int k)
    {
        waiting.fetch_sub(1);
        // Each thread lowers the count and spins until the other has done so too, which brings
        // both into setup() at nearly the same time.
        while (waiting.load() > 0) {}
        CpuOpt::setup();
        inst_arr[k]  = &CpuOpt::use_instance();
        ready_arr[k] = inst_arr[k]->is_ready();
        table_arr[k] = current_table();
    };
    std::thread t0(load, 0);
    std::thread t1(load, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(inst_arr[0], inst_arr[1]);
    EXPECT_TRUE(ready_arr[0]);
    EXPECT_TRUE(ready_arr[1]);
    EXPECT_EQ(table_arr[0], table_arr[1]);
    // This test runs without the fixture, so it relies on the fixture's TearDown() having put the
    // SSE flags and the table back after earlier tests.
    EXPECT_EQ(archi::CpuId::_instance.has_sse2() ? sse_set : plain_set, table_arr[0]);
}

}  // namespace
