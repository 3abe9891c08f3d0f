/*
 * Runs the settings manager and its autoload part as a DSP object owns them, from identity through
 * saving and loading to the stored preference keys. The fixture points XDG_CONFIG_HOME at a
 * temporary folder, calls init_settings and then registers two clients, whose order fixes the
 * order of their keys in a file. Settings files go through SettingMgr to the clients, while the
 * autoload switch and the recorded path live in the key store. The autoload object exists only
 * between init_settings and restore_settings, so tests must not use it outside that span.
 */
#include "mppi/core/setting/SettingMgr.h"

#include "FakeDsp.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyFactory.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/conf/SettingClientInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/core/setting/SettingAutoload.h"
#include "mppi/core/setting/SettingDspMixin.h"
#include "mppi/support/TestHost.h"
#include "sys/PersistentKeyList.h"

#include "support/CommaLocale.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using mppi::SettingAutoload;
using mppi::SettingMgr;

// The DSP part with the settings mix-in and the product's identity.
class SettingDsp : public tvx::test::FakeDsp, public mppi::SettingDspMixin
{
public:
    SettingDsp() : FakeDsp(1) {}
    // The qualified call selects the mix-in's manager. Without the qualifier the override would
    // call itself.
    mppi::SettingMgr&       use_settings() override { return SettingDspMixin::use_settings(); }
    const mppi::SettingMgr& use_settings() const override
    {
        return SettingDspMixin::use_settings();
    }
    // Answers only for the version. Any other property reads as zero.
    double get_property(const char* name_0) const override
    {
        return (std::strcmp(name_0, mppi::prop::PLUGIN_VERSION) == 0) ? _version : 0.0;
    }
    std::string get_string_property(const char* name_0) const override
    {
        if (std::strcmp(name_0, mppi::prop::PLUGIN_NAME) == 0) { return _name; }
        if (std::strcmp(name_0, mppi::prop::MANUFACTURER) == 0) { return "Vantrel"; }
        return "";
    }

    // Tests change these two fields to pose as another version or plug-in. The manager picks the
    // change up at the next init_settings.
    double      _version = 1.23;
    std::string _name    = "Tessaron VX";
};

// A client that writes one key and records the roots it was given.
class KeyClient : public basic::SettingClientInterface
{
public:
    // The name serves as the key and, with "v_" in front, as its value, so a loaded value shows
    // which client it belongs to.
    explicit KeyClient(const char* name_0) : _name(name_0) {}
    int save_settings(basic::ConfKeyMulti& root) override
    {
        root.add_unique(basic::ConfKeyData(_name, "v_" + _name));
        return 0;
    }
    int load_settings(const basic::ConfKeyMulti& root) override
    {
        // One entry per call, so an empty list proves that a load never reached this client.
        _loaded_arr.push_back(root.get_key_str(_name));
        return 0;
    }

    std::string              _name;
    std::vector<std::string> _loaded_arr;
};

// Every test gets its own Preferences folder and an initialised settings manager.
class SettingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old value is copied into a string, since the pointer from getenv may not survive the
        // setenv below. The flag tells an unset variable from an empty one.
        const char* old_ptr = std::getenv("XDG_CONFIG_HOME");
        _had_old_flag       = (old_ptr != nullptr);
        if (_had_old_flag) { _old = old_ptr; }
        _prefs = _dir.get_path() + "/prefs";
        ::mkdir(_prefs.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", _prefs.c_str(), 1);
        // Must come after the variable is set, so that no key store access can reach the user's
        // own Preferences.
        ASSERT_EQ(_dsp.init_settings(), 0);
        // Registration order counts: alpha takes position 0 and beta position 1.
        _mgr.register_client(_client_a);
        _mgr.register_client(_client_b);
    }
    void TearDown() override
    {
        // A variable that was unset before is removed again, not left as an empty string.
        if (_had_old_flag) { ::setenv("XDG_CONFIG_HOME", _old.c_str(), 1); }
        else { ::unsetenv("XDG_CONFIG_HOME"); }
    }
    // Valid only while settings are initialised, because use_autoload returns null after
    // restore_settings.
    SettingAutoload& autoload() { return *_mgr.use_autoload(); }
    // Writes to the key store directly, past SettingAutoload, so a test can plant values that its
    // setter does not write. A failed assertion here leaves only this helper and not the calling
    // test.
    void             set_raw(const char* key_0, const std::string& val)
    {
        ASSERT_EQ(sys::PersistentKeyList("Vantrel/Tessaron VX/Autoload/", true).set_key(key_0, val),
                  0);
    }
    std::string file(const char* name_0) const { return _dir.get_path() + "/" + name_0; }

    tvx::test::TempDir  _dir{"tvx_settings"};
    std::string         _prefs;
    std::string         _old;
    bool                _had_old_flag = false;
    // Must stay ahead of _host and _mgr, whose initialisers use it: members are built in the order
    // of declaration.
    SettingDsp          _dsp;
    tvx::test::TestHost _host{_dsp};
    SettingMgr&         _mgr = _dsp.use_settings();
    KeyClient           _client_a{"alpha"};
    KeyClient           _client_b{"beta"};
};

}  // namespace

