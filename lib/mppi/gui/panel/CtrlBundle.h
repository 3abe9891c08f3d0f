#pragma once

namespace mppi
{

// The three objects of one bound control kept together: the widget, its listener and its panel
// manager, built in that order (and destroyed in reverse, also when a later one fails to build).
// The owner wires them; the index is the owner's, -1 until it sets it.
template <typename C, typename M, typename L> class CtrlBundle
{
public:
    C   _ctrl;
    L   _listener;
    M   _mgr;
    int _index = -1;
};

}  // namespace mppi
