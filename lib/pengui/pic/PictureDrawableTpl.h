#pragma once

#include "pengui/pic/PictureDrawableInterface.h"

#include <cstddef>
#include <memory>

namespace pengui
{

// T: PicData24 or AlphaPicData24, pointing at the drawable's own pixels. The pixels are
// undefined until something is drawn or filled in. A drawable with no pixel owns no array.
template <class T> class PictureDrawableTpl : public PictureDrawableInterface
{
public:
    explicit PictureDrawableTpl(const Coord2D& size);

    AlphaRGB*         get_data_ptr() override { return _pix_arr.get(); }
    void              blit(const Coord2D&, const Coord2D&) override {}
    PicDataInterface& do_use_pic_data() override { return _pic_data; }

    size_t get_nbr_pix() const noexcept { return _nbr_pix; }

private:
    static Coord2D valid_size(const Coord2D& size) noexcept;

    std::unique_ptr<AlphaRGB[]> _pix_arr;  // left uninitialised
    size_t                      _nbr_pix = 0;
    T                           _pic_data;
};

}  // namespace pengui
