#pragma once

#include "rtas/RtasTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

// One host control. Its value is the library's integer control value; the host writes it, the
// process reads it, possibly from the audio thread. [any]
class CPluginControl
{
public:
    // names: the same name at decreasing lengths, separated by line feeds.
    CPluginControl(OSType id, const char* names_ptr, bool automatable_flag);
    virtual ~CPluginControl()                        = default;
    CPluginControl(const CPluginControl&)            = delete;
    CPluginControl& operator=(const CPluginControl&) = delete;

    OSType             GetID() const noexcept { return _id; }
    const std::string& GetNames() const noexcept { return _names; }
    std::string        GetName() const;  // the first, longest name
    bool               IsAutomatable() const noexcept { return _automatable_flag; }

    int32_t GetValue() const noexcept { return _value.load(std::memory_order_relaxed); }
    // Clamped to the control's range.
    void    SetValue(int32_t value) noexcept;
    int32_t GetDefaultValue() const noexcept { return _default_value; }

    virtual int32_t GetMinValue() const noexcept = 0;
    virtual int32_t GetMaxValue() const noexcept = 0;

protected:
    void init_value(int32_t value) noexcept;

private:
    OSType               _id;
    std::string          _names;
    bool                 _automatable_flag;
    int32_t              _default_value = 0;
    std::atomic<int32_t> _value{0};
};

// A control with a small integer range.
class CPluginControl_Discrete : public CPluginControl
{
public:
    CPluginControl_Discrete(OSType id, const char* names_ptr, int32_t min_val, int32_t max_val,
                            int32_t default_val, bool automatable_flag);

    int32_t GetDiscrete() const noexcept { return GetValue(); }
    int32_t GetMinValue() const noexcept override { return _min; }
    int32_t GetMaxValue() const noexcept override { return _max; }

private:
    int32_t _min;
    int32_t _max;
};

class CPluginControl_OnOff : public CPluginControl_Discrete
{
public:
    CPluginControl_OnOff(OSType id, const char* names_ptr, bool default_on_flag,
                         bool automatable_flag, const char* off_txt_ptr = "off",
                         const char* on_txt_ptr = "on");

    const std::string& GetValueText(bool on_flag) const noexcept
    {
        return on_flag ? _on_txt : _off_txt;
    }

private:
    std::string _off_txt;
    std::string _on_txt;
};

// A control over a range of real values, spread on the whole 32-bit control range so that a
// value survives the round trip within a few parts in 2^32 of the range.
class CPluginControl_Continuous : public CPluginControl
{
public:
    CPluginControl_Continuous(OSType id, const char* names_ptr, bool automatable_flag);

    virtual int32_t ConvertContinuousToControl(double continuous) const noexcept = 0;
    virtual double  ConvertControlToContinuous(int32_t control) const noexcept   = 0;

    double  GetContinuous() const noexcept { return ConvertControlToContinuous(GetValue()); }
    int32_t GetMinValue() const noexcept override { return INT32_MIN; }
    int32_t GetMaxValue() const noexcept override { return INT32_MAX; }
};

// Unit prefixes a control may show its value with.
struct SPrefixEntry
{
    double      multiplier;
    const char* prefix;
};
extern const SPrefixEntry kStandardPrefixDict[];  // from 1e-12 to 1e18
extern const int          kStandardPrefixDictSize;

class CPluginControl_Linear : public CPluginControl_Continuous
{
public:
    // prefix_begin_ptr .. prefix_end_ptr: the prefixes offered, end included.
    CPluginControl_Linear(OSType id, const char* names_ptr, double min_val, double max_val,
                          double step, double default_val, bool automatable_flag,
                          const SPrefixEntry* prefix_begin_ptr = nullptr,
                          const SPrefixEntry* prefix_end_ptr   = nullptr);

    // Values outside the range (NaN included) are clamped to it; NaN gives the minimum.
    int32_t ConvertContinuousToControl(double continuous) const noexcept override;
    double  ConvertControlToContinuous(int32_t control) const noexcept override;

    double              GetMin() const noexcept { return _min; }
    double              GetMax() const noexcept { return _max; }
    double              GetStep() const noexcept { return _step; }
    const SPrefixEntry* GetPrefixBegin() const noexcept { return _prefix_begin_ptr; }
    const SPrefixEntry* GetPrefixEnd() const noexcept { return _prefix_end_ptr; }

private:
    double              _min;
    double              _max;
    double              _step;
    const SPrefixEntry* _prefix_begin_ptr;
    const SPrefixEntry* _prefix_end_ptr;
};
