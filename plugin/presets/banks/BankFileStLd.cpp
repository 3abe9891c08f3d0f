/*
 * Moves presets between bank files and the editor, through the browser's exclusion filter. Each
 * file-level operation first reads the file into a local bank. A load then hands that bank to the
 * manager, or one of its programs to the interpolator; a save overlays the editor's data on it and
 * writes it back. What the filter excludes in a save thus comes from the existing file, which must
 * already be a readable bank of the right size.
 */
#include "presets/banks/BankFileStLd.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/prog/PresetGuiInterpolator.h"
#include "mppi/core/prog/PresetListenerToolkitBase.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/malv/MalvLedMgrInterface.h"
#include "pengui/menu/TextBox.h"
#include "presets/banks/BankConverter.h"
#include "presets/banks/BankFileTree.h"
#include "presets/mgr/PresetEditorInterfaces.h"
#include "presets/mgr/PresetStLdFilter.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "presets/mgr/ZdmPresetStLdMgr.h"
#include "sys/FileOp.h"
#include "sys/SimpleMessageBox.h"
#include "zel/txt/out/Print.h"

#include <typeinfo>

namespace
{

// Only the low 16 bits count as exclusions: 0x10000 masks to 0, which the methods below treat as
// no filter.
constexpr long FILTER_MASK = 0xFFFF;

}  // namespace

void BankFileStLd::change_preset_dir(const std::string& path)
{
    mppi::BkgInterface* bkg_ptr = use_zdm_stld_mgr().use_dsp().get_bkg();
    // A null pointer cannot be turned into a reference, so it gets the same exception as a
    // background part of another type.
    if (bkg_ptr == nullptr) { throw std::bad_cast(); }
    ZDMalvarinBkg&    bkg = dynamic_cast<ZDMalvarinBkg&>(*bkg_ptr);
    const std::string folder =
        sys::FileOp::conv_path_sys_to_port(sys::FileOp::extract_pathname(path));
    bkg.set_preset_path(ZDMalvarinBkg::PresetDirLookup_PRESET, folder.c_str());
}

int BankFileStLd::load_bank_from_file(mppi::BankManager& bank, const std::string& path)
{
    // Done before the read, so the preset folder stays changed even when the load then fails.
    change_preset_dir(path);
    mppi::BankManager tmp;
    int               ret = mppi::VtpbFileOp::load_bank(path.c_str(), tmp, nullptr, false);
    // Every later step indexes the file's programs by the editor bank's: a bank of another size
    // would be read or written past its end.
    if (ret == 0 && tmp.get_nbr_prog() != BankConverter::NBR_PROG)
    {
        ret = mppi::VtpbFileOp::Err_NBR_PROG;
    }
    if (ret != 0)
    {
        show_error(LOAD_ERR_FORMAT_0, path, ret);
        return ret;
    }
    // Reached only when every check has passed, so a failed load leaves the caller's bank as it
    // was.
    bank.swap(tmp);
    return 0;
}

int BankFileStLd::write_bank_to_file(const mppi::BankManager& bank, const std::string& path)
{
    if (sys::FileOp::is_existing(path))
    {
        sys::SimpleMessageBox box;
        // An answer of 1 means keep the file; any other goes on to the write.
        if (box.ask(OVERWRITE_TITLE_0, OVERWRITE_TEXT_0, sys::SimpleMessageBox::Type_YES_NO, 0) ==
            1)
        {
            return DECLINED;
        }
    }
    const int ret = mppi::VtpbFileOp::save_bank(path.c_str(), bank);
    if (ret != 0) { show_error(SAVE_ERR_FORMAT_0, path, ret); }
    return ret;
}

void BankFileStLd::do_load_preset(const mppi::BankManager& bank, int n, bool notify_flag)
{
    // These lookups precede the range test, so a wrong toolkit throws std::bad_cast even for a
    // preset number that would be ignored.
    ZdmPresetBrowserToolkitInterface& toolkit = use_browser_toolkit();
    ZdmPresetStLdMgr&                 mgr     = use_zdm_stld_mgr();
    const long                        filter  = get_filter();
    if (n < 0 || n >= bank.get_nbr_prog()) { return; }
    mppi::PresetGuiInterpolator& interp = mgr.use_interpolator();
    interp.stop_interpolation();

    // Declared outside the branch because target_ptr may point to it until the end of the method.
    mppi::ProgramSlot        cur;
    const mppi::ProgramSlot* target_ptr = &bank[n];
    if (filter != 0)
    {
        // The current program keeps the excluded groups and its name.
        mgr.get_cur_program(cur);
        mgr.use_codec().merge_program_slot(cur, bank[n], filter);
        target_ptr = &cur;
    }
    interp.start_interpolation(*target_ptr, 0.f);
    if (_name_tb_ptr != nullptr)
    {
        _name_tb_ptr->set_text(target_ptr->get_name());
        _name_tb_ptr->refresh_display();
    }
    if (notify_flag) { toolkit.use_led_mgr().reset_async(n); }
}

