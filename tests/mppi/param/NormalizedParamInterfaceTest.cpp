/*
 * Checks how a parameter keeps its normalised, natural and default values together, how names are
 * put together from parts, and how the placeholder parameter reads and prints numbers. Small
 * concrete classes supply the mappings and the protected do_ hooks, and the tests reach those
 * hooks through public calls such as init, set_val and get_name. Where order matters, parameter
 * and listener write to one shared list. Values are read after init, which also fixes the default.
 * A last test reads values in one thread while another writes them.
 */
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/param/ParamNamed.h"
#include "mppi/param/ParamNumbered.h"
#include "mppi/param/ParamReserved.h"

#include "support/AllocGuard.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Natural range 0..1000 through a cube: the two mappings do not give every value back exactly.
class CubeParam : public mppi::NormalizedParamInterface
{
public:
    // Borrowed and optional; null turns the recording off.
    std::vector<std::string>* _log_ptr = nullptr;

    void get_name(char* txt_0, long max_len) const override
    {
        std::strncpy(txt_0, "Cube", max_len);
    }
    void   get_unit(char* txt_0, long max_len) const override { std::strncpy(txt_0, "", max_len); }
    // For example 0.5 gives 1000 * 0.125 = 125, which is exact in binary and can be compared with
    // ==.
    double denormalize_val(float val) const override { return 1000.0 * val * val * val; }
    // The cube root is rounded to float, so most natural values do not survive the way there and
    // back.
    float  normalize_val(double val) const override { return float(std::cbrt(val / 1000.0)); }

protected:
    // Runs inside the setter, before the listener is told; the record "set" makes that order
    // visible.
    void do_set_val() override
    {
        if (_log_ptr != nullptr) { _log_ptr->push_back("set"); }
    }
    void   do_print_val(char*, long, double) const override {}
    double do_scan_val(const char*, bool&) const override { return 0; }
};

// Keeps the count and the address of the last source, so a test can tell how often and by which
// parameter it was called.
class Listener : public mppi::NotifiedInterface
{
public:
    std::vector<std::string>*      _log_ptr  = nullptr;
    int                            _count    = 0;
    const mppi::NotifierInterface* _last_ptr = nullptr;

    void notify(mppi::NotifierInterface& source) override
    {
        ++_count;
        _last_ptr = &source;
        if (_log_ptr != nullptr) { _log_ptr->push_back("notify"); }
    }
};

// The listener is attached before init, so a count of 0 proves that init itself is silent and not
// merely unheard.
TEST(NormalizedParamInterface, InitStoresDefaultWithoutNotifying)
{
    CubeParam param;
    EXPECT_EQ(param.get_category(), -1);
    Listener listener;
    param.set_notified(&listener);

    param.init(125.0, 7);
    EXPECT_EQ(listener._count, 0);
    EXPECT_EQ(param.get_val_nat(), 125.0);  // kept as given, not converted there and back
    EXPECT_FLOAT_EQ(param.get_val(), 0.5f);
    EXPECT_EQ(param.get_default_val(), param.get_val());
    // With no modulation the offset is 0, so the modulated value equals the natural one, 125.
    EXPECT_EQ(param.get_mod(-1), 0.f);
    EXPECT_EQ(param.get_mod_val(-1), 125.0);
    EXPECT_EQ(param.get_category(), 7);
}

// Both objects write to the same list, so it shows that the hook comes before the notification in
// each call. The setter does not filter out equal values.
TEST(NormalizedParamInterface, SetValRunsHookThenNotifiesEveryCall)
{
    std::vector<std::string> log;
    CubeParam                param;
    param._log_ptr = &log;
    Listener listener;
    listener._log_ptr = &log;
    param.init(0.0, 0);
    param.set_notified(&listener);

    param.set_val(0.5f);
    param.set_val(0.5f);  // same value: still one notification
    EXPECT_EQ(log, (std::vector<std::string>{"set", "notify", "set", "notify"}));
    EXPECT_EQ(listener._last_ptr, &param);
    EXPECT_EQ(param.get_val_nat(), 125.0);
    EXPECT_EQ(param.get_default_val(), 0.f);  // fixed by init
}

// The natural value is stored next to the normalised one, not derived from it: 333 becomes about
// 0.693 as a float, and cubing that need not give 333 again.
TEST(NormalizedParamInterface, SetValNatKeepsNaturalValueExactly)
{
    CubeParam param;
    param.init(0.0, 0);
    Listener listener;
    param.set_notified(&listener);

    param.set_val_nat(333.0);
    EXPECT_EQ(param.get_val_nat(), 333.0);
    EXPECT_FLOAT_EQ(param.get_val(), float(std::cbrt(0.333)));
    EXPECT_EQ(listener._count, 1);
}

