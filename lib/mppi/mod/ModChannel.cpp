/*
 * Links one modulation source to its destinations and keeps a single status flag for the link. A
 * value change carries no value here: value_changed() only hands each destination to its own
 * container. Wiring and activity changes go through check_status() instead, which tells the
 * channel's container when the flag flips.
 */
#include "mppi/mod/ModChannel.h"

#include "mppi/mod/ModChannelContainerInterface.h"
#include "mppi/mod/ModDest.h"
#include "mppi/mod/ModDestContainerInterface.h"
#include "mppi/mod/ModSrc.h"

#include <algorithm>

namespace mppi
{

ModChannel::ModChannel() { check_status(); }

ModChannel::ModChannel(const std::string& name) : ModBase(name) { check_status(); }

void ModChannel::set_source(ModSrc* src_ptr)
{
    _src_ptr = src_ptr;
    if (src_ptr != nullptr)
    {
        src_ptr->set_channel(this);
        check_status();
    }
}

bool ModChannel::add_dest(ModDest* dest_ptr)
{
    if (std::find(_dest_ptr_arr.begin(), _dest_ptr_arr.end(), dest_ptr) != _dest_ptr_arr.end())
    {
        return false;
    }
    _dest_ptr_arr.push_back(dest_ptr);
    // Listed first, so the container callback inside set_channel() already finds the destination
    // in this channel.
    dest_ptr->set_channel(this);
    check_status();
    return true;
}

bool ModChannel::remove_dest(ModDest* dest_ptr)
{
    const auto it = std::find(_dest_ptr_arr.begin(), _dest_ptr_arr.end(), dest_ptr);
    if (it == _dest_ptr_arr.end())
    {
        check_status();  // the status may be stale after a container was set
        return false;
    }
    _dest_ptr_arr.erase(it);
    dest_ptr->set_channel(nullptr);
    check_status();
    return true;
}

void ModChannel::reserve_nbr_dest(int nbr)
{
    if (nbr > 0) { _dest_ptr_arr.reserve(std::size_t(nbr)); }
}

void ModChannel::value_changed()
{
    // Every destination with a container hears of it, whatever the status and activity.
    for (ModDest* dest_ptr : _dest_ptr_arr)
    {
        ModDestContainerInterface* container_ptr = dest_ptr->get_container();
        if (container_ptr != nullptr) { container_ptr->mod_value_changed(dest_ptr); }
    }
}

// True needs an active source and at least one active destination. The flag starts true, so the
// first check with a container but no source turns it false and reports that once.
void ModChannel::check_status()
{
    if (_container_ptr == nullptr) { return; }
    bool status_flag = false;
    if (_src_ptr != nullptr && _src_ptr->is_active())
    {
        status_flag = std::any_of(_dest_ptr_arr.begin(), _dest_ptr_arr.end(),
                                  [](const ModDest* d) { return d->is_active(); });
    }
    if (status_flag != _status_flag)
    {
        _status_flag = status_flag;
        _container_ptr->channel_status_changed();
    }
}

void ModChannel::dest_activity_changed(ModDest* /*dest_ptr*/) { check_status(); }

void ModChannel::source_activity_changed(ModSrc* /*src_ptr*/) { check_status(); }

void ModChannel::restore()
{
    if (_src_ptr != nullptr)
    {
        _src_ptr->set_channel(nullptr);
        _src_ptr = nullptr;
    }
    // Cleared before the destinations are detached, so a check_status() reached from their
    // callbacks reports nothing and leaves the flag true.
    _container_ptr = nullptr;
    _status_flag   = true;
    // Each call may reach a container, which must not add or remove destinations here, as that
    // would invalidate this loop.
    for (ModDest* dest_ptr : _dest_ptr_arr) { dest_ptr->set_channel(nullptr); }
    // Swapping with an empty vector also gives up the reserved room, which clear() would keep.
    std::vector<ModDest*>().swap(_dest_ptr_arr);
}

}  // namespace mppi
