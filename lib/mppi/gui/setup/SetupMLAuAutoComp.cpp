/*
 * Keeps the mode as a text value in a persistent key list and mirrors it as a menu check mark. The
 * mark is the inverse of the mode: checked means Old, which get_mode reports as false. Each read
 * or write opens the key list anew, and exceptions from it stay inside this class.
 */
#include "mppi/gui/setup/SetupMLAuAutoComp.h"

#include "basic/fnc.h"
#include "mppi/core/iface/PluginInfo.h"
#include "pengui/menu/MenuItem.h"
#include "sys/PersistentKeyList.h"

namespace mppi
{

const char SetupMLAuAutoComp::AU_AUTO_COMPATIBILITY_KEY_0[] = "AU Auto Compatibility";
const char SetupMLAuAutoComp::AU_AUTO_COMPATIBILITY_OLD_0[] = "Old";
const char SetupMLAuAutoComp::AU_AUTO_COMPATIBILITY_NEW_0[] = "New";

SetupMLAuAutoComp::SetupMLAuAutoComp()
    : _key_path("Vantrel/" + PluginInfo::use_instance().plugin_name())
{
}

bool SetupMLAuAutoComp::get_mode()
{
    std::string val;
    int         ret = -1;
    try
    {
        sys::PersistentKeyList key_list(_key_path, true);
        ret = key_list.get_key(AU_AUTO_COMPATIBILITY_KEY_0, val);
    }
    catch (...)
    {
        // An exception is treated like a missing key and leads to the repair below.
        ret = -1;
    }
    if (ret == 0)
    {
        if (basic::strcmp_ci(val.c_str(), AU_AUTO_COMPATIBILITY_OLD_0)) { return false; }
        if (basic::strcmp_ci(val.c_str(), AU_AUTO_COMPATIBILITY_NEW_0)) { return true; }
    }
    // Storing New gives the next read a known value. If this write fails too, set_mode swallows
    // the exception and the answer is still true.
    set_mode(true);
    return true;
}

void SetupMLAuAutoComp::set_mode(bool new_flag)
{
    try
    {
        sys::PersistentKeyList key_list(_key_path, true);
        key_list.set_key(AU_AUTO_COMPATIBILITY_KEY_0,
                         new_flag ? AU_AUTO_COMPATIBILITY_NEW_0 : AU_AUTO_COMPATIBILITY_OLD_0);
    }
    catch (...)
    {
        // The key store is out of reach: the mode stays what it was.
    }
}

void SetupMLAuAutoComp::update()
{
    pengui::MenuItem* item_ptr = use_item();
    if (item_ptr != nullptr) { item_ptr->set_check(!get_mode()); }
}

int SetupMLAuAutoComp::do_act()
{
    pengui::MenuItem* item_ptr = use_item();
    if (item_ptr == nullptr) { return 0; }
    // The mark before the click is the new mode: checked stands for Old, so true selects New. It
    // must be read before the next line flips it.
    set_mode(item_ptr->is_checked());
    item_ptr->set_check(!item_ptr->is_checked());
    return 0;
}

}  // namespace mppi
