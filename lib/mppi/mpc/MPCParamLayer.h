/*
 * Turns changes of three hidden parameters into the settings and the channel connection of one
 * modulated parameter. init() creates and registers the hidden parameters and listens to them.
 * From then on, notify() runs on the writer's side and leaves the wanted source behind two flags,
 * one in the layer and one shared with the owner. apply_connection() takes the layer's flag on the
 * audio thread and moves the destination.
 */
#pragma once

#include "basic/SharedPtr.h"
#include "basic/fnc.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/mpc/MPCInterface.h"
#include "mppi/mpc/MPCParamLayerBase.h"
#include "mppi/mpc/MPCPresetMgrInterface.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModChannelContainerInterface.h"
#include "mppi/mod/ModDest.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/mpc/ParamMPC.h"

#include <atomic>

namespace mppi
{

// Glue between three hidden parameters and one MIDI-modulated parameter. A change of any of the
// three applies curve and sensitivity at once (both are atomics on the driven side), but only
// records the wanted source: the destination lists of the channels are walked by the audio
// thread, so the move to the new channel waits for apply_connection() there.
template <typename PS, typename PC>
class MPCParamLayer : public MPCParamLayerBase, public NotifiedInterface
{
public:
    // The values are also offsets in the hidden block: init() registers in this order and the
    // manager adds the index to the parameter's base, so they cannot be reordered freely.
    enum Index
    {
        Index_SRC   = 0,
        Index_SENS  = 1,
        Index_CURVE = 2,
        Index_NBR_ELT
    };

    MPCParamLayer() = default;
    // The hidden parameters stay with their manager: leave them without a listener.
    ~MPCParamLayer() override
    {
        for (auto& param_sptr : _param_arr)
        {
            // The slots are empty if init() never ran, and a listener installed by someone else
            // since then is left in place.
            if (param_sptr && param_sptr->get_notified() == this)
            {
                param_sptr->set_notified(nullptr);
            }
        }
    }
    // Not copyable: the hidden parameters hold the address of this object as their listener.
    MPCParamLayer(const MPCParamLayer&)            = delete;
    MPCParamLayer& operator=(const MPCParamLayer&) = delete;

    void init(HPDspMgrInterface& hp_mgr, MPCInterface& mpc, ModChannelContainerInterface& cont,
              MPCPresetMgrInterface& preset_mgr)
    {
        // These pointers are set before any parameter gets a listener, because notify() uses them
        // without a null test.
        _mpc_ptr        = &mpc;
        _preset_mgr_ptr = &preset_mgr;
        set_channel_container(cont);

        _param_arr[Index_CURVE] = basic::SharedPtr<NormalizedParamInterface>(new PC);
        _param_arr[Index_SENS] =
            basic::SharedPtr<NormalizedParamInterface>(new ParamMPCSensibility);
        _param_arr[Index_SRC] = basic::SharedPtr<NormalizedParamInterface>(new PS);
        // Registration goes by index, whatever the order of creation above, which gives source,
        // sensitivity, curve. All three objects exist by now, as notify() reads all of them
        // whichever one changed.
        for (int k = 0; k < Index_NBR_ELT; ++k)
        {
            hp_mgr.register_param(_param_arr[k]);
            _param_arr[k]->set_notified(this);
        }
        _param_arr[Index_CURVE]->init(0.0, 0);
        _param_arr[Index_SENS]->init(0.0, 0);
        _param_arr[Index_SRC]->init(-1.0, 0);
    }

    // Raised (never cleared) by every layer change, so the owner can skip scanning its layers.
    void set_change_flag(std::atomic<bool>* flag_ptr) noexcept { _change_flag_ptr = flag_ptr; }

    void notify(NotifierInterface& /*source*/) override
    {
        const int   curve = basic::round_int(_param_arr[Index_CURVE]->get_val_nat());
        const int   src   = basic::round_int(_param_arr[Index_SRC]->get_val_nat());
        const float lvl   = float(_param_arr[Index_SENS]->get_val_nat());
        _mpc_ptr->set_curve(curve);
        _mpc_ptr->set_sensibility(lvl);

        // The source is written before the flag is released, so the thread that takes the flag
        // sees this source or a newer one. With changes to 3, 7 and 12 between two blocks, only 12
        // is applied.
        _wanted_src.store(src, std::memory_order_relaxed);
        _pending_flag.store(true, std::memory_order_release);
        if (_change_flag_ptr != nullptr)
        {
            // Raised after the layer's own flag. The other way round, the owner could take this
            // flag, find the layer not yet pending and leave the move waiting for some later
            // change.
            _change_flag_ptr->store(true, std::memory_order_release);
        }

        _preset_mgr_ptr->notify_preset_modification();
    }

    bool apply_connection() override
    {
        // The flag is cleared before the source is read. If a new source slips in between, it is
        // used at once, and the next call merely finds the destination already in place.
        if (!_pending_flag.exchange(false, std::memory_order_acq_rel)) { return false; }
        int                           src      = _wanted_src.load(std::memory_order_relaxed);
        ModChannelContainerInterface* cont_ptr = use_channel_container();
        // A source without a channel counts as none: with 21 channels, 21 becomes -1 and
        // disconnects.
        if (cont_ptr == nullptr || src < 0 || src >= cont_ptr->get_nbr_chn()) { src = -1; }

        ModDest&    dest        = _mpc_ptr->use_dest(0);
        ModChannel* cur_chn_ptr = dest.get_channel();
        if (src >= 0)
        {
            ModChannel& chn = cont_ptr->use_channel(src);
            // A change of curve or sensitivity alone also sets the pending flag; the connection
            // then stays untouched.
            if (cur_chn_ptr == &chn) { return false; }
            // Leaves the old channel before joining the new one, so the destination is not in two
            // lists at once.
            if (cur_chn_ptr != nullptr) { cur_chn_ptr->remove_dest(&dest); }
            chn.add_dest(&dest);
            return true;
        }
        if (cur_chn_ptr != nullptr)
        {
            cur_chn_ptr->remove_dest(&dest);
            return true;
        }
        return false;
    }

    const MPCInterface*             use_mpc() const override { return _mpc_ptr; }
    MPCInterface*                   use_mpc() override { return _mpc_ptr; }
    int                             get_nbr_mc_params() const override { return Index_NBR_ELT; }
    // Valid only after init(): the slot is dereferenced without a test.
    const NormalizedParamInterface& use_mc_param(int index) const override
    {
        return *_param_arr[index];
    }
    NormalizedParamInterface& use_mc_param(int index) override { return *_param_arr[index]; }

private:
    // Ownership is shared with the hidden-parameter manager, so the parameters can outlive the
    // layer.
    basic::SharedPtr<NormalizedParamInterface> _param_arr[Index_NBR_ELT];
    // This pointer and the two below are not owned; what they point to must stay alive as long as
    // the layer can be notified.
    MPCInterface*                              _mpc_ptr         = nullptr;
    MPCPresetMgrInterface*                     _preset_mgr_ptr  = nullptr;
    std::atomic<bool>*                         _change_flag_ptr = nullptr;
    std::atomic<int>                           _wanted_src{-1};
    std::atomic<bool>                          _pending_flag{false};
};

}  // namespace mppi
