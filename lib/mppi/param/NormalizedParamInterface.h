#pragma once

#include "mppi/core/iface/NotifierInterface.h"

#include <atomic>

namespace mppi
{

// An automatable value seen two ways: the natural value in the parameter's own unit (double) and
// the normalised value in [0, 1] (float) that hosts automate, programs store and the morpher
// interpolates. Concrete classes give the mapping between the two, the name, the unit and the text
// conversion; every change notifies the one listener after the set hook.
//
// The value fields are written by the host, GUI and audio threads without a lock: they are
// relaxed atomics, so a reader sees either the old or the new value of each field, never a torn
// one. Who may write when is decided by the write priorities, not here.
//
// Texts: the size argument is the buffer capacity including the terminating zero; longer texts
// are cut and always terminated.
class NormalizedParamInterface : public NotifierInterface
{
public:
    enum RangeType
    {
        RangeType_CONTINUOUS = 0,
        RangeType_STEPPED    = 1
    };

    NormalizedParamInterface()                                           = default;
    NormalizedParamInterface(const NormalizedParamInterface&)            = delete;
    NormalizedParamInterface& operator=(const NormalizedParamInterface&) = delete;
    ~NormalizedParamInterface() override                                 = default;

    // Stores the default; the object must be fully constructed (the mapping is virtual). Does not
    // call the set hook nor notify. Called once by the creator, before registration.
    virtual void init(double val_nat, int category);

    virtual void get_name(char* txt_0, long max_len) const = 0;
    virtual void get_unit(char* txt_0, long max_len) const = 0;
    virtual int  get_range_type() const { return RangeType_CONTINUOUS; }
    virtual bool is_morphable() const { return true; }

    void   set_val(float val);       // [any] no clamp: callers pass [0, 1]
    void   set_val_nat(double val);  // [any] no clamp: callers stay in the natural range
    float  get_val() const noexcept { return _val.load(std::memory_order_relaxed); }
    double get_val_nat() const noexcept { return _val_nat.load(std::memory_order_relaxed); }
    float  get_default_val() const noexcept { return _default_val; }
    int    get_category() const noexcept { return _category; }

    // voice -1: the value without per-voice modulation
    double get_mod_val(int voice) const { return do_get_mod_val(voice); }
    float  get_mod(int voice) const { return do_get_mod(voice); }

    void print_val(char* txt_0, long max_len) const;
    // Any natural value, as the panels print a value the control is moving to.
    void print_val(char* txt_0, long max_len, double val) const
    {
        do_print_val(txt_0, max_len, val);
    }
    double scan_val(const char* txt_0, bool& ok_flag) const { return do_scan_val(txt_0, ok_flag); }
    // A natural value other than the current one, as the parameter prints it.
    void print_val_nat(char* txt_0, long max_len, double val_nat) const
    {
        do_print_val(txt_0, max_len, val_nat);
    }

    virtual double denormalize_val(float val) const = 0;
    virtual float  normalize_val(double val) const  = 0;

protected:
    virtual void   do_set_val() {}
    virtual double do_get_mod_val(int voice) const;
    virtual float  do_get_mod(int voice) const;

    virtual void do_print_val(char* txt_0, long max_len, double val) const = 0;
    // The caller clears ok_flag first; a reader sets it only when it could read the text.
    virtual double do_scan_val(const char* txt_0, bool& ok_flag) const = 0;

    // For the classes that keep their own modulation and values (MIDI modulation).
    void  set_mod_offset(float mod) noexcept { _mod_offset.store(mod, std::memory_order_relaxed); }
    float get_mod_offset() const noexcept { return _mod_offset.load(std::memory_order_relaxed); }
    // init's steps without the virtual dispatch: derived inits run them first.
    void init_base(double val_nat, int category);
    // Both values without the set hook or a notification: for hooks that correct the value.
    void store_val_nat(double val)
    {
        _val_nat.store(val, std::memory_order_relaxed);
        _val.store(normalize_val(val), std::memory_order_relaxed);
    }

private:
    std::atomic<double> _val_nat{0.0};
    std::atomic<float>  _val{0.f};
    int                 _category = -1;
    std::atomic<float>  _mod_offset{0.f};
    float               _default_val = 0.f;
};

}  // namespace mppi
