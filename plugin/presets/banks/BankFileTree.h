#pragma once

#include "basic/SharedPtr.h"
#include "pengui/tree/TreeViewNode.h"
#include "presets/banks/BankFileNode.h"

#include <string>

// The bank files found below the preset browser's root folder, as a tree of BankFileNode with a
// parallel tree of display lines. Rebuilt as a whole by rescan. Main thread only.
class BankFileTree
{
public:
    BankFileTree();
    BankFileTree(const BankFileTree&)            = delete;
    BankFileTree& operator=(const BankFileTree&) = delete;
    virtual ~BankFileTree();

    // Takes effect at the next rescan.
    void set_ui_level_expert(bool expert_flag) noexcept { _expert_flag = expert_flag; }
    bool is_ui_level_expert() const noexcept { return _expert_flag; }

    int                set_root_and_rescan(const std::string& root_path);
    const std::string& get_root_path() const noexcept { return _root_path; }
    // 0, or -1 when the tree could not be rebuilt: the previous one stays.
    int rescan();

    // Null before the first successful rescan.
    BankFileNode*                          use_root() const noexcept { return _root_sptr.get(); }
    basic::SharedPtr<pengui::TreeViewNode> use_disp_root() const { return _disp_root_sptr; }

private:
    std::string                            _root_path;
    basic::SharedPtr<BankFileNode>         _root_sptr;
    basic::SharedPtr<pengui::TreeViewNode> _disp_root_sptr;
    bool                                   _expert_flag = false;
};
