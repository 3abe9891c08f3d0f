#pragma once

#include "engine/voice/param/FullZdmParamBase.h"
#include "engine/voice/param/ParModifier.h"
#include "mppi/mod/MidiModParam.h"

#include <type_traits>

// A full parameter whose modulation is combined by Modifier (ParModAdditive, ParModAdditiveNorm,
// ParModMulExp). The result stays within the parameter's natural range.
template <typename Modifier> class FullZdmParam : public FullZdmParamBase
{
public:
    void update_val() noexcept override  // [audio]
    {
        const float  u   = float(get_inertia_val());
        const float  m   = collect_mod();
        const double val = _modifier.modulate(u, m);
        store_mod_val((val >= _min_val) ? ((val > _max_val) ? _max_val : val) : _min_val);
    }

    // Voice-section instances only: MIDI modulation, LFO and envelope per voice. [main]
    void set_poly_mode(bool poly_flag) requires(std::is_same_v<Modifier, ParModAdditive<1, 1>> ||
                                                std::is_same_v<Modifier, ParModAdditive<50, 1>> ||
                                                std::is_same_v<Modifier, ParModMulExp<2, 1>> ||
                                                std::is_same_v<Modifier, ParModMulExp<100, 12>>)
    {
        if (auto* midi_ptr = dynamic_cast<mppi::MidiModParam*>(use_param()))
        {
            midi_ptr->set_poly_mode(poly_flag);
        }
        use_lfo().set_poly_mode(poly_flag);
        use_adsr().set_poly_mode(poly_flag);
        wake();  // the MIDI change count moved without a notification
    }

    const Modifier& use_modifier() const noexcept { return _modifier; }
    double          get_min_val() const noexcept { return _min_val; }
    double          get_max_val() const noexcept { return _max_val; }

protected:
    void do_init_range() override
    {
        compute_min_max(_min_val, _max_val);
        _modifier._owner_ptr = this;
        compute_min_max(_modifier._min_val, _modifier._max_val);
        _modifier._param_ptr = use_param();
    }

private:
    Modifier _modifier;
    double   _min_val = 0.0;
    double   _max_val = 0.0;
};
