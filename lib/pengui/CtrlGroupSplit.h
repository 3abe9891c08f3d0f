/*
 * Joins CtrlGroupNodeInterface and SPTreeSplit in one class, which adds only constructors, the
 * second handing its type on.
 */
#pragma once

#include "pengui/CtrlGroupNodeInterface.h"
#include "pengui/SPTreeSplit.h"

namespace pengui
{

class CtrlGroupSplit : public CtrlGroupNodeInterface, public SPTreeSplit
{
public:
    CtrlGroupSplit() = default;
    explicit CtrlGroupSplit(int type) noexcept : SPTreeSplit(type) {}
};

}  // namespace pengui
