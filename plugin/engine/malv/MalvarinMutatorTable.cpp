/*
 * Decides how each host parameter may vary under mutation by filling a table with one mutator per
 * id. Later writes replace earlier ones, so the order is what gives the special cases their
 * priority: the constructor's default, then the shared LFO and envelope mutators, then the stepped
 * parameters and finally the listed ids. Many entries point to the same mutator object, and all
 * writes after the constructor go through set_entry.
 */
#include "engine/malv/MalvarinMutatorTable.h"

#include "engine/malv/ParamMutatorDelayTime.h"
#include "engine/malv/ParamMutatorP2.h"
#include "engine/malv/ParamMutatorTranspCoarse.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/param/ParamMutatorAmp.h"
#include "mppi/param/ParamMutatorDefault.h"
#include "mppi/param/ParamMutatorTime.h"
#include "mppi/units/TimeUnit.h"
#include "zd_lib/param/ParamVoiceFilt.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr auto BEATS = mppi::TimeUnit::BasicUnitType_BEATS;

// A configured default mutator; bounds are normalised values computed in double.
basic::SharedPtr<mppi::ParamMutatorInterface> make_default(float weight, float proba,
                                                           double min_val, double max_val)
{
    // The raw pointer is kept beside the shared one because the setters are called on the concrete
    // class, while the shared pointer exposes the interface. Ownership passes to the shared
    // pointer before any setter runs.
    auto*                                         mut_ptr = new mppi::ParamMutatorDefault;
    basic::SharedPtr<mppi::ParamMutatorInterface> mut_sptr(mut_ptr);
    mut_ptr->set_weight(weight);
    mut_ptr->set_mutation_probability(proba);
    mut_ptr->set_min_max(float(min_val), float(max_val));
    return mut_sptr;
}

constexpr float WEIGHT_DEF = 2;
constexpr float PROBA_DEF  = 0.7f;

}  // namespace

MalvarinMutatorTable::MalvarinMutatorTable()
{
    // These four are also held by _shared, so they stay alive whether or not an entry uses them,
    // and callers can reach them through use_shared_mutators.
    _shared._lfo_per   = MutatorSptr(new mppi::ParamMutatorLfoPer<BEATS>);
    _shared._lfo_amp   = MutatorSptr(new mppi::ParamMutatorLfoAmp);
    _shared._adsr_amp  = MutatorSptr(new mppi::ParamMutatorAdsrAmp);
    _shared._adsr_time = MutatorSptr(new mppi::ParamMutatorAdsrTime<BEATS>);

    // Held by the entries only: it goes once the last of them is replaced.
    const MutatorSptr def_sptr(new mppi::ParamMutatorDefault);
    // Every id gets a mutator here, so the later steps need to name only the exceptions.
    for (int id = 0; id < NBR_PARAM; ++id) { _preset_mutator.set_mutator(id, def_sptr); }
}

void MalvarinMutatorTable::set_entry(int id, const MutatorSptr& mut_sptr)
{
    if (id < 0 || id >= NBR_PARAM) { return; }
    // Setting the mutator an entry already holds changes nothing.
    if (_preset_mutator.get_mutator_ptr(id) == mut_sptr.get()) { return; }
    _preset_mutator.set_mutator(id, mut_sptr);
}

void MalvarinMutatorTable::setup_mutator_default_lfo_per(int id)
{
    set_entry(id, _shared._lfo_per);
}

void MalvarinMutatorTable::setup_mutator_default_lfo_amp(int id)
{
    set_entry(id, _shared._lfo_amp);
}

void MalvarinMutatorTable::setup_mutator_default_adsr_amp(int id)
{
    set_entry(id, _shared._adsr_amp);
}

void MalvarinMutatorTable::setup_mutator_default_adsr_time(int id)
{
    set_entry(id, _shared._adsr_time);
}

