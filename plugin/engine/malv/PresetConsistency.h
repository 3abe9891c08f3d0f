#pragma once

#include "mppi/core/prog/PresetConsistencyInterface.h"

#include <array>

namespace mppi
{
class ProgramSlot;
}

// Repairs a randomised or mutated program in place: estimates the level through the voice mix,
// the mix matrix and the four bands with their routing, then rescales the VCA, the matrix
// columns and the master volume so that the estimates stay bounded, and moves band cutoffs out
// of ranges where their filter type would be inaudible. Works on the normalised values of the
// program only, at the product's host parameter numbers; parameters it does not handle are
// never touched, and the serial flags and the polyphony mode are only read.
//
// [audio] Called from the Malvarin algorithms on key events: allocates and locks nothing. Every
// check reads the whole state from the program again, so nothing carries over between calls.
class PresetConsistency : public mppi::PresetConsistencyInterface
{
public:
    static constexpr int NBR_PARAM = 1216;  // programs with fewer values are left as they are
    static constexpr int NBR_SRC   = 4;     // mix sources, the matrix rows
    static constexpr int NBR_BANDS = 4;     // band inputs, the matrix columns

    // Host parameter numbers.
    static constexpr int ID_SUB_GAIN      = 277;
    static constexpr int ID_NOISE_GAIN    = 319;
    static constexpr int ID_NOISE_BALANCE = 347;
    static constexpr int ID_SPREAD        = 362;
    static constexpr int ID_BALANCE       = 376;
    static constexpr int ID_VCA           = 390;
    static constexpr int ID_POLY_MODE     = 405;
    static constexpr int ID_MIX_BASE      = 406;  // + 14 (4 row + column)
    static constexpr int ID_MIX_STEP      = 14;
    static constexpr int ID_MASTER_VOL    = 630;
    static constexpr int ID_SERIAL_GLOBAL = 649;  // "Band 12-34"
    static constexpr int ID_SERIAL_12     = 650;
    static constexpr int ID_SERIAL_34     = 651;
    static constexpr int ID_BAND_STEP     = 141;
    static constexpr int ID_FILT_TYPE     = 666;  // + 141 band, as the five below
    static constexpr int ID_FILT_CUTOFF   = 667;
    static constexpr int ID_FILT_FATNESS  = 681;
    static constexpr int ID_DIST_LVL      = 723;
    static constexpr int ID_DIST_DENSITY  = 737;
    static constexpr int ID_BAND_GAIN     = 765;

    PresetConsistency();

    // Return the first argument: kept for derived repairs, nothing calls them.
    double get_max_gain_mul(const mppi::ProgramSlot& prog, int param, double a,
                            double b) const noexcept;
    double get_max_gain_add(const mppi::ProgramSlot& prog, int param, double a,
                            double b) const noexcept;

    // A band's cutoff (Hz) one step out of the range its filter type (0..29) cannot make heard.
    static double step_cutoff(double type_val, double cutoff) noexcept;

protected:
    void do_check_preset(mppi::ProgramSlot& prog) override;

    // The steps of a check. The program must hold NBR_PARAM values.
    void get_data(const mppi::ProgramSlot& prog) noexcept;
    void fix_data() noexcept;
    void update_data(mppi::ProgramSlot& prog) const noexcept;

    void get_pre_vca_data(const mppi::ProgramSlot& prog) noexcept;
    void get_mix_data(const mppi::ProgramSlot& prog) noexcept;
    void get_band_data(const mppi::ProgramSlot& prog) noexcept;
    void get_misc_data(const mppi::ProgramSlot& prog) noexcept;

    void fix_vca_data() noexcept;
    void fix_mix_data() noexcept;
    void fix_band_data() noexcept;
    void fix_band_filter_data() noexcept;

    void update_pre_vca_data(mppi::ProgramSlot& prog) const noexcept;
    void update_mix_data(mppi::ProgramSlot& prog) const noexcept;
    void update_band_data(mppi::ProgramSlot& prog) const noexcept;
    void update_misc_data(mppi::ProgramSlot& prog) const noexcept;

private:
    // One handled parameter: its host number and its working value in natural units.
    struct Value
    {
        int    _id  = -1;
        double _val = 0;
    };

    struct Band
    {
        Value _filt_type;  // 0..29
        Value _cutoff;     // Hz
        Value _fatness;
        Value _dist_lvl;
        Value _dist_density;
        Value _gain;  // linear
    };

    // Voice
    Value _sub_gain;       // linear
    Value _spread;         // 0..1
    Value _balance;        // -1..1
    Value _noise_gain;     // linear
    Value _noise_balance;  // -1..1
    Value _vca;            // linear 0..4

    std::array<std::array<Value, NBR_BANDS>, NBR_SRC> _mix;  // linear gains [row][column]
    std::array<Band, NBR_BANDS>                       _band;

    // Misc
    Value _master_vol;  // linear 0..10
    Value _poly_mode;
    Value _serial_12;
    Value _serial_34;
    Value _serial_global;
    bool  _poly_flag    = false;
    bool  _ser_12_flag  = false;
    bool  _ser_34_flag  = false;
    bool  _ser_glb_flag = false;

    std::array<double, NBR_SRC>   _src_lvl{};      // l0..l3, the mix sources
    std::array<double, NBR_BANDS> _band_in_lvl{};  // c0..c3, the band inputs
};
