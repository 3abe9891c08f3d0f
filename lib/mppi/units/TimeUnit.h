#pragma once

#include <atomic>

namespace mppi
{

// Display unit of durations and the current tempo. Tempo-syncable times are stored in beats and
// converted to seconds at the tempo of the moment, so they keep their musical length when the
// tempo changes. A copyable value; the plug-in keeps one shared instance, written by the host's
// tempo and the editor's unit switch and read by the audio thread, so both fields are relaxed
// atomics: a reader sees the old or the new value of either field.
class TimeUnit
{
public:
    enum UnitType
    {
        UnitType_S     = 0,
        UnitType_BEATS = 1,
        UnitType_MS    = 2
    };
    // Unit in which time parameters store their natural value; only beats is in use.
    enum BasicUnitType
    {
        BasicUnitType_S     = 0,
        BasicUnitType_BEATS = 1,
        BasicUnitType_MS    = 2
    };

    static const char* const UNIT_TXT_0[3];  // "s", "beat", "ms"

    TimeUnit() = default;
    TimeUnit(const TimeUnit& other) noexcept : _unit(other.get_unit()), _tempo(other.get_tempo()) {}
    TimeUnit& operator=(const TimeUnit& other) noexcept
    {
        set_unit(other.get_unit());
        set_tempo(other.get_tempo());
        return *this;
    }

    UnitType    get_unit() const noexcept { return _unit.load(std::memory_order_relaxed); }
    void        set_unit(UnitType unit) noexcept { _unit.store(unit, std::memory_order_relaxed); }
    const char* get_unit_txt_0() const noexcept;
    double      get_tempo() const noexcept { return _tempo.load(std::memory_order_relaxed); }
    void        set_tempo(double bpm) noexcept { _tempo.store(bpm, std::memory_order_relaxed); }

    double convert_time_to_beats(double sec) const noexcept { return sec * get_tempo() / 60; }
    double convert_beats_to_time(double beats) const noexcept { return 60 * beats / get_tempo(); }
    double convert_time(double sec) const noexcept;  // seconds in the display unit

    // Writes at most max_nbr_char characters: the buffer holds one more.
    void        print_time(char* txt_0, double sec, int max_nbr_char) const;
    static void print_beat_fraction(char* txt_0, double beats, int max_nbr_char);

    // Returns seconds. A text containing "ms" (any case) is read as milliseconds, else one
    // containing "s" as seconds (so "2 beats" is seconds), else in the display unit.
    double scan_time(const char* txt_0, bool& ok_flag) const;
    double scan_time_ms(const char* txt_0, bool& ok_flag) const;
    double scan_time_s(const char* txt_0, bool& ok_flag) const;
    double scan_time_beats(const char* txt_0, bool& ok_flag) const;

private:
    std::atomic<UnitType> _unit{UnitType_MS};
    std::atomic<double>   _tempo{120.0};  // beats per minute
};

}  // namespace mppi
