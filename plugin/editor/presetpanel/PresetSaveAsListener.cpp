/*
 * Asks for a path, confirms the replacement of an existing file, writes the bank and rescans the
 * browser's tree. A cancelled dialog, a refused overwrite or a failed write returns before the
 * rescan.
 */
#include "editor/presetpanel/PresetSaveAsListener.h"

#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "mppi/core/prog/PresetStLdMgr.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "presets/banks/BankFileStLd.h"
#include "sys/FileOp.h"
#include "sys/FileSelector.h"
#include "sys/SimpleMessageBox.h"
#include "zel/txt/out/Print.h"

void PresetSaveAsListener::send_custom_event(long event, void*)
{
    if (event == 0) { save_as(); }
}

void PresetSaveAsListener::save_as()
{
    ZdmPresetBrowserToolkit& toolkit = ZdmPresetBrowserToolkit::use_from(*this);
    _dialog.set_title(TITLE_0);
    // A non-zero result ends the run before the dialog's file name is read.
    if (_dialog.select_file_for_saving() != 0) { return; }
    const std::string path = _dialog.get_filename();

    sys::SimpleMessageBox box;
    if (sys::FileOp::is_existing(path))
    {
        zel::txt::out::Print txt;
        txt.print(CONFLICT_FORMAT_0).arg(path.c_str());
        // Any answer but 0 counts as a refusal, and nothing has been written yet.
        if (box.ask(CONFLICT_TITLE_0, txt.get_str(), sys::SimpleMessageBox::Type_OK_CANCEL, 1) != 0)
        {
            return;
        }
    }

    const int ret =
        mppi::VtpbFileOp::save_bank(path.c_str(), toolkit.use_stld_mgr().use_bank_man());
    // The non-zero result itself becomes the second argument of the message, after the path.
    if (ret != 0)
    {
        zel::txt::out::Print txt;
        txt.print(BankFileStLd::SAVE_ERR_FORMAT_0).arg(path.c_str()).arg(ret);
        box.ask(BankFileStLd::ERR_TITLE_0, txt.get_str(), sys::SimpleMessageBox::Type_OK, 0);
        return;
    }
    toolkit.use_tree_listener().rescan();
}
