/*
 * Supplies an oscillator under test with master parameters that behave like the product's. The
 * constructor wraps each product parameter in a full parameter tied to the local DSP double.
 * bind() then hands the masters to an oscillator, and set() changes a master's value afterwards.
 * The masters stay owned here, so the object has to live as long as the oscillators bound to it
 * are used.
 */
#pragma once

#include "engine/voice/param/FullZdmParam.h"
#include "engine/voice/osc/OscWrapperMulti.h"
#include "engine/voice/param/ParamOsc.h"
#include "mppi/mod/ModChannel.h"

#include "ZdmDspDouble.h"

#include <memory>

namespace tvx::test
{

// The eight product parameters of one oscillator as full parameters in a registry, for binding
// an oscillator's per-voice copies. Copies bound by bind() take new values without glide.
class OscMastersDouble
{
public:
    using PI = OscWrapperMulti::PhantomIndex;

    OscMastersDouble()
    {
        using Sptr = basic::SharedPtr<mppi::NormalizedParamInterface>;
        _full_arr[PI::PhantomIndex_MASTER_COARSE] =
            make<ParModAdditive<50, 1>>(Sptr(new ParamOscTranspCoarse(0, "Master")));
        _full_arr[PI::PhantomIndex_MASTER_FINE] =
            make<ParModAdditive<1, 1>>(Sptr(new ParamOscTranspFine(0, "Master")));
        _full_arr[PI::PhantomIndex_SLAVE_COARSE] =
            make<ParModAdditive<50, 1>>(Sptr(new ParamOscTranspCoarse(0, "Slave")));
        _full_arr[PI::PhantomIndex_SLAVE_FINE] =
            make<ParModAdditive<1, 1>>(Sptr(new ParamOscTranspFine(0, "Slave")));
        _full_arr[PI::PhantomIndex_SYNC_POS] =
            make<ParModAdditive<1, 1>>(Sptr(new ParamOscSyncPos(0)));
        _full_arr[PI::PhantomIndex_SYNC_SPEED] =
            make<ParModAdditive<1, 1>>(Sptr(new ParamOscSyncPosSpeed(0)));
        _full_arr[PI::PhantomIndex_LINK_PITCH] =
            make<ParModAdditive<1, 1>>(Sptr(new ParamOscLinkP2Pr(0)));
        _full_arr[PI::PhantomIndex_LINK_SPEED] =
            make<ParModAdditive<1, 1>>(Sptr(new ParamOscLinkP2Spsl(0)));
    }

    void bind(OscWrapperMulti& osc)
    {
        // A temporary table of plain pointers in PhantomIndex order, the order in which the
        // oscillator's copies are addressed below.
        FullZdmParamBase* ptr_arr[PI::PhantomIndex_NBR_ELT];
        for (int i = 0; i < PI::PhantomIndex_NBR_ELT; ++i) { ptr_arr[i] = _full_arr[i].get(); }
        osc.init(_dsp, ptr_arr);
        // Runs after init(), which ties the copies to their masters.
        for (int i = 0; i < PI::PhantomIndex_NBR_ELT; ++i)
        {
            osc.use_phantom(PI(i)).set_inertia_time(0.f);
        }
    }

    // Natural value of the master parameter; the copies take it at their next tick.
    void set(PI index, double val) { _full_arr[index]->use_param()->set_val_nat(val); }

    FullZdmParamBase& use(PI index) { return *_full_arr[index]; }
    ZdmDspDouble&     use_dsp() { return _dsp; }

private:
    // M is the modulation rule of the full parameter. The parameter gets its own start value
    // before the full parameter is built around it, and the default state is set last, on the
    // initialised object.
    template <typename M>
    std::unique_ptr<FullZdmParamBase> make(basic::SharedPtr<mppi::NormalizedParamInterface> param)
    {
        param->init(0.0, 0);
        auto full = std::make_unique<FullZdmParam<M>>();
        full->init(param, _dsp, 100, _trig_chn);
        full->set_default_state(0.0);
        return full;
    }

    // The DSP double and the trigger channel are passed by name to every full parameter, so they
    // are declared before the array: members are destroyed in reverse order, and the full
    // parameters go first.
    ZdmDspDouble                      _dsp;
    mppi::ModChannel                  _trig_chn;
    std::unique_ptr<FullZdmParamBase> _full_arr[PI::PhantomIndex_NBR_ELT];
};

}  // namespace tvx::test