// No listener is ever attached, so the setter has to cope with having none.
TEST(NormalizedParamInterface, WithoutListenerValuesStillChange)
{
    CubeParam param;
    param.init(0.0, 0);
    param.set_val(1.f);
    EXPECT_EQ(param.get_val(), 1.f);
    EXPECT_EQ(param.get_val_nat(), 1000.0);
}

// Parameter and listener are built before the guard, so only the two setters are counted. An
// allocation there could stall an audio thread.
TEST(NormalizedParamInterface, SettingDoesNotAllocate)
{
    CubeParam param;
    Listener  listener;
    param.init(0.0, 0);
    param.set_notified(&listener);
    tvx::test::AllocGuard guard;
    param.set_val(0.25f);
    param.set_val_nat(10.0);
    EXPECT_EQ(guard.get_count(), 0u);
}

// Both answers hold before init has been called.
TEST(NormalizedParamInterface, RangeTypeAndMorphableDefaults)
{
    CubeParam param;
    EXPECT_EQ(param.get_range_type(), 0);
    EXPECT_TRUE(param.is_morphable());
}

// ---- naming mix-ins

class NumberedParam : public mppi::ParamNumbered
{
public:
    std::string _prefix = "B";
    std::string _own    = " Flt Frq";

    void   get_unit(char* txt_0, long max_len) const override { std::strncpy(txt_0, "", max_len); }
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void do_get_name_prefix(char* txt_0, long max_len) const override
    {
        basic_copy(txt_0, _prefix, max_len);
    }
    void do_get_name(char* txt_0, long max_len) const override { basic_copy(txt_0, _own, max_len); }
    void do_print_val(char*, long, double) const override {}
    double do_scan_val(const char*, bool&) const override { return 0; }

    // strncpy leaves no terminator when the text fills the buffer, so the last byte is set by
    // hand. Sizes below 1 return early, as max_len - 1 would fall before the buffer.
    static void basic_copy(char* txt_0, const std::string& s, long max_len)
    {
        if (max_len < 1) { return; }
        std::strncpy(txt_0, s.c_str(), max_len);
        txt_0[max_len - 1] = '\0';
    }
};

struct NumberedCase
{
    const char* name;
    // Counted from 0, while the name shows it from 1: 0 reads "B1" and 9 reads "B10".
    int         nbr;
    long        size;
    const char* expected;
};

class ParamNumberedName : public ::testing::TestWithParam<NumberedCase>
{
};

TEST_P(ParamNumberedName, BuildsPrefixNumberAndOwnName)
{
    const auto&   c = GetParam();
    NumberedParam param;
    param.init(0.0, 3, c.nbr);
    char txt_0[128];
    // Filling the buffer with 'x' makes a missing terminator show up as extra characters in the
    // comparison.
    std::memset(txt_0, 'x', sizeof(txt_0));
    param.get_name(txt_0, c.size);
    EXPECT_STREQ(txt_0, c.expected);
    EXPECT_EQ(param.get_param_nbr(), c.nbr);
    EXPECT_EQ(param.get_category(), 3);
}

