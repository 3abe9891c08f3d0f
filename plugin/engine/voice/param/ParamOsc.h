/*
 * Gives each oscillator parameter its mapping between the normalized 0..1 value and the natural
 * one, along with its name, unit and text. Classes based on ParamOscBase carry an oscillator index
 * and supply the tail of a prefixed name, while those based directly on mppi::MidiModParam,
 * ParamPercentBase or ParamGainMixin name themselves in full. denormalize_val() and
 * normalize_val() must stay inverses, and do_scan_val() returns a natural value that still has to
 * be normalized. The transposition mappings are static functions, so two unrelated class branches
 * share them without a common base.
 */
#pragma once

#include "engine/voice/param/ParamGainMixin.h"
#include "engine/voice/param/ParamOscBase.h"
#include "engine/voice/param/ParamPercentBase.h"

// The oscillator section's parameters: the sample oscillators (named "Osc <n> ..."), the sub
// oscillator and the oscillator mix.

// Coarse transposition, -36..36 semitones, and fine transposition, -1..1 semitone typed in cents;
// shared by the sample and the sub oscillators.
struct TranspCoarseFnc
{
    // Linear with no shift at the centre: 0.5 gives 0, 0.25 gives -18 and 1 gives 36.
    static double n_to_d(float val) noexcept { return 72.f * val - 36.f; }
    // Does not clamp: 48 semitones would give 84 / 72, above 1. Typed values are limited earlier,
    // in scan().
    static float  d_to_n(double val) noexcept { return (float(val) + 36.f) / 72.f; }
    static void   print(char* txt_0, long max_len, double val);
    // Returns semitones. ok_flag is written on success alone, so it must be false on entry.
    static double scan(const char* txt_0, bool& ok_flag);
    static void   get_unit(char* txt_0, long max_len);
};

// Fine counterpart of TranspCoarseFnc. Values are semitones, while the text the user sees and
// types is in cents.
struct TranspFineFnc
{
    // Computes cents first, then semitones: 0.75 gives 50 cents, which is 0.5.
    static double n_to_d(float val) noexcept { return double(200.f * val - 100.f) / 100; }
    // Goes back through cents: 0.5 semitone gives (50 + 100) / 200 = 0.75.
    static float  d_to_n(double val) noexcept { return float((100 * val + 100) / 200); }
    static void   print(char* txt_0, long max_len, double val);
    // Reads cents but returns semitones, -1..1, so the result fits d_to_n() directly.
    static double scan(const char* txt_0, bool& ok_flag);
    static void   get_unit(char* txt_0, long max_len);
};

// "Master" or "Slave" + " Transp Coarse".
class ParamOscTranspCoarse : public ParamOscBase
{
public:
    // osc_index is 0-based. name_0 is copied and goes between the oscillator prefix and " Transp
    // Coarse".
    ParamOscTranspCoarse(int osc_index, const char* name_0) noexcept;

    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return TranspCoarseFnc::n_to_d(val); }
    float  normalize_val(double val) const override { return TranspCoarseFnc::d_to_n(val); }

protected:
    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    // Holds the name's middle part including its terminator, so longer text is cut.
    char _name_0[32];
};

// Same layout as ParamOscTranspCoarse, with the cent-based helper and the " Transp Fine" suffix.
class ParamOscTranspFine : public ParamOscBase
{
public:
    ParamOscTranspFine(int osc_index, const char* name_0) noexcept;

    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return TranspFineFnc::n_to_d(val); }
    float  normalize_val(double val) const override { return TranspFineFnc::d_to_n(val); }

protected:
    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    char _name_0[32];
};

// The sub oscillator's coarse shift. It derives from mppi::MidiModParam directly, as it has no
// oscillator index, and takes its behaviour from TranspCoarseFnc.
class ParamOscSubTranspCoarse : public virtual mppi::MidiModParam
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return TranspCoarseFnc::n_to_d(val); }
    float  normalize_val(double val) const override { return TranspCoarseFnc::d_to_n(val); }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// The sub oscillator's fine shift, kept in semitones and typed in cents through TranspFineFnc.
class ParamOscSubTranspFine : public virtual mppi::MidiModParam
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return TranspFineFnc::n_to_d(val); }
    float  normalize_val(double val) const override { return TranspFineFnc::d_to_n(val); }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// Sync position 0..1 in the sample.