TEST_F(SettingFixture, IdentityFromTheDspPart)
{
    EXPECT_EQ(_mgr.get_section_name(), "Tessaron_VX_config_section");
    EXPECT_EQ(_mgr.get_version_txt(), "1.23");
    EXPECT_EQ(autoload().make_path(), "Vantrel/Tessaron VX/Autoload/");
    EXPECT_STREQ(SettingMgr::FILE_EXT_0, "cfg.txt");

    // In a locale with a decimal comma the version must still be written with a point and two
    // decimals: 1.5 becomes "1.50".
    tvx::test::CommaLocale comma;
    _dsp._version = 1.5;
    // Both the hyphen and the space have to turn into underscores in the section name.
    _dsp._name    = "A-b c";
    ASSERT_EQ(_dsp.init_settings(), 0);
    EXPECT_EQ(_mgr.get_version_txt(), "1.50");
    EXPECT_EQ(_mgr.get_section_name(), "A_b_c_config_section");
}

TEST_F(SettingFixture, SavedFileHoldsVersionThenClientKeysInOrder)
{
    const std::string p = file("s.cfg.txt");
    ASSERT_EQ(_mgr.save_settings(p), 0);
    // create_key hands over an object that the caller owns. Parsing the text again checks the
    // structure without fixing the file's exact spacing.
    std::unique_ptr<basic::ConfKeyInterface> key_uptr(
        basic::ConfKeyFactory::get_instance().create_key(tvx::test::read_file(p)));
    // The cast gives null when the text did not parse or its root is not a multi-key, and the
    // assertion stops the test before any use.
    const auto* root_ptr = dynamic_cast<const basic::ConfKeyMulti*>(key_uptr.get());
    ASSERT_NE(root_ptr, nullptr);
    EXPECT_EQ(root_ptr->get_name(), "Tessaron_VX_config_section");
    ASSERT_EQ(root_ptr->get_nbr_keys(), 3);
    const char* const name_arr[] = {"version", "alpha", "beta"};
    for (long k = 0; k < 3; ++k) { EXPECT_EQ(root_ptr->use_key(k).get_name(), name_arr[k]); }
    EXPECT_EQ(root_ptr->get_key_str("version"), "1.23");

    ASSERT_EQ(_mgr.load_settings(p), 0);
    // Exactly one entry, so a load calls the client once.
    EXPECT_EQ(_client_b._loaded_arr, std::vector<std::string>{"v_beta"});
}

TEST_F(SettingFixture, FileOfAnotherPluginIsRefusedBeforeAnyClient)
{
    const std::string p = file("other.cfg.txt");
    ASSERT_EQ(_mgr.save_settings(p), 0);
    // The new name changes the section name at the next init, while the file's root still carries
    // the old one. That mismatch gives -3071.
    _dsp._name = "Other";
    ASSERT_EQ(_dsp.init_settings(), 0);
    EXPECT_EQ(_mgr.load_settings(p), -3071);
    EXPECT_TRUE(_client_a._loaded_arr.empty());
    EXPECT_TRUE(_client_b._loaded_arr.empty());
}

TEST_F(SettingFixture, RestoreDropsTheAutoloadUntilTheNextInit)
{
    ASSERT_NE(_mgr.use_autoload(), nullptr);
    _dsp.restore_settings();
    EXPECT_EQ(_mgr.use_autoload(), nullptr);
    // The const overload has to report the missing autoload in the same way.
    EXPECT_EQ(static_cast<const SettingMgr&>(_mgr).use_autoload(), nullptr);
    EXPECT_EQ(_mgr.get_section_name(), "");
    // Without an identity nothing is written.
    const std::string p = file("none.cfg.txt");
    EXPECT_NE(_mgr.save_settings(p), 0);
    EXPECT_EQ(::access(p.c_str(), F_OK), -1);
    // The clients stay registered.
    EXPECT_EQ(_mgr.get_client_pos(_client_b), 1);
    ASSERT_EQ(_dsp.init_settings(), 0);
    EXPECT_NE(_mgr.use_autoload(), nullptr);
}

