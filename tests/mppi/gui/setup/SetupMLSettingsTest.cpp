/*
 * Drives the Load, Save and Autoload lines against real files in the rig's temporary folder. A
 * test first queues the outside answers, the file dialog's exit code and path and then the clicks
 * on message boxes, because the dialog and the boxes run inside the pop-up call. Afterwards it
 * compares the boxes shown, the file's content and the recorded latest file. The record is to
 * change only after a save or load that succeeded; cancelled, refused and failed attempts must
 * leave it alone.
 */
#include "mppi/gui/setup/SetupMLSettings.h"

#include "SetupMenuRig.h"

#include "mppi/core/setting/SettingMgr.h"
#include "sys/linux/SimpleMessageBoxImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using tvx::test::read_file;
using tvx::test::SetupMenuRig;
using tvx::test::write_file;
using Lines = std::vector<std::string>;
using Boxes = std::vector<Lines>;

class SetupMLSettingsFixture : public ::testing::Test
{
protected:
    // The rig's default of 1.0 disables Load, Save and Autoload, so they could not be chosen.
    SetupMenuRig _rig{SetupMenuRig::Config{.hide_val = 0.0}};

    // The dialog answers with a chosen path.
    void        choose(const std::string& path) { _rig._dialogs.push(0, path + "\n"); }
    std::string latest() { return _rig.autoload().get_latest_config_file(); }
    // A click on the box's OK button.
    void click_ok()
    {
        // Button 0 is OK and button 1 is Cancel. The click lands in the middle of the rectangle
        // and waits in the script until a box opens.
        const sys::MsgBoxRect& r = sys::SimpleMessageBoxImpl::get_button_rect(0);
        _rig._box.click((r._left + r._right) / 2, (r._top + r._bottom) / 2);
    }
    static Lines error(const char* what_0, const std::string& path, int code)
    {
        // The first entry is the title, the rest are text lines: error("load", p, -1) gives "Can't
        // load configuration file", p, an empty line and "Code -1".
        return {"Error", std::string("Can't ") + what_0 + " configuration file", path, "",
                "Code " + std::to_string(code)};
    }
    mppi::SettingMgr& settings() { return _rig._dsp.use_settings(); }
};

TEST_F(SetupMLSettingsFixture, SaveThenLoadRecordTheLatestFile)
{
    const std::string path = _rig.file("a.cfg.txt");
    choose(path);
    _rig.pop_up({"Save..."});
    EXPECT_EQ(_rig._mgr.use_file_selector().get_title(), "Save Setting File");
    EXPECT_NE(read_file(path).find(settings().get_section_name()), std::string::npos);
    EXPECT_EQ(latest(), path);

    // Cleared, so that the record can only come back through the load.
    ASSERT_EQ(_rig.autoload().set_latest_config_file(""), 0);
    choose(path);
    _rig.pop_up({"Load..."});
    EXPECT_EQ(_rig._mgr.use_file_selector().get_title(), "Load Setting File");
    EXPECT_EQ(latest(), path);
    EXPECT_TRUE(_rig.take_boxes().empty());
}

struct CancelCase
{
    const char* name;
    const char* line;
    int         exit_code;  // of the dialog program
};

