/*
 * Checks the bank text parser by itself, with no DSP session: BankSource::parse gets a label and a
 * text, and either returns the programs or throws BankSource::Error. One test reads a text with
 * every supported kind of line and compares the fields and the line numbers kept with them. A
 * table of faulty texts then pins down the exact message for each mistake, and a last test covers
 * the limit on the number of programs. Parameter names and values are only split and trimmed at
 * this stage, so the texts need not name real parameters.
 */
#include "dsprun/BankSource.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using dsprun::BankSource;

TEST(BankSource, ReadsEveryKindOfLine)
{
    const std::string text = "# comment\n"
                             "[Warm Pad]\n"
                             "category = Pad\n"
                             "description = Soft and wide\n"
                             "polyphony = 6\n"
                             "malvarin mode = 1\n"
                             "morph time = 1.5\n"
                             "sensitivity = 0.25\n"
                             "sample 0 = Saw.wav\n"
                             "sample 1 = Saw Ensemble Wide.wav\n"
                             "  B1 Flt Type =  LP Moog  \r\n"
                             "B2 Dly = 3/4\n"
                             "midi mod = B1 Flt Frq | Modulation Wheel | 3 | -0.5\n"
                             "midi mod = VCA | Key velocity | 0 | 0.5\n"
                             "unpitched = surf noise | no key tracking\n"
                             "decays = a pluck: the string rings out\n"
                             "range = 48 .. 84\n"
                             "\n"
                             "[Bass]\n"
                             "category = Bass\n"
                             "description = Low\n";
    const BankSource  src  = BankSource::parse("test_bank", text);
    // Fatal, because both programs are indexed below.
    ASSERT_EQ(src.use_prog_arr().size(), 2u);
    const BankSource::Program& p = src.use_prog_arr()[0];
    EXPECT_EQ(p._name, "Warm Pad");
    EXPECT_EQ(p._category, "Pad");
    EXPECT_EQ(p._description, "Soft and wide");
    EXPECT_EQ(p._line, 2);
    EXPECT_EQ(p._polyphony, 6);
    EXPECT_EQ(p._malv_mode, 1);
    EXPECT_DOUBLE_EQ(p._malv_time, 1.5);
    EXPECT_DOUBLE_EQ(p._malv_sens, 0.25);
    EXPECT_EQ(p._spl_arr[0]._file, "Saw.wav");
    EXPECT_EQ(p._spl_arr[1]._file, "Saw Ensemble Wide.wav");
    EXPECT_EQ(p._spl_arr[1]._line, 10);
    // Only names that are not keywords land here. Polyphony, samples, midi mod and the others have
    // fields of their own, which leaves B1 Flt Type and B2 Dly.
    ASSERT_EQ(p._param_arr.size(), 2u);
    EXPECT_EQ(p._param_arr[0]._key, "B1 Flt Type");
    // The source line has two spaces in front, two after the equals sign, and two spaces and a
    // carriage return at its end. All are trimmed, while the space inside the value stays.
    EXPECT_EQ(p._param_arr[0]._val, "LP Moog");
    EXPECT_EQ(p._param_arr[0]._line, 11);
    EXPECT_EQ(p._param_arr[1]._val, "3/4");
    ASSERT_EQ(p._mod_arr.size(), 2u);
    // The value is split at its bars and each part trimmed. The names stay text; only curve and
    // level are turned into numbers.
    EXPECT_EQ(p._mod_arr[0]._param, "B1 Flt Frq");
    EXPECT_EQ(p._mod_arr[0]._src, "Modulation Wheel");
    EXPECT_EQ(p._mod_arr[0]._curve, 3);
    EXPECT_DOUBLE_EQ(p._mod_arr[0]._lvl, -0.5);
    EXPECT_EQ(p._mod_arr[1]._line, 14);
    // The reason is kept whole, bars and all; it names no parameter.
    EXPECT_EQ(p._unpitched, "surf noise | no key tracking");
    EXPECT_EQ(p._unpitched_line, 15);
    EXPECT_EQ(p._decays, "a pluck: the string rings out");
    EXPECT_EQ(p._decays_line, 16);
    // Spaces around the two dots are accepted here, while the faulty cases below write the range
    // without them.
    EXPECT_EQ(p._range_lo, 48);
    EXPECT_EQ(p._range_hi, 84);
    EXPECT_EQ(p._range_line, 17);
    // Unset values keep the default state's.
    const BankSource::Program& b = src.use_prog_arr()[1];
    // -1 stands for not given. For the mode and the range it cannot be mistaken for a setting,
    // since the parser refuses negative values there, as NegativeMode and RangeNegative show.
    EXPECT_EQ(b._polyphony, -1);
    EXPECT_EQ(b._malv_mode, -1);
    EXPECT_TRUE(b._spl_arr[0]._file.empty());
    EXPECT_TRUE(b._unpitched.empty()) << "pitched unless declared";
    EXPECT_TRUE(b._decays.empty()) << "held notes hold unless declared";
    EXPECT_EQ(b._range_lo, -1);
    EXPECT_EQ(b._range_hi, -1);
}

