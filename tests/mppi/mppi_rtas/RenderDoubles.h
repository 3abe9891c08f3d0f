#pragma once

#include "mppi/FakeDsp.h"
#include "mppi/mppi_rtas/RtasMacMidiDevSelComp.h"
#include "mppi/mppi_rtas/RtasMacProcessAS.h"
#include "rtas/CEffectType.h"

#include <xmmintrin.h>

#include <vector>

namespace tvx::test
{

// A DSP part that records its block calls: the pointers it was given and the length.
class RenderDsp : public FakeDsp
{
public:
    explicit RenderDsp(int nbr_param = 4) : FakeDsp(nbr_param) {}

    struct Call
    {
        float**      out_arr;
        const float* in_0;
        const float* in_1;
        long         nbr_spl;
        unsigned     csr;  // the SSE control register during the call
    };
    std::vector<Call> _call_arr;  // reserved by the test before an allocation count

protected:
    int do_process_replacing(float** out_arr, const float** in_arr, long nbr_spl, bool) override
    {
        _call_arr.push_back(Call{out_arr, in_arr[0], in_arr[1], nbr_spl, _mm_getcsr()});
        return 0;
    }
};

// The audio process of a type with the given channel counts, around a DSP part the test owns,
// with the flags the initialisation and the bypass control would set.
class RenderProcess : public mppi::RtasMacProcessAS
{
public:
    RenderProcess(int nbr_in, int nbr_out)
        : _type(make_os_type("ssRT"), make_os_type("TSRN"), 0x800)
    {
        _type.DefineStemFormats((nbr_in == 1) ? ePlugIn_StemFormat_Mono : ePlugIn_StemFormat_Stereo,
                                (nbr_out == 1) ? ePlugIn_StemFormat_Mono
                                               : ePlugIn_StemFormat_Stereo,
                                ePlugIn_StemFormat_Mono);
        SetProcessType(&_type);
        _num_inputs  = nbr_in;
        _num_outputs = nbr_out;
    }
    ~RenderProcess() noexcept override  // the test's own parts
    {
        _dsp_ptr = nullptr;
        _gui_ptr = nullptr;
    }
    RenderProcess(const RenderProcess&)            = delete;
    RenderProcess& operator=(const RenderProcess&) = delete;

    void attach(mppi::DspInterface& dsp, bool ok_flag)
    {
        _dsp_ptr = &dsp;
        _dsp_ok_flag.store(ok_flag);
    }
    void set_bypass(bool flag) { _bypass_flag.store(flag); }
    void attach_gui(mppi::GuiInterface& gui) { _gui_ptr = &gui; }
    void detach_gui() { _gui_ptr = nullptr; }
    // The host MIDI input, owned by the process from here.
    void set_midi_comp(mppi::RtasMacMidiDevSelComp* comp_ptr)
    {
        _midi_dev_sel_rtas_comp_ptr = comp_ptr;
    }
    // What the initialisation does for the host controls once the DSP part is initialised.
    void setup_controls()
    {
        _priority_list.set_nbr_param(_dsp_ptr->get_nbr_param());
        init_touch(_dsp_ptr->get_nbr_param());
        create_controls();
    }
    void set_mcl(mppi::MetaControlList* mcl_ptr) { _mcl_ptr = mcl_ptr; }

protected:
    mppi::MetaControlList* use_gui_mcl() override { return _mcl_ptr; }

private:
    CEffectTypeRTAS        _type;
    mppi::MetaControlList* _mcl_ptr = nullptr;
};

}  // namespace tvx::test
