/*
 * Listens on a modulation channel: attach() adds the probe's one destination to the channel, and a
 * change reported for it appends the source's current value and voice to _pub_arr.
 */
#pragma once

#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModDest.h"
#include "mppi/mod/ModDestContainerInterface.h"
#include "mppi/mod/ModSrc.h"

#include <utility>
#include <vector>

namespace tvx::test
{

// A destination attached to a channel that records every (value, voice) its source publishes.
class ModProbe : public mppi::ModDestContainerInterface
{
public:
    using Pub = std::pair<float, int>;

    // Registers the probe's own address, so the probe must stay in place while its destination is
    // in use.
    ModProbe() { _dest.set_container(this); }

    void attach(mppi::ModChannel& chn)
    {
        chn.add_dest(&_dest);
        _chn_ptr = &chn;
    }

    int                  get_nbr_dest() override { return 1; }
    const mppi::ModDest& use_dest(int) const override { return _dest; }
    mppi::ModDest&       use_dest(int) override { return _dest; }
    void                 dest_connection_changed(mppi::ModDest*) override {}
    void                 mod_value_changed(mppi::ModDest*) override
    {
        // Reads the source through the channel at the time of the callback, so attach() must have
        // run and the channel must still exist.
        const mppi::ModSrc* src_ptr = _chn_ptr->get_source();
        _pub_arr.emplace_back(src_ptr->get_val(), src_ptr->get_voice());
    }

    std::vector<Pub> _pub_arr;

private:
    mppi::ModDest     _dest;
    mppi::ModChannel* _chn_ptr = nullptr;
};

}  // namespace tvx::test
