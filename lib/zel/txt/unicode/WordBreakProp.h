#pragma once

namespace zel::txt::unicode
{

// Word_Break values. The last four exist only inside the word algorithm: a MidLetter or
// MidNumLet with an ALetter on its far side, a MidNum or MidNumLet with a Numeric there.
enum WordBreakProp
{
    WordBreakProp_OTHER = 0,
    WordBreakProp_CR,
    WordBreakProp_LF,
    WordBreakProp_NEWLINE,
    WordBreakProp_EXTEND,
    WordBreakProp_FORMAT,
    WordBreakProp_KATAKANA,
    WordBreakProp_ALETTER,
    WordBreakProp_MIDLETTER,
    WordBreakProp_MIDNUM,
    WordBreakProp_MIDNUMLET,
    WordBreakProp_NUMERIC,
    WordBreakProp_EXTENDNUMLET,

    WordBreakProp_NBR_PROPS,

    WordBreakProp_MIDLETTER_ALETTER = WordBreakProp_NBR_PROPS,
    WordBreakProp_MIDNUMLET_ALETTER,
    WordBreakProp_MIDNUM_NUMERIC,
    WordBreakProp_MIDNUMLET_NUMERIC,

    WordBreakProp_NBR_ELT
};

}  // namespace zel::txt::unicode
