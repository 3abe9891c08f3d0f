/*
 * Connects the bank-file tree to the tree view. A successful scan passes the new display root to
 * the view and rewrites the root box; a failed one leaves both alone. A click goes from the view's
 * node to its BankFileNode, updates the selection, reads the bank if needed, may load it, then
 * refreshes the view and the info boxes. The control pointers start null and are tested before
 * these updates, so scanning also works without controls.
 */
#include "editor/browser/BrowserTreeListener.h"

#include "editor/browser/TextBoxMulti.h"

#include "basic/fnc.h"
#include "pengui/menu/TextBox.h"
#include "pengui/tree/TreeView.h"
#include "pengui/win/MouseMessage.h"
#include "presets/banks/BankFileNode.h"
#include "sys/FileOp.h"

void BrowserTreeListener::set_tree_view(pengui::TreeView&  tree_view,
                                        const std::string& default_root)
{
    _tree_view_ptr = &tree_view;
    if (_root.empty()) { _root = default_root; }
    // Before any successful scan the display root is empty: the view shows its invalid-root
    // line.
    _tree.set_root_and_rescan(_root);
    _tree_view_ptr->set_tree(_tree.use_disp_root());
}

void BrowserTreeListener::set_root_tb(pengui::TextBox& tb, int root_txt_len)
{
    _root_tb_ptr  = &tb;
    _root_txt_len = root_txt_len;
}

int BrowserTreeListener::set_root_no_rescan(const std::string& root)
{
    _root = root;
    return 0;
}

int BrowserTreeListener::set_root_and_rescan(const std::string& root)
{
    // The new root is kept even when the scan fails; the view and the root box then still show the
    // previous one.
    _root         = root;
    const int ret = _tree.set_root_and_rescan(_root);
    if (ret == 0) { update_tree_view_after_rescan(); }
    return ret;
}

int BrowserTreeListener::rescan()
{
    // Scans the tree's own root, which differs from _root after set_root_no_rescan.
    const int ret = _tree.rescan();
    if (ret == 0) { update_tree_view_after_rescan(); }
    return ret;
}

void BrowserTreeListener::set_ui_level_expert(bool expert_flag)
{
    _expert_flag = expert_flag;
    _tree.set_ui_level_expert(expert_flag);
    // The tree applies the level through this scan. If it fails, the view keeps the old tree, but
    // clicks already follow the new level.
    rescan();
}

void BrowserTreeListener::update_tree_view_after_rescan()
{
    if (_tree_view_ptr != nullptr) { _tree_view_ptr->set_tree(_tree.use_disp_root()); }
    if (_root_tb_ptr != nullptr) { update_tree_name_display(); }
}

void BrowserTreeListener::update_tree_name_display()
{
    if (_root_tb_ptr == nullptr) { return; }
    // Lists both path delimiters and ends with a zero, so that it can be passed as a C string.
    const char sep_0[]    = {sys::FileOp::FILE_DELIMITER, sys::FileOp::FILE_DELIMITER_ALT, '\0'};
    const std::string txt = basic::compact_string_for_display(_root, _root_txt_len, sep_0);
    _root_tb_ptr->set_text(txt.c_str());
    _root_tb_ptr->refresh_display();
}

void BrowserTreeListener::clear_tree_selection()
{
    const basic::SharedPtr<pengui::TreeViewNode> disp_sptr = _tree.use_disp_root();
    // The display root can be null, as before the first successful scan.
    if (disp_sptr) { disp_sptr->select_rec(false); }
}

