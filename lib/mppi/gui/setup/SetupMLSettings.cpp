/*
 * Runs the load, save and autoload lines of the setup menu. Load and save share one path: the file
 * selector yields a result and a file name, run_settings_op() calls the given member function on
 * the settings manager, then success updates the latest-file record and failure opens the error
 * box. The autoload line takes its label from that same record and flips the switch kept with it.
 * The settings manager and its autoload object are fetched anew for each action, and either may be
 * null.
 */
#include "mppi/gui/setup/SetupMLSettings.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/setting/SettingAutoload.h"
#include "mppi/core/setting/SettingMgr.h"
#include "mppi/gui/setup/SetupMgr.h"
#include "pengui/menu/MenuItem.h"
#include "sys/FileOp.h"
#include "sys/FileSelector.h"
#include "sys/SimpleMessageBox.h"
#include "zel/txt/out/Print.h"

namespace mppi
{

namespace
{

constexpr char ERR_TITLE_0[] = "Error";

// The settings manager of the editor's DSP part, or null without one.
SettingMgr* use_settings(const SetupComponent& comp)
{
    // use_gui() throws std::logic_error before the manager's init(), so null here means an editor
    // without a DSP part, not a missing init().
    DspInterface* dsp_ptr = comp.use_setup_mgr().use_gui().get_dsp();
    return (dsp_ptr != nullptr) ? &dsp_ptr->use_settings() : nullptr;
}

// The path is an argument, never part of the format: it may hold '%'.
int ask(const char* title_0, const char* format_0, const std::string& path, int code,
        sys::SimpleMessageBox::Type type, int default_button)
{
    zel::txt::out::Print txt;
    // The order of the arguments fixes the placeholders: the path is %1% and the code is %2%.
    txt.print(format_0).arg(path.c_str()).arg(code);
    sys::SimpleMessageBox box;
    return box.ask(title_0, txt.get_str(), type, default_button);
}

void show_error(const char* format_0, const std::string& path, int code)
{
    ask(ERR_TITLE_0, format_0, path, code, sys::SimpleMessageBox::Type_OK, 0);
}

// Settings manager missing: the editor was never linked to a DSP part.
constexpr int ERR_NO_SETTINGS = -1;

using SettingsOp = int (basic::SettingMgrInterface::*)(const std::string& path);

// After the dialog: the load or save on the chosen file, then the latest-file record on
// success, or the error box with the dialog's or the operation's code.
void run_settings_op(const SetupComponent& comp, int ret, const std::string& path, SettingsOp op,
                     const char* err_format_0)
{
    // Any other dialog result skips the operation and goes straight to the error box, which then
    // shows the dialog's own code.
    if (ret == 0)
    {
        SettingMgr* settings_ptr = use_settings(comp);
        // A missing manager becomes code -1 in the box. As that is not 0, settings_ptr cannot be
        // null in the success branch below.
        ret = (settings_ptr != nullptr) ? (settings_ptr->*op)(path) : ERR_NO_SETTINGS;
        if (ret == 0)
        {
            SettingAutoload* autoload_ptr = settings_ptr->use_autoload();
            if (autoload_ptr != nullptr) { autoload_ptr->set_latest_config_file(path); }
            return;
        }
    }
    show_error(err_format_0, path, ret);
}

}  // namespace

const char SetupMLLoadSettings::DIALOG_TITLE_0[] = "Load Setting File";
const char SetupMLLoadSettings::ERR_FORMAT_0[]   = "Can't load configuration file\n%1%\n\nCode %2%";

int SetupMLLoadSettings::do_act()
{
    // Set on each call because the load and save lines are given the same selector; otherwise the
    // dialog could keep the title of the other one.
    _selector.set_title(DIALOG_TITLE_0);
    const int ret = _selector.select_file_for_opening();
    // The selector answers 0 for a chosen file and 1 for a cancelled dialog. Other values are
    // errors and go on, so that they are shown.
    if (ret != 1)
    {
        run_settings_op(*this, ret, _selector.get_filename(), &SettingMgr::load_settings,
                        ERR_FORMAT_0);
    }
    return 0;
}

const char SetupMLSaveSettings::DIALOG_TITLE_0[] = "Save Setting File";
const char SetupMLSaveSettings::ERR_FORMAT_0[]   = "Can't save configuration file\n%1%\n\nCode %2%";
const char SetupMLSaveSettings::CONFLICT_TITLE_0[]  = "Conflict";
const char SetupMLSaveSettings::CONFLICT_FORMAT_0[] = "%1%\nalready exists. Overwrite ?";

int SetupMLSaveSettings::do_act()
{
    _selector.set_title(DIALOG_TITLE_0);
    const int ret = _selector.select_file_for_saving();
    if (ret == 1) { return 0; }
    // One copy serves the existence test, the question and the save, so all three work on the same
    // path.
    const std::string name = _selector.get_filename();
    // Only OK overwrites; Return takes the default, Cancel.
    if (ret == 0 && sys::FileOp::is_existing(name) &&
        ask(CONFLICT_TITLE_0, CONFLICT_FORMAT_0, name, 0, sys::SimpleMessageBox::Type_OK_CANCEL,
            1) != 0)
    {
        return 0;
    }
    // Reached with a confirmed or new file, and also with a dialog error, for which the overwrite
    // question was skipped.
    run_settings_op(*this, ret, name, &SettingMgr::save_settings, ERR_FORMAT_0);
    return 0;
}

SettingAutoload* SetupMLAutoloadSettings::use_autoload() const
{
    SettingMgr* settings_ptr = use_settings(*this);
    return (settings_ptr != nullptr) ? settings_ptr->use_autoload() : nullptr;
}

std::string SetupMLAutoloadSettings::make_label(const SettingAutoload* autoload_ptr)
{
    std::string path;
    if (autoload_ptr != nullptr && autoload_ptr->is_latest_config_file_existing())
    {
        path = autoload_ptr->get_latest_config_file();
        // The record outlives its file; a file deleted since is no choice to show.
        if (!sys::FileOp::is_existing(path)) { path.clear(); }
    }
    // Covers a missing autoload object, no record, an empty record and a deleted file alike: the
    // label becomes "Autoload [Undefined]".
    if (path.empty()) { path = "Undefined"; }
    else if (path.size() > MAX_PATH_LEN)
    {
        // Keeps the end, where the file name is. A path of 70 characters loses its first 9 and
        // shows as "..." plus the last 61; one of 63 stays whole.
        path = "..." + path.substr(path.size() - (MAX_PATH_LEN - 2));
    }
    return "Autoload [" + path + "]";
}

void SetupMLAutoloadSettings::update()
{
    pengui::MenuItem* item_ptr = use_item();
    if (item_ptr == nullptr) { return; }
    const SettingAutoload* autoload_ptr = use_autoload();
    // Without an autoload object the mark is cleared, so no mark stays from an earlier pop-up.
    item_ptr->set_check(autoload_ptr != nullptr &&
                        autoload_ptr->is_latest_config_file_autoloading_enabled());
    item_ptr->set_label(make_label(autoload_ptr).c_str());
}

int SetupMLAutoloadSettings::do_act()
{
    SettingAutoload* autoload_ptr = use_autoload();
    if (autoload_ptr != nullptr)
    {
        // Flips the stored switch and leaves the item alone; the check mark follows in update(),
        // which runs before the next pop-up.
        autoload_ptr->enable_latest_config_file_autoloading(
            !autoload_ptr->is_latest_config_file_autoloading_enabled());
    }
    return 0;
}

}  // namespace mppi
