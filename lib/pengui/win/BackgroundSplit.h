/*
 * Makes an SPTreeSplit usable wherever a background node is expected, adding nothing but the
 * constructors.
 */
#pragma once

#include "pengui/win/BackgroundNodeInterface.h"
#include "pengui/win/SPTreeSplit.h"

namespace pengui
{

class BackgroundSplit : public BackgroundNodeInterface, public SPTreeSplit
{
public:
    BackgroundSplit() = default;
    explicit BackgroundSplit(int type) noexcept : SPTreeSplit(type) {}
};

}  // namespace pengui
