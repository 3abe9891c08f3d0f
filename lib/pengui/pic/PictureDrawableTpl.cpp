#include "pengui/pic/PictureDrawableTpl.h"

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/PicData24.h"

namespace pengui
{

// A negative side counts as 0, so that no kernel sees a size without pixels behind it.
template <class T> Coord2D PictureDrawableTpl<T>::valid_size(const Coord2D& size) noexcept
{
    return (size.x > 0 && size.y > 0) ? size : Coord2D(0, 0);
}

template <class T>
PictureDrawableTpl<T>::PictureDrawableTpl(const Coord2D& size)
    : PictureDrawableInterface(valid_size(size)),
      _pix_arr((valid_size(size).x > 0) ? new AlphaRGB[size_t(size.x) * size_t(size.y)] : nullptr),
      _nbr_pix(size_t(valid_size(size).x) * size_t(valid_size(size).y)),
      _pic_data(valid_size(size), _pix_arr.get())
{
}

template class PictureDrawableTpl<PicData24>;
template class PictureDrawableTpl<AlphaPicData24>;

}  // namespace pengui
