/*
 * Keeps two values in a persistent key list, an on/off flag and the path of the latest settings
 * file, and loads that file on request. Each access opens its own key list at make_path(), so
 * set_pref_path() has to come first and a new path counts from the next call. Exceptions end
 * inside the methods. autoload_latest() ties it together: flag, then path, then the load through
 * the settings manager.
 */
#include "mppi/core/setting/SettingAutoload.h"

#include "mppi/core/setting/SettingMgr.h"
#include "sys/PersistentKeyList.h"

namespace mppi
{

const char SettingAutoload::LASTEST_CONFIG_FLAG_KEY_0[] = "LatestConfigAutoload";
const char SettingAutoload::LASTEST_CONFIG_FILE_KEY_0[] = "LatestConfigFile";
const char SettingAutoload::PREF_DIR_NAME_0[]           = "Autoload";

namespace
{

constexpr char FLAG_ON_0[]  = "1";
constexpr char FLAG_OFF_0[] = "0";

}  // namespace

std::string SettingAutoload::make_path() const { return _pref_path + "/" + PREF_DIR_NAME_0 + "/"; }

bool SettingAutoload::is_latest_config_file_autoloading_enabled() const
{
    try
    {
        sys::PersistentKeyList key_list(make_path(), true);
        std::string            val;
        if (key_list.get_key(LASTEST_CONFIG_FLAG_KEY_0, val) != 0) { return false; }
        // Only the first character counts: "1" or "yes" is on, "0", "01" or an empty value is off.
        return !val.empty() && val[0] != FLAG_OFF_0[0];
    }
    catch (...)
    {
        return false;
    }
}

int SettingAutoload::enable_latest_config_file_autoloading(bool enable_flag)
{
    try
    {
        sys::PersistentKeyList key_list(make_path(), true);
        // The list's own result goes back unchanged; -1 stands for an exception.
        return key_list.set_key(LASTEST_CONFIG_FLAG_KEY_0, enable_flag ? FLAG_ON_0 : FLAG_OFF_0);
    }
    catch (...)
    {
        return -1;
    }
}

int SettingAutoload::set_latest_config_file(const std::string& path)
{
    try
    {
        sys::PersistentKeyList key_list(make_path(), true);
        return key_list.set_key(LASTEST_CONFIG_FILE_KEY_0, path);
    }
    catch (...)
    {
        return -1;
    }
}

int SettingAutoload::check_and_retrieve_latest_config_file(std::string& path) const
{
    try
    {
        sys::PersistentKeyList key_list(make_path(), true);
        if (key_list.get_key(LASTEST_CONFIG_FILE_KEY_0, path) == 0) { return 0; }
    }
    catch (...)
    {
    }
    // Reached when the key can't be read and after an exception alike; clearing drops whatever the
    // caller or a failed read left in path.
    path.clear();
    return 1;
}

bool SettingAutoload::is_latest_config_file_existing() const
{
    std::string path;
    return check_and_retrieve_latest_config_file(path) == 0;
}

std::string SettingAutoload::get_latest_config_file() const
{
    std::string path;
    check_and_retrieve_latest_config_file(path);
    return path;
}

int SettingAutoload::autoload_latest()
{
    // Turning the flag off leaves the recorded path in place, so turning it on again brings the
    // same file back.
    if (!is_latest_config_file_autoloading_enabled()) { return 0; }
    std::string path;
    if (check_and_retrieve_latest_config_file(path) != 0) { return 0; }
    return _mgr.load_settings(path);
}

}  // namespace mppi
