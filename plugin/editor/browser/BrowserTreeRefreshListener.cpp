/*
 * Turns event 0 of the Refresh button into a rescan and ignores other events.
 */
#include "editor/browser/BrowserTreeRefreshListener.h"

#include "editor/browser/ZdmPresetBrowserToolkit.h"

void BrowserTreeRefreshListener::send_custom_event(long event, void*)
{
    if (event == 0) { ZdmPresetBrowserToolkit::use_from(*this).use_tree_listener().rescan(); }
}
