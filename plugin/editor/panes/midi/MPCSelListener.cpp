/*
 * Builds a parameter menu at each opening and hands it to the popup. The MIDI-control manager
 * decides which parameters are listed, while the master manager supplies their names, the current
 * group and the meta-controls from which each entry gets the group it selects. init must come
 * first, since it stores both managers and fills the name tree that the tree menu walks. Both menu
 * forms share one bundle list, so building either one drops or replaces the entries of the other.
 */
#include "editor/panes/midi/MPCSelListener.h"

#include "editor/panes/midi/MPCSrcCtrlListener.h"
#include "editor/panes/midi/MenuPopUp.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/gui/panel/MCGroupMgr.h"
#include "mppi/gui/listen/MCListenerBase.h"
#include "mppi/gui/panel/MCParamMgr.h"
#include "mppi/gui/listen/MCSelMenuListener.h"
#include "mppi/hp/HPMasterMgr.h"
#include "mppi/hp/HPMetaControl.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/MenuItem.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace
{

const char* title_of(MPCSelListener::Type type) noexcept
{
    switch (type)
    {
    case MPCSelListener::Type_CONNECTED: return "Used params";
    case MPCSelListener::Type_FREE: return "Free params";
    default: return "!!! Run-time error !!! Unknown mode";
    }
}

}  // namespace

MPCSelListener::MPCSelListener(Type type) : _type(type) {}

void MPCSelListener::init(mppi::MPCMgrInterface& mpc_mgr, mppi::HPMasterMgr& master_mgr)
{
    // Both pointers are set before the tree is built: the parameter count comes from the first
    // manager, the names through the second.
    _mpc_mgr_ptr    = &mpc_mgr;
    _master_mgr_ptr = &master_mgr;
    build_param_tree();
}

std::string MPCSelListener::get_param_name(int index, long max_len) const
{
    std::vector<char> txt(size_t(max_len), '\0');
    if (_master_mgr_ptr != nullptr && _master_mgr_ptr->use_dsp_ptr() != nullptr)
    {
        _master_mgr_ptr->use_dsp_ptr()->get_param_ref(index).get_name(txt.data(), max_len);
    }
    // Forces a terminator even if the name fills the buffer, so a max_len of 256 yields at most
    // 255 characters. max_len must be at least 1 for back() to be valid.
    txt.back() = '\0';
    return txt.data();
}

void MPCSelListener::build_param_tree()
{
    // Built once; a second call starts over rather than inserting every name twice.
    _name_tree.use_child_list().clear();
    if (_mpc_mgr_ptr == nullptr) { return; }
    const int nbr = _mpc_mgr_ptr->get_nbr_params();
    for (int i = 0; i < nbr; ++i) { _name_tree.insert_elt(get_param_name(i, 256), i); }
}

bool MPCSelListener::is_param_to_be_listed(int index) const
{
    // A parameter that takes no MIDI control is refused before the type is looked at, so even
    // Type_ALL leaves it out.
    if (_mpc_mgr_ptr == nullptr || !_mpc_mgr_ptr->is_param_midi(index)) { return false; }
    switch (_type)
    {
    case Type_ALL: return true;
    case Type_CONNECTED: return _mpc_mgr_ptr->is_param_connected(index);
    case Type_FREE: return !_mpc_mgr_ptr->is_param_connected(index);
    default: return false;
    }
}

int MPCSelListener::count_used_param() const
{
    int nbr = 0;
    for (int i = 0; i < MAX_PARAM; ++i) { nbr += is_param_to_be_listed(i) ? 1 : 0; }
    return nbr;
}

void MPCSelListener::set_bundle_count(size_t nbr)
{
    // The flat menu points at the entries about to go.
    _menu.clear();
    _bundle_list.resize(nbr);
}

void MPCSelListener::build_menu()
{
    // Type 0 lists every parameter in the tree but none here.
    std::vector<int> index_arr;
    if (_mpc_mgr_ptr != nullptr && (_type == Type_CONNECTED || _type == Type_FREE))
    {
        const int nbr_param = _mpc_mgr_ptr->get_nbr_params();
        for (int i = 0; i < nbr_param; ++i)
        {
            if (is_param_to_be_listed(i)) { index_arr.push_back(i); }
        }
    }
    // The indices are collected first because the bundle count must be settled before entries are
    // linked into the menu.
    set_bundle_count(index_arr.size());
    _title.set_label(title_of(_type));
    _menu.push_back(_title);
    for (size_t k = 0; k < index_arr.size(); ++k)
    {
        init_item(_bundle_list[k], index_arr[k]);
        _menu.push_back(*_bundle_list[k]._node_sptr);
    }
}

void MPCSelListener::init_item(ItemBundle& bundle, int index)
{
    std::string label = get_param_name(index, 48);
    // The item must exist before the two calls at the end, which cast the node to MenuItem.
    bundle._node_sptr = basic::SharedPtr<pengui::MenuNodeInterface>(new pengui::MenuItem);
    if (_mpc_mgr_ptr != nullptr && _mpc_mgr_ptr->is_param_connected(index))
    {
        // The source goes in brackets after a tab, so a connected parameter reads as its name, a
        // tab and "[source]".
        label += "\t[";
        label += MPCSrcCtrlListener::get_src_name(_mpc_mgr_ptr->get_param_src(index));
        label += "]";
    }
    bundle._node_sptr->set_label(label.c_str());
    check_menu_item(bundle, index);
    connect_listener_to_menu(bundle, index);
}

