#pragma once

#include "pengui/ctrl/HighlightInterface.h"
#include "pengui/pic/Picture.h"

#include <cstdint>

namespace pengui
{

// Four picture slots and a mask of the slots that hold a picture. Indices 0 to 3.
class HighlightMixin : public virtual HighlightInterface
{
public:
    static constexpr int NBR_HIGHLIGHTS = 4;

protected:
    void           do_set_highlight_pic(int index, const Picture& pic) override;
    void           do_remove_highlight_pic(int index) override;
    bool           do_has_highlight_pic(int index) const override;
    Picture&       do_use_highlight_pic(int index) override { return _pic_arr[index]; }
    const Picture& do_use_highlight_pic(int index) const override { return _pic_arr[index]; }

private:
    Picture  _pic_arr[NBR_HIGHLIGHTS];
    uint32_t _mask = 0;  // bit i: slot i holds a picture
};

}  // namespace pengui
