#pragma once

#include "mppi/core/prog/PresetDescMalv.h"
#include "mppi/core/prog/PresetDescMidiMod.h"

#include <vector>

namespace mppi
{

// Decoded description of one preset. Every index must lie below get_nbr_param() (not tested);
// the counts of MIDI modulations and LFOs say how many leading entries are used.
class PresetDesc
{
public:
    static constexpr long AUTH_NAME_SIZE = 1024;  // bytes, terminator included

    explicit PresetDesc(int nbr_param);
    virtual ~PresetDesc() = default;

    int   get_nbr_param() const noexcept { return _nbr_param; }
    void  set_param(int index, float val) noexcept { _param_arr[index] = val; }
    float get_param(int index) const noexcept { return _param_arr[index]; }

    void                  set_malv_desc(const PresetDescMalv& desc) { _malv = desc; }
    PresetDescMalv&       get_malv_desc() noexcept { return _malv; }
    const PresetDescMalv& get_malv_desc() const noexcept { return _malv; }

    void set_nbr_midi_mod(int nbr) noexcept { _nbr_midi_mod = nbr; }
    int  get_nbr_midi_mod() const noexcept { return _nbr_midi_mod; }
    void set_midi_mod(int index, const PresetDescMidiMod& mod) { _midi_mod_arr[index] = mod; }
    PresetDescMidiMod&       get_midi_mod(int index) noexcept { return _midi_mod_arr[index]; }
    const PresetDescMidiMod& get_midi_mod(int index) const noexcept { return _midi_mod_arr[index]; }

    void   set_nbr_lfo(long nbr) noexcept { _nbr_lfo = int(nbr); }
    long   get_nbr_lfo() const noexcept { return _nbr_lfo; }
    void   set_lfo_phase(int index, double phase) noexcept { _lfo_phase_arr[index] = phase; }
    double get_lfo_phase(int index) const noexcept { return _lfo_phase_arr[index]; }

    void set_auth_name(const char* name_0);  // cut to 1023 characters
    // Copies at most max_len bytes and always ends the buffer's last byte with a zero.
    void get_auth_name(char* txt_0, long max_len) const;
    long get_auth_name_len() const;

    void set_polyphony(int nbr) noexcept { _polyphony = nbr; }
    int  get_polyphony() const noexcept { return _polyphony; }

private:
    std::vector<float>             _param_arr;
    PresetDescMalv                 _malv;
    std::vector<PresetDescMidiMod> _midi_mod_arr;
    int                            _nbr_midi_mod = 0;
    std::vector<double>            _lfo_phase_arr;
    int                            _nbr_lfo                     = 0;
    int                            _polyphony                   = 0;
    char                           _auth_name_0[AUTH_NAME_SIZE] = {};
    int                            _nbr_param                   = 0;
};

}  // namespace mppi