struct BadCase
{
    const char* _label;
    const char* _text;
    const char* _msg;  // the whole message
};

const BadCase bad_case_arr[] = {
    {"TextBeforeProgram", "B1 Dly = 1\n", "bank \"b\", line 1: setting before the first program"},
    {"NoEquals", "[P]\ncategory = c\ndescription = d\nB1 Dly 1\n",
     "bank \"b\", program \"P\", line 4: expected \"name = value\""},
    {"EmptyValue", "[P]\ncategory = c\ndescription = d\nB1 Dly =\n",
     "bank \"b\", program \"P\", line 4: no value for \"B1 Dly\""},
    {"TwiceSameKey", "[P]\ncategory = c\ndescription = d\nB1 Dly = 1\nB1 Dly = 2\n",
     "bank \"b\", program \"P\", line 5: \"B1 Dly\" given twice"},
    {"NoCategory", "[P]\ndescription = d\n[Q]\n", "bank \"b\", program \"P\", line 3: no category"},
    {"NoDescriptionAtEnd", "[P]\ncategory = c\n\n",
     "bank \"b\", program \"P\", line 3: no description"},
    {"BadPolyphony", "[P]\npolyphony = 2.5\n",
     "bank \"b\", program \"P\", line 2: unreadable polyphony \"2.5\""},
    {"NegativeMode", "[P]\nmalvarin mode = -1\n",
     "bank \"b\", program \"P\", line 2: unreadable Malvarin mode \"-1\""},
    {"NanTime", "[P]\nmorph time = nan\n",
     "bank \"b\", program \"P\", line 2: unreadable morph time \"nan\""},
    {"TrailingJunk", "[P]\nsensitivity = 0.5x\n",
     "bank \"b\", program \"P\", line 2: unreadable sensitivity \"0.5x\""},
    {"SamplePath", "[P]\nsample 0 = ../../etc/passwd\n",
     "bank \"b\", program \"P\", line 2: sample \"../../etc/passwd\" is not a factory file name"},
    {"ShortMidiMod", "[P]\nmidi mod = VCA | Key velocity | 0\n",
     "bank \"b\", program \"P\", line 2: expected \"midi mod = parameter | source | curve | "
     "level\""},
    {"UnpitchedNoReason", "[P]\ncategory = c\ndescription = d\nunpitched =\n",
     "bank \"b\", program \"P\", line 4: no value for \"unpitched\""},
    {"UnpitchedFlag", "[P]\nunpitched = No\n",
     "bank \"b\", program \"P\", line 2: \"unpitched\" takes the reason, not \"No\""},
    {"UnpitchedNumber", "[P]\nunpitched = 1\n",
     "bank \"b\", program \"P\", line 2: \"unpitched\" takes the reason, not \"1\""},
    {"UnpitchedTwice", "[P]\nunpitched = noise\nunpitched = wind\n",
     "bank \"b\", program \"P\", line 3: \"unpitched\" given twice"},
    {"DecaysNoReason", "[P]\ncategory = c\ndescription = d\ndecays =\n",
     "bank \"b\", program \"P\", line 4: no value for \"decays\""},
    {"DecaysFlag", "[P]\ndecays = Yes\n",
     "bank \"b\", program \"P\", line 2: \"decays\" takes the reason, not \"Yes\""},
    {"DecaysOff", "[P]\ndecays = off\n",
     "bank \"b\", program \"P\", line 2: \"decays\" takes the reason, not \"off\""},
    {"DecaysTwice", "[P]\ndecays = pluck\ndecays = bell\n",
     "bank \"b\", program \"P\", line 3: \"decays\" given twice"},
    {"RangeOneNote", "[P]\nrange = 60\n",
     "bank \"b\", program \"P\", line 2: expected \"range = lowest..highest\", notes 0 to 127, "
     "got \"60\""},
    {"RangeUpsideDown", "[P]\nrange = 72..60\n",
     "bank \"b\", program \"P\", line 2: expected \"range = lowest..highest\", notes 0 to 127, "
     "got \"72..60\""},
    {"RangeEmpty", "[P]\nrange = 60..60\n",
     "bank \"b\", program \"P\", line 2: expected \"range = lowest..highest\", notes 0 to 127, "
     "got \"60..60\""},
    {"RangePastTheKeyboard", "[P]\nrange = 60..128\n",
     "bank \"b\", program \"P\", line 2: expected \"range = lowest..highest\", notes 0 to 127, "
     "got \"60..128\""},
    {"RangeNegative", "[P]\nrange = -1..60\n",
     "bank \"b\", program \"P\", line 2: expected \"range = lowest..highest\", notes 0 to 127, "
     "got \"-1..60\""},
    {"RangeFraction", "[P]\nrange = 48..60.5\n",
     "bank \"b\", program \"P\", line 2: expected \"range = lowest..highest\", notes 0 to 127, "
     "got \"48..60.5\""},
    {"RangeTwice", "[P]\nrange = 48..60\nrange = 50..70\n",
     "bank \"b\", program \"P\", line 3: \"range\" given twice"},
    {"DuplicateName", "[P]\ncategory = c\ndescription = d\n[P]\n",
     "bank \"b\", line 4: program name \"P\" used twice"},
    {"BadHeader", "[P\n", "bank \"b\", line 1: bad program header"},
    {"EmptyName", "[ ]\n", "bank \"b\", line 1: empty program name"},
    {"Empty", "# nothing\n", "bank \"b\", line 1: no program"},
};