void BrowserTreeListener::do_click_on_line(pengui::TreeViewNode&     node, long,
                                           const pengui::MouseClick& click)
{
    // The cast is unchecked: a node of this view must carry either a BankFileNode or null. Lines
    // with null are ignored.
    auto* bf_ptr = static_cast<BankFileNode*>(node.get_custom_ptr());
    if (bf_ptr == nullptr) { return; }
    // Only the press counts; acting on the release too would toggle the selection back and load
    // twice.
    if (click.get_state() == pengui::MouseClick::RELEASED) { return; }

    std::string name;
    std::string author;
    std::string notes;
    if (bf_ptr->is_dir())
    {
        // The three strings are still empty, so a click on a folder clears the info boxes.
        show_info(name, author, notes);
        return;
    }

    const bool dbl_flag = (click.get_dbl_click() != pengui::MouseClick::RELEASED);
    // Read before clear_tree_selection resets it. A single click toggles: a selected line ends up
    // deselected, another one selected. A double click selects in any case, since its first press
    // may just have deselected the line.
    const bool sel_flag = !node.is_selected() || dbl_flag;
    clear_tree_selection();
    node.select(sel_flag);

    bool rebuild_flag = false;
    if (bf_ptr->is_bank() && !bf_ptr->is_data_cached())
    {
        // Banks are read on demand. This has to happen before the author, notes and preset index
        // are copied below, and the view must then rebuild its lines.
        bf_ptr->scan_bank();
        rebuild_flag = true;
    }

    // Everything the load needs is copied first: nothing of the node is read after it.
    const bool bank_flag = bf_ptr->is_bank();
    int        load_nbr  = -1;
    if (bank_flag)
    {
        // _preset_nbr keeps the number of the last clicked preset, so it has a meaning only while
        // is_preset_selected() is true. The name stays empty, which clears the name box for a
        // bank.
        _sel       = Selection_BANK;
        _bank_path = bf_ptr->get_name();
        author     = bf_ptr->get_author();
        notes      = bf_ptr->get_notes();
        load_nbr   = bf_ptr->get_preset_index();
    }
    else
    {
        // A preset's node holds the preset's name, so the path of the file comes from its parent,
        // the bank.
        const BankFileNode* bank_ptr = bf_ptr->use_parent();
        _sel                         = Selection_PRESET;
        _bank_path                   = (bank_ptr != nullptr) ? bank_ptr->get_name() : std::string();
        _preset_nbr                  = bf_ptr->get_preset_index();
        name                         = bf_ptr->get_name();
        author                       = bf_ptr->get_author();
        notes                        = bf_ptr->get_notes();
        load_nbr                     = _preset_nbr;
    }

    // A negative index is a bank that failed to read, or the placeholder line of an unread one.
    if ((dbl_flag || !_expert_flag) && load_nbr >= 0)
    {
        // A local copy, so the load does not depend on the member staying unchanged while it runs.
        // Below the expert level, one press on preset 3 ends in load_bank_preset(path, 3); at the
        // expert level the same press loads nothing.
        const std::string path = _bank_path;
        if (bank_flag) { load_bank(path, true); }
        else { load_bank_preset(path, load_nbr); }
    }

    if (_tree_view_ptr != nullptr) { _tree_view_ptr->refresh_display(rebuild_flag); }
    show_info(name, author, notes);
}

void BrowserTreeListener::show_info(const std::string& name, const std::string& author,
                                    const std::string& notes)
{
    if (_info_name_tb_ptr != nullptr)
    {
        _info_name_tb_ptr->set_text(name.c_str());
        _info_name_tb_ptr->refresh_display();
    }
    if (_info_author_tb_ptr != nullptr)
    {
        _info_author_tb_ptr->set_text(author.c_str());
        _info_author_tb_ptr->refresh_display();
    }
    if (_info_notes_tbm_ptr != nullptr)
    {
        _info_notes_tbm_ptr->set_text(notes.c_str());
        _info_notes_tbm_ptr->refresh_display();
    }
}

void BrowserTreeListener::do_toggle_folding_pre(pengui::TreeViewNode& node, long,
                                                const pengui::MouseClick&, bool expand_flag)
{
    auto* bf_ptr = static_cast<BankFileNode*>(node.get_custom_ptr());
    // Only the opening of an unread bank needs work. A bank already read by a click in
    // do_click_on_line is not read again here.
    if (!expand_flag || bf_ptr == nullptr || !bf_ptr->is_bank() || bf_ptr->is_data_cached())
    {
        return;
    }
    bf_ptr->scan_bank();
    if (_tree_view_ptr != nullptr) { _tree_view_ptr->refresh_display(true); }
}

int BrowserTreeListener::do_key_pressed(pengui::KeyPressed&) { return 0; }
