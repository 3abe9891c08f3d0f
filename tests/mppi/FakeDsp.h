/*
 * Gives the tests a DSP part that runs without audio processing. The constructor fills an array of
 * named parameters, programs are copied into and out of that array, and a bank is taken from the
 * lock-free buffer when update_bank() is called. The host, GUI and background links are plain
 * pointers that the setters store and the getters return. Public fields let a test see the bank
 * taken and choose the answer to the hide-parameters query.
 */
#pragma once

#include "basic/LockFreeBuffer.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/param/PinProperty.h"

#include <algorithm>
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
        // Cuts the name to the buffer and still ends it with a null: "Param 12" with max_len 6
        // gives "Param".
        std::snprintf(txt_0, size_t(max_len), "Param %d", _index);
    }
    void get_unit(char* txt_0, long max_len) const override
    {
        // Even an empty text needs one byte for its terminator, so a buffer of length 0 is left
        // untouched.
        if (max_len > 0) { txt_0[0] = 0; }
    }
    // Natural and normalized values are the same here, so a test can compare them without a scale.
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void do_print_val(char* txt_0, long max_len, double) const override
    {
        if (max_len > 0) { txt_0[0] = 0; }
    }
    double do_scan_val(const char*, bool& ok_flag) const override
    {
        // No text is accepted; the flag tells the caller to ignore the returned 0.
        ok_flag = false;
        return 0;
    }

private:
    int _index;
};

// DSP part with a given number of named parameters. It keeps its links, applies and reads
// programs and takes the banks handed to it; the rest does nothing.
class FakeDsp : public virtual mppi::DspInterface
{
public:
    explicit FakeDsp(int nbr_param)
    {
        for (int i = 0; i < nbr_param; ++i)
        {
            // Held by pointer, so the references given out by get_param_ref() refer to objects
            // that do not move with the vector.
            _param_arr.push_back(std::make_unique<NamedParam>(i));
        }
    }

    int                      init() override { return 0; }
    void                     set_default_state() override {}
    void                     restore() override {}
    mppi::HostDspInterface*  get_host() const override { return _host_ptr; }
    // Stores the address without taking ownership, so the host must outlive its use through
    // get_host(), which returns null until this call. The GUI and background links work the same
    // way.
    void                     set_host(mppi::HostDspInterface& host) override { _host_ptr = &host; }
    mppi::GuiInterface*      get_gui() const override { return _gui_ptr; }
    void                     set_gui(mppi::GuiInterface& gui) override { _gui_ptr = &gui; }
    // A reference has no null value to return, so a call that reaches the settings ends in an
    // exception.
    mppi::SettingMgr&        use_settings() override { throw std::logic_error("unused"); }
    const mppi::SettingMgr&  use_settings() const override { throw std::logic_error("unused"); }
    int                      get_nbr_in_pin() const override { return 0; }
    // With a pin count of 0 no index is valid; the shared default pin only satisfies the return
    // type.
    const mppi::PinProperty& get_input_pin_prop(int) const override { return _pin; }
    int                      get_nbr_out_pin() const override { return 0; }
    const mppi::PinProperty& get_output_pin_prop(int) const override { return _pin; }
    long                     get_min_sample_freq() const override { return 44100; }
    long                     get_max_sample_freq() const override { return 44100; }
    void                     set_sample_freq(float) override {}
    int                      get_nbr_param() const override { return int(_param_arr.size()); }
    mppi::NormalizedParamInterface& get_param_ref(int index) const override
    {
        // at() throws std::out_of_range for a bad index; a negative one turns into a huge size_t
        // and is caught too.
        return *_param_arr.at(size_t(index));
    }
    void        set_program_name(const std::string& name) override { _program_name = name; }
    std::string get_program_name() const override { return _program_name; }
    void        send_scalar_msg(int, float) override {}
    // [audio] Takes a pending bank; the bank's reserved storage keeps this free of allocation.
    void update_bank(basic::LockFreeBuffer<mppi::BankManager>& bank_buf) override
    {
        // The counter moves only when read() reports a bank, so calls with nothing pending do not
        // count.
        if (bank_buf.read(_bank)) { ++_nbr_bank_taken; }
    }
    double get_property(const char* name_0) const override
    {
        // Builds a string to compare the text and not the pointers; name_0 must not be null. Any
        // other property reads as 0.0.
        return (std::string(name_0) == mppi::prop::HIDE_PARAMETERS) ? _hide_param_val : 0.0;
    }
    std::string get_string_property(const char*) const override { return "Tessaron VX"; }
    void        clear_buffers() override {}
    void        set_tempo(float) override {}

    mppi::BankManager _bank;
    int               _nbr_bank_taken = 0;
    double            _hide_param_val = 0.0;

protected:
    void                          do_set_bkg(mppi::BkgInterface& bkg) override { _bkg_ptr = &bkg; }
    mppi::BkgInterface*           do_get_bkg() const override { return _bkg_ptr; }
    basic::SerializableInterface* do_get_serializer() const override { return nullptr; }
    mppi::BankConverterInterface* do_get_converter() const override { return nullptr; }
    // Every parameter the program holds takes its value.
    void do_set_program(const mppi::ProgramSlot& prog) override
    {
        // The shorter side sets the limit: a program of 3 values on 5 parameters changes 0 to 2
        // and leaves 3 and 4 alone. The program's name is not taken over. The loop goes to
        // _param_arr directly, so a subclass that serves other parameters through get_param_ref()
        // has to override this as well.
        const int nbr = std::min(prog.get_nbr_param(), get_nbr_param());
        for (int i = 0; i < nbr; ++i) { _param_arr[size_t(i)]->set_val(prog[i]); }
    }
    void do_get_program(mppi::ProgramSlot& prog) override
    {
        prog.set_name(_program_name);
        do_get_program_parameters(prog);
    }
    void do_get_program_parameters(mppi::ProgramSlot& prog) override
    {
        // Sets the slot's size before the loop writes by index, so the program ends up with
        // exactly as many values as there are parameters.
        prog.set_nbr_param(get_nbr_param());
        for (int i = 0; i < get_nbr_param(); ++i) { prog[i] = _param_arr[size_t(i)]->get_val(); }
    }
    // Leaves the output buffers as they were; a test must not expect silence or sound in them.
    int do_process_replacing(float**, const float**, long, bool) override { return 0; }
    int do_process_mix(float**, const float**, long, bool) override { return 0; }

private:
    std::vector<std::unique_ptr<NamedParam>> _param_arr;
    mppi::PinProperty                        _pin;
    std::string                              _program_name;
    mppi::HostDspInterface*                  _host_ptr = nullptr;
    mppi::GuiInterface*                      _gui_ptr  = nullptr;
    mppi::BkgInterface*                      _bkg_ptr  = nullptr;
};

}  // namespace tvx::test
