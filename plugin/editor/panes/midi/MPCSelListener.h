#pragma once

#include "editor/panes/midi/NameTreeMakerNode.h"

#include "basic/SharedPtr.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"
#include "pengui/menu/MenuNodeInterface.h"

#include <deque>

namespace mppi
{
class HPMasterMgr;
class MPCMgrInterface;
}  // namespace mppi

// The parameter selector of the MIDI-mapping pane: the menu behind its button lists the
// MIDI-controllable parameters the type accepts and selects the MIDI-control group of the one
// chosen. Up to 50 listed parameters (type 1) show as a flat list that tells each one's source;
// more, or another type, show as a tree of the words the names share, made once from every
// parameter name. The entries of a menu and their listeners live until the next menu is built.
// GUI thread only.
class MPCSelListener : public pengui::DefaultEventListener
{
public:
    using Type                           = int;
    static constexpr Type Type_ALL       = 0;
    static constexpr Type Type_CONNECTED = 1;
    static constexpr Type Type_FREE      = 2;

    static constexpr int MAX_PARAM      = 1216;  // indices counted for the choice of the menu
    static constexpr int MAX_FLAT_PARAM = 50;

    struct ItemBundle
    {
        basic::SharedPtr<pengui::MenuNodeInterface>     _node_sptr;
        basic::SharedPtr<pengui::MenuListenerInterface> _listener_sptr;  // empty for folders
    };
    // Bundles are appended and dropped at the end while the tree menu is built from references
    // to earlier ones: a deque keeps those references valid.
    using BundleList = std::deque<ItemBundle>;

    explicit MPCSelListener(Type type);
    MPCSelListener(const MPCSelListener&)            = delete;
    MPCSelListener& operator=(const MPCSelListener&) = delete;

    // Stores both managers (not owned), then builds the name tree.
    void init(mppi::MPCMgrInterface& mpc_mgr, mppi::HPMasterMgr& master_mgr);
    void build_param_tree();
    bool is_param_to_be_listed(int index) const;
    int  count_used_param() const;

    void build_menu();
    void init_item(ItemBundle& bundle, int index);
    // Throw std::bad_cast when the entry is not an item, or the source's meta-control has no
    // MIDI-control listener.
    void check_menu_item(ItemBundle& bundle, int index);
    void connect_listener_to_menu(ItemBundle& bundle, int index);

    bool build_menu_tree();
    bool build_menu_tree_rec(ItemBundle& bundle, const NameTreeMakerNode& node);
    bool build_menu_tree_rec_list(ItemBundle& bundle, const NameTreeMakerNode& node);
    bool build_menu_tree_rec_item(ItemBundle& bundle, const NameTreeMakerNode& node);

    void open_menu();
    void send_custom_event(long event, void* data_ptr) override;  // 0: opens the menu

    Type                     get_type() const noexcept { return _type; }
    pengui::MenuList&        use_menu() noexcept { return _menu; }
    const BundleList&        use_bundle_list() const noexcept { return _bundle_list; }
    const NameTreeMakerNode& use_name_tree() const noexcept { return _name_tree; }
    mppi::MPCMgrInterface*   use_mpc_mgr() const noexcept { return _mpc_mgr_ptr; }
    mppi::HPMasterMgr*       use_master_mgr() const noexcept { return _master_mgr_ptr; }

private:
    void        set_bundle_count(size_t nbr);
    std::string get_param_name(int index, long max_len) const;

    mppi::MPCMgrInterface* _mpc_mgr_ptr    = nullptr;  // not owned
    mppi::HPMasterMgr*     _master_mgr_ptr = nullptr;  // not owned
    pengui::MenuList       _menu;
    pengui::MenuDelimiter  _title;
    BundleList             _bundle_list;
    Type                   _type;
    NameTreeMakerNode      _name_tree;
};
