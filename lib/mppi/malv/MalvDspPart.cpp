/*
 * Creates the parameter and LED managers together, forwards the DSP object's calls to them, and
 * destroys them on restore. Each forwarding call tests its pointer first, so it does nothing
 * before init_malv or after restore_malv.
 */
#include "mppi/malv/MalvDspPart.h"

namespace mppi
{

// Whatever restore_malv did not free goes here.
MalvDspPart::~MalvDspPart() = default;

int MalvDspPart::init_malv(MalvAlgoMgrMultiInterface& mgr, int octave, bool loop_flag)
{
    try
    {
        _param_mgr_uptr = std::make_unique<MalvParamMgr>(mgr);
        _led_mgr_uptr   = std::make_unique<MalvLedMgr<12>>();
        _led_mgr_uptr->init();
        _param_mgr_uptr->init(*this, use_hp_dsp_mgr(), octave, loop_flag);
    }
    catch (...)
    {
        _led_mgr_uptr.reset();
        _param_mgr_uptr.reset();
        throw;
    }
    return 0;
}

void MalvDspPart::restore_malv()
{
    // Must run before the managers are destroyed: it cuts the link through which the parameters,
    // which may live longer, notify this manager.
    if (_param_mgr_uptr) { _param_mgr_uptr->restore(); }
    if (_led_mgr_uptr) { _led_mgr_uptr->restore(); }
    _led_mgr_uptr.reset();
    _param_mgr_uptr.reset();
}

void MalvDspPart::tick_malv(int nbr_spl)
{
    if (_param_mgr_uptr) { _param_mgr_uptr->tick(); }
    if (_led_mgr_uptr) { _led_mgr_uptr->tick(nbr_spl); }
}

void MalvDspPart::update_tempo_malv() noexcept
{
    if (_param_mgr_uptr) { _param_mgr_uptr->update_time(); }
}

void MalvDspPart::set_sample_freq_malv(float sample_freq)
{
    if (_led_mgr_uptr) { _led_mgr_uptr->set_sample_freq(sample_freq); }
}

}  // namespace mppi