void MalvarinMutatorTable::init_mutator(const mppi::DspInterface& dsp)
{
    // Stepped parameters, LFO waveforms among them.
    const MutatorSptr int_sptr(new mppi::ParamMutatorDefaultInt);
    // The registry may be smaller or larger than the table; the loop reads only ids that exist in
    // both. The listed ids further down are set without looking at the registry.
    const int         nbr_param = std::min(dsp.get_nbr_param(), NBR_PARAM);
    for (int id = 0; id < nbr_param; ++id)
    {
        // This must run before the listed ids are set: a stepped parameter that is also listed has
        // to end with its listed mutator, not with the integer one.
        if (dsp.get_param_ref(id).get_range_type() ==
            mppi::NormalizedParamInterface::RangeType_STEPPED)
        {
            set_entry(id, int_sptr);
        }
    }

    // Bounds on the parameters' curves: volumes 10 (1000^n - 1) / 999, voice gains
    // 4 (256^n - 1) / 255, voice cutoff 20 1024^n Hz; matrix gains are stored as they are.
    // Master volume between linear gains 0.25 and 2.
    set_entry(ID_MASTER_VOL, make_default(3, 0.4f, std::log(1 + 0.025 * 999) / std::log(1000.0),
                                          std::log(1 + 0.2 * 999) / std::log(1000.0)));

    // Mix matrix gains up to -6 dB.
    const MutatorSptr mix_sptr = make_default(1, 1.0f, 0, std::exp(-0.6907755278982137));
    // All sixteen gains, ids 406 to 616, share one object and therefore draw from one random
    // sequence.
    for (int j = 0; j < NBR_MIX; ++j) { set_entry(ID_MIX_BASE + ID_MIX_STEP * j, mix_sptr); }

    // Voice gains up to unity.
    const double unity_voice = std::log(1 + 0.25 * 255) / std::log(256.0);
    // Unity on the voice curve means 256^n = 1 + 0.25 * 255 = 64.75, which puts the upper bound at
    // n = 0.752. The sub and noise gains use the same bound with their own weight and probability.
    set_entry(ID_VCA, make_default(4, 0.2f, 0, unity_voice));
    set_entry(ID_SUB_GAIN, make_default(3, PROBA_DEF, 0, unity_voice));
    set_entry(ID_NOISE_GAIN, make_default(WEIGHT_DEF, PROBA_DEF, 0, unity_voice));

    // Band gains up to unity.
    const MutatorSptr band_gain_sptr =
        make_default(3, 0.4f, 0, std::log(1 + 0.1 * 999) / std::log(1000.0));
    // The bound solves 1000^n = 1 + 0.1 * 999 = 100.9, so n is about 0.668. It is written to ids
    // 765, 906, 1047 and 1188.
    for (int k = 0; k < NBR_BANDS; ++k)
    {
        set_entry(ID_BAND_BASE + ID_BAND_STEP * k + BAND_GAIN, band_gain_sptr);
    }

    const MutatorSptr coarse_sptr(new ParamMutatorTranspCoarse);
    for (int id : ID_TRANSP_COARSE) { set_entry(id, coarse_sptr); }

    // Fine transpositions stay near the centre.
    const MutatorSptr fine_sptr = make_default(WEIGHT_DEF, PROBA_DEF, 0.4, 0.6);
    for (int id : ID_TRANSP_FINE) { set_entry(id, fine_sptr); }

    const MutatorSptr delay_sptr(new ParamMutatorDelayTime<BEATS>);
    // The delay time is the first parameter of a band, so no offset is added: ids 652, 793, 934
    // and 1075.
    for (int k = 0; k < NBR_BANDS; ++k) { set_entry(ID_BAND_BASE + ID_BAND_STEP * k, delay_sptr); }

    const MutatorSptr speed_sptr(new ParamMutatorP2Spsl);
    for (int id : ID_LINK_SPEED) { set_entry(id, speed_sptr); }
    const MutatorSptr pitch_sptr(new ParamMutatorP2Pr);
    for (int id : ID_LINK_PITCH) { set_entry(id, pitch_sptr); }

    // Cutoffs inside the audible middle: voice 100..10000 Hz, bands 50..12000 Hz.
    set_entry(ID_CUTOFF, make_default(3, PROBA_DEF, std::log(5.0) / std::log(1024.0),
                                      std::log(500.0) / std::log(1024.0)));
    // The band cutoff bounds come from the parameter class's own conversion, so they follow its
    // curve, whereas the voice cutoff bounds above are worked out from the 1024^n formula.
    const MutatorSptr band_cutoff_sptr =
        make_default(3, PROBA_DEF, zd_lib::ParamVoiceFiltCutoff::conv_d_to_n(50),
                     zd_lib::ParamVoiceFiltCutoff::conv_d_to_n(12000));
    for (int k = 0; k < NBR_BANDS; ++k)
    {
        set_entry(ID_BAND_BASE + ID_BAND_STEP * k + BAND_CUTOFF, band_cutoff_sptr);
    }
}
