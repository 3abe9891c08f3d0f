#pragma once

#include "zel/txt/unicode/BidiClass.h"
#include "zel/txt/unicode/Categ.h"
#include "zel/txt/unicode/Char.h"
#include "zel/txt/unicode/GraphemeBreakProp.h"
#include "zel/txt/unicode/LineBreakAction.h"
#include "zel/txt/unicode/LineBreakProp.h"
#include "zel/txt/unicode/WordBreakProp.h"

#include <array>
#include <cstdint>

namespace zel::txt::unicode
{

// Character properties of the Unicode Character Database 5.1.0 in two-stage tables, and the
// grapheme, word and line segmentation built on them. Constant data, safe from any thread.
class CharData
{
public:
    // One distinct set of properties. Mappings are 0 when the character maps to itself.
    struct Info
    {
        int32_t upper;
        int32_t lower;
        int32_t title;
        uint8_t digit;  // decimal digit value of a decimal digit, else 0
        uint8_t categ;  // Categ
        uint8_t reserved_arr[2];
        uint8_t grapheme;  // GraphemeBreakProp
        uint8_t line;      // LineBreakProp
        uint8_t word;      // WordBreakProp
        uint8_t bidi;      // BidiClass
    };
    static_assert(sizeof(Info) == 20);

    // Handles a run of complex-context (SA) characters for find_line_breaks(). out_ptr and
    // prop_ptr point at the character before the first position to decide; nbr_char counts the
    // characters from there to the end. Returns how many positions it decided (at least 1).
    using ComplexLineBreakFnc = unsigned long (*)(LineBreakAction     out_ptr[],
                                                  const LineBreakProp prop_ptr[],
                                                  LineBreakProp cls_before, unsigned long nbr_char);

    static constexpr int PAGE_LEN        = 256;
    static constexpr int NBR_PAGES       = (CHAR_MAX_VALID + 1) / PAGE_LEN;
    static constexpr int NBR_INDEX_PAGES = 94;
    static constexpr int NBR_INFO        = 2283;
    static constexpr int NBR_ASSIGNED    = 100713;  // neither unassigned, surrogate nor private use

    // Record 0 (the default one) for values outside 0 to U+10FFFF.
    static const Info& use_info(Char c) noexcept
    {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u > uint32_t(CHAR_MAX_VALID)) { return _info_unique_list[0]; }
        const uint16_t page = _index_page_list[u >> 8];
        if ((page & 0x8000) != 0) { return _info_unique_list[page & 0x7FFF]; }
        return _info_unique_list[_index_info_list[page * PAGE_LEN + (u & 0xFF)]];
    }

    static Categ             get_categ(Char c) noexcept { return Categ(use_info(c).categ); }
    static GraphemeBreakProp get_grapheme_break_prop(Char c) noexcept
    {
        return GraphemeBreakProp(use_info(c).grapheme);
    }
    static LineBreakProp get_line_break_prop(Char c) noexcept
    {
        return LineBreakProp(use_info(c).line);
    }
    static WordBreakProp get_word_break_prop(Char c) noexcept
    {
        return WordBreakProp(use_info(c).word);
    }
    static BidiClass get_bidi_class(Char c) noexcept { return BidiClass(use_info(c).bidi); }

    static Char to_upper(Char c) noexcept { return mapped(use_info(c).upper, c); }
    static Char to_lower(Char c) noexcept { return mapped(use_info(c).lower, c); }
    static Char to_title(Char c) noexcept { return mapped(use_info(c).title, c); }

    static bool is_grapheme_cluster_boundary(Char before, Char after) noexcept;

    // out_arr[i] = 1 when a word boundary follows character i, else 0.
    static void find_word_breaks(unsigned char out_arr[], const WordBreakProp prop_arr[],
                                 unsigned long nbr_char) noexcept;

    // Actions after each character, up to and including the first hard break. Returns the
    // number of characters handled (0 for an empty text).
    static unsigned long
    find_line_breaks(LineBreakAction out_arr[], const LineBreakProp prop_arr[],
                     unsigned long       nbr_char,
                     ComplexLineBreakFnc complex_fnc = &find_complex_line_breaks_default);

    // No break inside a run of SA characters; its two ends are decided as if SA were AL.
    static unsigned long find_complex_line_breaks_default(LineBreakAction     out_arr[],
                                                          const LineBreakProp prop_arr[],
                                                          LineBreakProp       cls_before,
                                                          unsigned long       nbr_char) noexcept;

    static LineBreakAction get_line_break_action(LineBreakProp before,
                                                 LineBreakProp after) noexcept;
    static bool            is_word_boundary(WordBreakProp left, WordBreakProp right) noexcept;

private:
    static Char mapped(int32_t m, Char c) noexcept { return (m != 0) ? Char(m) : c; }

    static LineBreakAction decide_pair(LineBreakProp& carried, LineBreakProp prev,
                                       LineBreakProp cur) noexcept;

    static const uint16_t _index_page_list[NBR_PAGES];
    static const int16_t  _index_info_list[NBR_INDEX_PAGES * PAGE_LEN];
    static const Info     _info_unique_list[NBR_INFO];

    static const int32_t
        _table_break_line[LineBreakProp_NBR_PAIR_CLASSES * LineBreakProp_NBR_PAIR_CLASSES];
    static const std::array<uint8_t, WordBreakProp_NBR_ELT * WordBreakProp_NBR_ELT>
        _table_break_word;
    static const std::array<uint8_t, GraphemeBreakProp_NBR_ELT * GraphemeBreakProp_NBR_ELT>
        _table_break_grapheme;
};

}  // namespace zel::txt::unicode
