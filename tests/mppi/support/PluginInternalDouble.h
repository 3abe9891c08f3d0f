#pragma once

#include "basic/SharedPtr.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/param/PinProperty.h"
#include "mppi/core/PluginInternal.h"
#include "mppi/units/TempoParamBase.h"
#include "mppi/units/TimeUnit.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test
{

// A parameter registry with nothing of a DSP part behind it: it keeps what is registered, in
// order, and the shared time unit.
class PluginInternalDouble : public virtual mppi::PluginInternal
{
public:
    std::vector<basic::SharedPtr<mppi::NormalizedParamInterface>> _param_arr;
    std::vector<mppi::MidiModParam*>                              _midi_arr;
    std::vector<mppi::TempoParamBase*>                            _tempo_arr;
    std::vector<mppi::LfoParamBase*>                              _lfo_arr;
    mppi::TimeUnit                                                _time_unit;

    int  get_next_param_id() const override { return int(_param_arr.size()); }
    void register_param(basic::SharedPtr<mppi::NormalizedParamInterface> param_sptr) override
    {
        _midi_arr.push_back(dynamic_cast<mppi::MidiModParam*>(param_sptr.get()));
        _param_arr.push_back(param_sptr);
    }
    mppi::MidiModParam* get_midi_mod_param(int index) const override { return _midi_arr[index]; }
    void                register_lfo(mppi::FullLfoParamBase&) override {}
    void                register_lfo(mppi::LfoParamBase& lfo) override { _lfo_arr.push_back(&lfo); }
    int                 get_nbr_lfo() const override { return int(_lfo_arr.size()); }
    mppi::LfoParamBase& use_lfo(long index) override { return *_lfo_arr[index]; }
    const mppi::LfoParamBase& use_lfo(long index) const override { return *_lfo_arr[index]; }
    void register_tempo(mppi::TempoParamBase& obj) override { _tempo_arr.push_back(&obj); }
    mppi::TimeUnit& get_time_unit() override { return _time_unit; }
    void            update_tempo_lfos() override {}
    std::string     get_pref_path() const override { return "Vantrel/Test"; }

    std::string name_of(int index) const
    {
        char name_0[256];
        _param_arr[index]->get_name(name_0, sizeof(name_0));
        return name_0;
    }

    // The DSP part's side is not there.
    int                     init() override { return 0; }
    void                    set_default_state() override {}
    void                    restore() override {}
    mppi::HostDspInterface* get_host() const override { return nullptr; }
    void                    set_host(mppi::HostDspInterface&) override {}
    mppi::GuiInterface*     get_gui() const override { return nullptr; }
    void                    set_gui(mppi::GuiInterface&) override {}
    mppi::SettingMgr&       use_settings() override { throw std::logic_error("no settings"); }
    const mppi::SettingMgr& use_settings() const override { throw std::logic_error("no settings"); }
    int                     get_nbr_in_pin() const override { return 0; }
    const mppi::PinProperty& get_input_pin_prop(int) const override { return _pin; }
    int                      get_nbr_out_pin() const override { return 1; }
    const mppi::PinProperty& get_output_pin_prop(int) const override { return _pin; }
    long                     get_min_sample_freq() const override { return 44100; }
    long                     get_max_sample_freq() const override { return 44100; }
    void                     set_sample_freq(float) override {}
    int                      get_nbr_param() const override { return int(_param_arr.size()); }
    mppi::NormalizedParamInterface& get_param_ref(int index) const override
    {
        return *_param_arr[index];
    }
    void        set_program_name(const std::string&) override {}
    std::string get_program_name() const override { return ""; }
    void        send_scalar_msg(int, float) override {}
    void        update_bank(basic::LockFreeBuffer<mppi::BankManager>&) override {}
    double      get_property(const char*) const override { return 0.0; }
    std::string get_string_property(const char*) const override { return ""; }
    void        clear_buffers() override {}
    void        set_tempo(float) override {}

protected:
    void                          do_set_bkg(mppi::BkgInterface&) override {}
    mppi::BkgInterface*           do_get_bkg() const override { return nullptr; }
    basic::SerializableInterface* do_get_serializer() const override { return nullptr; }
    mppi::BankConverterInterface* do_get_converter() const override { return nullptr; }
    void                          do_set_program(const mppi::ProgramSlot&) override {}
    void                          do_get_program(mppi::ProgramSlot&) override {}
    void                          do_get_program_parameters(mppi::ProgramSlot&) override {}
    int do_process_replacing(float**, const float**, long, bool) override { return 0; }
    int do_process_mix(float**, const float**, long, bool) override { return 0; }

private:
    mppi::PinProperty _pin{2};
};

}  // namespace tvx::test