class SetupMLSettingsCancel : public SetupMLSettingsFixture,
                              public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(SetupMLSettingsCancel, ShowsAndChangesNothing)
{
    const std::string kept = _rig.file("kept.cfg.txt");
    write_file(kept, "x");
    ASSERT_EQ(_rig.autoload().set_latest_config_file(kept), 0);
    // Exit code 1 with no output is a cancel, unlike code 5 in the failed dialog test.
    _rig._dialogs.push(GetParam().exit_code, "");
    _rig.pop_up({GetParam().line});
    // One dialog run proves that the line was chosen; without it the empty box list would mean
    // nothing.
    EXPECT_EQ(_rig._dialogs._argv_arr.size(), 1u);
    EXPECT_TRUE(_rig.take_boxes().empty());
    EXPECT_EQ(latest(), kept);
    EXPECT_EQ(read_file(kept), "x");
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupMLSettingsCancel,
                         ::testing::Values(CancelCase{"Load", "Load...", 1},
                                           CancelCase{"Save", "Save...", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ways of keeping an existing file: Return, which takes the default button (Cancel), a
// click on Cancel, or closing the box.
struct KeepCase
{
    const char* name;
    int         how;  // 0 Return, 1 Cancel, 2 close
};

class SetupMLSettingsKeep : public SetupMLSettingsFixture,
                            public ::testing::WithParamInterface<KeepCase>
{
};

TEST_P(SetupMLSettingsKeep, ExistingFileStaysUnlessOkIsChosen)
{
    const std::string path = _rig.file("b.cfg.txt");
    write_file(path, "old");
    choose(path);
    // Row 0 queues nothing and leaves the box to the Return key.
    if (GetParam().how == 1)
    {
        const sys::MsgBoxRect& r = sys::SimpleMessageBoxImpl::get_button_rect(1);
        _rig._box.click((r._left + r._right) / 2, (r._top + r._bottom) / 2);
    }
    else if (GetParam().how == 2) { _rig._box.push(sys::MsgBoxEvent::Type_CLOSE, 0, 0, false); }
    _rig.pop_up({"Save..."});
    EXPECT_EQ(_rig.take_boxes(), (Boxes{{"Conflict", path, "already exists. Overwrite ?"}}));
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(latest(), "");

    choose(path);
    click_ok();
    _rig.pop_up({"Save..."});
    // The earlier take_boxes emptied the list, so only the second question is counted.
    EXPECT_EQ(_rig.take_boxes().size(), 1u);
    EXPECT_NE(read_file(path), "old");
    EXPECT_EQ(latest(), path);
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupMLSettingsKeep,
                         ::testing::Values(KeepCase{"Return", 0}, KeepCase{"CancelButton", 1},
                                           KeepCase{"ClosedBox", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupMLSettingsFixture, FailedSaveShowsNameAndCode)
{
    const std::string path = _rig.file("dir.cfg.txt");
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);  // a folder in the way
    // Saving directly first gives the code to expect, so that no system-dependent number is
    // written here. The folder also counts as an existing file, which is why the menu asks about
    // overwriting before it fails.
    const int code = settings().save_settings(path);
    ASSERT_NE(code, 0);
    choose(path);
    // Only the overwrite question gets a click; none is queued for the error box after it.
    click_ok();
    _rig.pop_up({"Save..."});
    EXPECT_EQ(_rig.take_boxes(), (Boxes{{"Conflict", path, "already exists. Overwrite ?"},
                                        error("save", path, code)}));
    EXPECT_EQ(latest(), "");
}

// A name full of format directives is shown as it is.
TEST_F(SetupMLSettingsFixture, FailedLoadShowsNameAndCodeAndKeepsTheRecord)
{
    const std::string kept = _rig.file("kept.cfg.txt");
    ASSERT_EQ(_rig.autoload().set_latest_config_file(kept), 0);
    const std::string path = _rig.file("%s%n.cfg.txt");
    write_file(path, "not a settings file {");
    const int code = settings().load_settings(path);
    ASSERT_NE(code, 0);
    choose(path);
    _rig.pop_up({"Load..."});
    EXPECT_EQ(_rig.take_boxes(), (Boxes{error("load", path, code)}));
    // The kept file was not written to disk in this test: the record is a name, returned whether
    // or not the file exists.
    EXPECT_EQ(latest(), kept);
}

// A dialog that fails reports the selector's code with the name it still holds.
TEST_F(SetupMLSettingsFixture, FailedDialogShowsItsCode)
{
    _rig._mgr.use_file_selector().set_filename("/nowhere/x.cfg.txt");
    // Exit code 5 is no cancel: the selector reports -1, and as the dialog printed nothing, the
    // name set above stays and appears in the box.
    _rig._dialogs.push(5, "");
    _rig.pop_up({"Load..."});
    EXPECT_EQ(_rig.take_boxes(), (Boxes{error("load", "/nowhere/x.cfg.txt", -1)}));
}

// --- Autoload line ---------------------------------------------------------------------------

// A file whose whole path has len characters.
std::string make_path_of(SetupMenuRig& rig, size_t len)
{
    const std::string dir = rig._dir.get_path() + "/";
    // 4 is the length of ".txt": with a folder part of 20 characters and len 40, the name gets 16.
    // len must be greater than the folder part plus 4, as the subtraction is unsigned and would
    // wrap.
    std::string       name(len - dir.size() - 4, 'n');
    const std::string path = dir + name + ".txt";
    write_file(path, "x");
    return path;
}

struct LabelCase
{
    const char* name;
    size_t      len;
    bool        cut_flag;
};

class SetupMLAutoloadLabel : public SetupMLSettingsFixture,
                             public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(SetupMLAutoloadLabel, LongPathsKeepTheirEnd)
{
    const std::string path = make_path_of(_rig, GetParam().len);
    ASSERT_EQ(path.size(), GetParam().len);
    ASSERT_EQ(_rig.autoload().set_latest_config_file(path), 0);
    // 63 is the longest path shown whole. At 64 the first 3 characters give way to "...", at 200
    // the first 139, so a cut text has 3 + 61 = 64 characters.
    const std::string shown = GetParam().cut_flag ? "..." + path.substr(path.size() - 61) : path;
    EXPECT_EQ(_rig.pop_up()[9], "Autoload [" + shown + "]");
    if (GetParam().cut_flag) { EXPECT_EQ(shown.size(), 64u); }
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupMLAutoloadLabel,
                         ::testing::Values(LabelCase{"Short", 40, false},
                                           LabelCase{"Longest", 63, false},
                                           LabelCase{"OneTooLong", 64, true},
                                           LabelCase{"VeryLong", 200, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupMLSettingsFixture, AutoloadLineTogglesAndForgetsADeletedFile)
{
    const std::string path = make_path_of(_rig, 50);
    ASSERT_EQ(_rig.autoload().set_latest_config_file(path), 0);
    EXPECT_EQ(_rig.pop_up()[9], "Autoload [" + path + "]");
    _rig.pop_up({"Autoload [" + path + "]"});
    EXPECT_TRUE(_rig.autoload().is_latest_config_file_autoloading_enabled());
    EXPECT_EQ(_rig.pop_up()[9], "[x] Autoload [" + path + "]");
    // The next pop-up notices that the file is gone. The switch is kept apart from the name, so
    // autoloading stays on without a file and can still be turned off through the "Undefined"
    // label.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(_rig.pop_up()[9], "[x] Autoload [Undefined]");
    _rig.pop_up({"Autoload [Undefined]"});
    EXPECT_FALSE(_rig.autoload().is_latest_config_file_autoloading_enabled());
    EXPECT_EQ(_rig.pop_up()[9], "Autoload [Undefined]");
}

}  // namespace