class ParamOscSyncPos : public ParamOscPercentBase<0, 1>
{
public:
    using ParamOscPercentBase::ParamOscPercentBase;

protected:
    // Supplies the name's tail; get_name() stays with ParamOscBase, which writes the prefix first.
    void do_get_name(char* txt_0, long max_len) const override;
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Speed of the sync position, -4..4, finer near 0: sign(s) 4 (256^|s| - 1) / 255, s = 2n - 1.
class ParamOscSyncPosSpeed : public ParamOscBase
{
public:
    using ParamOscBase::ParamOscBase;

    void   get_unit(char* txt_0, long max_len) const override;
    // Curved, so this class cannot use ParamOscPercentBase, whose mappings are linear. It
    // therefore brings its own unit and scan as well.
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};

// Bipolar link amount, -100 to 100 percent, with no link at the normalized centre 0.5.
class ParamOscLinkP2Pr : public ParamOscPercentBase<-1, 1>
{
public:
    using ParamOscPercentBase::ParamOscPercentBase;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Link amount from 0 to 200 percent; the normalized centre 0.5 gives 1, which is 100 percent.
class ParamOscLinkP2Spsl : public ParamOscPercentBase<0, 2>
{
public:
    using ParamOscPercentBase::ParamOscPercentBase;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Amount from 0 to 100 percent, where the normalized and natural values are equal.
class ParamOscAutoGain : public ParamOscPercentBase<0, 1>
{
public:
    using ParamOscPercentBase::ParamOscPercentBase;

protected:
    void do_get_name(char* txt_0, long max_len) const override;
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Two-position switches of an oscillator, shown and typed by name.
class ParamOscSwitchBase : public ParamOscBase
{
public:
    void   get_unit(char* txt_0, long max_len) const override;
    // Tells the host side that the values come in steps instead of a continuous range.
    int    get_range_type() const override { return RangeType_STEPPED; }
    double denormalize_val(float val) const override;
    float  normalize_val(double val) const override;

protected:
    // Protected, so a switch exists through a derived class that names it. Both pointers are
    // stored as given and must outlive the object.
    ParamOscSwitchBase(int osc_index, const char* name_0, const char* const* state_arr) noexcept
        : ParamOscBase(osc_index), _name_0(name_0), _state_arr(state_arr)
    {
    }

    void   do_get_name(char* txt_0, long max_len) const override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    // Not owned; the derived classes pass string literals. It is the tail after the oscillator
    // prefix.
    const char*        _name_0;
    const char* const* _state_arr;  // two names
};

// Chooses between the states "Fade" and "Step"; all behaviour is in ParamOscSwitchBase.
class ParamOscSyncStyle : public ParamOscSwitchBase
{
public:
    explicit ParamOscSyncStyle(int osc_index) noexcept;
};

// Chooses between the states "Normal" and "Sync".
class ParamOscPbkMode : public ParamOscSwitchBase
{
public:
    explicit ParamOscPbkMode(int osc_index) noexcept;
};

// Chooses between the states "Off" and "On".
class ParamOscLoop : public ParamOscSwitchBase
{
public:
    explicit ParamOscLoop(int osc_index) noexcept;
};

// One value for the whole mix, 0..1, hence based on ParamPercentBase and not on its per-oscillator
// counterpart.
class ParamOscSpread : public ParamPercentBase<0, 1>
{
public:
    void get_name(char* txt_0, long max_len) const override;

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Bipolar balance: normalized 0.5 gives 0, and the ends give -1 and 1.
class ParamOscBal : public ParamPercentBase<-1, 1>
{
public:
    void get_name(char* txt_0, long max_len) const override;

protected:
    void do_print_val(char* txt_0, long max_len, double val) const override;
};

// Adds a name to the gain behaviour selected by the mixin's two template arguments.
class ParamOscSubGain : public ParamGainMixin<4, 8>
{
public:
    void get_name(char* txt_0, long max_len) const override;
};

// A 0..1 fraction shown in percent. It implements the mapping, unit and scan itself instead of
// using ParamPercentBase<0, 1>.
class ParamOscSubBrightness : public virtual mppi::MidiModParam
{
public:
    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    // Straight mapping without a clamp; the limits are applied when text is scanned.
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;
};
