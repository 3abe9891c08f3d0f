#include "mppi/mppi_rtas/CBigOneControl.h"

#include <new>

CCustomView* CreateCBigOneControl() { return new (std::nothrow) CBigOneControl; }
