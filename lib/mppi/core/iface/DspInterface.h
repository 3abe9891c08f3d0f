#pragma once

#include <string>

namespace basic
{
class SerializableInterface;
template <typename T> class LockFreeBuffer;
}  // namespace basic

namespace mppi
{

class BankConverterInterface;
class BankManager;
class BkgInterface;
class GuiInterface;
class HostDspInterface;
class NormalizedParamInterface;
class PinProperty;
class ProgramSlot;
class SettingMgr;

// The plug-in's DSP part as the host adapter and the other parts see it. Processing and
// update_bank run on the audio thread, everything else on the main thread.
class DspInterface
{
public:
    virtual ~DspInterface() = default;

    virtual int  init()              = 0;  // 0 on success
    virtual void set_default_state() = 0;
    virtual void restore()           = 0;  // undoes init

    virtual HostDspInterface* get_host() const                 = 0;
    virtual void              set_host(HostDspInterface& host) = 0;
    virtual GuiInterface*     get_gui() const                  = 0;
    virtual void              set_gui(GuiInterface& gui)       = 0;
    virtual SettingMgr&       use_settings()                   = 0;
    virtual const SettingMgr& use_settings() const             = 0;

    virtual int                get_nbr_in_pin() const             = 0;
    virtual const PinProperty& get_input_pin_prop(int pin) const  = 0;
    virtual int                get_nbr_out_pin() const            = 0;
    virtual const PinProperty& get_output_pin_prop(int pin) const = 0;
    virtual long               get_min_sample_freq() const        = 0;
    virtual long               get_max_sample_freq() const        = 0;
    virtual void               set_sample_freq(float sample_freq) = 0;

    virtual int                       get_nbr_param() const                       = 0;
    virtual NormalizedParamInterface& get_param_ref(int index) const              = 0;
    virtual void                      set_program_name(const std::string& name)   = 0;
    virtual std::string               get_program_name() const                    = 0;
    virtual void                      send_scalar_msg(int id, float val)          = 0;
    virtual void        update_bank(basic::LockFreeBuffer<BankManager>& bank_buf) = 0;  // [audio]
    virtual double      get_property(const char* name_0) const                    = 0;
    virtual std::string get_string_property(const char* name_0) const             = 0;
    virtual void        clear_buffers()                                           = 0;
    virtual void        set_tempo(float bpm)                                      = 0;

    void                          set_bkg(BkgInterface& bkg) { do_set_bkg(bkg); }
    BkgInterface*                 get_bkg() const { return do_get_bkg(); }
    basic::SerializableInterface* get_serializer() const { return do_get_serializer(); }
    BankConverterInterface*       get_converter() const { return do_get_converter(); }
    void                          set_program(const ProgramSlot& prog) { do_set_program(prog); }
    void                          get_program(ProgramSlot& prog) { do_get_program(prog); }
    void get_program_parameters(ProgramSlot& prog) { do_get_program_parameters(prog); }
    // The program set last replaces the one before (a program change, a bank file, a preset
    // picked without a transition), not a step of a transition: the next block jumps every
    // smoothed setting to it before its notes rather than gliding there. Main thread, after
    // set_program; a DSP part that does not smooth ignores it.
    virtual void land_program_req() {}
    int  process_replacing(float** out_ptr_arr, const float** in_ptr_arr, long nbr_spl, bool flag)
    {
        return do_process_replacing(out_ptr_arr, in_ptr_arr, nbr_spl, flag);
    }
    int process_mix(float** out_ptr_arr, const float** in_ptr_arr, long nbr_spl, bool flag)
    {
        return do_process_mix(out_ptr_arr, in_ptr_arr, nbr_spl, flag);
    }

protected:
    virtual void                          do_set_bkg(BkgInterface& bkg)                = 0;
    virtual BkgInterface*                 do_get_bkg() const                           = 0;
    virtual basic::SerializableInterface* do_get_serializer() const                    = 0;
    virtual BankConverterInterface*       do_get_converter() const                     = 0;
    virtual void                          do_set_program(const ProgramSlot& prog)      = 0;
    virtual void                          do_get_program(ProgramSlot& prog)            = 0;
    virtual void                          do_get_program_parameters(ProgramSlot& prog) = 0;
    virtual int do_process_replacing(float** out_ptr_arr, const float** in_ptr_arr, long nbr_spl,
                                     bool flag) = 0;  // [audio]
    virtual int do_process_mix(float** out_ptr_arr, const float** in_ptr_arr, long nbr_spl,
                               bool flag)       = 0;  // [audio]
};

}  // namespace mppi
