#pragma once

#include "presets/SampleLoadObj.h"
#include "presets/SplPathTweakerInterface.h"
#include "presets/ZdmPreset.h"
#include "presets/ZdmPresetCodec.h"

#include "dsp/osc/SplLoadObjInfo.h"
#include "mppi/core/ProgramSlot.h"

#include <memory>
#include <string>
#include <vector>

namespace dsprun
{

class DspSession;

// Plays factory programs through a DSP session: loads a program's samples from a factory folder
// (found by file name) and renders a phrase and its tail as interleaved stereo.
class ProgramRender
{
public:
    static constexpr float FS     = 44100.f;
    static constexpr long  BLOCK  = 256;
    static constexpr float TAIL_S = 8.f;

    struct Step
    {
        int   _note;
        float _start_s;
        float _len_s;
    };
    struct Levels
    {
        double _peak_db     = -200;  // either channel
        double _loud_db     = -200;  // loudest 400 ms window of the mid signal, RMS
        double _dc          = 0;     // mean of the mid signal
        double _tail_db     = -200;  // peak of the last 50 ms
        bool   _finite_flag = true;
    };

    ProgramRender(DspSession& session, std::string spl_dir);
    ~ProgramRender();
    ProgramRender(const ProgramRender&)            = delete;
    ProgramRender& operator=(const ProgramRender&) = delete;

    // The program and its samples; the number of sample slots that did not load.
    int                use_program(const mppi::ProgramSlot& slot);
    std::vector<float> render(const std::vector<Step>& phrase);

    // Bass low, leads from note 60, the rest as chords from note 48: never in the zone 36-47.
    static std::vector<Step> make_phrase(const std::string& category);
    static Levels            measure(const std::vector<float>& inter);
    // Fundamental in Hz of the mid signal from frame start on, searched between lo and hi Hz
    // by autocorrelation; 0 when nothing periodic is found.
    static double estimate_freq(const std::vector<float>& inter, long start, long len, double lo,
                                double hi);

private:
    class NoTweaker : public SplPathTweakerInterface
    {
    protected:
        bool do_tweak_path(std::string&, const int&) override { return false; }
    };

    void unload();

    DspSession&                    _session;
    std::string                    _spl_dir;
    ZdmPresetCodec                 _codec;
    NoTweaker                      _tweaker;
    dsp::SplLoadObjInfo            _info_arr[ZdmPreset::NBR_SPL_SET];
    std::unique_ptr<SampleLoadObj> _spl_uptr_arr[ZdmPreset::NBR_SPL_SET];
};

}  // namespace dsprun
