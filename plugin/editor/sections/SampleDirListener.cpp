/*
 * Runs the folder dialog, stores the choice in the background part and has the DSP part rescan its
 * failed samples.
 */
#include "editor/sections/SampleDirListener.h"

#include "engine/ZDMalvarinDsp.h"
#include "presets/samples/SplGuiProcInterface.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "sys/DirectorySelector.h"

#include <typeinfo>

int SampleDirListener::do_act()
{
    if (_bkg_ptr == nullptr) { return 0; }
    sys::DirectorySelector sel;
    sel.set_title(TITLE_0);
    if (sel.select_directory() != 0) { return 0; }
    // Stored before the rescan, so the new folder is already set when the failed samples are tried
    // again.
    _bkg_ptr->set_user_defined_sample_dir(sel.get_dir_path().c_str());
    if (_bkg_ptr->get_dsp() == nullptr) { throw std::bad_cast(); }
    auto& dsp = dynamic_cast<ZDMalvarinDsp&>(*_bkg_ptr->get_dsp());
    static_cast<SplGuiProcInterface&>(dsp.use_spl_dsp()).rescan_all_bad_samples();
    return 0;
}
