#pragma once

namespace zel::txt::unicode
{

// Line break classes. Only the first LineBreakProp_NBR_PAIR_CLASSES take part in the pair table.
// A fixed type: a number outside the classes (bad table data) is still a value of the type.
enum LineBreakProp : int
{
    LineBreakProp_OP = 0,
    LineBreakProp_CL,
    LineBreakProp_QU,
    LineBreakProp_GL,
    LineBreakProp_NS,
    LineBreakProp_EX,
    LineBreakProp_SY,
    LineBreakProp_IS,
    LineBreakProp_PR,
    LineBreakProp_PO,
    LineBreakProp_NU,
    LineBreakProp_AL,
    LineBreakProp_ID,
    LineBreakProp_IN,
    LineBreakProp_HY,
    LineBreakProp_BA,
    LineBreakProp_BB,
    LineBreakProp_B2,
    LineBreakProp_ZW,
    LineBreakProp_CM,
    LineBreakProp_WJ,
    LineBreakProp_H2,
    LineBreakProp_H3,
    LineBreakProp_JL,
    LineBreakProp_JV,
    LineBreakProp_JT,

    LineBreakProp_NBR_PAIR_CLASSES,

    LineBreakProp_SA = LineBreakProp_NBR_PAIR_CLASSES,
    LineBreakProp_SP,
    LineBreakProp_UNUSED,  // given to no character
    LineBreakProp_BK,
    LineBreakProp_CR,
    LineBreakProp_LF,
    LineBreakProp_NL,
    LineBreakProp_CB,
    LineBreakProp_SG,
    LineBreakProp_AI,
    LineBreakProp_XX,

    LineBreakProp_NBR_ELT
};

}  // namespace zel::txt::unicode
