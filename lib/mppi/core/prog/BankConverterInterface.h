#pragma once

namespace mppi
{

class BankManager;
class ProgramSlot;

// Adapts a freshly read bank (or program) to the running product, in place; false refuses it.
class BankConverterInterface
{
public:
    virtual ~BankConverterInterface() = default;

    virtual bool convert_bank(BankManager& bank) = 0;
    virtual bool convert_prog(ProgramSlot& prog) = 0;
};

}  // namespace mppi
