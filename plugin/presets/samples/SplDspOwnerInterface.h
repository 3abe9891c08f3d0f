#pragma once

class SynthCore;

// What the DSP-side sample manager needs of the DSP object that owns it: the synth core whose
// voice slots play the samples. The core may be created after the sample manager, so it is asked
// for at each install, never kept.
class SplDspOwnerInterface
{
public:
    virtual ~SplDspOwnerInterface() = default;

    SynthCore& use_synth_core() noexcept { return do_use_synth_core(); }  // [audio]

protected:
    virtual SynthCore& do_use_synth_core() noexcept = 0;
};
