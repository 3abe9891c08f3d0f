/*
 * Makes an SPTreeSplit usable wherever a control tree node is expected, adding nothing but the
 * constructors.
 */
#pragma once

#include "pengui/win/CtrlGroupNodeInterface.h"
#include "pengui/win/SPTreeSplit.h"

namespace pengui
{

class CtrlGroupSplit : public CtrlGroupNodeInterface, public SPTreeSplit
{
public:
    CtrlGroupSplit() = default;
    explicit CtrlGroupSplit(int type) noexcept : SPTreeSplit(type) {}
};

}  // namespace pengui
