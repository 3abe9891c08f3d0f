#pragma once

#include "mppi/core/prog/BankConverterInterface.h"

// Accepts a bank read from a file only when it is one of this product's: exactly 12 programs,
// the first carrying valid preset chunk data. Changes nothing and keeps no state, so any
// thread may call it.
class BankConverter : public mppi::BankConverterInterface
{
public:
    static constexpr int NBR_PROG = 12;

    BankConverter()                                = default;
    BankConverter(const BankConverter&)            = delete;
    BankConverter& operator=(const BankConverter&) = delete;
    ~BankConverter() override                      = default;

    bool convert_bank(mppi::BankManager& bank) override;
    bool convert_prog(mppi::ProgramSlot& prog) override;
};
