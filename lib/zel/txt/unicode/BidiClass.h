#pragma once

namespace zel::txt::unicode
{

// Bidi_Class values, in the order of the bidirectional algorithm.
enum BidiClass
{
    BidiClass_L = 0,
    BidiClass_LRE,
    BidiClass_LRO,
    BidiClass_R,
    BidiClass_AL,
    BidiClass_RLE,
    BidiClass_RLO,
    BidiClass_PDF,
    BidiClass_EN,
    BidiClass_ES,
    BidiClass_ET,
    BidiClass_AN,
    BidiClass_CS,
    BidiClass_NSM,
    BidiClass_BN,
    BidiClass_B,
    BidiClass_S,
    BidiClass_WS,
    BidiClass_ON,

    BidiClass_NBR_ELT
};

}  // namespace zel::txt::unicode
