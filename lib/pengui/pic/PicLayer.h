#pragma once

#include "pengui/ctrl/ControlInterface.h"

#include <vector>

namespace pengui
{

// A stack of pictures, each with its own opacity, layer 0 at the bottom; a press raises custom
// event 0 with the click. The pictures' data must outlive the control. GUI thread only.
class PicLayer : public ControlInterface
{
public:
    enum Event : long
    {
        Event_PRESSED = 0  // data: the MouseClick
    };

    using ControlInterface::ControlInterface;

    void add_pic(const Picture& pic, float alpha) { _layer_arr.push_back(Layer{alpha, pic}); }
    int  get_nbr_pic() const noexcept { return int(_layer_arr.size()); }
    // Indices outside the stack read 0 and write nothing.
    float get_alpha(int index) const noexcept;
    void  set_alpha(int index, float alpha) noexcept;
    // Shows the one layer; an index outside the stack hides them all.
    void set_single_pic(int index);
    // Layers stay until the control goes.
    void remove_pic(int) noexcept {}

    int redraw(Redraw& msg) override;
    int mouse_click(MouseClick& msg) override;

private:
    struct Layer
    {
        float   alpha;
        Picture pic;
    };

    bool is_valid(int index) const noexcept { return index >= 0 && index < get_nbr_pic(); }

    std::vector<Layer> _layer_arr;
};

}  // namespace pengui
