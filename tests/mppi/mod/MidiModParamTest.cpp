/*
 * Tests a parameter that a MIDI source can modulate. A source value runs through a numbered curve
 * and is stored, in one slot or in one per voice, and multiplied by the sensitivity when it is
 * read; a self-modulating variant adds the result to its own value and clamps it. The curves are
 * checked as a plain function first, then the storage, then the variant. A channel carries each
 * source change to the parameter, which informs one listener about its value and another about the
 * modulation.
 */
#include "mppi/mod/MidiModParam.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/param/ParamNamed.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace midi_mod_param_test
{
namespace
{

// ---- curves at key inputs

struct CurveRow
{
    int   curve;
    float out[6];  // at x = 0, 0.2, 0.4, 0.5, 0.7, 1
};

class MidiModCurve : public ::testing::TestWithParam<CurveRow>
{
};

TEST_P(MidiModCurve, MapsKeyInputs)
{
    // 0.5 is included because it is the centre of the bipolar curves, where many of them give 0.
    const float x_arr[6] = {0.f, 0.2f, 0.4f, 0.5f, 0.7f, 1.f};
    const auto& row      = GetParam();
    for (int i = 0; i < 6; ++i)
    {
        // One row makes six checks, so the message names the curve and the input that failed.
        EXPECT_FLOAT_EQ(mppi::MidiModParam::map_curve(row.curve, x_arr[i]), row.out[i])
            << "curve " << row.curve << " at " << x_arr[i];
    }
}

// Rows 0 to 12 start at 0, rows 13 to 25 are their bipolar partners starting at -1. With b = 2x -
// 1, rows 14 to 21 apply the partner curve to the size of b and keep its sign: curve 14 at 0.2 has
// b = -0.6, and 1 - 0.4 * 0.4 = 0.84 becomes -0.84. Rows 22 to 25 stretch the partner's output
// instead: curve 22 at 0.4 is 2 * 0.25 - 1 = -0.5.
INSTANTIATE_TEST_SUITE_P(
    Mppi, MidiModCurve,
    ::testing::Values(
        CurveRow{0, {0.f, 0.200000003f, 0.400000006f, 0.5f, 0.699999988f, 1.f}},
        CurveRow{1, {0.f, 0.360000014f, 0.639999986f, 0.75f, 0.909999967f, 1.f}},
        CurveRow{2, {0.f, 0.590399981f, 0.870400012f, 0.9375f, 0.991900027f, 1.f}},
        CurveRow{3, {0.f, 0.0400000028f, 0.160000011f, 0.25f, 0.48999998f, 1.f}},
        CurveRow{4, {0.f, 0.00160000008f, 0.0256000012f, 0.0625f, 0.240099981f, 1.f}},
        CurveRow{5, {0.f, 0.104000002f, 0.351999998f, 0.5f, 0.783999979f, 1.f}},
        CurveRow{6, {0.f, 0.f, 0.028000012f, 0.5f, 1.f, 1.f}},
        CurveRow{7, {0.f, 0.896000028f, 1.f, 1.f, 1.f, 1.f}},
        CurveRow{8, {0.f, 0.f, 0.f, 0.f, 0.f, 1.f}},
        CurveRow{9, {0.f, 0.f, 0.25f, 0.5f, 0.5f, 1.f}},
        CurveRow{10, {0.f, 0.1875f, 0.375f, 0.5f, 0.6875f, 1.f}},
        CurveRow{11, {0.f, 0.1875f, 0.375f, 0.46875f, 0.65625f, 0.9375f}},
        CurveRow{12, {0.f, 0.0833333358f, 0.25f, 0.333333343f, 0.416666657f, 0.666666687f}},
        CurveRow{13, {-1.f, -0.600000024f, -0.199999988f, 0.f, 0.399999976f, 1.f}},
        CurveRow{14, {-1.f, -0.839999974f, -0.359999985f, 0.f, 0.639999986f, 1.f}},
        CurveRow{15, {-1.f, -0.974399984f, -0.590399981f, 0.f, 0.870399952f, 1.f}},
        CurveRow{16, {-1.f, -0.359999985f, -0.0399999954f, 0.f, 0.159999982f, 1.f}},
        CurveRow{17, {-1.f, -0.129599988f, -0.00159999961f, 0.f, 0.0255999938f, 1.f}},
        CurveRow{18, {-1.f, -0.648000002f, -0.103999987f, 0.f, 0.351999968f, 1.f}},
        CurveRow{19, {-1.f, -0.972000003f, 0.f, 0.f, 0.0279999487f, 1.f}},
        CurveRow{20, {-1.f, -1.f, -0.895999968f, 0.f, 1.f, 1.f}},
        CurveRow{21, {-1.f, 0.f, 0.f, 0.f, 0.f, 1.f}},
        CurveRow{22, {-1.f, -1.f, -0.5f, 0.f, 0.f, 1.f}},
        CurveRow{23, {-1.f, -0.625f, -0.25f, 0.f, 0.375f, 1.f}},
        CurveRow{24, {-1.f, -0.625f, -0.25f, -0.0625f, 0.3125f, 0.875f}},
        CurveRow{25, {-1.f, -0.833333313f, -0.5f, -0.333333343f, -0.166666672f, 0.333333343f}}),
    [](const auto& info) { return "Curve" + std::to_string(info.param.curve); });

TEST(MidiModCurve, OutsideUnitRange)
{
    // Curve 5 is 3x² - 2x³, which at 1.5 gives 6.75 - 6.75 = 0. Curves 6, 7 and 21 below hold
    // their end values instead, and curve numbers outside 0 to 25 give 0.
    EXPECT_EQ(mppi::MidiModParam::map_curve(5, 1.5f), 0.f);  // not clamped
    EXPECT_EQ(mppi::MidiModParam::map_curve(6, 1.5f), 1.f);
    EXPECT_EQ(mppi::MidiModParam::map_curve(7, -0.5f), 0.f);
    EXPECT_EQ(mppi::MidiModParam::map_curve(21, -0.5f), -1.f);
    EXPECT_EQ(mppi::MidiModParam::map_curve(26, 0.7f), 0.f);
    EXPECT_EQ(mppi::MidiModParam::map_curve(-1, 0.7f), 0.f);
}

// ---- the parameter

// Natural range 0..10, named "Cutoff".
class LinParam : public mppi::MidiModParam
{
public:
    void   get_name(char* txt_0, long max_len) const override { copy(txt_0, "Cutoff", max_len); }
    void   get_unit(char* txt_0, long max_len) const override { copy(txt_0, "", max_len); }
    double denormalize_val(float val) const override { return 10.0 * val; }
    float  normalize_val(double val) const override { return float(val / 10.0); }

    // Counts the calls of the do_set_val hook, which also runs when only the modulation has
    // changed.
    int _set_count = 0;

    static void copy(char* txt_0, const char* src_0, long max_len)
    {
        // strncpy writes no terminator when the source fills the buffer, so the last byte is set
        // by hand. max_len must be at least 1.
        std::strncpy(txt_0, src_0, std::size_t(max_len));
        txt_0[max_len - 1] = '\0';
    }

protected:
    void   do_set_val() override { ++_set_count; }
    void   do_print_val(char*, long, double) const override {}
    double do_scan_val(const char*, bool&) const override { return 0; }
};

class CountingListener : public mppi::NotifiedInterface
{
public:
    int  _count = 0;
    void notify(mppi::NotifierInterface&) override { ++_count; }
};

class MidiModParamFixture : public ::testing::Test
{
protected:
    LinParam         _param;
    mppi::ModSrc     _src;
    mppi::ModChannel _chn;
    CountingListener _listener;
    CountingListener _mod_listener;

    void SetUp() override
    {
        // Runs before the listeners are attached, so the notification counts start at 0.
        _param.init(5.0, 2);
        _param.set_notified(&_listener);
        _param.set_notified_for_mod_change(&_mod_listener);
        _chn.set_source(&_src);
    }

    void send(float x, int voice)
    {
        // Value and voice are both set before the channel is told, so the parameter sees them as a
        // pair. A voice of -1 stands for no particular voice.
        _src.set_val(x);
        _src.set_voice(voice);
        _chn.value_changed();
    }
};

TEST_F(MidiModParamFixture, InitSetsUpMonoDestinationWithoutModulation)
{
    EXPECT_EQ(_param.get_val_nat(), 5.0);
    // 5 in the natural range of 0 to 10.
    EXPECT_EQ(_param.get_val(), 0.5f);
    EXPECT_EQ(_param.get_category(), 2);
    EXPECT_EQ(_param.use_dest(0).get_name(), "Cutoff");
    // The index does not matter: 7 leads back to the same parameter, which has a single
    // destination.
    EXPECT_EQ(_param.use_dest(7).get_container(), &_param);
    EXPECT_EQ(_param.get_nbr_dest(), 1);
    EXPECT_EQ(_param.get_nbr_curve(), 26);
    EXPECT_EQ(_param.get_nbr_mod_slots(), 1);
    EXPECT_FALSE(_param.is_poly_mode());
    // The first unipolar, the first bipolar and the last curve: choosing one must not bring in
    // modulation while no source is connected.
    for (int curve : {0, 13, 25})
    {
        _param.set_curve(curve);
        EXPECT_EQ(_param.get_mod(-1), 0.f);  // sensitivity 0, one zero slot
    }
    EXPECT_EQ(_listener._count, 0);
}

TEST_F(MidiModParamFixture, MonoChangeStoresCurveOutputAndNotifiesBoth)
{
    _chn.add_dest(&_param.use_dest(0));
    // Read after connecting, which itself runs the hook. _listener is not read here, so its count
    // further down includes the connection.
    const int set_before = _param._set_count;
    _param.set_curve(13);
    _param.set_sensibility(0.5f);
    // Curve and sensitivity each inform this listener, while the ordinary one hears nothing of
    // them.
    EXPECT_EQ(_mod_listener._count, 2);

    send(1.f, -1);
    EXPECT_EQ(_param.get_mod(-1), 0.5f);  // b = 1, times 0.5
    EXPECT_EQ(_param.get_mod(60), 0.5f);  // mono: one value for every voice
    EXPECT_EQ(_param._set_count, set_before + 1);
    EXPECT_EQ(_listener._count, 2);  // connection, then the change
    EXPECT_EQ(_mod_listener._count, 3);

    // Sensitivity applies at read time; stored values keep the curve they were made with.
    _param.set_sensibility(-1.f);
    _param.set_curve(0);
    // The stored 1 times the new sensitivity of -1, without another send.
    EXPECT_EQ(_param.get_mod(-1), -1.f);
}

TEST_F(MidiModParamFixture, PolyModeKeepsValuePerVoiceAndLatest)
{
    _param.set_poly_mode(true);
    // One slot for each of the 128 MIDI notes and one more for the latest value.
    EXPECT_EQ(_param.get_nbr_mod_slots(), 129);
    _chn.add_dest(&_param.use_dest(0));
    _param.set_sensibility(2.f);

    send(0.25f, 60);
    send(0.75f, 64);
    // 0.25 sent for voice 60, times the sensitivity of 2. Voice 64 reads 0.75 * 2 = 1.5 and does
    // not disturb it.
    EXPECT_EQ(_param.get_mod(60), 0.5f);
    EXPECT_EQ(_param.get_mod(64), 1.5f);
    EXPECT_EQ(_param.get_mod(-1), 1.5f);  // latest
    // Voice 10 has had no value of its own, so it reads 0 and not the latest one.
    EXPECT_EQ(_param.get_mod(10), 0.f);

    // A change without a voice clears the voice flag: every read gives the latest.
    send(0.5f, -1);
    EXPECT_EQ(_param.get_mod(60), 1.f);
    EXPECT_EQ(_param.get_mod(64), 1.f);

    // Voices beyond the slots only update the latest value.
    send(0.125f, 500);
    EXPECT_EQ(_param.get_mod(-1), 0.25f);
    // A read for a voice without a slot falls back to the latest value: 0.125 * 2.
    EXPECT_EQ(_param.get_mod(500), 0.25f);
}

TEST_F(MidiModParamFixture, PolySwitchClearsStoredValues)
{
    _chn.add_dest(&_param.use_dest(0));
    _param.set_sensibility(1.f);
    send(1.f, -1);
    ASSERT_EQ(_param.get_mod(-1), 1.f);
    const int notified = _listener._count;
    _param.set_poly_mode(true);
    // Switching drops the stored 1, and the parameter stays at 0 until the source changes again.
    EXPECT_EQ(_param.get_mod(-1), 0.f);
    _param.set_poly_mode(true);
    _param.set_poly_mode(false);
    EXPECT_EQ(_param.get_nbr_mod_slots(), 1);
    EXPECT_EQ(_param.get_mod(-1), 0.f);
    // Since no listener is told, whoever switches the mode has to see to it that dependent values
    // are read again.
    EXPECT_EQ(_listener._count, notified);  // no listener is told
}

TEST_F(MidiModParamFixture, DetachZeroesWithoutModChangeNotification)
{
    _param.set_poly_mode(true);
    _chn.add_dest(&_param.use_dest(0));
    _param.set_sensibility(1.f);
    send(1.f, 3);
    // The counts are taken after the send, so the differences below belong to the detaching alone.
    const int mod_before = _mod_listener._count;
    const int set_before = _param._set_count;
    const int lis_before = _listener._count;

    _chn.remove_dest(&_param.use_dest(0));
    // Voice 3 and the latest value are both cleared, so no modulation hangs on after the source is
    // gone.
    EXPECT_EQ(_param.get_mod(3), 0.f);
    EXPECT_EQ(_param.get_mod(-1), 0.f);
    EXPECT_EQ(_param._set_count, set_before + 1);
    EXPECT_EQ(_listener._count, lis_before + 1);
    // Code that follows only this listener does not learn of a detached source; the ordinary
    // listener does.
    EXPECT_EQ(_mod_listener._count, mod_before);
}

TEST_F(MidiModParamFixture, ChangeWithoutChannelClearsStore)
{
    _chn.add_dest(&_param.use_dest(0));
    _param.set_sensibility(1.f);
    send(1.f, -1);
    _chn.restore();  // detaches; the destination has no channel any more
    // Called by hand, since there is no channel left to do it. With no source to read, the
    // parameter must come out at 0.
    _param.mod_value_changed(&_param.use_dest(0));
    EXPECT_EQ(_param.get_mod(-1), 0.f);
}

TEST_F(MidiModParamFixture, SourceChangeDoesNotAllocate)
{
    _param.set_poly_mode(true);
    _chn.add_dest(&_param.use_dest(0));
    // Both listeners are removed, so the count covers just the path from the source to the stored
    // value and the read.
    _param.set_notified(nullptr);
    _param.set_notified_for_mod_change(nullptr);
    tvx::test::AllocGuard guard;
    send(0.5f, 12);
    _param.get_mod(12);
    EXPECT_EQ(guard.get_count(), 0u);
}

// ---- the self-modulating variant, combined with a naming mix-in as the sub-parameters are

class AutoNamedParam : public virtual mppi::MidiAutoParam, public virtual mppi::ParamNamed
{
public:
    using mppi::MidiModParam::init;
    // The naming part is set up first so that its text is there when MidiModParam::init names the
    // destination. Both calls get the same value and category because the two bases share one
    // parameter part through virtual inheritance.
    void init(double val_nat, int category, const char* name_0) override
    {
        mppi::ParamNamed::init(val_nat, category, name_0);
        mppi::MidiModParam::init(val_nat, category);
    }

    void get_unit(char* txt_0, long max_len) const override { LinParam::copy(txt_0, "", max_len); }
    double denormalize_val(float val) const override { return 100.0 * val; }
    float  normalize_val(double val) const override { return float(val / 100.0); }

protected:
    void do_get_name_prefix(char* txt_0, long max_len) const override
    {
        LinParam::copy(txt_0, "", max_len);
    }
    // Comes after the text given to init: "B1 Flt Frq" becomes "B1 Flt Frq LFO Amt".
    void do_get_name(char* txt_0, long max_len) const override
    {
        LinParam::copy(txt_0, " LFO Amt", max_len);
    }
    void   do_print_val(char*, long, double) const override {}
    double do_scan_val(const char*, bool&) const override { return 0; }
};

class MidiAutoParamFixture : public ::testing::Test
{
protected:
    AutoNamedParam   _param;
    mppi::ModSrc     _src;
    mppi::ModChannel _chn;

    void SetUp() override
    {
        _param.init(90.0, 4, "B1 Flt Frq");
        _chn.set_source(&_src);
        _chn.add_dest(&_param.use_dest(0));
        // Curve 0 passes values through, so a source value of 1 adds exactly the sensitivity.
        _param.set_curve(0);
    }
    void send(float x, int voice)
    {
        _src.set_val(x);
        _src.set_voice(voice);
        _chn.value_changed();
    }
};

TEST_F(MidiAutoParamFixture, SharesOneParameterPartWithItsName)
{
    char name_0[128];
    _param.get_name(name_0, sizeof(name_0));
    EXPECT_STREQ(name_0, "B1 Flt Frq LFO Amt");
    EXPECT_EQ(_param.use_dest(0).get_name(), "B1 Flt Frq LFO Amt");
    EXPECT_EQ(_param.get_category(), 4);
    EXPECT_FLOAT_EQ(_param.get_val(), 0.9f);
    // This conversion compiles only while there is a single shared base; with two copies it would
    // be ambiguous.
    mppi::NormalizedParamInterface& base = _param;
    EXPECT_EQ(dynamic_cast<mppi::MidiModParam*>(&base), &_param);
}

TEST_F(MidiAutoParamFixture, ModulatedValueIsClampedToRange)
{
    // 0.9 + 0.3 is 1.2 and is held at 1, the natural 100. With -1.4 the sum is -0.5 and is held at
    // 0, and with -0.4 it is 0.5, which reads as 50. In mono mode voice 5 gets the same result as
    // -1.
    _param.set_sensibility(0.3f);
    send(1.f, -1);  // 0.9 + 0.3
    EXPECT_EQ(_param.get_mod_val(-1), float(_param.denormalize_val(1.f)));
    EXPECT_EQ(_param.get_mod_val(5), _param.denormalize_val(1.f));

    _param.set_sensibility(-1.4f);
    send(1.f, -1);  // 0.9 - 1.4
    EXPECT_EQ(_param.get_mod_val(-1), 0.0);
    EXPECT_EQ(_param.get_mod_val(5), 0.0);

    _param.set_sensibility(-0.4f);
    send(1.f, -1);
    EXPECT_FLOAT_EQ(float(_param.get_mod_val(-1)), 50.f);
}

TEST_F(MidiAutoParamFixture, SettingTheValueRefreshesTheCache)
{
    _param.set_sensibility(0.1f);
    send(1.f, -1);
    // No new send follows, so the stored modulation must be added to the new value here: 0.2 + 0.1
    // gives 30.
    _param.set_val(0.2f);
    EXPECT_FLOAT_EQ(float(_param.get_mod_val(-1)), 30.f);
    // The parameter's own value stays free of modulation.
    EXPECT_FLOAT_EQ(float(_param.get_val_nat()), 20.f);
}

// Source changes on the audio thread while the MPC side changes curve and sensitivity and a GUI
// reads the modulation.
TEST(MidiModParamConcurrency, ChangesAndReadsOnSeveralThreads)
{
    AutoNamedParam   param;
    mppi::ModSrc     src;
    mppi::ModChannel chn;
    param.init(10.0, 0, "P");
    // Per-voice storage is the harder case for threads, as it has many slots and a latest value.
    param.set_poly_mode(true);
    chn.set_source(&src);
    chn.add_dest(&param.use_dest(0));
    std::atomic<bool> stop{false};
    std::thread       mpc(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                // Runs through the 26 valid curve numbers, while the sensitivity steps from -2 to
                // 2 by 0.5.
                param.set_curve(i % 26);
                param.set_sensibility(float(i % 9) * 0.5f - 2.f);
            }
        });
    std::thread gui(
        [&]
        {
            double sum = 0;
            // The reads are added up so that their results are used.
            while (!stop.load()) { sum += param.get_mod(-1) + param.get_mod_val(-1); }
            (void)sum;
        });
    // Nothing is compared in this test: it has to finish, and a thread sanitizer can report races
    // in it.
    for (int i = 0; i < 20000; ++i)
    {
        src.set_val(float(i % 128) / 128.f);
        // Runs from -1 to 128: no voice, the 128 notes and one number past them.
        src.set_voice(i % 130 - 1);
        chn.value_changed();
        param.get_mod(i % 128);
    }
    // Both loops wait for this flag, so it must be set before the joins, and the joins must be
    // done before the parameter and channel are destroyed.
    stop = true;
    mpc.join();
    gui.join();
}

}  // namespace
}  // namespace midi_mod_param_test
