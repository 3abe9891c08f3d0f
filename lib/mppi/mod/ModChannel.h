#pragma once

#include "mppi/mod/ModBase.h"

#include <vector>

namespace mppi
{

class ModChannelContainerInterface;
class ModDest;
class ModSrc;

// Links one source to its destinations. The graph is built while the plug-in initialises; value
// and activity changes then run on the audio thread, where nothing allocates as long as the
// destinations fit the reserved room. Links are plain pointers: owners either destroy the whole
// graph together or call restore() first. Not thread-safe: rewiring while the audio thread walks
// the channel must be done on the audio thread.
class ModChannel : public ModBase
{
public:
    ModChannel();
    explicit ModChannel(const std::string& name);

    void set_container(ModChannelContainerInterface* container_ptr) noexcept
    {
        _container_ptr = container_ptr;
    }
    ModChannelContainerInterface* get_container() const noexcept { return _container_ptr; }

    void    set_source(ModSrc* src_ptr);  // null only clears the link
    ModSrc* get_source() const noexcept { return _src_ptr; }

    bool     add_dest(ModDest* dest_ptr);     // false when already listed
    bool     remove_dest(ModDest* dest_ptr);  // false when not listed
    void     reserve_nbr_dest(int nbr);
    int      get_nbr_dest() const noexcept { return int(_dest_ptr_arr.size()); }
    ModDest* use_dest(int index) const noexcept { return _dest_ptr_arr[index]; }

    void value_changed();  // [audio]
    void check_status();   // [audio]
    bool get_status() const noexcept { return _status_flag; }
    void dest_activity_changed(ModDest* dest_ptr);  // [audio]
    void source_activity_changed(ModSrc* src_ptr);  // [audio]

    void restore();

private:
    ModSrc*                       _src_ptr       = nullptr;
    ModChannelContainerInterface* _container_ptr = nullptr;
    std::vector<ModDest*>         _dest_ptr_arr;  // in the order added, no duplicates
    bool                          _status_flag = true;
};

}  // namespace mppi
