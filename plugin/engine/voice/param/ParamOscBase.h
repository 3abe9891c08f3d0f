#pragma once

#include "engine/voice/param/ParamPercentBase.h"
#include "mppi/mod/MidiModParam.h"

// Parameters of one sample oscillator: named "Osc <index + 1> " followed by the class's own
// part.
class ParamOscBase : public virtual mppi::MidiModParam
{
public:
    explicit ParamOscBase(int osc_index) noexcept : _osc_index(osc_index) {}

    void get_name(char* txt_0, long max_len) const override;
    int  get_osc_index() const noexcept { return _osc_index; }

protected:
    virtual void do_get_name(char* txt_0, long max_len) const = 0;

private:
    int _osc_index;  // 0-based
};

// Oscillator fractions in percent, with the mappings of ParamPercentBase.
template <int LO, int HI> class ParamOscPercentBase : public ParamOscBase
{
public:
    using ParamOscBase::ParamOscBase;

    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return PercentMapping<LO, HI>::n_to_d(val); }
    float  normalize_val(double val) const override { return PercentMapping<LO, HI>::d_to_n(val); }

protected:
    double do_scan_val(const char* txt_0, bool& ok_flag) const override
    {
        return PercentMapping<LO, HI>::scan(txt_0, ok_flag);
    }
};

extern template class ParamOscPercentBase<0, 1>;
extern template class ParamOscPercentBase<-1, 1>;
extern template class ParamOscPercentBase<0, 2>;
