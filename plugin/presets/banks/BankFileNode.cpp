/*
 * Builds the preset browser's nodes and pairs each with the tree-view line that shows it.
 * Constructing a folder node scans that folder and constructs a node for each candidate inside, so
 * building the root walks the whole tree by recursion. A bank node starts uncached; the first scan
 * opens its file and, in expert mode, swaps its placeholder child for one child per program. A
 * node and its line point at each other, so nodes must be destroyed or detached before their
 * lines.
 */
#include "presets/banks/BankFileNode.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"
#include "basic/fnc.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/mpc/MPCMidiSrcType.h"
#include "pengui/tree/TreeViewNode.h"
#include "presets/codec/PresetChunk.h"
#include "sys/FileOp.h"
#include "zel/sys/DirectoryLister.h"
#include "zel/util/FileDescriptor.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

using Src = mppi::MPCMidiSrcType;

// The order in which the notes name the sources: the usual performance controls first.
constexpr int notes_order_arr[] = {
    Src::SrcType_MOD_WHEEL,  Src::SrcType_VELO,      Src::SrcType_AFTERTOUCH,
    Src::SrcType_FOOT_PEDAL, Src::SrcType_BREATH,    Src::SrcType_CH_PRESSURE,
    Src::SrcType_BRIGHTNESS, Src::SrcType_TIMBRE,    Src::SrcType_TREMOLO,
    Src::SrcType_PORTAMENTO, Src::SrcType_VOLUME,    Src::SrcType_BALANCE,
    Src::SrcType_FX_CTRL_1,  Src::SrcType_FX_CTRL_2, Src::SrcType_SND_VAR,
    Src::SrcType_ATTACK,     Src::SrcType_RELEASE,   Src::SrcType_PITCH};

// Wraps a new object so that it is freed even when the count cannot be allocated.
template <typename T, typename... Args> basic::SharedPtr<T> make_sptr(Args&&... args)
{
    std::unique_ptr<T>  obj_uptr = std::make_unique<T>(std::forward<Args>(args)...);
    basic::SharedPtr<T> sptr(obj_uptr.get());
    obj_uptr.release();
    return sptr;
}

// Makes sure the next push_back needs no allocation. A full list asks for 2n + 4 places: 0 becomes
// 4, 4 becomes 12, 12 becomes 28.
template <typename V> void make_room(V& list)
{
    if (list.size() == list.capacity()) { list.reserve(list.size() * 2 + 4); }
}

}  // namespace

// Only a preset starts as cached, since it has no file of its own to read. The line and parent
// pointers must be set before the body runs: scan_dir and build_dummy_bank add lines through the
// first, and get_depth climbs through the second.
BankFileNode::BankFileNode(bool expert_flag, Type type, pengui::TreeViewNode& disp_node,
                           BankFileNode* parent_ptr, const std::string& name,
                           const std::string& author, int preset_index)
    : _disp_node_ptr(&disp_node), _parent_ptr(parent_ptr), _type(type), _name(name),
      _author(author), _preset_index(preset_index), _data_cached_flag(type == Type_PRESET),
      _expert_flag(expert_flag)
{
    disp_node.set_custom_ptr(this);
    disp_node.select(false);
    switch (_type)
    {
    case Type_DIR:
        disp_node.set_text(sys::FileOp::extract_filename(_name).c_str());
        disp_node.set_color(color_dir);
        disp_node.expand(true);
        scan_dir();
        break;
    case Type_BANK:
        disp_node.set_text(keep_filename_only(_name).c_str());
        disp_node.set_color(color_bank);
        disp_node.expand(false);
        build_dummy_bank();
        break;
    case Type_PRESET:
        disp_node.set_text(_name.c_str());
        disp_node.set_color(color_preset);
        _significant_content_flag = true;
        break;
    }
}

