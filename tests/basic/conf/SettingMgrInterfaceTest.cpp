/*
 * Runs the settings manager on real files in a temporary folder. Registered clients put their
 * values into one tree, which the manager writes to the file; on loading it reads the tree and
 * hands it to the clients again. Client and Mgr record their calls, so the tests can check not
 * just the returned code but also how far a pass got and which hooks saw an error. Saving must
 * leave an old file alone when a client fails, and loading must not reach the clients when the
 * file is unusable.
 */
#include "basic/conf/SettingMgrInterface.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/conf/SettingClientInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Writes its value under its own block and records what it loaded.
class Client : public basic::SettingClientInterface
{
public:
    Client(std::string name, std::string val) : _name(std::move(name)), _val(std::move(val)) {}

    int save_settings(basic::ConfKeyMulti& root) override
    {
        ++_nbr_saves;
        // The path creates the client's block in the shared root, so clients with different names
        // do not touch each other's keys. The value is stored even when a failure code is returned
        // afterwards.
        root.set_key_str(_name + "/level", _val);
        return _save_ret;
    }
    int load_settings(const basic::ConfKeyMulti& root) override
    {
        ++_nbr_loads;
        _loaded = root.get_key_str(_name + "/level");
        return _load_ret;
    }

    std::string _name;
    std::string _val;
    // Stays empty if the client was not called, and is also empty when the key was missing or held
    // an empty text; _nbr_loads tells the first case apart.
    std::string _loaded;
    int         _nbr_saves = 0;
    int         _nbr_loads = 0;
    // A test sets this or _load_ret to a nonzero code to make the client fail.
    int         _save_ret  = 0;
    int         _load_ret  = 0;
};

// Logs each hook with the error code it is given on entry and leaves that code unchanged, so the
// log shows both the order of the hooks and the state of the pass.
class Mgr : public basic::SettingMgrInterface
{
public:
    std::vector<std::string> _hook_log;

protected:
    void do_save_settings_pre(basic::ConfKeyMulti&, const std::string&, int& err) override
    {
        _hook_log.push_back("save_pre " + std::to_string(err));
    }
    void do_save_settings_post(basic::ConfKeyMulti&, const std::string&, int& err) override
    {
        _hook_log.push_back("save_post " + std::to_string(err));
    }
    void do_load_settings_pre(const basic::ConfKeyMulti&, const std::string&, int& err) override
    {
        _hook_log.push_back("load_pre " + std::to_string(err));
    }
    void do_load_settings_post(const basic::ConfKeyMulti&, const std::string&, int& err) override
    {
        _hook_log.push_back("load_post " + std::to_string(err));
    }
};

class SettingMgrFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the X characters, so this has to be a writable
        // array and not a pointer to a literal. Each test gets its own folder, which keeps
        // parallel runs apart.
        char tpl[] = "/tmp/tvx_settings_XXXXXX";
        ASSERT_NE(mkdtemp(tpl), nullptr);
        _dir  = tpl;
        _path = (_dir / "settings_cfg.txt").string();
    }
    void TearDown() override { fs::remove_all(_dir); }

    void write_file(const std::string& txt)
    {
        // Binary mode keeps line ends as given. The stream is closed when the function returns, so
        // the file is complete before the manager opens it.
        std::ofstream f(_path, std::ios::binary);
        f << txt;
    }
    // A missing file and an empty one both give an empty string, so tests that need the difference
    // check for the file itself.
    std::string read_file() const
    {
        std::ifstream     f(_path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    fs::path    _dir;
    std::string _path;
    Mgr         _mgr;
};

// Without clients the four hooks still run, and the file holds just the empty root, with no line
// end after the brace.
TEST_F(SettingMgrFixture, EmptySaveAndLoad)
{
    EXPECT_EQ(_mgr.save_settings(_path), 0);
    EXPECT_EQ(read_file(), "Default =\n{\n}");
    EXPECT_EQ(_mgr.load_settings(_path), 0);
    EXPECT_EQ(_mgr._hook_log,
              (std::vector<std::string>{"save_pre 0", "save_post 0", "load_pre 0", "load_post 0"}));
}

TEST_F(SettingMgrFixture, RoundTripThroughFile)
{
    Client a("first_client", "0.5");
    Client b("second_client", "1");
    _mgr.register_client(a);
    _mgr.register_client(b);
    ASSERT_EQ(_mgr.save_settings(_path), 0);
    // The blocks follow the order of registration.
    EXPECT_EQ(read_file(), "Default =\n{\n"
                           "   first_client =\n   {\n      level = 0.5\n   }\n"
                           "   second_client =\n   {\n      level = 1\n   }\n"
                           "}");
    ASSERT_EQ(_mgr.load_settings(_path), 0);
    EXPECT_EQ(a._loaded, "0.5");
    EXPECT_EQ(b._loaded, "1");
}

// val is a std::string rather than a C string, because one of the rows contains a zero byte.
struct ValueCase
{
    const char* name;
    std::string val;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds just the parameter. TestWithParam would bring a second Test base next to
// the one of the fixture.
class SettingMgrValues : public SettingMgrFixture, public ::testing::WithParamInterface<ValueCase>
{
};

// Whatever a client stores comes back, and its neighbour's value with it.
TEST_P(SettingMgrValues, SaveAndLoadKeepEveryValue)
{
    const ValueCase& c = GetParam();
    Client           a("first_client", c.val);
    // The neighbour's block is written after the first one, so a value that broke out of its
    // quotes would damage this one too.
    Client           b("second_client", "after " + c.val);
    _mgr.register_client(a);
    _mgr.register_client(b);
    ASSERT_EQ(_mgr.save_settings(_path), 0);
    ASSERT_EQ(_mgr.load_settings(_path), 0) << read_file();
    EXPECT_EQ(a._loaded, c.val) << read_file();
    EXPECT_EQ(b._loaded, "after " + c.val) << read_file();
}

// The length 8 keeps the leading zero byte of "Controls" and the seven bytes after it. "Backslash"
// ends in a backslash right before the closing quote, and "EscapeLookalike" holds text that would
// change if it were not escaped on writing.
INSTANTIATE_TEST_SUITE_P(
    Basic, SettingMgrValues,
    ::testing::Values(ValueCase{"Quote", "say \"hi\""}, ValueCase{"LoneQuote", "\""},
                      ValueCase{"Backslash", "C:\\dir\\"}, ValueCase{"Newline", "two\nlines\n"},
                      ValueCase{"Equals", "="}, ValueCase{"OpenBrace", "{"},
                      ValueCase{"CloseBrace", "}"}, ValueCase{"Slash", "/"},
                      ValueCase{"DoubleSlash", "x//y"}, ValueCase{"Structure", "a = { b } // c"},
                      ValueCase{"Controls", std::string("\0\x01\b\v\f\r\x1B\x7F", 8)},
                      ValueCase{"EscapeLookalike", "\\x41\\\"\\n"}, ValueCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Registering "a" again returns -1023 but still adds it, so the list is a, b, a and each pass
// calls "a" twice. The first removal takes the entry at the front, moves "b" from 1 to 0 and
// returns -1021 because one entry is left; the second returns 0. With no entry left the code is
// -1022.
TEST_F(SettingMgrFixture, RegistrationCodes)
{
    Client a("a", "1");
    Client b("b", "1");
    EXPECT_EQ(_mgr.unregister_client(a), -1022);
    EXPECT_EQ(_mgr.register_client(a), 0);
    EXPECT_EQ(_mgr.register_client(b), 0);
    EXPECT_EQ(_mgr.register_client(a), -1023);
    EXPECT_EQ(_mgr.get_client_pos(b), 1);
    EXPECT_EQ(_mgr.save_settings(_path), 0);
    EXPECT_EQ(a._nbr_saves, 2);
    EXPECT_EQ(_mgr.load_settings(_path), 0);
    EXPECT_EQ(a._nbr_loads, 2);
    EXPECT_EQ(_mgr.unregister_client(a), -1021);
    EXPECT_EQ(_mgr.get_client_pos(b), 0);
    EXPECT_EQ(_mgr.unregister_client(a), 0);
    EXPECT_EQ(_mgr.unregister_client(a), -1022);
    EXPECT_EQ(_mgr.unregister_all_clients(), 0);
    EXPECT_EQ(_mgr.get_client_pos(b), -1);
}

// The pass stops at "b", so "c" is not asked, and the code 5 comes back unchanged. The post hook
// still runs and sees it, and the old file is not touched.
TEST_F(SettingMgrFixture, FailingClientWritesNoFileAndKeepsOldOne)
{
    write_file("old");
    Client a("a", "1");
    Client b("b", "1");
    Client c("c", "1");
    b._save_ret = 5;
    _mgr.register_client(a);
    _mgr.register_client(b);
    _mgr.register_client(c);
    EXPECT_EQ(_mgr.save_settings(_path), 5);
    EXPECT_EQ(c._nbr_saves, 0);
    EXPECT_EQ(_mgr._hook_log, (std::vector<std::string>{"save_pre 0", "save_post 5"}));
    EXPECT_EQ(read_file(), "old");
}

TEST_F(SettingMgrFixture, AnonymousKeyGivesTextError)
{
    class Bad : public basic::SettingClientInterface
    {
        int save_settings(basic::ConfKeyMulti& root) override
        {
            // The client itself reports success; the error arises only when the tree is written.
            // The manager must turn that exception into a code and leave no file.
            root.push_back(basic::ConfKeyData());
            return 0;
        }
        int load_settings(const basic::ConfKeyMulti&) override { return 0; }
    } bad;
    _mgr.register_client(bad);
    EXPECT_EQ(_mgr.save_settings(_path), -1015);
    EXPECT_FALSE(fs::exists(_path));
}

// A missing folder is not created but reported.
TEST_F(SettingMgrFixture, SaveIntoMissingFolder)
{
    EXPECT_EQ(_mgr.save_settings((_dir / "none" / "x_cfg.txt").string()), -1018);
}

TEST_F(SettingMgrFixture, SaveLeavesNoTemporaryFile)
{
    ASSERT_EQ(_mgr.save_settings(_path), 0);
    ASSERT_EQ(_mgr.save_settings(_path), 0);
    // Counts the entries of the folder after two saves, the second of which replaces an existing
    // file; just the settings file may be there.
    EXPECT_EQ(std::distance(fs::directory_iterator(_dir), fs::directory_iterator()), 1);
}

// Besides the code, each row tells whether the client may be called at all.
struct LoadCase
{
    const char* name;
    const char* txt;  // null: no file
    int         err;
    bool        clients_called;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class SettingMgrLoad : public SettingMgrFixture, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(SettingMgrLoad, Codes)
{
    const LoadCase& c = GetParam();
    // The row without a text writes nothing, so the load meets a missing file.
    if (c.txt != nullptr) { write_file(c.txt); }
    Client a("a", "");
    _mgr.register_client(a);
    EXPECT_EQ(_mgr.load_settings(_path), c.err);
    EXPECT_EQ(a._nbr_loads > 0, c.clients_called);
}

// Errors from the reader arrive lowered by 1024: an unclosed brace is -1020 there and -2044 here,
// left-over text is -1015 there and -2039 here. A missing file gives plain -1020, so the two cases
// stay apart. The key name with a delimiter, for which the reader throws, also comes back as a
// code. In each failing row the client is not called.
INSTANTIATE_TEST_SUITE_P(
    Basic, SettingMgrLoad,
    ::testing::Values(
        LoadCase{"RootIsData", "Default = 1", -1016, false},
        LoadCase{"Missing", nullptr, -1020, false}, LoadCase{"EmptyFile", "", -1024, false},
        LoadCase{"OnlyComments", "// nothing here\n", -1024, false},
        LoadCase{"UnclosedBrace", "Default =\n{\n   a =\n   {\n", -2044, false},
        LoadCase{"NotAKey", "x", -2039, false},
        LoadCase{"KeyNameWithDelimiter", "Default =\n{\n   a/b = 1\n}", -2044, false},
        // A tree read only in part is refused as a whole: -1019 - 1024.
        LoadCase{
            "SecondBlockMalformed",
            "Default =\n{\n   a =\n   {\n      level = 2\n   }\n   b =\n   {\n      x =\n   }\n}",
            -2043, false},
        LoadCase{"TrailingLexemes", "Default =\n{\n}\nextra", -2039, false},
        LoadCase{"Good", "Default =\n{\n   a =\n   {\n      level = 2\n   }\n}", 0, true},
        LoadCase{"NoFinalLineEnd", "Default = { a = { level = 2 } }", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The client's own code is passed on as it is, without the offset used for reader errors. "b" is
// not called, while the post hook still runs and sees -7.
TEST_F(SettingMgrFixture, FailingLoadClientStopsPass)
{
    write_file("Default =\n{\n}");
    Client a("a", "");
    Client b("b", "");
    a._load_ret = -7;
    _mgr.register_client(a);
    _mgr.register_client(b);
    EXPECT_EQ(_mgr.load_settings(_path), -7);
    EXPECT_EQ(b._nbr_loads, 0);
    EXPECT_EQ(_mgr._hook_log, (std::vector<std::string>{"load_pre 0", "load_post -7"}));
}

TEST_F(SettingMgrFixture, LoadFileAddsFinalLineEnd)
{
    write_file("a\nb");
    // The old content shows that load_file() replaces the string and does not append to it.
    std::string txt = "junk";
    EXPECT_EQ(_mgr.load_file(txt, _path), 0);
    EXPECT_EQ(txt, "a\nb\n");
    EXPECT_EQ(_mgr.load_file(txt, _dir.string()), -1019);  // a folder cannot be read
}

}  // namespace
