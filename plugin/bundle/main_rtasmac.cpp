/*
 * Builds the plug-in's process group for the host and supplies the parts it is made of.
 * CreateProcessGroup first opens the log, then finds where the bundle is installed, stores the
 * path and folder in VarMac, runs the extra set-up and finally constructs the group. The group
 * receives the three create functions as pointers, so making the group does not call them here.
 * The bundle is looked up by identifier, with a fixed place in the audio components folder as the
 * fallback.
 */
#include "bundle/main_rtasmac.h"

#include "editor/ZDMalvarinGui.h"
#include "engine/CpuOpt.h"
#include "engine/ZDMalvarinDsp.h"
#include "mppi/core/iface/PluginInfo.h"
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "rtas/CProcessGroup.h"
#include "rtas/MacServices.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"
#include "zel/sys/FileRefFactory.h"
#include "zel/sys/TimerFine.h"
#include "zel/util/LogMgr.h"
#include "zel/util/SingletonBase.h"
#include "zel/zdbg/LogMgr.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace mppi
{

namespace
{

// The maker's reverse-domain prefix of every bundle identifier.
constexpr char BUNDLE_ID_PREFIX[] = "com.vantrel.";
// Ends the identifier, while the suffix below ends a folder name; the two differ and cannot
// replace each other.
constexpr char BUNDLE_ID_SUFFIX[] = ".Macho.dpm";
constexpr char FALLBACK_SUFFIX[]  = "_RtasMachO.dpm";

constexpr uint32_t CATEGORY_SYNTH = 0x800;

// The bundle found by its identifier: its path and the folder that holds it.
bool find_bundle_by_id(std::string& path, std::string& dir)
{
    // Succeeds only if the string built here equals, character for character, the one given to
    // rtas::set_bundle_identifier.
    const CFBundle* bundle_ptr = CFBundleGetBundleWithIdentifier(bundle_identifier().c_str());
    if (bundle_ptr == nullptr)
    {
        rtas_log::error("CProcessGroup::CreateProcessGroup CFBundleGetBundleWithIdentifier failed");
        return false;
    }
    path.clear();
    dir.clear();
    // An empty path counts as not found, which sends the caller to the folder fallback.
    if (bundle_ptr->path.empty()) { return false; }
    rtas_log::write(zel::zdbg::Debugger::Level_WARNING, "Bundle path found...");
    path = bundle_ptr->path;
    dir  = bundle_ptr->parent_dir;
    return true;
}

// The installed place in the local plug-ins folder. Without that folder there is no place to
// name: both stay empty, the group is made all the same and its parts find no resources.
void find_bundle_by_folder(const std::string& plugin_name, std::string& path, std::string& dir)
{
    rtas_log::info("Bundle path search failed ! fallback to old method");
    std::string folder;
    const int   err = FindFolder(rtas::LOCAL_DOMAIN, rtas::FOLDER_AUDIO_COMPONENT, folder);
    if (err != 0)
    {
        rtas_log::error("CProcessGroup::CreateProcessGroup FindFolder failed with error %1%", err);
        path.clear();
        dir.clear();
        return;
    }
    dir  = folder;
    // The name is composed, not checked: nothing here tests that a bundle exists at that place.
    path = folder + plugin_name + FALLBACK_SUFFIX;  // the folder ends in "/"
}

// Makes the folders of path (ending in '/') that are missing, each readable by the user alone:
// a log tells what the user's sessions did. Stops at the first that cannot be made.
void make_private_folders(const std::string& path)
{
    // The search starts at 1 to pass over the root slash. For "/a/b/" it makes "/a", then "/a/b";
    // text after the last slash would not be made.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
    {
        const std::string part = path.substr(0, pos);
        // A folder that already exists is accepted and keeps its permissions; 0700 applies only to
        // those made here.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) { return; }
    }
}

}  // namespace

DspInterface* create_dsp()
{
    return build_part<ZDMalvarinDsp, DspInterface>("create_dsp begin", nullptr, "create_dsp end");
}

GuiInterface* create_gui()
{
    return build_part<ZDMalvarinGui, GuiInterface>("create_gui begin", nullptr, "create_gui end");
}

BkgInterface* create_bkg()
{
    return build_part<ZDMalvarinBkg, BkgInterface>("create_bkg begin", "PluginBkg defined",
                                                   "create_bkg end");
}

// Always true; the group takes the answer once, in its constructor.
bool is_midi_enabled()
{
    rtas_log::info("is_midi_enabled true");
    return true;
}

// The company and plug-in names joined by a slash, with none added at either end.
std::string rel_plugin_dir()
{
    const PluginInfo& info    = PluginInfo::use_instance();
    const std::string ret_val = info.company_name() + "/" + info.plugin_name();
    rtas_log::info("rel_plugin_dir ret_val = %1%", ret_val.c_str());
    return ret_val;
}

// Runs before the group is constructed, so the CPU set-up precedes any part the group makes.
void extra_init_plugin() { CpuOpt::setup(); }

std::string bundle_identifier()
{
    return BUNDLE_ID_PREFIX + PluginInfo::use_instance().plugin_name() + BUNDLE_ID_SUFFIX;
}

}  // namespace mppi