BankFileNode::~BankFileNode()
{
    // A display line may outlive this node (the tree view keeps its own reference): it must not
    // lead a click back here. The children unhook first, while this line still owns theirs.
    _child_list.clear();
    // A line whose custom pointer already names another node is left alone.
    if (_disp_node_ptr != nullptr && _disp_node_ptr->get_custom_ptr() == this)
    {
        _disp_node_ptr->set_custom_ptr(nullptr);
    }
}

// Afterwards use_disp_node would dereference null, so a detached subtree is fit only for
// destruction; the destructor and clear_children both test for the null pointer.
void BankFileNode::detach_disp_rec() noexcept
{
    for (NodeSPtr& child_sptr : _child_list) { child_sptr->detach_disp_rec(); }
    if (_disp_node_ptr != nullptr && _disp_node_ptr->get_custom_ptr() == this)
    {
        _disp_node_ptr->set_custom_ptr(nullptr);
    }
    _disp_node_ptr = nullptr;
}

void BankFileNode::set_notes(const char* notes_0) { _notes = (notes_0 != nullptr) ? notes_0 : ""; }

// On failure the old children stay and the cached flag is not touched, so a bank that was never
// read remains uncached and is_valid_bank opens the file again at its next call.
void BankFileNode::scan_bank()
{
    if (!is_bank()) { return; }
    mppi::BankManager bank;
    const int         ret = mppi::VtpbFileOp::load_bank(_name.c_str(), bank, &_converter, false);
    if (ret != mppi::VtpbFileOp::Err_OK)
    {
        _preset_index = -1;
        use_disp_node().set_text((keep_filename_only(_name) + INVALID_BANK_TXT).c_str());
        return;
    }
    scan_bank(bank);
    _preset_index = 0;
    // The file may have been repaired since a failed read marked the line.
    use_disp_node().set_text(keep_filename_only(_name).c_str());
}

// Every program is parsed even when the expert flag is off, but then no child is made. The bank
// node itself takes its author and notes from program 0.
void BankFileNode::scan_bank(const mppi::BankManager& bank)
{
    if (!is_bank()) { return; }
    clear_children();
    const int   nbr_prog = bank.get_nbr_prog();
    std::string author;
    std::string notes;
    for (int index = 0; index < nbr_prog; ++index)
    {
        const mppi::ProgramSlot& prog   = bank[index];
        const char* const        name_0 = prog.get_name();
        // Reads at most NAME_LEN characters, so a name that fills its field without a terminator
        // is still bounded.
        const std::string        name(name_0, ::strnlen(name_0, mppi::ProgramSlot::NAME_LEN));
        get_prog_info(prog, author, notes);
        if (index == 0)
        {
            _author = author;
            _notes  = notes;
        }
        if (_expert_flag)
        {
            auto           disp_sptr  = make_sptr<pengui::TreeViewNode>();
            const NodeSPtr child_sptr = make_sptr<BankFileNode>(
                _expert_flag, Type_PRESET, *disp_sptr, this, name, author, index);
            child_sptr->set_notes(notes.c_str());
            add_child(child_sptr, disp_sptr);
        }
    }
    _data_cached_flag = true;
}

// The verdict is the sign of _preset_index: a good read leaves 0, a failed one -1. A preset node
// is already cached and answers from its own index, so the placeholder, at -1, gives false.
bool BankFileNode::is_valid_bank()
{
    if (is_dir()) { return false; }
    if (!_data_cached_flag) { scan_bank(); }
    return _preset_index >= 0;
}

