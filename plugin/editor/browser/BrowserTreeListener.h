#pragma once

#include "presets/banks/BankFileStLd.h"
#include "presets/banks/BankFileTree.h"
#include "presets/mgr/PresetEditorInterfaces.h"

#include "pengui/tree/TreeViewListenerInterface.h"

#include <string>

namespace pengui
{
class TextBox;
class TreeView;
}  // namespace pengui
class TextBoxMulti;

// Drives the preset browser's tree view from the bank files below the root folder: hands the
// view the tree after each scan, shows the root folder, shows the name, author and notes of the
// clicked bank or preset, loads it, and remembers the last clicked bank or preset for the Load
// and Save buttons. At the expert level a single click only selects and a double click loads;
// below it every press loads. The remembered selection is a copy: it survives rescans,
// deselection and clicks on folders. Editor thread only.
class BrowserTreeListener : public pengui::TreeViewListenerInterface,
                            public BankFileStLd,
                            public BrowserTreeListenerInterface
{
public:
    enum Selection
    {
        Selection_NONE = 0,
        Selection_BANK,
        Selection_PRESET
    };

    BrowserTreeListener()                                      = default;
    BrowserTreeListener(const BrowserTreeListener&)            = delete;
    BrowserTreeListener& operator=(const BrowserTreeListener&) = delete;
    ~BrowserTreeListener() override                            = default;

    // An empty root becomes default_root; then the view shows a first scan, whatever it gave.
    void set_tree_view(pengui::TreeView& tree_view, const std::string& default_root);
    void set_root_tb(pengui::TextBox& tb, int root_txt_len);
    void set_info_name_tb(pengui::TextBox& tb) noexcept { _info_name_tb_ptr = &tb; }
    void set_info_author_tb(pengui::TextBox& tb) noexcept { _info_author_tb_ptr = &tb; }
    void set_info_notes_tbm(TextBoxMulti& tbm) noexcept { _info_notes_tbm_ptr = &tbm; }

    std::string get_root() const { return _root; }
    bool        is_root_set() const noexcept { return !_root.empty(); }
    // The bank-file tree keeps its own root until something copies this one there.
    int set_root_no_rescan(const std::string& root);
    // 0, or -1 when the scan failed: the view then keeps the previous tree.
    int  set_root_and_rescan(const std::string& root);
    int  rescan();
    void update_tree_name_display();
    // Forgets no remembered selection and redraws nothing.
    void clear_tree_selection();

    void get_bank_path(std::string& path) const { path = _bank_path; }
    bool is_bank_selected() const noexcept { return _sel == Selection_BANK; }
    bool is_preset_selected() const noexcept { return _sel == Selection_PRESET; }
    int  get_preset_nbr() const noexcept { return _preset_nbr; }

    void set_ui_level_expert(bool expert_flag);
    bool is_ui_level_expert() const noexcept { return _expert_flag; }

    // BrowserTreeListenerInterface
    BankFileTree& use_bank_file_tree() override { return _tree; }
    void          update_tree_view_after_rescan() override;

protected:
    // pengui::TreeViewListenerInterface
    void do_click_on_line(pengui::TreeViewNode& node, long pos,
                          const pengui::MouseClick& click) override;
    void do_toggle_folding_pre(pengui::TreeViewNode& node, long pos,
                               const pengui::MouseClick& click, bool expand_flag) override;
    int  do_key_pressed(pengui::KeyPressed& msg) override;

private:
    void show_info(const std::string& name, const std::string& author, const std::string& notes);

    pengui::TreeView* _tree_view_ptr      = nullptr;  // not owned
    pengui::TextBox*  _root_tb_ptr        = nullptr;  // not owned
    pengui::TextBox*  _info_name_tb_ptr   = nullptr;  // not owned
    pengui::TextBox*  _info_author_tb_ptr = nullptr;  // not owned
    TextBoxMulti*     _info_notes_tbm_ptr = nullptr;  // not owned
    std::string       _root;
    std::string       _bank_path;
    int               _preset_nbr   = -1;
    int               _root_txt_len = 0;
    Selection         _sel          = Selection_NONE;
    BankFileTree      _tree;
    bool              _expert_flag = false;
};
