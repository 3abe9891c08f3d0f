#pragma once

#include "basic/SharedPtr.h"
#include "presets/banks/BankConverter.h"
#include "presets/codec/PresetChunkPreformated.h"

#include <string>
#include <vector>

namespace mppi
{
class BankManager;
class ProgramSlot;
}  // namespace mppi

namespace pengui
{
class TreeViewNode;
}

namespace zel::util
{
class FileDescriptor;
}

// One line of the preset browser's tree: a folder, a bank file or one preset of a bank file,
// paired with the tree-view line that shows it. Building a folder node scans the folder below
// it; a bank file is opened only when its contents are asked for. Main thread only.
class BankFileNode
{
public:
    enum Type
    {
        Type_DIR = 0,
        Type_BANK,
        Type_PRESET
    };

    using NodeSPtr  = basic::SharedPtr<BankFileNode>;
    using ChildList = std::vector<NodeSPtr>;

    // Line colours, 0x00RRGGBB.
    static constexpr long color_dir    = 0x101808;
    static constexpr long color_bank   = 0;
    static constexpr long color_preset = 0x7E7E7E;

    static constexpr const char* BANK_EXT = "zdm";
    // The expert-level child of a bank that has not been read yet.
    static constexpr const char* INVALID_PRESET_TXT = "*** Not a valid preset ***";
    // Appended to the line text of a bank file that failed to read.
    static constexpr const char* INVALID_BANK_TXT   = " *** Not a valid bank ***";
    static constexpr const char* UNKNOWN_AUTHOR_TXT = "<Unknown>";
    static constexpr const char* NO_NOTES_TXT       = "<None>";
    // Lines of notes the browser pane shows.
    static constexpr int NOTES_TB_N = 8;
    // Folder levels below the root that are still entered; links to folders are never followed,
    // so together with this a loop in the file system cannot trap the scan.
    static constexpr int MAX_DEPTH = 32;

    BankFileNode(bool expert_flag, Type type, pengui::TreeViewNode& disp_node,
                 BankFileNode* parent_ptr, const std::string& name, const std::string& author,
                 int preset_index);
    BankFileNode(const BankFileNode&)            = delete;
    BankFileNode& operator=(const BankFileNode&) = delete;
    virtual ~BankFileNode();

    bool is_dir() const noexcept { return _type == Type_DIR; }
    bool is_bank() const noexcept { return _type == Type_BANK; }
    bool is_preset() const noexcept { return _type == Type_PRESET; }
    bool has_significant_content() const noexcept { return _significant_content_flag; }
    bool is_data_cached() const noexcept { return _data_cached_flag; }
    bool is_expert() const noexcept { return _expert_flag; }
    Type get_type() const noexcept { return _type; }

    const std::string& get_name() const noexcept { return _name; }
    const std::string& get_author() const noexcept { return _author; }
    const std::string& get_notes() const noexcept { return _notes; }
    void               set_notes(const char* notes_0);
    int                get_preset_index() const noexcept { return _preset_index; }

    ChildList&                  use_child_list() noexcept { return _child_list; }
    const ChildList&            use_child_list() const noexcept { return _child_list; }
    BankFileNode*               use_parent() const noexcept { return _parent_ptr; }
    pengui::TreeViewNode&       use_disp_node() noexcept { return *_disp_node_ptr; }
    const pengui::TreeViewNode& use_disp_node() const noexcept { return *_disp_node_ptr; }

    // Reads this bank file; a failure marks the line and leaves the node unread.
    void scan_bank();
    // Rebuilds the presets of this bank file from a bank already read.
    void scan_bank(const mppi::BankManager& bank);
    // Reads the file first when it is not cached.
    bool is_valid_bank();
    // Author and MIDI sources of a program, from its chunk data. The extra bytes are untrusted.
    void get_prog_info(const mppi::ProgramSlot& prog, std::string& author, std::string& notes);

    // Before the display tree goes: makes every node of this subtree forget its display line.
    void detach_disp_rec() noexcept;

    static std::string remove_path(const std::string& path);
    static std::string keep_filename_only(const std::string& path);
    static std::string keep_extension_only(const std::string& path);
    // 0: same extension ignoring case, -1: different, -2: the comparison failed.
    static int check_filename(const std::string& filename, const std::string& ext) noexcept;

private:
    void scan_dir();
    void check_and_add_file(const zel::util::FileDescriptor& fd);
    void build_dummy_bank();
    void clear_children() noexcept;
    void add_child(const NodeSPtr&                               child_sptr,
                   const basic::SharedPtr<pengui::TreeViewNode>& disp_sptr);
    // Folder levels between this node and the root.
    int get_depth() const noexcept;

    pengui::TreeViewNode*  _disp_node_ptr = nullptr;  // not owned: the display tree owns it
    BankFileNode*          _parent_ptr    = nullptr;  // not owned; null for the root
    const Type             _type;
    std::string            _name;  // folder and bank: full path; preset: program name
    std::string            _author;
    std::string            _notes;  // one MIDI source per line
    ChildList              _child_list;
    PresetChunkPreformated _chunk_parser;
    BankConverter          _converter;
    int                    _preset_index             = 0;  // -1: placeholder or failed read
    bool                   _significant_content_flag = false;
    bool                   _data_cached_flag         = false;
    bool                   _expert_flag              = false;
};
