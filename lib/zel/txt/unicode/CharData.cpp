/*
 * Decides where text splits into graphemes, words and lines, using square tables indexed by the
 * class before and the class after. The grapheme and word tables are computed at compile time from
 * rules; the line table is written out. Graphemes need a single lookup, but words and lines need
 * more context. find_word_breaks skips Extend and Format runs and looks one base character further
 * on both sides. find_line_breaks carries a class across spaces and combining marks through
 * decide_pair, and passes SA characters to a replaceable function.
 */
#include "zel/txt/unicode/CharData.h"

namespace zel::txt::unicode
{

namespace
{

constexpr int NBR_WORD     = WordBreakProp_NBR_ELT;
constexpr int NBR_GRAPHEME = GraphemeBreakProp_NBR_ELT;

// A cell is 1 where a boundary falls and 0 where the pair stays together. All cells start as
// boundaries and the joins list the exceptions. The left class selects the row, so a join works in
// one direction only and the reverse needs its own entry.
constexpr std::array<uint8_t, NBR_WORD * NBR_WORD> build_table_break_word()
{
    std::array<uint8_t, NBR_WORD * NBR_WORD> t{};
    t.fill(1);
    auto join = [&t](int left, int right) { t[left * NBR_WORD + right] = 0; };
    join(WordBreakProp_ALETTER, WordBreakProp_ALETTER);
    // A middle mark joins only in its refined form, which find_word_breaks gives it when the
    // character on its far side fits. Plain MIDLETTER, MIDNUM and MIDNUMLET have no entries, so a
    // mark at the end of a word is split off.
    join(WordBreakProp_ALETTER, WordBreakProp_MIDLETTER_ALETTER);
    join(WordBreakProp_ALETTER, WordBreakProp_MIDNUMLET_ALETTER);
    join(WordBreakProp_MIDLETTER_ALETTER, WordBreakProp_ALETTER);
    join(WordBreakProp_MIDNUMLET_ALETTER, WordBreakProp_ALETTER);
    join(WordBreakProp_NUMERIC, WordBreakProp_NUMERIC);
    join(WordBreakProp_ALETTER, WordBreakProp_NUMERIC);
    join(WordBreakProp_NUMERIC, WordBreakProp_ALETTER);
    join(WordBreakProp_NUMERIC, WordBreakProp_MIDNUM_NUMERIC);
    join(WordBreakProp_NUMERIC, WordBreakProp_MIDNUMLET_NUMERIC);
    join(WordBreakProp_MIDNUM_NUMERIC, WordBreakProp_NUMERIC);
    join(WordBreakProp_MIDNUMLET_NUMERIC, WordBreakProp_NUMERIC);
    join(WordBreakProp_KATAKANA, WordBreakProp_KATAKANA);
    // EXTENDNUMLET ties to these three in both directions, so it can link a letter to a number or
    // to Katakana.
    for (int c : {WordBreakProp_ALETTER, WordBreakProp_NUMERIC, WordBreakProp_KATAKANA})
    {
        join(c, WordBreakProp_EXTENDNUMLET);
        join(WordBreakProp_EXTENDNUMLET, c);
    }
    join(WordBreakProp_EXTENDNUMLET, WordBreakProp_EXTENDNUMLET);
    return t;
}

constexpr bool is_grapheme_control(int g)
{
    return g == GraphemeBreakProp_CR || g == GraphemeBreakProp_LF || g == GraphemeBreakProp_CONTROL;
}

// Returns 0 to keep the pair together and 1 for a boundary. The order of the tests matters: CR LF
// comes before the control test, which would split it, and the control test comes before the mark
// tests, so an EXTEND after a CONTROL starts a new cluster.
constexpr uint8_t grapheme_boundary(int before, int after)
{
    if (before == GraphemeBreakProp_CR && after == GraphemeBreakProp_LF) { return 0; }
    if (is_grapheme_control(before) || is_grapheme_control(after)) { return 1; }
    const bool after_v_t = (after == GraphemeBreakProp_V || after == GraphemeBreakProp_T);
    // Hangul syllables are built in the order L, V, T, and LV and LVT act like their last part, so
    // L V T stays one cluster while T before L is a boundary. A case without a match leaves by
    // break, so that a following EXTEND is still caught below.
    switch (before)
    {
    case GraphemeBreakProp_L:
        if (after == GraphemeBreakProp_L || after == GraphemeBreakProp_V ||
            after == GraphemeBreakProp_LV || after == GraphemeBreakProp_LVT)
        {
            return 0;
        }
        break;
    case GraphemeBreakProp_LV:
    case GraphemeBreakProp_V:
        if (after_v_t) { return 0; }
        break;
    case GraphemeBreakProp_LVT:
    case GraphemeBreakProp_T:
        if (after == GraphemeBreakProp_T) { return 0; }
        break;
    default: break;
    }
    if (after == GraphemeBreakProp_EXTEND || after == GraphemeBreakProp_SPACINGMARK) { return 0; }
    if (before == GraphemeBreakProp_PREPEND) { return 0; }
    return 1;
}

constexpr std::array<uint8_t, NBR_GRAPHEME * NBR_GRAPHEME> build_table_break_grapheme()
{
    std::array<uint8_t, NBR_GRAPHEME * NBR_GRAPHEME> t{};
    for (int b = 0; b < NBR_GRAPHEME; ++b)
    {
        for (int a = 0; a < NBR_GRAPHEME; ++a)
        {
            t[b * NBR_GRAPHEME + a] = grapheme_boundary(b, a);
        }
    }
    return t;
}

bool is_ext_or_format(WordBreakProp p)
{
    return p == WordBreakProp_EXTEND || p == WordBreakProp_FORMAT;
}

bool is_newline(WordBreakProp p)
{
    return p == WordBreakProp_CR || p == WordBreakProp_LF || p == WordBreakProp_NEWLINE;
}

// MidLetter/MidNum/MidNumLet next to a letter or a number on their far side.
WordBreakProp refine_mid(WordBreakProp mid, WordBreakProp far)
{
    // The mark's own class decides which neighbour counts: MIDLETTER goes with letters, MIDNUM
    // with numbers, MIDNUMLET with both. Any other class comes back unchanged, so the caller need
    // not check for a mark first.
    if (far == WordBreakProp_ALETTER)
    {
        if (mid == WordBreakProp_MIDLETTER) { return WordBreakProp_MIDLETTER_ALETTER; }
        if (mid == WordBreakProp_MIDNUMLET) { return WordBreakProp_MIDNUMLET_ALETTER; }
    }
    else if (far == WordBreakProp_NUMERIC)
    {
        if (mid == WordBreakProp_MIDNUM) { return WordBreakProp_MIDNUM_NUMERIC; }
        if (mid == WordBreakProp_MIDNUMLET) { return WordBreakProp_MIDNUMLET_NUMERIC; }
    }
    return mid;
}

// Classes the pair table does not know. AI, SG, XX (and SA without a dictionary) are resolved to
// AL as the line breaking algorithm recommends; reading them as table rows would leave the table.
LineBreakProp resolve_line_class(LineBreakProp p)
{
    if (p >= 0 && p < LineBreakProp_NBR_PAIR_CLASSES) { return p; }
    return LineBreakProp_AL;
}

// A hard break or a space is never carried as such: the text's first class is taken as it would
// be after one.
LineBreakProp normalise_carried(LineBreakProp p)
{
    // LF and NL become BK so that find_line_breaks has one value to test; CR stays, as an LF may
    // follow it.
    if (p == LineBreakProp_LF || p == LineBreakProp_NL) { return LineBreakProp_BK; }
    if (p == LineBreakProp_SP) { return LineBreakProp_WJ; }
    return p;
}

}  // namespace

// constinit rules out run-time initialisation, so the table is ready even for other static
// initialisers.
constinit const std::array<uint8_t, WordBreakProp_NBR_ELT* WordBreakProp_NBR_ELT>
    CharData::_table_break_word = build_table_break_word();

constinit const std::array<uint8_t, GraphemeBreakProp_NBR_ELT* GraphemeBreakProp_NBR_ELT>
    CharData::_table_break_grapheme = build_table_break_grapheme();

// Pair table of the line breaking algorithm, before x after, in LineBreakAction codes.
const int32_t
    CharData::_table_break_line[LineBreakProp_NBR_PAIR_CLASSES * LineBreakProp_NBR_PAIR_CLASSES] = {
        4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4,  // OP
        0, 4, 1, 1, 4, 4, 4, 4, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // CL
        4, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1,  // QU
        1, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1,  // GL
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // NS
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // EX
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // SY
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // IS
        1, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 4, 2, 4, 1, 1, 1, 1, 1,  // PR
        1, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // PO
        0, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // NU
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // AL
        0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // ID
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // IN
        0, 4, 1, 0, 1, 4, 4, 4, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // HY
        0, 4, 1, 0, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // BA
        1, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1,  // BB
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 0, 0, 0, 0, 1, 1, 0, 4, 4, 2, 4, 0, 0, 0, 0, 0,  // B2
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,  // ZW
        0, 4, 1, 1, 1, 4, 4, 4, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 0,  // CM
        1, 4, 1, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 4, 1, 1, 1, 1, 1,  // WJ
        0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 1, 1,  // H2
        0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 1,  // H3
        0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 1, 1, 1, 1, 0,  // JL
        0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 1, 1,  // JV
        0, 4, 1, 1, 1, 4, 4, 4, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, 4, 0, 0, 0, 0, 1,  // JT
};

bool CharData::is_grapheme_cluster_boundary(Char before, Char after) noexcept
{
    const int b = use_info(before).grapheme;
    const int a = use_info(after).grapheme;
    return _table_break_grapheme[b * GraphemeBreakProp_NBR_ELT + a] != 0;
}

bool CharData::is_word_boundary(WordBreakProp left, WordBreakProp right) noexcept
{
    // A class out of range counts as a boundary instead of indexing outside the table.
    if (left < 0 || left >= WordBreakProp_NBR_ELT || right < 0 || right >= WordBreakProp_NBR_ELT)
    {
        return true;
    }
    return _table_break_word[left * WordBreakProp_NBR_ELT + right] != 0;
}

// Walks over pairs of base characters, l and r, and puts each answer in slot r - 1. Take ALETTER,
// MIDLETTER, ALETTER: in the first pair the far letter refines the mark to MIDLETTER_ALETTER,
// giving 0; in the second, base_before is the first letter and refines it again, giving 0; the
// last slot is 1. With OTHER as the third class, both pairs would be boundaries.
void CharData::find_word_breaks(unsigned char out_arr[], const WordBreakProp prop_arr[],
                                unsigned long nbr_char) noexcept
{
    if (nbr_char == 0) { return; }

    unsigned long l           = 0;  // left character; Extend/Format runs join it
    WordBreakProp base_before = WordBreakProp_OTHER;
    while (l + 1 < nbr_char)
    {
        const WordBreakProp left  = prop_arr[l];
        unsigned long       r     = l + 1;
        WordBreakProp       right = prop_arr[r];
        // CR LF has to be tested first, because both are newlines and the next test would split
        // them.
        if (left == WordBreakProp_CR && right == WordBreakProp_LF) { out_arr[l] = 0; }
        else if (is_newline(left) || is_newline(right)) { out_arr[l] = 1; }
        else
        {
            // The run joins the character on its left. Newlines were handled above, so an Extend
            // after one is not joined to it.
            while (r < nbr_char && is_ext_or_format(prop_arr[r]))
            {
                out_arr[r - 1] = 0;
                ++r;
            }
            if (r >= nbr_char) { break; }
            right = prop_arr[r];
            if (is_newline(right)) { out_arr[r - 1] = 1; }
            else
            {
                // Looks past the marks attached to right, so a letter behind them still counts as
                // its neighbour.
                unsigned long far = r + 1;
                while (far < nbr_char && is_ext_or_format(prop_arr[far])) { ++far; }
                const WordBreakProp far_right =
                    (far < nbr_char) ? prop_arr[far] : WordBreakProp_OTHER;
                out_arr[r - 1] =
                    is_word_boundary(refine_mid(left, base_before), refine_mid(right, far_right))
                        ? 1
                        : 0;
            }
        }
        base_before = left;
        l           = r;
    }
    out_arr[nbr_char - 1] = 1;
}

LineBreakAction CharData::get_line_break_action(LineBreakProp before, LineBreakProp after) noexcept
{
    const int b = resolve_line_class(before);
    const int a = resolve_line_class(after);
    return LineBreakAction(_table_break_line[b * LineBreakProp_NBR_PAIR_CLASSES + a]);
}

// The action between prev and cur, given the class carried from before prev's spaces.
LineBreakAction CharData::decide_pair(LineBreakProp& carried, LineBreakProp prev,
                                      LineBreakProp cur) noexcept
{
    // prev is the character just before cur, whereas carried reaches back over spaces: in AL SP SP
    // NU, prev is SP and the pair looked up is AL before NU.
    const bool after_space = (prev == LineBreakProp_SP);
    if (carried == LineBreakProp_CB || cur == LineBreakProp_CB)
    {
        // No way to resolve a contingent break here: break on both sides of it.
        carried = cur;
        return after_space ? LineBreakAction_INDIRECT : LineBreakAction_DIRECT;
    }
    LineBreakAction a = get_line_break_action(carried, cur);
    switch (a)
    {
    case LineBreakAction_INDIRECT:
        // INDIRECT permits a break only across spaces.
        if (!after_space) { a = LineBreakAction_PROHIBITED; }
        carried = cur;
        break;
    case LineBreakAction_COMBINING_PROHIBITED:
        if (after_space) { carried = cur; }
        break;
    // Without a space the combining mark belongs to the class before it, so carried stays: in AL
    // CM NU the second decision is made for AL and NU. After a space the mark is carried itself.
    case LineBreakAction_COMBINING_INDIRECT:
        if (after_space) { carried = cur; }
        else { a = LineBreakAction_PROHIBITED; }
        break;
    default: carried = cur; break;
    }
    return a;
}

// Slot i - 1 holds the action between characters i - 1 and i. For AL CR LF AL the first two slots
// are PROHIBITED, the third is EXPLICIT and the result is 3; to handle the rest, call again from
// there.
unsigned long CharData::find_line_breaks(LineBreakAction out_arr[], const LineBreakProp prop_arr[],
                                         unsigned long nbr_char, ComplexLineBreakFnc complex_fnc)
{
    if (nbr_char == 0) { return 0; }
    if (complex_fnc == nullptr) { complex_fnc = &find_complex_line_breaks_default; }

    LineBreakProp carried = normalise_carried(prop_arr[0]);
    if (nbr_char < 2 || carried == LineBreakProp_BK)
    {
        out_arr[0] = LineBreakAction_EXPLICIT;
        return 1;
    }

    unsigned long i = 1;
    for (; i < nbr_char && carried != LineBreakProp_BK; ++i)
    {
        const LineBreakProp cur = prop_arr[i];
        // A CR breaks by itself unless an LF follows. This comes before the switch, because a
        // space or a second CR would otherwise pass over the break.
        if (carried == LineBreakProp_CR && cur != LineBreakProp_LF)
        {
            out_arr[i - 1] = LineBreakAction_EXPLICIT;
            return i;
        }
        switch (cur)
        {
        // carried is left alone, so the next character is matched against the class before the
        // spaces.
        case LineBreakProp_SP: out_arr[i - 1] = LineBreakAction_PROHIBITED; break;
        case LineBreakProp_BK:
        case LineBreakProp_NL:
        case LineBreakProp_LF:
            out_arr[i - 1] = LineBreakAction_PROHIBITED;
            carried        = LineBreakProp_BK;
            break;
        case LineBreakProp_CR:
            out_arr[i - 1] = LineBreakAction_PROHIBITED;
            carried        = LineBreakProp_CR;
            break;
        default:
            if (carried == LineBreakProp_SA || cur == LineBreakProp_SA)
            {
                // Positions i - 1 up to i + k - 2 are decided; a bad count must still let the
                // loop move on and stay inside the text.
                const unsigned long max_k = nbr_char - i;
                // The pointers start one character back, so that the function also decides the
                // position in front of cur; carried tells it the class before any spaces.
                unsigned long       k =
                    complex_fnc(out_arr + i - 1, prop_arr + i - 1, carried, nbr_char - (i - 1));
                k = (k < 1) ? 1 : (k > max_k) ? max_k : k;
                i += k - 1;
                // prop_arr[i] is now the right side of the last decided pair; a hard break there
                // becomes BK and ends the loop.
                carried = normalise_carried(prop_arr[i]);
            }
            else { out_arr[i - 1] = decide_pair(carried, prop_arr[i - 1], cur); }
            break;
        }
    }

    // i is one past the last character decided: the hard break's, or the text's end.
    out_arr[i - 1] = LineBreakAction_EXPLICIT;
    return i;
}

unsigned long CharData::find_complex_line_breaks_default(LineBreakAction     out_arr[],
                                                         const LineBreakProp prop_arr[],
                                                         LineBreakProp       cls_before,
                                                         unsigned long       nbr_char) noexcept
{
    if (nbr_char < 2) { return 0; }
    LineBreakProp carried = cls_before;
    unsigned long k       = 0;
    // The first pair is decided whatever its classes, which covers both ends of a run. For AL SA
    // SA AL this returns 2 with slots 0 and 1 set; find_line_breaks then calls again for SA before
    // AL and gets 1.
    do {
        out_arr[k] = decide_pair(carried, prop_arr[k], prop_arr[k + 1]);
        ++k;
    } while (k + 1 < nbr_char && prop_arr[k] == LineBreakProp_SA &&
             prop_arr[k + 1] == LineBreakProp_SA);
    return k;
}

}  // namespace zel::txt::unicode
