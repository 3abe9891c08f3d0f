/*
 * Holds the one definition of the rectangle that broadcasts use as destination.
 */
#include "pengui/win/MessageInterface.h"

namespace pengui
{

const Rect MessageDown::BROADCAST{-32000, -32000, 32000, 32000};

}  // namespace pengui
