#include "editor/browser/BrowserRig.h"

#include "basic/fnc.h"
#include "mppi/core/prog/PresetGuiInterpolator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

using Strings = std::vector<std::string>;

// The browser on a root folder with bank "A" (programs "A 0" .. "A 11"), a file that is not a
// bank and a bank of 5 programs, at the expert level; the editor bank holds "Prog 1" ..
// "Prog 12".
class BrowserLoadSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _a_path   = b.write_bank("A.zdm", BrowserRig::named_bank("A"));
        _bad_path = b._root + "/Bad.zdm";
        write_file(_bad_path, std::string(300, 'x'));
        _short_path = b.write_bank("Short.zdm", BrowserRig::named_bank("S", 5));
        b.connect_at(b._root);
        b._editor.data()._preset_mgr.set_bank(make_zdm_bank(12, 1));
        b._editor.host().render();
    }

    void                         load() { b._load.send_custom_event(0, nullptr); }
    void                         save() { b._save.send_custom_event(0, nullptr); }
    mppi::PresetGuiInterpolator& interp()
    {
        return b._editor.data()._preset_mgr.use_interpolator();
    }
    Strings editor_names()
    {
        Strings res;
        for (int i = 0; i < 12; ++i) { res.push_back(b.editor_bank()[i].get_name()); }
        return res;
    }
    static Strings names(const std::string& prefix)
    {
        Strings res;
        for (int i = 0; i < 12; ++i) { res.push_back(prefix + std::to_string(i + 1)); }
        return res;
    }
    static Strings file_names(const std::string& path)
    {
        mppi::BankManager bank;
        EXPECT_EQ(mppi::VtpbFileOp::load_bank(path.c_str(), bank, nullptr, false), 0);
        Strings res;
        for (int i = 0; i < bank.get_nbr_prog(); ++i) { res.push_back(bank[i].get_name()); }
        return res;
    }
    // Each test leaves the file it wrote into; the others must stay byte for byte.
    void expect_files_untouched(const std::string& except = "")
    {
        for (const auto& [path, bytes] : _bytes)
        {
            if (path != except) { EXPECT_EQ(read_file(path), bytes) << path; }
        }
    }
    void SaveBytes()
    {
        for (const std::string& p : {_a_path, _bad_path, _short_path}) { _bytes[p] = read_file(p); }
    }

    BrowserRig                         b;
    std::string                        _a_path;
    std::string                        _bad_path;
    std::string                        _short_path;
    std::map<std::string, std::string> _bytes;
};

TEST_F(BrowserLoadSave, NothingSelectedDoesNothing)
{
    SaveBytes();
    load();
    save();
    b._load.send_custom_event(1, nullptr);
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_EQ(editor_names(), names("Prog "));
    EXPECT_FALSE(interp().is_interpolating());
    EXPECT_TRUE(b._led.reset_arr.empty());
    expect_files_untouched();
}

TEST_F(BrowserLoadSave, LoadOfAPresetMorphsInZeroSecondsAndShowsItsName)
{
    b.unfold("A");
    b.press("A 5");
    load();
    EXPECT_EQ(b._cur_tb.get_text(), "A 5");
    EXPECT_TRUE(interp().is_interpolating());
    EXPECT_EQ(interp().get_duration(), 0.0);
    EXPECT_TRUE(b._led.reset_arr.empty());
    EXPECT_EQ(editor_names(), names("Prog "));
    // The window delivers the interpolator's tick only while open.
    b._editor.open();
    b._editor.run(0.1, 1);
    EXPECT_EQ(b._editor.dsp().get_program_name(), "A 5");
    EXPECT_TRUE(b.boxes().empty());
}

TEST_F(BrowserLoadSave, LoadOfABankFillsTheEditorBankAndTheDspAndClearsTheLeds)
{
    b.press("A");
    load();
    Strings expected;
    for (int i = 0; i < 12; ++i) { expected.push_back("A " + std::to_string(i)); }
    EXPECT_EQ(editor_names(), expected);
    EXPECT_EQ(b._led.reset_arr, std::vector<int>{-1});
    b._editor.host().render();
    EXPECT_EQ(std::string(b._editor.dsp().use_bank()[7].get_name()), "A 7");
    EXPECT_EQ(b._cur_tb.get_text(), "");
}

TEST_F(BrowserLoadSave, SaveOfAPresetWritesTheRunningProgramIntoItsSlotAndRescans)
{
    b._editor.dsp().set_program(make_zdm_prog(40));
    b._editor.dsp().set_program_name("Running");
    b.unfold("A");
    b.press("A 3");
    save();
    Strings expected;
    for (int i = 0; i < 12; ++i)
    {
        expected.push_back(i == 3 ? "Running" : "A " + std::to_string(i));
    }
    EXPECT_EQ(file_names(_a_path), expected);
    // The rescan forgot the lines read before.
    EXPECT_FALSE(b.has_line("A 0"));
    EXPECT_EQ(editor_names(), names("Prog "));
}

TEST_F(BrowserLoadSave, SaveOfABankMergesTheEditorBankIntoTheFile)
{
    b.press("A");
    save();
    EXPECT_EQ(file_names(_a_path), names("Prog "));
}

// The browser's faults stay closed: a bad file or an invalid selection is never loaded from or
// written to.
TEST_F(BrowserLoadSave, InvalidPresetLineIsIgnoredAndTheFileStaysAsItWas)
{
    SaveBytes();
    b.press("Short");
    const std::string bad_line = std::string("Short") + BankFileNode::INVALID_BANK_TXT;
    b.unfold(bad_line);
    b.press(BankFileNode::INVALID_PRESET_TXT);
    ASSERT_TRUE(b.tree_listener().is_preset_selected());
    ASSERT_EQ(b.tree_listener().get_preset_nbr(), -1);
    save();
    load();
    EXPECT_TRUE(b.boxes().empty());
    EXPECT_EQ(editor_names(), names("Prog "));
    EXPECT_FALSE(interp().is_interpolating());
    expect_files_untouched();
}

struct BadBankCase
{
    const char* label;
    const char* name;
    bool        save_flag;
};

class BrowserBadBank : public BrowserLoadSave, public ::testing::WithParamInterface<BadBankCase>
{
};

TEST_P(BrowserBadBank, ShowsTheReadersErrorAndChangesNothing)
{
    SaveBytes();
    const std::string name = GetParam().name;
    const std::string path = b._root + "/" + name + ".zdm";
    b.press(name);
    ASSERT_TRUE(b.tree_listener().is_bank_selected());
    if (GetParam().save_flag) { save(); }
    else { load(); }
    const auto boxes = b.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_GE(boxes[0].size(), 3u);
    EXPECT_EQ(boxes[0][0], "Error");
    EXPECT_EQ(boxes[0][1], "Can't load bank file");
    EXPECT_EQ(boxes[0][2], path);
    EXPECT_EQ(editor_names(), names("Prog "));
    EXPECT_TRUE(b._led.reset_arr.empty());
    expect_files_untouched();
}

INSTANTIATE_TEST_SUITE_P(Editor, BrowserBadBank,
                         ::testing::Values(BadBankCase{"LoadNotABank", "Bad", false},
                                           BadBankCase{"SaveNotABank", "Bad", true},
                                           BadBankCase{"LoadShortBank", "Short", false},
                                           BadBankCase{"SaveShortBank", "Short", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tvx::test
