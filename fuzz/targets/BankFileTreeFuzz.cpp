// The preset browser reads bank files found on disk and the author and MIDI sources inside each
// program's chunk data: whatever the bytes, it stays inside them and shows at most what the
// browser pane can hold.
#include "InputFile.h"
#include "ScratchDir.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "pengui/tree/TreeViewNode.h"
#include "presets/banks/BankFileNode.h"
#include "presets/banks/BankFileTree.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const std::string& root_path()
{
    static const ScratchDir dir("tvx_fuzz_tree");
    return dir.path();
}

void check_info(const std::string& author, const std::string& notes)
{
    if (author.size() > 64) { std::abort(); }
    if (std::count(notes.begin(), notes.end(), '\n') >= BankFileNode::NOTES_TB_N) { std::abort(); }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1 << 20)) { return 0; }

    // The bytes as one program's chunk data.
    {
        mppi::ProgramSlot prog;
        prog.set_extra_byte_size(long(size));
        if (size > 0) { std::memcpy(prog.use_extra_byte_buf(), data, size); }
        pengui::TreeViewNode disp;
        BankFileNode         node(true, BankFileNode::Type_BANK, disp, nullptr, "/none.zdm", "", 0);
        std::string          author;
        std::string          notes;
        node.get_prog_info(prog, author, notes);
        check_info(author, notes);
    }

    // The bytes as a bank file below the browser's root.
    const std::string file_path = root_path() + "/fuzz.zdm";
    if (write_input_file(file_path, data, size))
    {
        BankFileTree tree;
        tree.set_ui_level_expert(true);
        if (tree.set_root_and_rescan(root_path()) != 0 || tree.use_root() == nullptr ||
            tree.use_root()->use_child_list().size() != 1)
        {
            std::abort();
        }
        BankFileNode& bank = *tree.use_root()->use_child_list()[0];
        if (bank.is_valid_bank())
        {
            if (bank.use_child_list().size() != 12) { std::abort(); }
            for (const auto& preset_sptr : bank.use_child_list())
            {
                check_info(preset_sptr->get_author(), preset_sptr->get_notes());
            }
        }
        else if (bank.use_disp_node().get_text() != "fuzz *** Not a valid bank ***")
        {
            std::abort();
        }
    }
    ::unlink(file_path.c_str());
    return 0;
}
