/*
 * Joins BackgroundNodeInterface and SPTreeSplit in one class, which adds only constructors, the
 * second handing its type on.
 */
#pragma once

#include "pengui/BackgroundNodeInterface.h"
#include "pengui/SPTreeSplit.h"

namespace pengui
{

class BackgroundSplit : public BackgroundNodeInterface, public SPTreeSplit
{
public:
    BackgroundSplit() = default;
    explicit BackgroundSplit(int type) noexcept : SPTreeSplit(type) {}
};

}  // namespace pengui
