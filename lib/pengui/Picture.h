#pragma once

#include "pengui/Coord2D.h"
#include "pengui/PicDataInterface.h"

namespace pengui
{

// A view of picture data with a hot point: the point of the picture that lands on the drawing
// position. Copies share the data, which the picture does not own.
class Picture
{
public:
    Picture()                          = default;
    Picture(const Picture&)            = default;
    Picture& operator=(const Picture&) = default;
    virtual ~Picture()                 = default;

    // Hot point back at the top-left corner.
    void set_data(PicDataInterface& data) noexcept
    {
        _data_ptr = &data;
        _hot      = Coord2D();
    }
    void              remove_data() noexcept { _data_ptr = nullptr; }
    bool              has_data() const noexcept { return _data_ptr != nullptr; }
    PicDataInterface* get_data() const noexcept { return _data_ptr; }

    void           set_hot(const Coord2D& hot) noexcept { _hot = hot; }  // requires data
    const Coord2D& get_hot() const noexcept { return _hot; }

private:
    PicDataInterface* _data_ptr = nullptr;
    Coord2D           _hot;
};

}  // namespace pengui
