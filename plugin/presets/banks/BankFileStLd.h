#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

#include <string>

namespace mppi
{
class BankManager;
}
namespace pengui
{
class TextBox;
}
class ZdmPresetBrowserToolkitInterface;
class ZdmPresetStLdMgr;

// Base of the preset browser's listeners that work on bank files: reads a bank file and loads the
// whole bank or one preset of it, or merges the editor bank or the current program into an
// existing bank file and writes it back, always through the browser's exclusion filter F (a set
// bit keeps the destination's group). Every read also makes the bank's folder the preset folder
// of the sample lookup. The toolkit must be the browser's (else std::bad_cast). Editor thread
// only; the message boxes are modal.
class BankFileStLd : public mppi::PresetListenerBase
{
public:
    static constexpr char ERR_TITLE_0[]       = "Error";
    static constexpr char LOAD_ERR_FORMAT_0[] = "Can't load bank file\n%1%\n\nCode %2%";
    static constexpr char SAVE_ERR_FORMAT_0[] = "Can't save bank file\n%1%\n\nCode %2%";
    static constexpr char OVERWRITE_TITLE_0[] = "Overwrite File?";
    static constexpr char OVERWRITE_TEXT_0[] =
        "the bank you are saving to already exists.\n Overwrite?";
    // Result of the file-level operations when nothing was done: an invalid preset number, or
    // the user kept the existing file.
    static constexpr int DECLINED = -1;

    BankFileStLd()           = default;
    ~BankFileStLd() override = default;

    // Shows the name of each preset loaded from now on.
    void set_cur_preset_name_tb(pengui::TextBox& tb) noexcept { _name_tb_ptr = &tb; }

    void change_preset_dir(const std::string& path);
    // 0 or the reader's code, after showing the load error. A bank of other than the editor's
    // 12 programs is refused with the program count code; bank is changed only on success.
    int load_bank_from_file(mppi::BankManager& bank, const std::string& path);
    // 0, DECLINED, or the writer's code after showing the save error. Asks before replacing a
    // file; the old file stays whole when the write fails.
    int write_bank_to_file(const mppi::BankManager& bank, const std::string& path);

    // A number outside the bank is ignored.
    void do_load_preset(const mppi::BankManager& bank, int n, bool notify_flag);
    void do_load_bank(const mppi::BankManager& bank, bool load_first_flag);
    void do_save_bank(mppi::BankManager& bank);
    // A number outside the bank is ignored.
    void do_save_cur_preset(mppi::BankManager& bank, int n);

    // The file-level operations: 0, or the code of the failing step. The saves rebuild the
    // browser tree whatever happened; a negative preset number is ignored (DECLINED).
    int load_bank(const std::string& path, bool load_first_flag);
    int load_bank_preset(const std::string& path, int n);
    int save_bank(const std::string& path);
    int save_cur_preset(const std::string& path, int n);

private:
    ZdmPresetBrowserToolkitInterface& use_browser_toolkit();
    ZdmPresetStLdMgr&                 use_zdm_stld_mgr();
    long                              get_filter();
    void                              rescan_tree();
    static void show_error(const char* format_0, const std::string& path, int code);

    pengui::TextBox* _name_tb_ptr = nullptr;  // not owned
};
