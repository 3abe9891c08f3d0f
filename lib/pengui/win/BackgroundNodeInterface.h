#pragma once

#include "pengui/win/SPTreeNodeInterface.h"

namespace pengui
{

// Node of the background tree; the window's background root has this type.
class BackgroundNodeInterface : public virtual SPTreeNodeInterface
{
};

}  // namespace pengui
