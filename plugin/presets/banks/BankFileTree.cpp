#include "presets/banks/BankFileTree.h"

#include <memory>

BankFileTree::BankFileTree() = default;

BankFileTree::~BankFileTree()
{
    // The display root goes first (reverse order of the members) and may take its lines with it.
    if (_root_sptr) { _root_sptr->detach_disp_rec(); }
}

int BankFileTree::set_root_and_rescan(const std::string& root_path)
{
    _root_path = root_path;
    return rescan();
}

int BankFileTree::rescan()
{
    try
    {
        // Display root first: a root that fails half built unhooks from lines still alive.
        std::unique_ptr<pengui::TreeViewNode>  disp_uptr = std::make_unique<pengui::TreeViewNode>();
        basic::SharedPtr<pengui::TreeViewNode> disp_sptr(disp_uptr.get());
        disp_uptr.release();
        std::unique_ptr<BankFileNode> root_uptr =
            std::make_unique<BankFileNode>(_expert_flag, BankFileNode::Type_DIR, *disp_sptr,
                                           nullptr, _root_path, std::string(), 0);
        basic::SharedPtr<BankFileNode> root_sptr(root_uptr.get());
        root_uptr.release();

        // The old nodes go while their display lines are still held.
        _root_sptr      = root_sptr;
        _disp_root_sptr = disp_sptr;
        return 0;
    }
    catch (...)
    {
        return -1;
    }
}