void BankFileStLd::do_load_bank(const mppi::BankManager& bank, bool load_first_flag)
{
    ZdmPresetBrowserToolkitInterface& toolkit = use_browser_toolkit();
    ZdmPresetStLdMgr&                 mgr     = use_zdm_stld_mgr();
    const long                        filter  = get_filter();
    if (filter == 0) { mgr.store(bank); }
    else { mgr.store_part(bank, filter); }
    // The first preset is taken from the file's bank, not from the manager's, so it passes through
    // the filter again, this time against the current program. Without it, -1 is sent to the LED
    // manager in place of a preset number.
    if (load_first_flag) { do_load_preset(bank, 0, true); }
    else { toolkit.use_led_mgr().reset_async(-1); }
}

// The bank must arrive holding the file's contents: with a filter, load_part replaces only the
// groups that are not excluded.
void BankFileStLd::do_save_bank(mppi::BankManager& bank)
{
    use_browser_toolkit();
    ZdmPresetStLdMgr& mgr    = use_zdm_stld_mgr();
    const long        filter = get_filter();
    if (filter == 0) { mgr.load(bank); }
    else { mgr.load_part(bank, filter); }
}

void BankFileStLd::do_save_cur_preset(mppi::BankManager& bank, int n)
{
    use_browser_toolkit();
    ZdmPresetStLdMgr& mgr    = use_zdm_stld_mgr();
    const long        filter = get_filter();
    if (n < 0 || n >= bank.get_nbr_prog()) { return; }
    // Starts from the file's program, so that a filtered copy has its excluded groups to keep.
    mppi::ProgramSlot prog = bank[n];
    if (filter == 0) { mgr.get_cur_program(prog); }
    else { mgr.get_cur_program_part(prog, filter); }
    bank[n] = prog;
    // Comes after the assignment, so that it works on a bank already holding the new program n.
    mgr.force_bank_consistancy(bank, prog);
}

int BankFileStLd::load_bank(const std::string& path, bool load_first_flag)
{
    mppi::BankManager bank;
    const int         ret = load_bank_from_file(bank, path);
    if (ret == 0) { do_load_bank(bank, load_first_flag); }
    return ret;
}

int BankFileStLd::load_bank_preset(const std::string& path, int n)
{
    // Refused before the file is opened, so the preset folder does not change either. A number
    // past the end is ignored later by do_load_preset, and the result is then 0.
    if (n < 0) { return DECLINED; }
    mppi::BankManager bank;
    const int         ret = load_bank_from_file(bank, path);
    if (ret == 0) { do_load_preset(bank, n, false); }
    return ret;
}

int BankFileStLd::save_bank(const std::string& path)
{
    mppi::BankManager bank;
    int               ret = load_bank_from_file(bank, path);
    if (ret == 0)
    {
        do_save_bank(bank);
        ret = write_bank_to_file(bank, path);
    }
    rescan_tree();
    return ret;
}

int BankFileStLd::save_cur_preset(const std::string& path, int n)
{
    if (n < 0) { return DECLINED; }
    mppi::BankManager bank;
    int               ret = load_bank_from_file(bank, path);
    if (ret == 0)
    {
        // do_save_cur_preset would silently skip such a number; testing here avoids asking about
        // and rewriting an unchanged file.
        if (n < bank.get_nbr_prog())
        {
            do_save_cur_preset(bank, n);
            ret = write_bank_to_file(bank, path);
        }
        else { ret = DECLINED; }
    }
    // Rebuilding destroys the old nodes, so node pointers taken from the tree before a save must
    // not be used after it.
    rescan_tree();
    return ret;
}

ZdmPresetBrowserToolkitInterface& BankFileStLd::use_browser_toolkit()
{
    return dynamic_cast<ZdmPresetBrowserToolkitInterface&>(use_toolkit());
}

ZdmPresetStLdMgr& BankFileStLd::use_zdm_stld_mgr()
{
    // Called for its cast alone: a toolkit that is not the browser's throws before its manager is
    // looked at.
    use_browser_toolkit();
    return dynamic_cast<ZdmPresetStLdMgr&>(use_toolkit().use_stld_mgr());
}

long BankFileStLd::get_filter()
{
    return use_browser_toolkit().use_stld_filter().get_exclusion_filter() & FILTER_MASK;
}

void BankFileStLd::rescan_tree()
{
    BrowserTreeListenerInterface& listener = use_browser_toolkit().use_tree_listener();
    // The view is told only after a successful rebuild; on failure the tree keeps its previous
    // nodes and lines, which the view already shows.
    if (listener.use_bank_file_tree().rescan() == 0) { listener.update_tree_view_after_rescan(); }
}

void BankFileStLd::show_error(const char* format_0, const std::string& path, int code)
{
    // The path is an argument, never part of the format: it may hold '%'.
    zel::txt::out::Print txt;
    // The order matters: the path fills %1% and the code %2% in both error formats.
    txt.print(format_0).arg(path.c_str()).arg(code);
    sys::SimpleMessageBox box;
    box.ask(ERR_TITLE_0, txt.get_str(), sys::SimpleMessageBox::Type_OK, 0);
}
