/*
 * Loads pictures and fonts through the pengui factories into arrays indexed by table position, and
 * finds pictures again by name. Loading a picture table also records each name's position in one
 * map shared by the whole process, which the lookups read, so a table must be loaded before its
 * names are asked for.
 */
#include "mppi/core/iface/GraphRscMixin.h"

#include "pengui/text/FontFactory.h"
#include "pengui/pic/PicDataFactory.h"

#include <memory>

namespace mppi
{

std::map<std::string, int32_t>& GraphRscMixin::use_pic_ref_map()
{
    static std::map<std::string, int32_t> _pic_ref_map;
    return _pic_ref_map;
}

int GraphRscMixin::graph_rsc_load_pic(const GraphRscMixinPicRef* ref_arr, int nbr)
{
    // A negative count is taken as 0, which empties the arrays and succeeds.
    const size_t count = size_t(nbr < 0 ? 0 : nbr);
    // Entries of an earlier load are replaced: a table reloads from empty.
    _pic_data_arr.assign(count, basic::SharedPtr<pengui::PicDataInterface>());
    _pic_arr.assign(count, pengui::Picture());

    pengui::PicDataFactory&         factory = pengui::PicDataFactory::get_instance();
    std::map<std::string, int32_t>& map     = use_pic_ref_map();
    for (size_t i = 0; i < count; ++i)
    {
        const GraphRscMixinPicRef&                ref = ref_arr[i];
        std::unique_ptr<pengui::PicDataInterface> data_uptr(factory.create(ref.name));
        // Stops at the first picture that can't be made; earlier entries stay loaded and the later
        // ones stay empty.
        if (data_uptr == nullptr) { return -1; }
        basic::SharedPtr<pengui::PicDataInterface> data_sptr(data_uptr.get());
        // Without this the unique_ptr would delete the object at the end of the iteration while
        // the shared pointer still refers to it.
        data_uptr.release();
        _pic_data_arr[i] = data_sptr;
        _pic_arr[i].set_data(*data_sptr);
        _pic_arr[i].set_hot(pengui::Coord2D(ref.hot_x, ref.hot_y));
        // A name listed twice ends up with its later index.
        map[ref.name] = int32_t(i);
    }
    return 0;
}

int GraphRscMixin::graph_rsc_load_font(const char* const* name_arr, int nbr)
{
    const size_t count = size_t(nbr < 0 ? 0 : nbr);
    _font_arr.assign(count, basic::SharedPtr<const pengui::FontInterface>());
    pengui::FontFactory& factory = pengui::FontFactory::get_instance();
    for (size_t i = 0; i < count; ++i)
    {
        std::unique_ptr<const pengui::FontInterface> font_uptr(factory.create(name_arr[i]));
        if (font_uptr == nullptr) { return -1; }
        _font_arr[i] = basic::SharedPtr<const pengui::FontInterface>(font_uptr.get());
        font_uptr.release();
    }
    return 0;
}

const pengui::Picture& GraphRscMixin::get_pic(const char* name_0) const
{
    // at() throws std::out_of_range for an unknown name, where get_pic_index() returns -1.
    return _pic_arr[size_t(use_pic_ref_map().at(name_0))];
}

int GraphRscMixin::get_pic_index(const char* name_0) const
{
    const std::map<std::string, int32_t>& map = use_pic_ref_map();
    const auto                            it  = map.find(name_0);
    return (it == map.end()) ? -1 : int(it->second);
}

}  // namespace mppi