// Both outputs are overwritten, with a fallback text when the chunk is absent. The parser is a
// member used as scratch space, so calls on one node must not overlap.
void BankFileNode::get_prog_info(const mppi::ProgramSlot& prog, std::string& author,
                                 std::string& notes)
{
    // The result code is of no use here: whatever chunk was found whole is shown.
    _chunk_parser.parse_chunk(basic::IffChunk::from(prog.use_extra_byte_buf()),
                              prog.get_extra_byte_size());

    const unsigned char* const autn_ptr = _chunk_parser.use_author_name();
    if (autn_ptr == nullptr) { author = UNKNOWN_AUTHOR_TXT; }
    else
    {
        // The chunk's own length is capped at AUTH_NAME_SIZE and a negative one becomes 0, giving
        // an empty author. A null byte inside that range ends the name earlier.
        const long room =
            std::min(_chunk_parser.get_author_name_len(), PresetChunk::AUTH_NAME_SIZE);
        const char* txt_ptr = reinterpret_cast<const char*>(autn_ptr);
        author.assign(txt_ptr, ::strnlen(txt_ptr, size_t(std::max(room, 0L))));
    }

    const unsigned char* const mmst_ptr = _chunk_parser.use_midi_mod_set();
    if (mmst_ptr == nullptr) { notes = NO_NOTES_TXT; }
    else
    {
        bool       used_arr[Src::SrcType_NBR_ELT] = {};
        const long len                            = _chunk_parser.get_midi_mod_set_len();
        // The first four bytes hold the entry count. A shorter chunk marks no source, and the
        // notes then end up empty instead of showing NO_NOTES_TXT.
        if (len >= 4)
        {
            // Read as signed, so FF FF FF FF becomes -1 and is clamped to 0 below instead of
            // passing for a huge count.
            const long stored = long(int32_t(basic::read_be_u32(mmst_ptr)));
            // Number of whole entries that fit after the count. A stored count of 1000 in a chunk
            // with room for 10 therefore reads at most 10.
            const long room   = (len - 4) / PresetChunk::MIDI_MOD_SIZE;
            const long nbr = std::clamp(std::min({stored, long(PresetChunk::NBR_PARAM), room}), 0L,
                                        long(PresetChunk::NBR_PARAM));
            for (long index = 0; index < nbr; ++index)
            {
                // Entry: target (16 bits), source (signed 8 bits), curve, level.
                int src = int(int8_t(mmst_ptr[4 + index * PresetChunk::MIDI_MOD_SIZE + 2]));
                // Both pitch directions set the same flag, so pitch is named once even when a
                // program uses the two.
                if (src == Src::SrcType_LOW_PITCH || src == Src::SrcType_HI_PITCH)
                {
                    src = Src::SrcType_PITCH;
                }
                // The byte comes from the file and indexes an array, so it is checked at both
                // ends: FF is -1 and is dropped.
                if (src >= 0 && src < Src::SrcType_NBR_ELT) { used_arr[src] = true; }
            }
        }
        notes.clear();
        int nbr_names = 0;
        // Names follow the order of this table, not that of the entries, and a source used by
        // several entries appears once. Sources beyond the first NOTES_TB_N found are left out.
        for (const int src : notes_order_arr)
        {
            if (nbr_names >= NOTES_TB_N) { break; }
            if (!used_arr[src]) { continue; }
            // The separator goes before each name but the first, so the text has no trailing empty
            // line.
            if (nbr_names > 0) { notes += '\n'; }
            notes += Src::_short_name_0_arr[src];
            ++nbr_names;
        }
    }

    // The views point into the program, which the caller may change or free next.
    _chunk_parser.clear();
}

std::string BankFileNode::remove_path(const std::string& path)
{
    return sys::FileOp::extract_filename(path);
}

// Cuts at the last dot: "a.b.zdm" gives "a.b", and a name without a dot is kept whole.
std::string BankFileNode::keep_filename_only(const std::string& path)
{
    const std::string filename = remove_path(path);
    const size_t      pos      = filename.rfind('.');
    return (pos == std::string::npos) ? filename : filename.substr(0, pos);
}

// Expects a bare filename: the search covers the whole string, so "v1.2/bank" would give "2/bank".
std::string BankFileNode::keep_extension_only(const std::string& path)
{
    const size_t pos = path.rfind('.');
    return (pos == std::string::npos) ? std::string() : path.substr(pos + 1);
}

