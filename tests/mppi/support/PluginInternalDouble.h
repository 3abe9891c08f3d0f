/*
 * Gives tests a parameter type and a DSP part that works without a real plug-in behind it.
 * Parameters enter the registry through add_kind_param or register_param, and get_nbr_param
 * follows the registry, so a program written through do_set_program reaches the registered
 * parameters and no others. Linking stores plain pointers to the host and the editor. Most other
 * overrides give fixed answers or do nothing, while a request for settings throws.
 */
#pragma once

#include "basic/SharedPtr.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/param/PinProperty.h"
#include "mppi/units/TempoParamBase.h"
#include "mppi/units/TimeUnit.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tvx::test
{

// A plain parameter of a chosen kind: continuous or stepped, morphable or not. Its natural value
// is its normalised value.
class KindParam : public mppi::NormalizedParamInterface
{
public:
    KindParam(int range_type, bool morphable_flag)
        : _range_type(range_type), _morphable_flag(morphable_flag)
    {
    }

    void   get_name(char* txt_0, long max_len) const override { copy(txt_0, max_len, "Kind"); }
    void   get_unit(char* txt_0, long max_len) const override { copy(txt_0, max_len, ""); }
    int    get_range_type() const override { return _range_type; }
    bool   is_morphable() const override { return _morphable_flag; }
    // Widening to double is exact, but normalize_val rounds to float, so a natural value such as
    // 0.1 comes back as the nearest float.
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void do_print_val(char* txt_0, long max_len, double) const override
    {
        copy(txt_0, max_len, "");
    }
    // Leaves the bool reference untouched, so the caller's own initial value stands after the
    // call.
    double do_scan_val(const char*, bool&) const override { return 0.0; }

private:
    // Truncating copy in which max_len counts the terminator: "Kind" with max_len 3 gives "Ki" and
    // a zero at index 2.
    static void copy(char* txt_0, long max_len, const char* src_0)
    {
        // Without this exit a max_len of 0 would turn into a huge size_t below, and the terminator
        // would land at index -1.
        if (max_len < 1) { return; }
        // std::string::copy writes no terminator, hence the next step.
        std::string(src_0).copy(txt_0, size_t(max_len - 1));
        txt_0[std::min(long(std::string(src_0).size()), max_len - 1)] = '\0';
    }

    int  _range_type;
    bool _morphable_flag;
};

// The real parameter registry with only as much of a DSP part around it as tests need: its host
// parameters are the registered ones, it applies programs to them and it answers "plugin_name".
class PluginInternalDouble : public virtual mppi::PluginInternal
{
public:
    // Public so that a test can change what get_string_property answers.
    std::string _plugin_name = "Tessaron VX";

    // Registers a KindParam with its default value; returns its index.
    int add_kind_param(int range_type, bool morphable_flag, float val)
    {
        auto* param_ptr = new KindParam(range_type, morphable_flag);
        // Set before registration, so the registry receives a parameter that already holds its
        // value.
        param_ptr->init(val, 0);
        register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(param_ptr));
        // The id just handed out is one below the next free one: the first registration in an
        // empty registry returns 0.
        return get_next_param_id() - 1;
    }

    std::string name_of(int index) const
    {
        char name_0[256];
        get_param_ref(index).get_name(name_0, sizeof(name_0));
        return name_0;
    }

    int                     init() override { return 0; }
    void                    set_default_state() override {}
    void                    restore() override {}
    mppi::HostDspInterface* get_host() const override { return _host_ptr; }
    // Keeps the address only, so the host must outlive its use through get_host, which is null
    // until this call.
    void                    set_host(mppi::HostDspInterface& host) override { _host_ptr = &host; }
    mppi::GuiInterface*     get_gui() const override { return _gui_ptr; }
    void                    set_gui(mppi::GuiInterface& gui) override { _gui_ptr = &gui; }
    // Throws rather than returning a dummy, so a test that strays into the settings fails at once.
    mppi::SettingMgr&       use_settings() override { throw std::logic_error("no settings"); }
    const mppi::SettingMgr& use_settings() const override { throw std::logic_error("no settings"); }
    int                     get_nbr_in_pin() const override { return 0; }
    const mppi::PinProperty& get_input_pin_prop(int) const override { return _pin; }
    int                      get_nbr_out_pin() const override { return 1; }
    // The same property object answers for any pin index, input or output.
    const mppi::PinProperty& get_output_pin_prop(int) const override { return _pin; }
    long                     get_min_sample_freq() const override { return 44100; }
    long                     get_max_sample_freq() const override { return 44100; }
    void                     set_sample_freq(float) override {}
    // TestHost reads this once, in its constructor, to size its priority list, so register the
    // parameters before building the host.
    int                      get_nbr_param() const override { return get_next_param_id(); }
    void        set_program_name(const std::string& name) override { _program_name = name; }
    std::string get_program_name() const override { return _program_name; }
    void        send_scalar_msg(int, float) override {}
    void        update_bank(basic::LockFreeBuffer<mppi::BankManager>&) override {}
    double      get_property(const char*) const override { return 0.0; }
    // Compares the text, not the pointers. Any other name gives an empty string, and a null name
    // is not allowed.
    std::string get_string_property(const char* name_0) const override
    {
        return (std::string(name_0) == mppi::prop::PLUGIN_NAME) ? _plugin_name : "";
    }
    void clear_buffers() override {}
    void set_tempo(float) override {}

protected:
    void                          do_set_bkg(mppi::BkgInterface&) override {}
    mppi::BkgInterface*           do_get_bkg() const override { return nullptr; }
    basic::SerializableInterface* do_get_serializer() const override { return nullptr; }
    mppi::BankConverterInterface* do_get_converter() const override { return nullptr; }
    // Every parameter the program holds takes its value.
    void do_set_program(const mppi::ProgramSlot& prog) override
    {
        // The shorter side sets the limit: 24 values on 10 parameters write 0 to 9, while 5 values
        // leave parameters 5 to 9 as they were. The program's name is not taken here; it arrives
        // through set_program_name.
        const int nbr = std::min(prog.get_nbr_param(), get_nbr_param());
        for (int i = 0; i < nbr; ++i) { get_param_ref(i).set_val(prog[i]); }
    }
    void do_get_program(mppi::ProgramSlot& prog) override
    {
        prog.set_name(_program_name);
        do_get_program_parameters(prog);
    }
    int do_process_replacing(float**, const float**, long, bool) override { return 0; }
    int do_process_mix(float**, const float**, long, bool) override { return 0; }

private:
    mppi::PinProperty       _pin{2};
    std::string             _program_name;
    // Neither pointer is owned, and both stay null until the linking calls.
    mppi::HostDspInterface* _host_ptr = nullptr;
    mppi::GuiInterface*     _gui_ptr  = nullptr;
};

}  // namespace tvx::test
