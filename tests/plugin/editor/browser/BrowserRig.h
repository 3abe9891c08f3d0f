#pragma once

// The preset browser on a real editor: the browser manager that the editor's preset manager
// owns, the pane's controls made here and handed in with connect_controls, bank files in a
// temporary root folder, scripted dialogs and message boxes, and a recording stand-in for the
// Malvarin key LEDs.

#include "editor/EditorRig.h"
#include "editor/browser/BrowserPresetMgr.h"
#include "editor/browser/TextBoxMulti.h"
#include "presets/BankFileRig.h"
#include "presets/PresetEditorDoubles.h"
#include "presets/ZdmProgMaker.h"

#include "mppi/core/iface/PluginInternal.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"
#include "pengui/tree/TreeView.h"
#include "pengui/win/MouseMessage.h"
#include "support/MsgBoxPictures.h"
#include "support/TempDir.h"
#include "sys/PersistentKeyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tvx::test
{

struct BrowserRig
{
    static constexpr int ROOT_LEN = 40;

    explicit BrowserRig(EditorRig::Stage stage = EditorRig::Stage_BUILT) : _editor(stage)
    {
        write_msg_box_pictures(_editor._rig._dir.get_path() + "/T.bundle");
    }

    // The key store of the editor's preferences, as the browser opens it.
    static std::string pref_path() { return "Vantrel/Tessaron VX"; }
    static int         get_key(std::string& value)
    {
        sys::PersistentKeyList keys(pref_path(), true);
        return keys.get_key(BrowserPresetMgr::PATH_KEY_0, value);
    }
    static void set_key(const std::string& value)
    {
        sys::PersistentKeyList keys(pref_path(), true);
        ASSERT_EQ(keys.set_key(BrowserPresetMgr::PATH_KEY_0, value), 0);
    }

    BrowserPresetMgr& mgr()
    {
        return dynamic_cast<BrowserPresetMgr&>(*_editor.data()._preset_mgr.use_browser_mgr());
    }
    BrowserTreeListener&     tree_listener() { return mgr().use_tree_listener(); }
    long                     filter() { return mgr().use_stld_filter().get_exclusion_filter(); }
    const mppi::BankManager& editor_bank() { return _editor.data()._preset_mgr.use_bank(); }

    void connect()
    {
        mgr().connect_controls(_load, _save, _save_as, _autoscan, _ff[0], _ff[1], _ff[2], _ff[3],
                               _tree, _refresh, _root_tb, ROOT_LEN, _name_tb, _author_tb, _notes);
        mgr().set_cur_preset_name_tb(_cur_tb);
        // The key LEDs are recorded, not lit.
        mgr().use_toolkit().set_led_mgr(_led);
    }
    // connect, then the root folder of bank files and the expert level the open editor uses.
    void connect_at(const std::string& root, bool expert_flag = true)
    {
        connect();
        tree_listener().set_root_and_rescan(root);
        mgr().set_ui_level_expert(expert_flag);
    }

    std::string write_bank(const std::string& rel, const mppi::BankManager& bank)
    {
        const std::string path = _root + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_EQ(mppi::VtpbFileOp::save_bank(path.c_str(), bank), 0) << path;
        return path;
    }
    // Programs named "<name> 0", "<name> 1", ... with the tree's test authors and sources.
    static mppi::BankManager named_bank(const std::string& name, int nbr_prog = 12)
    {
        mppi::BankManager bank = bank_file_rig::make_bank(nbr_prog);
        for (int i = 0; i < nbr_prog; ++i) { bank[i].set_name(name + " " + std::to_string(i)); }
        return bank;
    }

    // Row of the first line with this text; fails the test when there is none.
    long row_of(const std::string& txt)
    {
        for (long pos = 0; pos < _tree.get_list_len(); ++pos)
        {
            if (_tree.use_node_from_list_pos(pos).get_text() == txt)
            {
                return pos - _tree.get_view_pos();
            }
        }
        ADD_FAILURE() << "no line " << txt;
        return -1;
    }
    bool has_line(const std::string& txt)
    {
        for (long pos = 0; pos < _tree.get_list_len(); ++pos)
        {
            if (_tree.use_node_from_list_pos(pos).get_text() == txt) { return true; }
        }
        return false;
    }
    pengui::TreeViewNode& line(const std::string& txt)
    {
        return _tree.use_node_from_list_pos(row_of(txt) + _tree.get_view_pos());
    }
    std::vector<std::string> selected_lines()
    {
        std::vector<std::string> res;
        for (long pos = 0; pos < _tree.get_list_len(); ++pos)
        {
            const pengui::TreeViewNode& n = _tree.use_node_from_list_pos(pos);
            if (n.is_selected()) { res.push_back(n.get_text()); }
        }
        return res;
    }

    static pengui::MouseClick make_click(pengui::MouseClick::MouseState state, bool dbl_flag)
    {
        return pengui::MouseClick(
            pengui::Rect(), pengui::Coord2D(0, 0), state, pengui::MouseClick::NO_KEY,
            dbl_flag ? pengui::MouseClick::PRIMARY : pengui::MouseClick::RELEASED);
    }
    void press(const std::string& txt)
    {
        _tree.click_on_line(row_of(txt), make_click(pengui::MouseClick::PRIMARY, false));
    }
    void release(const std::string& txt)
    {
        _tree.click_on_line(row_of(txt), make_click(pengui::MouseClick::RELEASED, false));
    }
    // The first press of a double click arrives as a single one.
    void double_click(const std::string& txt)
    {
        const long row = row_of(txt);
        _tree.click_on_line(row, make_click(pengui::MouseClick::PRIMARY, false));
        _tree.click_on_line(row, make_click(pengui::MouseClick::PRIMARY, true));
    }
    void unfold(const std::string& txt)
    {
        _tree.toggle_folding(row_of(txt), make_click(pengui::MouseClick::PRIMARY, false));
    }

    // Title and text lines of every message box shown.
    std::vector<std::vector<std::string>> boxes() const { return _editor._msg_box.get_boxes(); }
    // A click on the right button (OK) of the next box.
    void answer_ok() { _editor._msg_box.click(370, 210); }

    std::vector<std::string> info()
    {
        return {_name_tb.get_text(), _author_tb.get_text(), _notes.use_line(0).get_text(),
                _notes.use_line(1).get_text()};
    }

    EditorRig          _editor;
    TempDir            _root_dir{"tvx_browser"};
    const std::string  _root = _root_dir.get_path();
    pengui::PushButton _load;
    pengui::PushButton _save;
    pengui::PushButton _save_as;
    pengui::PushButton _autoscan;
    pengui::FlipFlop   _ff[4];
    pengui::TreeView   _tree;
    pengui::PushButton _refresh;
    pengui::TextBox    _root_tb;
    pengui::TextBox    _name_tb;
    pengui::TextBox    _author_tb;
    TextBoxMulti       _notes{BankFileNode::NOTES_TB_N};
    pengui::TextBox    _cur_tb;
    LedMgrDouble       _led;
};

}  // namespace tvx::test
