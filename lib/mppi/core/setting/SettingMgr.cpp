/*
 * Ties settings files to one plug-in. init() derives the root key's name and the version text from
 * the plug-in's properties; the save hook writes both into the root, and the load hook compares
 * the name. init() must therefore run before a load or save.
 */
#include "mppi/core/setting/SettingMgr.h"

#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/LocaleC.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/core/setting/SettingAutoload.h"

namespace mppi
{

const char SettingMgr::FILE_EXT_0[]       = "cfg.txt";
const char SettingMgr::SECTION_SUFFIX_0[] = "_config_section";
const char SettingMgr::VERSION_KEY_0[]    = "version";

SettingMgr::SettingMgr()  = default;
SettingMgr::~SettingMgr() = default;

int SettingMgr::init(DspInterface& dsp)
{
    _dsp_ptr = &dsp;
    _section_name =
        basic::ConfKeyInterface::mangle_name(dsp.get_string_property(prop::PLUGIN_NAME)) +
        SECTION_SUFFIX_0;
    char txt_0[64];
    // Two decimals: 1.5 becomes "1.50".
    basic::snprintf_c(txt_0, sizeof(txt_0), "%.2lf", dsp.get_property(prop::PLUGIN_VERSION));
    _version_txt   = txt_0;
    // Each init() replaces the object, so a pointer from an earlier use_autoload() is dead
    // afterwards.
    _autoload_uptr = std::make_unique<SettingAutoload>(*this);
    _autoload_uptr->set_pref_path(dsp.get_string_property(prop::MANUFACTURER) + "/" +
                                  dsp.get_string_property(prop::PLUGIN_NAME));
    return 0;
}

void SettingMgr::restore()
{
    _autoload_uptr.reset();
    _section_name.clear();
    _version_txt.clear();
    _dsp_ptr = nullptr;
}

void SettingMgr::do_load_settings_pre(const basic::ConfKeyMulti& root, const std::string&, int& err)
{
    // An earlier error is kept. Only the name is compared here, not the version.
    if (err == Err_OK && root.get_name() != _section_name) { err = Err_OTHER_PLUGIN; }
}

void SettingMgr::do_save_settings_pre(basic::ConfKeyMulti& root, const std::string&, int& err)
{
    if (err != Err_OK) { return; }
    root.set_name(_section_name);
    root.add_unique(basic::ConfKeyData(VERSION_KEY_0, _version_txt));
}

}  // namespace mppi