TEST_F(SettingFixture, AutoloadSwitchValues)
{
    EXPECT_FALSE(autoload().is_latest_config_file_autoloading_enabled());  // absent
    struct Row
    {
        const char* _val;
        bool        _on;
    };
    // The rows fit one rule: an empty text or one that starts with '0' means off, and anything
    // else means on, even a single space.
    const Row row_arr[] = {{"", false}, {"0", false}, {"0abc", false}, {"1", true},
                           {"x", true}, {" ", true},  {"10", true}};
    for (const Row& r : row_arr)
    {
        set_raw(SettingAutoload::LASTEST_CONFIG_FLAG_KEY_0, r._val);
        EXPECT_EQ(autoload().is_latest_config_file_autoloading_enabled(), r._on) << r._val;
    }
    std::string            val;
    // A second view of the same node, used to read back what the setter stored.
    sys::PersistentKeyList keys("Vantrel/Tessaron VX/Autoload/", true);
    for (const bool on_flag : {true, false})
    {
        EXPECT_EQ(autoload().enable_latest_config_file_autoloading(on_flag), 0);
        // The literal key name pins the name in the store, which comparing through the constant
        // would not do.
        ASSERT_EQ(keys.get_key("LatestConfigAutoload", val), 0);
        EXPECT_EQ(val, on_flag ? "1" : "0");
    }
}

// With fresh preferences the autoload node holds no keys yet: asked about, as each pop-up of the
// setup menu asks, it answers "off" and "nothing recorded" without an error in the log.
TEST_F(SettingFixture, FirstRunAutoloadQueriesLogNoError)
{
    tvx::test::LogCapture log;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FALSE(autoload().is_latest_config_file_autoloading_enabled());
        EXPECT_FALSE(autoload().is_latest_config_file_existing());
    }
    for (const std::string& line : log.get_lines())
    {
        // The tabs match the level column of a line, so the word inside a message does not count.
        EXPECT_EQ(line.find("\tERROR\t"), std::string::npos) << line;
    }
}

TEST_F(SettingFixture, AutoloadLoadsOnlyARecordedFileWhenOn)
{
    const std::string p = file("auto.cfg.txt");
    ASSERT_EQ(_mgr.save_settings(p), 0);
    ASSERT_EQ(autoload().enable_latest_config_file_autoloading(true), 0);
    // On, but nothing recorded.
    EXPECT_EQ(autoload().execute_autoloading(), 0);
    EXPECT_FALSE(autoload().is_latest_config_file_existing());
    EXPECT_TRUE(_client_a._loaded_arr.empty());

    ASSERT_EQ(autoload().set_latest_config_file(p), 0);
    EXPECT_EQ(autoload().get_latest_config_file(), p);
    EXPECT_EQ(autoload().autoload_latest(), 0);
    // The file also holds beta's key, but each client reads only its own.
    EXPECT_EQ(_client_a._loaded_arr, std::vector<std::string>{"v_alpha"});
    EXPECT_EQ(autoload().autoload_multi(), 0);

    // Off: nothing loads.
    ASSERT_EQ(autoload().enable_latest_config_file_autoloading(false), 0);
    EXPECT_EQ(autoload().execute_autoloading(), 0);
    // Still one entry, so neither autoload_multi nor the switched-off call above loaded anything.
    EXPECT_EQ(_client_a._loaded_arr.size(), 1u);

    // A recorded file that is gone still counts as recorded; its load fails.
    ASSERT_EQ(autoload().enable_latest_config_file_autoloading(true), 0);
    ASSERT_EQ(::unlink(p.c_str()), 0);
    EXPECT_TRUE(autoload().is_latest_config_file_existing());
    // The error of the failed load is passed on to the caller, and no client is called.
    EXPECT_EQ(autoload().execute_autoloading(), basic::SettingMgrInterface::Err_OPEN_READ);
    EXPECT_EQ(_client_a._loaded_arr.size(), 1u);
}

TEST_F(SettingFixture, KeyStoreFailuresNeverEscape)
{
    // Both keys are stored while the store still works, so the "off" and empty answers below come
    // from the failures and not from absent keys.
    ASSERT_EQ(autoload().set_latest_config_file("/x.cfg.txt"), 0);
    ASSERT_EQ(autoload().enable_latest_config_file_autoloading(true), 0);
    // A preference path that would leave the Preferences folder, then no Preferences folder.
    for (const bool gone_flag : {false, true})
    {
        SCOPED_TRACE(gone_flag);
        // TearDown puts the variable back afterwards.
        if (gone_flag) { ::setenv("XDG_CONFIG_HOME", file("gone").c_str(), 1); }
        else { autoload().set_pref_path("../Vantrel/Tessaron VX"); }
        EXPECT_FALSE(autoload().is_latest_config_file_autoloading_enabled());
        EXPECT_EQ(autoload().enable_latest_config_file_autoloading(true), -1);
        EXPECT_EQ(autoload().set_latest_config_file("/y"), -1);
        // The junk text shows that a failed query clears its output and does not leave the old
        // content.
        std::string path = "junk";
        EXPECT_EQ(autoload().check_and_retrieve_latest_config_file(path), 1);
        EXPECT_EQ(path, "");
        EXPECT_FALSE(autoload().is_latest_config_file_existing());
        EXPECT_EQ(autoload().get_latest_config_file(), "");
        // With the switch unreadable, autoloading counts as off and returns 0.
        EXPECT_EQ(autoload().execute_autoloading(), 0);
    }
}
