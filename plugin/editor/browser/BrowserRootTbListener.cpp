/*
 * Lets the user pick the browser's root folder in a directory dialog that opens on the current
 * root, then hands the choice to the tree listener found through the shared toolkit, which scans
 * it at once.
 */
#include "editor/browser/BrowserRootTbListener.h"

#include "editor/browser/ZdmPresetBrowserToolkit.h"

#include "sys/DirectorySelector.h"

void BrowserRootTbListener::send_custom_event(long event, void*)
{
    if (event == 1) { change_tree_root(); }
}

void BrowserRootTbListener::change_tree_root()
{
    BrowserTreeListener&   tree = ZdmPresetBrowserToolkit::use_from(*this).use_tree_listener();
    sys::DirectorySelector selector;
    selector.set_title(TITLE_0);
    selector.set_dir_path(tree.get_root());
    if (selector.select_directory() == 0) { tree.set_root_and_rescan(selector.get_dir_path()); }
}
