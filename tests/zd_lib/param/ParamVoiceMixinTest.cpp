/*
 * Checks how a band parameter builds its name and shares its state. The name joins a band prefix,
 * counted from one, with the suffix that do_get_name() supplies, and is then cut to the caller's
 * buffer length. BandParam joins the numbered and the modulated base through virtual inheritance,
 * so a value written through one base must be readable through the other. Its conversion and print
 * hooks are minimal because the tests don't depend on them.
 */
#include "zd_lib/param/ParamVoiceMixin.h"

#include "basic/fnc.h"
#include "mppi/mod/MidiModParam.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A band parameter built the way the band classes are: numbered, MIDI-modulated, prefixed.
class BandParam : public virtual mppi::ParamNumbered,
                  public virtual mppi::MidiModParam,
                  private zd_lib::ParamVoiceMixin
{
public:
    using mppi::MidiModParam::init;
    // Declaring this overload would hide the two-argument init(), hence the using-declaration
    // before it.
    void init(double val_nat, int category, int band) override
    {
        mppi::ParamNumbered::init(val_nat, category, band);
        mppi::MidiModParam::init(val_nat, category);
    }
    void get_unit(char* txt_0, long max_len) const override
    {
        basic::strncpy_0(txt_0, "", max_len);
    }
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void do_get_name(char* txt_0, long max_len) const override
    {
        basic::strncpy_0(txt_0, " Flt Frq", max_len);
    }
    void   do_print_val(char* txt_0, long /*max_len*/, double) const override { txt_0[0] = 0; }
    double do_scan_val(const char*, bool&) const override { return 0; }
};

std::string name_of(const mppi::NormalizedParamInterface& param, long len)
{
    char txt_0[64] = "";
    param.get_name(txt_0, len);
    return txt_0;
}

TEST(ParamVoiceMixin, PrefixesBandNumberAndSuffix)
{
    BandParam param;
    param.init(0.25, 5, 2);
    EXPECT_EQ(name_of(param, 64), "B3 Flt Frq");
    // The length counts the terminating zero: 3 leaves room for two characters, 2 for one.
    EXPECT_EQ(name_of(param, 3), "B3");
    EXPECT_EQ(name_of(param, 2), "B");
    EXPECT_EQ(param.use_dest(0).get_name(), "B3 Flt Frq");  // the destination has the full name
}

TEST(ParamVoiceMixin, OneParameterStateThroughEveryBase)
{
    BandParam param;
    param.init(0.25, 5, 0);
    static_cast<mppi::ParamNumbered&>(param).set_val(0.75f);
    EXPECT_EQ(static_cast<mppi::MidiModParam&>(param).get_val(), 0.75f);
    EXPECT_EQ(param.get_param_nbr(), 0);
}

}  // namespace