// The size includes the terminator. With 3 bytes, "B10 Flt Frq" keeps two characters and ends as
// "B1"; with 4 bytes, "B1 Flt Frq" keeps "B1 ".
INSTANTIATE_TEST_SUITE_P(Mppi, ParamNumberedName,
                         ::testing::Values(NumberedCase{"Full", 0, 128, "B1 Flt Frq"},
                                           NumberedCase{"TwoDigits", 9, 128, "B10 Flt Frq"},
                                           NumberedCase{"CutInOwnName", 0, 4, "B1 "},
                                           NumberedCase{"CutInNumber", 9, 3, "B1"},
                                           NumberedCase{"OnlyPrefix", 0, 2, "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

class NamedParam : public mppi::ParamNamed
{
public:
    void   get_unit(char* txt_0, long max_len) const override { std::strncpy(txt_0, "", max_len); }
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void do_get_name_prefix(char* txt_0, long max_len) const override
    {
        // Ends the empty prefix explicitly, so the base name given to init starts the text.
        if (max_len > 0) { txt_0[0] = '\0'; }
    }
    void do_get_name(char* txt_0, long max_len) const override
    {
        std::strncpy(txt_0, " ADSR Atk-T", max_len);
        // Writes to max_len - 1, so the caller has to pass a size of at least 1.
        txt_0[max_len - 1] = '\0';
    }
    void   do_print_val(char*, long, double) const override {}
    double do_scan_val(const char*, bool&) const override { return 0; }
};

TEST(ParamNamed, BuildsPrefixBaseNameAndSuffix)
{
    NamedParam param;
    param.init(0.5, 2, "B1 Flt Frq");
    char txt_0[128];
    param.get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "B1 Flt Frq ADSR Atk-T");
    // Six bytes leave room for five characters, so the cut falls inside the base name and nothing
    // of the suffix appears.
    param.get_name(txt_0, 6);
    EXPECT_STREQ(txt_0, "B1 Fl");
    EXPECT_EQ(param.get_val(), 0.5f);
}

// ---- placeholder parameter

struct ReservedScanCase
{
    const char* name;
    const char* txt;
    bool        ok;
    double      val;
};

class ParamReservedScan : public ::testing::TestWithParam<ReservedScanCase>
{
};

TEST_P(ParamReservedScan, ReadsOneNumberClampedToUnit)
{
    const auto&         c = GetParam();
    mppi::ParamReserved param;
    param.init(0.0, 0);
    // Starts false, so the good cases prove that scan_val sets it.
    bool         ok  = false;
    const double val = param.scan_val(c.txt, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(val, c.val);
}

// Finite numbers outside 0..1 are clamped and count as read, while "nan" and the infinities are
// refused with 0 instead of being clamped.
INSTANTIATE_TEST_SUITE_P(Mppi, ParamReservedScan,
                         ::testing::Values(ReservedScanCase{"AboveOne", "1.5", true, 1.0},
                                           ReservedScanCase{"Inside", "0.25", true, 0.25},
                                           ReservedScanCase{"Negative", "-3", true, 0.0},
                                           ReservedScanCase{"NoNumber", "abc", false, 0.0},
                                           ReservedScanCase{"NotANumber", "nan", false, 0.0},
                                           ReservedScanCase{"Infinite", "inf", false, 0.0},
                                           ReservedScanCase{"NegInfinite", "-inf", false, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Failure is not reported by clearing the flag, so a caller has to set it to false before the call
// to be able to notice one.
TEST(ParamReserved, FailedScanLeavesCallersFlag)
{
    mppi::ParamReserved param;
    bool                ok = true;
    EXPECT_EQ(param.scan_val("none", ok), 0.0);
    EXPECT_TRUE(ok);
}

TEST(ParamReserved, NameUnitPrintAndIdentityMapping)
{
    mppi::ParamReserved param;
    param.init(0.25, 0);
    char txt_0[128];
    param.get_name(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "Reserved");
    param.get_unit(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "");
    // Four decimals are printed, so 0.25 reads "0.2500".
    param.print_val(txt_0, sizeof(txt_0));
    EXPECT_STREQ(txt_0, "0.2500");
    EXPECT_EQ(param.get_val(), 0.25f);
    EXPECT_EQ(param.denormalize_val(0.75f), 0.75);
}

// In a comma locale the C library's own functions would print "0,5000" and stop reading "0.75" at
// the dot. The results are kept outside the block and compared after the locale object is gone.
TEST(ParamReserved, NumbersUseDotWhateverTheProcessLocale)
{
    char   txt_0[128];
    bool   ok  = false;
    double val = 0;
    {
        tvx::test::CommaLocale comma;
        EXPECT_TRUE(comma.is_active());
        mppi::ParamReserved param;
        param.init(0.5, 0);
        param.print_val(txt_0, sizeof(txt_0));
        val = param.scan_val("0.75", ok);
    }
    EXPECT_STREQ(txt_0, "0.5000");
    EXPECT_TRUE(ok);
    EXPECT_EQ(val, 0.75);
}

// Host, GUI and audio threads set and read one parameter without a lock.
TEST(NormalizedParamInterfaceConcurrency, ValuesReadWhileWritten)
{
    CubeParam param;
    param.init(0.0, 0);
    std::atomic<bool> stop{false};
    std::thread       reader(
        [&]
        {
            double sum = 0;
            while (!stop.load())
            {
                // Adding up the values gives the reads a use; none of them can be negative, which
                // the check after the loop relies on.
                sum += param.get_val() + param.get_val_nat() + param.get_mod(-1);
            }
            EXPECT_GE(sum, 0.0);
        });
    for (int i = 0; i < 20000; ++i) { param.set_val(float(i % 100) * 0.01f); }
    // Has to come before join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
    // The last step is i = 19999, and 19999 % 100 = 99 gives 0.99.
    EXPECT_FLOAT_EQ(param.get_val(), 0.99f);
}

}  // namespace