void MPCSelListener::check_menu_item(ItemBundle& bundle, int index)
{
    auto&       item = dynamic_cast<pengui::MenuItem&>(*bundle._node_sptr);
    // When the current manager is not a MIDI-control group the cast gives null and the entry stays
    // unchecked.
    const auto* group_ptr =
        (_master_mgr_ptr != nullptr)
            ? dynamic_cast<const mppi::MCGroupMgr*>(_master_mgr_ptr->use_current_mgr_ptr())
            : nullptr;
    item.set_check(group_ptr != nullptr && group_ptr->get_main_index() == index);
}

void MPCSelListener::connect_listener_to_menu(ItemBundle& bundle, int index)
{
    auto&                    item = dynamic_cast<pengui::MenuItem&>(*bundle._node_sptr);
    mppi::HPMetaControlList* mcl_ptr =
        (_master_mgr_ptr != nullptr) ? _master_mgr_ptr->use_mcl_ptr() : nullptr;
    // The index steps by 3 from 8: parameter 0 uses meta-control 8, parameter 10 uses 38. An index
    // past the list throws before it is used.
    const int src_index = 3 * index + 8;
    if (mcl_ptr == nullptr || src_index >= mcl_ptr->size()) { throw std::bad_cast(); }
    auto* listener_ptr = dynamic_cast<mppi::MCListenerBase*>((*mcl_ptr)[src_index].use_listener());
    if (listener_ptr == nullptr) { throw std::bad_cast(); }

    auto* sel_listener_ptr = new mppi::MCSelMenuListener;
    // The bundle takes ownership at once, and the item is only given a reference below, so the
    // bundle must live as long as the menu is in use.
    bundle._listener_sptr  = basic::SharedPtr<pengui::MenuListenerInterface>(sel_listener_ptr);
    const mppi::MCParamMgr* slot_ptr = listener_ptr->use_slot_mgr();
    // The group to select is the parent of the slot manager; without one the listener is attached
    // without init.
    if (slot_ptr != nullptr && slot_ptr->use_parent_mgr() != nullptr)
    {
        sel_listener_ptr->init(*slot_ptr->use_parent_mgr());
    }
    item.set_listener(*sel_listener_ptr);
}

bool MPCSelListener::build_menu_tree()
{
    // Only the root bundle is kept; the recursion overwrites its contents and appends the others
    // behind it.
    set_bundle_count(1);
    return build_menu_tree_rec(_bundle_list.front(), _name_tree);
}

bool MPCSelListener::build_menu_tree_rec(ItemBundle& bundle, const NameTreeMakerNode& node)
{
    if (node.is_dir()) { return build_menu_tree_rec_list(bundle, node); }
    if (!is_param_to_be_listed(node.get_index())) { return false; }
    return build_menu_tree_rec_item(bundle, node);
}

bool MPCSelListener::build_menu_tree_rec_list(ItemBundle& bundle, const NameTreeMakerNode& node)
{
    auto* list_ptr        = new pengui::MenuList(node.get_name().c_str());
    bundle._node_sptr     = basic::SharedPtr<pengui::MenuNodeInterface>(list_ptr);
    // The root bundle may still hold the listener of an entry from an earlier flat menu.
    bundle._listener_sptr = basic::SharedPtr<pengui::MenuListenerInterface>();
    bool shown_flag       = false;
    for (const basic::SharedPtr<NameTreeMakerNode>& child_sptr : node.use_child_list())
    {
        // The child's bundle is appended before the recursion, so its descendants land behind it.
        // With 5 bundles present the child gets position 5; if it has nothing to list, the list
        // shrinks back to 5 and no empty folder appears.
        const size_t pos = _bundle_list.size();
        _bundle_list.emplace_back();
        if (build_menu_tree_rec(_bundle_list[pos], *child_sptr))
        {
            list_ptr->push_back(*_bundle_list[pos]._node_sptr);
            shown_flag = true;
        }
        else { _bundle_list.resize(pos); }
    }
    return shown_flag;
}

bool MPCSelListener::build_menu_tree_rec_item(ItemBundle& bundle, const NameTreeMakerNode& node)
{
    bundle._node_sptr = basic::SharedPtr<pengui::MenuNodeInterface>(new pengui::MenuItem);
    bundle._node_sptr->set_label(node.get_name().empty() ? "Parameter" : node.get_name().c_str());
    check_menu_item(bundle, node.get_index());
    connect_listener_to_menu(bundle, node.get_index());
    return true;
}

void MPCSelListener::open_menu()
{
    if (!has_ci()) { return; }
    stop_menu(use_ci());
    // 50 connected parameters still give the flat list, 51 give the tree.
    if (_type == Type_CONNECTED && count_used_param() <= MAX_FLAT_PARAM)
    {
        build_menu();
        request_menu(use_ci(), _menu);
        return;
    }
    build_menu_tree();
    // The result of the build is not needed: a root folder with nothing to list is still a
    // MenuList, just an empty one. The cast relies on the root of the name tree being a folder.
    request_menu(use_ci(), static_cast<pengui::MenuList&>(*_bundle_list.front()._node_sptr));
}

void MPCSelListener::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event == 0) { open_menu(); }
}