// The caller receives a raw pointer to the new group, or null when construction was not completed.
// Nothing here keeps or deletes it.
CProcessGroupInterface* CProcessGroup::CreateProcessGroup()
{
    using namespace mppi;
    const PluginInfo& info = PluginInfo::use_instance();

    // A missing Logs folder is made; one that cannot be made or written leaves the log without
    // its file.
    std::string log_path =
        zel::sys::FileRefFactory::find_folder(zel::sys::FileRefFactory::Folder_USER_LOG);
    // make_private_folders only makes parts that are followed by a slash, and the file name is
    // appended directly, so the slash is needed for both.
    if (log_path.empty() || log_path.back() != '/') { log_path += '/'; }
    make_private_folders(log_path);
    log_path += "Vantrel " + info.plugin_name() + " RTAS.log.txt";
    zel::util::SingletonBase<zel::sys::TimerFine>::use_instance();
    // The log is opened before the first message of this function is written.
    zel::util::LogMgr::use_instance().open_file(log_path.c_str());
    zel::zdbg::LogMgr::create_as_util(zel::zdbg::LogMgr::Config());
    zel::zdbg::LogMgr::use_instance();
    rtas_log::info("CProcessGroup::CreateProcessGroup begin");

    // Declared outside the guarded block and captured by reference; it stays null unless the
    // constructor returns.
    CProcessGroupInterface* group_ptr = nullptr;
    rtas_log::run_guarded(
        "*** std::exception %1%", "*** unknown exception",
        [&]
        {
            rtas_log::info("CProcessGroup::CreateProcessGroup set_resource_method");
            sys::ResourceManager::use_instance().set_resource_method(
                sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);

            std::string plugin_path;
            std::string plugin_dir;
            // The fallback fills both strings again, so nothing is left over from the failed
            // lookup.
            if (!find_bundle_by_id(plugin_path, plugin_dir))
            {
                find_bundle_by_folder(info.plugin_name(), plugin_path, plugin_dir);
            }
            if (info.is_preset_shared())
            {
                rtas_log::info("CProcessGroup::CreateProcessGroup ***shared presets activated***");
                // Shared presets replace only the folder; plugin_path still points to the bundle.
                plugin_dir = "/Library";
            }
            sys::VarMac& var = sys::VarMac::use_instance();
            // Both are set before the group exists, so its parts can already read them when they
            // are made.
            var.set_plugin_path(plugin_path);
            var.set_plugin_dir(plugin_dir);
            rtas_log::info("Plugin path = %1%", plugin_path.c_str());
            rtas_log::info("Plugin dir = %1%", plugin_dir.c_str());

            rtas_log::info("CProcessGroup::CreateProcessGroup extra_init_plugin");
            extra_init_plugin();

            rtas_log::info("CProcessGroup::CreateProcessGroup new RtasMacProcessGroup");
            // Plug-in type 1 gets the synth category; every other type gets 0.
            const uint32_t category = (info.plugin_type() == 1) ? CATEGORY_SYNTH : 0;
            std::string    rel_dir  = rel_plugin_dir();
            const bool     midi     = is_midi_enabled();
            // The cast keeps the four-character code's bits and changes only the type to signed.
            group_ptr = new RtasMacProcessGroup(info.plugin_name(), int32_t(info.plugin_fcc_id()),
                                                &create_dsp, &create_bkg, &create_gui, category,
                                                std::move(rel_dir), midi);
        });
    return group_ptr;
}
