#pragma once

#include "pengui/ctrl/meter/OscilloRendererTpl.h"
#include "pengui/ctrl/scroll/ScrScrollCtrlTpl.h"
#include "pengui/ctrl/scroll/ScrScrollDispTpl.h"
#include "pengui/pic/PictureDrawableTpl.h"

namespace zd_lib
{

// A small scrolling oscilloscope: a control showing a scrolling picture display of pixel data P
// into which its own renderer (blending policy B) draws what its probe gathered. Each refresh
// first adds the columns that fell due. GUI thread only.
template <class P, class B>
class OscilloCtrl
    : public pengui::ScrScrollCtrlTpl<pengui::ScrScrollDispTpl<pengui::PictureDrawableTpl<P>>>
{
public:
    using Display  = pengui::ScrScrollDispTpl<pengui::PictureDrawableTpl<P>>;
    using Base     = pengui::ScrScrollCtrlTpl<Display>;
    using Renderer = pengui::OscilloRendererTpl<B>;

    // The trace may spill 10 pixels beyond each side of the visible size.
    explicit OscilloCtrl(const pengui::Coord2D& size) : Base(size, pengui::Rect(-10, -10, 10, 10))
    {
        _renderer.set_scrolling_dev(this->use_display());
    }

    Renderer& use_renderer() noexcept { return _renderer; }

    void refresh_display() override
    {
        _renderer.update_display();
        Base::refresh_display();
    }

private:
    Renderer _renderer;
};

}  // namespace zd_lib
