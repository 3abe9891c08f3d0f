#pragma once

namespace zel::txt::unicode
{

// General category: major class * 16 + position within the class, in the standard's order.
enum Categ
{
    Categ_LU = 0,
    Categ_LL = 1,
    Categ_LT = 2,
    Categ_LM = 3,
    Categ_LO = 4,

    Categ_MN = 16,
    Categ_MC = 17,
    Categ_ME = 18,

    Categ_ND = 32,
    Categ_NL = 33,
    Categ_NO = 34,

    Categ_PC = 48,
    Categ_PD = 49,
    Categ_PS = 50,
    Categ_PE = 51,
    Categ_PI = 52,
    Categ_PF = 53,
    Categ_PO = 54,

    Categ_SM = 64,
    Categ_SC = 65,
    Categ_SK = 66,
    Categ_SO = 67,

    Categ_ZS = 80,
    Categ_ZL = 81,
    Categ_ZP = 82,

    Categ_CC = 96,
    Categ_CF = 97,
    Categ_CS = 98,
    Categ_CO = 99,
    Categ_CN = 100
};

}  // namespace zel::txt::unicode