int BankFileNode::check_filename(const std::string& filename, const std::string& ext) noexcept
{
    try
    {
        // strcmp_ci is a yes/no test here, true for equal, unlike the zero of strcmp. Building the
        // strings can throw, hence the catch in a noexcept method.
        return basic::strcmp_ci(keep_extension_only(filename).c_str(), ext.c_str()) ? 0 : -1;
    }
    catch (...)
    {
        return -2;
    }
}

void BankFileNode::scan_dir()
{
    const zel::sys::DirectoryLister lister(_name + "/");
    for (const zel::util::FileDescriptor& fd : lister.get_filelist()) { check_and_add_file(fd); }
}

void BankFileNode::check_and_add_file(const zel::util::FileDescriptor& fd)
{
    const std::string entry = fd.get_name();
    // The dot entries name this folder and its parent; entering them would scan the same files
    // again.
    if (entry.empty() || entry == "." || entry == "..") { return; }
    const std::string path = _name + "/" + entry;

    Type type = Type_BANK;
    if (fd.is_directory())
    {
        // The depth is this folder's own, 0 for the root. A folder at depth 32 still lists its
        // bank files, but its subfolders are skipped.
        if (get_depth() >= MAX_DEPTH)
        {
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_WARNING,
                                 "BankFileNode::check_and_add_file '%1%' is too deep, skipped",
                                 path.c_str());
            return;
        }
        type = Type_DIR;
    }
    else if (check_filename(entry, BANK_EXT) != 0) { return; }

    // Declared first so that a dropped candidate goes before its display line.
    auto           disp_sptr = make_sptr<pengui::TreeViewNode>();
    // For a folder, this constructor scans everything below before it returns, so the test that
    // follows sees the final flag.
    const NodeSPtr child_sptr =
        make_sptr<BankFileNode>(_expert_flag, type, *disp_sptr, this, path, std::string(), 0);
    // A folder with no bank file at any scanned level below never sets its flag and is dropped
    // here. A bank always passes, because build_dummy_bank sets the flag without opening the file.
    if (!child_sptr->has_significant_content()) { return; }
    add_child(child_sptr, disp_sptr);
    // Carries the flag up one level: this node's own parent tests it once this constructor is
    // done.
    _significant_content_flag = true;
}

// Stands in for the contents until the file is read. The placeholder has index -1, and scan_bank
// removes it through clear_children.
void BankFileNode::build_dummy_bank()
{
    clear_children();
    if (_expert_flag)
    {
        auto           disp_sptr  = make_sptr<pengui::TreeViewNode>();
        const NodeSPtr child_sptr = make_sptr<BankFileNode>(
            _expert_flag, Type_PRESET, *disp_sptr, this, INVALID_PRESET_TXT, std::string(), -1);
        add_child(child_sptr, disp_sptr);
    }
    _significant_content_flag = true;
    _data_cached_flag         = false;
}

void BankFileNode::clear_children() noexcept
{
    // Nodes first: each one unhooks itself from its display line, which must still be alive.
    _child_list.clear();
    if (_disp_node_ptr != nullptr) { _disp_node_ptr->use_child_list().clear(); }
}

void BankFileNode::add_child(const NodeSPtr&                               child_sptr,
                             const basic::SharedPtr<pengui::TreeViewNode>& disp_sptr)
{
    // Room in both lists first, so that they never disagree.
    pengui::TreeViewNode::ChildList& disp_list = use_disp_node().use_child_list();
    make_room(_child_list);
    make_room(disp_list);
    _child_list.push_back(child_sptr);
    disp_list.push_back(disp_sptr);
}

// Counts the parent links: the root gives 0, its direct children 1.
int BankFileNode::get_depth() const noexcept
{
    int depth = 0;
    for (const BankFileNode* node_ptr = _parent_ptr; node_ptr != nullptr;
         node_ptr                     = node_ptr->_parent_ptr)
    {
        ++depth;
    }
    return depth;
}
