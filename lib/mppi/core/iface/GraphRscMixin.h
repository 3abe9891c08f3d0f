#pragma once

#include "basic/SharedPtr.h"
#include "pengui/text/FontInterface.h"
#include "pengui/pic/PicDataInterface.h"
#include "pengui/pic/Picture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mppi
{

// One entry of an editor's picture table: the resource name and the hot point in pixels.
struct GraphRscMixinPicRef
{
    const char* name;
    int32_t     hot_x;
    int32_t     hot_y;
};

// The picture and font tables of an editor, loaded through the toolkit's factories. Picture i of
// a table has index i, so consecutive entries have consecutive indexes (animated controls count
// their frames that way). Names map to indexes in one map shared by every editor of the process.
// Main thread only.
class GraphRscMixin
{
public:
    GraphRscMixin()                                = default;
    GraphRscMixin(const GraphRscMixin&)            = delete;
    GraphRscMixin& operator=(const GraphRscMixin&) = delete;
    virtual ~GraphRscMixin()                       = default;

    // 0, or -1 at the first picture the factory cannot make: those before it stay loaded, those
    // after it stay empty. A factory exception passes through.
    int graph_rsc_load_pic(const GraphRscMixinPicRef* ref_arr, int nbr);
    // 0, or -1 at the first font the factory cannot make.
    int graph_rsc_load_font(const char* const* name_arr, int nbr);

    int                    get_nbr_pic() const noexcept { return int(_pic_arr.size()); }
    const pengui::Picture& get_pic(long index) const { return _pic_arr[size_t(index)]; }
    // The name must have been loaded; callers that are not sure use get_pic_index.
    const pengui::Picture& get_pic(const char* name_0) const;
    // -1 when the name was never loaded.
    int                          get_pic_index(const char* name_0) const;
    int                          get_nbr_font() const noexcept { return int(_font_arr.size()); }
    const pengui::FontInterface* get_font(long index) const
    {
        return _font_arr[size_t(index)].get();
    }

private:
    // Name to index, for every editor of the process; built on first use, never shrinks.
    static std::map<std::string, int32_t>& use_pic_ref_map();

    std::vector<basic::SharedPtr<pengui::PicDataInterface>>    _pic_data_arr;
    std::vector<pengui::Picture>                               _pic_arr;
    std::vector<basic::SharedPtr<const pengui::FontInterface>> _font_arr;
};

}  // namespace mppi
