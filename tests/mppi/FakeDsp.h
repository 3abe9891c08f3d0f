#pragma once

#include "mppi/core/DspInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/param/PinProperty.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test
{

// A parameter that only has a name: "Param <index>".
class NamedParam : public mppi::NormalizedParamInterface
{
public:
    explicit NamedParam(int index) : _index(index) {}
    void get_name(char* txt_0, long max_len) const override
    {
        std::snprintf(txt_0, size_t(max_len), "Param %d", _index);
    }
    void get_unit(char* txt_0, long max_len) const override
    {
        if (max_len > 0) { txt_0[0] = 0; }
    }
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void do_print_val(char* txt_0, long max_len, double) const override
    {
        if (max_len > 0) { txt_0[0] = 0; }
    }
    double do_scan_val(const char*, bool& ok_flag) const override
    {
        ok_flag = false;
        return 0;
    }

private:
    int _index;
};

// DSP part with a given number of named parameters; everything else is unused by the MIDI side.
class FakeDsp : public mppi::DspInterface
{
public:
    explicit FakeDsp(int nbr_param)
    {
        for (int i = 0; i < nbr_param; ++i)
        {
            _param_arr.push_back(std::make_unique<NamedParam>(i));
        }
    }

    int                      init() override { return 0; }
    void                     set_default_state() override {}
    void                     restore() override {}
    mppi::HostDspInterface*  get_host() const override { return nullptr; }
    void                     set_host(mppi::HostDspInterface&) override {}
    mppi::GuiInterface*      get_gui() const override { return nullptr; }
    void                     set_gui(mppi::GuiInterface&) override {}
    mppi::SettingMgr&        use_settings() override { throw std::logic_error("unused"); }
    const mppi::SettingMgr&  use_settings() const override { throw std::logic_error("unused"); }
    int                      get_nbr_in_pin() const override { return 0; }
    const mppi::PinProperty& get_input_pin_prop(int) const override { return _pin; }
    int                      get_nbr_out_pin() const override { return 0; }
    const mppi::PinProperty& get_output_pin_prop(int) const override { return _pin; }
    long                     get_min_sample_freq() const override { return 44100; }
    long                     get_max_sample_freq() const override { return 44100; }
    void                     set_sample_freq(float) override {}
    int                      get_nbr_param() const override { return int(_param_arr.size()); }
    mppi::NormalizedParamInterface& get_param_ref(int index) const override
    {
        return *_param_arr.at(size_t(index));
    }
    void        set_program_name(const std::string&) override {}
    std::string get_program_name() const override { return ""; }
    void        send_scalar_msg(int, float) override {}
    void        update_bank(basic::LockFreeBuffer<mppi::BankManager>&) override {}
    double      get_property(const char*) const override { return 0; }
    std::string get_string_property(const char*) const override { return "Tessaron VX"; }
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
    std::vector<std::unique_ptr<NamedParam>> _param_arr;
    mppi::PinProperty                        _pin;
};

}  // namespace tvx::test
