#pragma once

#include "basic/conf/SettingMgrInterface.h"

#include <memory>
#include <string>

namespace mppi
{

class DspInterface;
class SettingAutoload;

// The plug-in's settings manager: writes the plug-in's identity (root key named after the
// plug-in, a "version" key) into every settings file and refuses a file of another plug-in
// before any client sees it. Main thread.
class SettingMgr : public basic::SettingMgrInterface
{
public:
    static const char FILE_EXT_0[];        // "cfg.txt"
    static const char SECTION_SUFFIX_0[];  // "_config_section"
    static const char VERSION_KEY_0[];     // "version"

    enum Err : int
    {
        Err_OTHER_PLUGIN = -3071
    };

    SettingMgr();
    ~SettingMgr() override;
    SettingMgr(const SettingMgr&)            = delete;
    SettingMgr& operator=(const SettingMgr&) = delete;

    int  init(DspInterface& dsp);  // 0
    void restore();                // registered clients stay registered

    SettingAutoload*       use_autoload() noexcept { return _autoload_uptr.get(); }
    const SettingAutoload* use_autoload() const noexcept { return _autoload_uptr.get(); }

    const std::string& get_section_name() const noexcept { return _section_name; }
    const std::string& get_version_txt() const noexcept { return _version_txt; }

protected:
    void do_load_settings_pre(const basic::ConfKeyMulti& root, const std::string& path,
                              int& err) override;
    void do_save_settings_pre(basic::ConfKeyMulti& root, const std::string& path,
                              int& err) override;

private:
    DspInterface*                    _dsp_ptr = nullptr;  // not owned
    std::string                      _section_name;
    std::string                      _version_txt;
    std::unique_ptr<SettingAutoload> _autoload_uptr;
};

}  // namespace mppi
