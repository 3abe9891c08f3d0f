#pragma once

#include <string>

namespace mppi
{

class SettingMgr;

// Remembers in the persistent key store the settings file last loaded or saved, and whether it
// is loaded when a plug-in instance starts. Key store failures never escape: reads give off or
// no recorded file, writes -1. Main thread.
class SettingAutoload
{
public:
    static const char LASTEST_CONFIG_FLAG_KEY_0[];  // "LatestConfigAutoload"
    static const char LASTEST_CONFIG_FILE_KEY_0[];  // "LatestConfigFile"
    static const char PREF_DIR_NAME_0[];            // "Autoload"

    explicit SettingAutoload(SettingMgr& mgr) noexcept : _mgr(mgr) {}
    virtual ~SettingAutoload() = default;

    // "<manufacturer>/<plug-in name>"
    void        set_pref_path(const std::string& path) { _pref_path = path; }
    std::string make_path() const;  // "<pref path>/Autoload/"

    bool is_latest_config_file_autoloading_enabled() const;
    int  enable_latest_config_file_autoloading(bool enable_flag);
    int  set_latest_config_file(const std::string& path);
    // 0 with the recorded path; 1 with an empty string when none is recorded. The file system
    // is not looked at.
    int         check_and_retrieve_latest_config_file(std::string& path) const;
    bool        is_latest_config_file_existing() const;
    std::string get_latest_config_file() const;

    // The settings load's result, or 0 when nothing was to be loaded.
    int autoload_latest();
    int execute_autoloading() { return autoload_latest(); }
    int autoload_multi() { return 0; }

private:
    SettingMgr& _mgr;
    std::string _pref_path;
};

}  // namespace mppi