// Holds no state; it only gives the parameterized suite its name and case type.
class BankSourceBad : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(BankSourceBad, StopsWithBankProgramAndLine)
{
    try
    {
        // The label must stay b, as each message in the table starts with it. The result is
        // dropped because only the exception matters.
        BankSource::parse("b", GetParam()._text);
        FAIL() << "no error";
    }
    catch (const BankSource::Error& e)
    {
        // Compares the whole text, so a change of wording, quoting or line number in the parser
        // has to be repeated in the table.
        EXPECT_STREQ(e.what(), GetParam()._msg);
    }
}

// Names each case after its label, so a failure shows DecaysTwice or RangeEmpty instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Cases, BankSourceBad, ::testing::ValuesIn(bad_case_arr),
                         [](const auto& info) { return std::string(info.param._label); });

TEST(BankSource, CapsTheNumberOfPrograms)
{
    std::string text;
    // The <= makes one program more than allowed: with a limit of 12, P0 to P12.
    for (int i = 0; i <= BankSource::MAX_NBR_PROG; ++i)
    {
        // Each program is complete and has its own name, so neither a missing category or
        // description nor a duplicate name can stop the parser before the limit does.
        text += "[P" + std::to_string(i) + "]\ncategory = c\ndescription = d\n";
    }
    try
    {
        BankSource::parse("b", text);
        FAIL() << "no error";
    }
    catch (const BankSource::Error& e)
    {
        EXPECT_STREQ(e.what(), "bank \"b\", program \"P11\", line 37: more than 12 programs");
    }
}

}  // namespace
