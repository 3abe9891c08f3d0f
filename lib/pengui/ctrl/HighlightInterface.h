/*
 * Gives callers non-virtual access to a control's highlight pictures, each call forwarding to a
 * protected virtual that the storing class implements.
 */
#pragma once

namespace pengui
{

class Picture;

// Highlight pictures 0 to 3 of a control; used as a virtual base by the highlightable widgets.
class HighlightInterface
{
public:
    virtual ~HighlightInterface() = default;

    void     set_highlight_pic(int index, const Picture& pic) { do_set_highlight_pic(index, pic); }
    void     remove_highlight_pic(int index) { do_remove_highlight_pic(index); }
    bool     has_highlight_pic(int index) const { return do_has_highlight_pic(index); }
    // Hands out a reference and so cannot report an empty slot. Callers ask has_highlight_pic
    // first, as FlipFlop::redraw does; the index is passed on unchecked.
    Picture& use_highlight_pic(int index) { return do_use_highlight_pic(index); }
    const Picture& use_highlight_pic(int index) const { return do_use_highlight_pic(index); }

protected:
    virtual void           do_set_highlight_pic(int index, const Picture& pic) = 0;
    virtual void           do_remove_highlight_pic(int index)                  = 0;
    virtual bool           do_has_highlight_pic(int index) const               = 0;
    virtual Picture&       do_use_highlight_pic(int index)                     = 0;
    virtual const Picture& do_use_highlight_pic(int index) const               = 0;
};

}  // namespace pengui
