#pragma once

#include "pengui/win/SPTreeNodeInterface.h"

namespace pengui
{

// Node of the control tree; the window's control root has this type.
class CtrlGroupNodeInterface : public virtual SPTreeNodeInterface
{
};

}  // namespace pengui
