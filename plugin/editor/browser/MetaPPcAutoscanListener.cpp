/*
 * Passes event 0 on as one scan request for the tree listener's current root folder, and ignores
 * other events.
 */
#include "editor/browser/MetaPPcAutoscanListener.h"

#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "mppi/core/prog/MetaPLoaderReqInterface.h"
#include "mppi/core/prog/MetaPProgChangeDspPart.h"
#include "mppi/core/prog/PresetStLdMgr.h"

#include <typeinfo>

void MetaPPcAutoscanListener::send_custom_event(long event, void*)
{
    if (event != 0) { return; }
    ZdmPresetBrowserToolkit& toolkit = ZdmPresetBrowserToolkit::use_from(*this);
    const std::string        root    = toolkit.use_tree_listener().get_root();
    auto& dsp = dynamic_cast<mppi::MetaPProgChangeDspPart&>(toolkit.use_stld_mgr().use_dsp());
    mppi::MetaPLoaderReqInterface* req_ptr = dsp.use_metapatch_loader_req();
    // A null loader makes the click do nothing, whereas a DSP part of another type has already
    // thrown at the cast.
    if (req_ptr != nullptr) { req_ptr->dir_scan_req(root); }
}
