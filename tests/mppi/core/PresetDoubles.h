#pragma once

// Recording doubles for the editor's preset classes: host services that keep every program and
// bank they receive, a DSP part whose parameters have chosen kinds and whose current program is
// a plain field, and a message handler that grants or refuses timers.

#include "FakeDsp.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "pengui/win/MessageHandlerInterface.h"
#include "pengui/win/TimerMessage.h"

#include <memory>
#include <string>
#include <vector>

namespace tvx::test
{

inline std::vector<float> values_of(const mppi::ProgramSlot& p)
{
    std::vector<float> v;
    for (int i = 0; i < p.get_nbr_param(); ++i) { v.push_back(p[i]); }
    return v;
}

inline std::vector<unsigned char> extra_of(const mppi::ProgramSlot& p)
{
    return std::vector<unsigned char>(p.use_extra_byte_buf(),
                                      p.use_extra_byte_buf() + p.get_extra_byte_size());
}

class RecHostGui : public mppi::HostGuiInterface
{
public:
    struct ProgCall
    {
        mppi::ProgramSlot prog;
        int               priority;
    };

    void        init() override {}
    double      get_property(const char*) const override { return 0.0; }
    std::string get_string_property(const char*) const override { return ""; }
    bool        is_param_free(int, int) override { return true; }
    bool        reserve_param(int, int) override { return true; }
    void        release_param(int, int) override {}
    bool        set_param(int, float, int) override { return true; }
    void        set_program(const mppi::ProgramSlot& prog, int priority) override
    {
        prog_arr.push_back({prog, priority});
    }
    void update_dsp_bank(const mppi::BankManager& bank) override { bank_arr.push_back(bank); }
    int  resize_window(int, int) override { return 0; }
    std::string    get_plugin_dir() override { return ""; }
    mppi::MidiMgr* use_midi_interface() override { return nullptr; }

    std::vector<ProgCall>          prog_arr;
    std::vector<mppi::BankManager> bank_arr;
};

// A parameter of a chosen range type that may refuse morphing.
class MorphKindParam : public NamedParam
{
public:
    MorphKindParam(int index, int range_type, bool morphable)
        : NamedParam(index), _range_type(range_type), _morphable_flag(morphable)
    {
    }
    int  get_range_type() const override { return _range_type; }
    bool is_morphable() const override { return _morphable_flag; }

private:
    int  _range_type;
    bool _morphable_flag;
};

// Parameter i has kind_arr[i]: 'c' continuous, 'd' discrete, 'n' not morphable.
class ProgDsp : public FakeDsp
{
public:
    explicit ProgDsp(const std::string& kind_arr) : FakeDsp(int(kind_arr.size()))
    {
        for (int i = 0; i < int(kind_arr.size()); ++i)
        {
            const char k = kind_arr[size_t(i)];
            _kind_arr.push_back(std::make_unique<MorphKindParam>(
                i,
                (k == 'd') ? mppi::NormalizedParamInterface::RangeType_STEPPED
                           : mppi::NormalizedParamInterface::RangeType_CONTINUOUS,
                k != 'n'));
        }
        cur.set_nbr_param(int(kind_arr.size()));
        set_program_name("Running");
    }
    mppi::NormalizedParamInterface& get_param_ref(int index) const override
    {
        return *_kind_arr.at(size_t(index));
    }

    void land_program_req() override { ++nbr_land; }

    mppi::ProgramSlot              cur;  // the plug-in's current values
    std::vector<mppi::ProgramSlot> set_arr;
    int                            nbr_land = 0;  // programs put in place whole

protected:
    void do_set_program(const mppi::ProgramSlot& prog) override { set_arr.push_back(prog); }
    void do_get_program(mppi::ProgramSlot& prog) override
    {
        prog = cur;
        prog.set_name(get_program_name());
    }

private:
    std::vector<std::unique_ptr<MorphKindParam>> _kind_arr;
};

// Grants timers unless told otherwise; records what it was asked.
class TimerHandler : public pengui::MessageHandlerInterface
{
public:
    int send_message(pengui::MessageInterface& msg) override
    {
        if (auto* set = dynamic_cast<pengui::SetTimer*>(&msg))
        {
            trace.push_back("set " + std::to_string(set->get_id()));
            period_arr.push_back(set->get_delay());
            return answer;
        }
        if (auto* clear = dynamic_cast<pengui::ClearTimer*>(&msg))
        {
            trace.push_back("clear " + std::to_string(clear->get_id()));
            return 0;
        }
        return -1;
    }

    int                      answer = 0;
    std::vector<std::string> trace;
    std::vector<float>       period_arr;
};

}  // namespace tvx::test
