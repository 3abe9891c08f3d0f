#pragma once

// Bank files and chunk blocks for the bank file tree's tests.

#include "presets/banks/BankFileNode.h"
#include "presets/codec/PresetChunk.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "basic/BigEndian.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "pengui/tree/TreeViewNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bank_file_rig
{

using Bytes = std::vector<unsigned char>;

struct RawChunk
{
    std::string _id;
    Bytes       _data;
};

inline void append_u32(Bytes& dst, uint32_t val)
{
    unsigned char be[4];
    basic::write_be_u32(be, val);
    dst.insert(dst.end(), be, be + 4);
}

// A "PIID" chunk holding "VZDM", then the given chunks, each with its true size.
inline Bytes make_block(const std::vector<RawChunk>& chunk_list)
{
    Bytes block = {'P', 'I', 'I', 'D', 0, 0, 0, 4, 'V', 'Z', 'D', 'M'};
    for (const RawChunk& chunk : chunk_list)
    {
        block.insert(block.end(), chunk._id.begin(), chunk._id.end());
        append_u32(block, uint32_t(chunk._data.size()));
        block.insert(block.end(), chunk._data.begin(), chunk._data.end());
    }
    return block;
}

// "MMST" data: the stored count, then one entry per source (target 0, curve 0, level 1).
inline Bytes make_mmst(int32_t count, const std::vector<int>& src_list)
{
    Bytes data;
    append_u32(data, uint32_t(count));
    for (const int src : src_list)
    {
        const unsigned char entry[8] = {0, 0, (unsigned char)(src), 0, 0x3F, 0x80, 0, 0};
        data.insert(data.end(), entry, entry + 8);
    }
    return data;
}

inline Bytes make_text(const std::string& txt, bool zero_flag)
{
    Bytes data(txt.begin(), txt.end());
    if (zero_flag) { data.push_back(0); }
    return data;
}

inline mppi::ProgramSlot make_raw_prog(const Bytes& block)
{
    mppi::ProgramSlot prog;
    prog.set_extra_byte_size(long(block.size()));
    if (!block.empty()) { std::memcpy(prog.use_extra_byte_buf(), block.data(), block.size()); }
    return prog;
}

// A program as the product writes it.
inline void fill_prog(mppi::ProgramSlot& prog, const std::string& name, const std::string& author,
                      const std::vector<int>& src_list)
{
    ZdmPreset preset;
    preset.set_auth_name(author.c_str());
    preset.set_nbr_midi_mod(int(src_list.size()));
    for (size_t k = 0; k < src_list.size(); ++k)
    {
        mppi::PresetDescMidiMod& mod = preset.get_midi_mod(int(k));
        mod.set_param(int(k) + 1);
        mod.set_src(src_list[k]);
        mod.set_curve(0);
        mod.set_lvl(0.5);
    }
    ZdmPresetCodec codec;
    prog.set_nbr_param(PresetChunk::NBR_PARAM);
    codec.zdm_preset_to_program_slot(preset, prog);
    prog.set_name(name);
}

inline std::string prog_name(int index) { return "Prog " + std::to_string(index); }
inline std::string prog_author(int index) { return "Author " + std::to_string(index); }

// Program i is named prog_name(i), written by prog_author(i) and modulated by source 6 (and
// source 3 for program 0).
inline mppi::BankManager make_bank(int nbr_prog)
{
    mppi::BankManager bank(nbr_prog);
    for (int index = 0; index < nbr_prog; ++index)
    {
        const std::vector<int> src_list =
            (index == 0) ? std::vector<int>{3, 6} : std::vector<int>{6};
        fill_prog(bank[index], prog_name(index), prog_author(index), src_list);
    }
    return bank;
}

inline void write_bank(const std::string& path, const mppi::BankManager& bank)
{
    ASSERT_EQ(mppi::VtpbFileOp::save_bank(path.c_str(), bank), 0) << path;
}

// Both trees have the same shape, each line leads back to its node and each node to its parent.
inline void expect_paired(const BankFileNode& node)
{
    const pengui::TreeViewNode& disp = node.use_disp_node();
    EXPECT_EQ(disp.get_custom_ptr(), &node) << node.get_name();
    ASSERT_EQ(disp.use_child_list().size(), node.use_child_list().size()) << node.get_name();
    for (size_t k = 0; k < node.use_child_list().size(); ++k)
    {
        const BankFileNode& child = *node.use_child_list()[k];
        EXPECT_EQ(child.use_parent(), &node);
        EXPECT_EQ(&child.use_disp_node(), disp.use_child_list()[k].get());
        EXPECT_EQ(child.is_expert(), node.is_expert());
        expect_paired(child);
    }
}

// Children by line text; the file system lists a folder in any order.
inline std::vector<std::string> child_texts(const BankFileNode& node)
{
    std::vector<std::string> txt_list;
    for (const auto& child_sptr : node.use_child_list())
    {
        txt_list.push_back(child_sptr->use_disp_node().get_text());
    }
    std::sort(txt_list.begin(), txt_list.end());
    return txt_list;
}

inline BankFileNode* find_child(const BankFileNode& node, const std::string& txt)
{
    for (const auto& child_sptr : node.use_child_list())
    {
        if (child_sptr->use_disp_node().get_text() == txt) { return child_sptr.get(); }
    }
    return nullptr;
}

}  // namespace bank_file_rig
