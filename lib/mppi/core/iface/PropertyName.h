#pragma once

// Names under which the plug-in's parts and the host ask each other for capabilities
// (get_property, get_string_property). Compared exactly, case included; a name the asked object
// does not answer gives 0.0 or an empty text, never an error.

namespace mppi::prop
{

// Asked of the DSP part.
inline constexpr char HIDE_PARAMETERS[] = "hide_parameters";  // number
inline constexpr char CAN_MONO[]        = "can_mono";         // number
inline constexpr char CAN_SCALED_VAL[]  = "can_scaled_val";   // number
inline constexpr char PLUGIN_VERSION[]  = "plugin_version";   // number
inline constexpr char PLUGIN_NAME[]     = "plugin_name";      // text
inline constexpr char MANUFACTURER[]    = "manufacturer";     // text
inline constexpr char PLUGIN_CATEGORY[] = "plugin_category";  // text
// Why init failed, for the host to show with the code; empty when the part gave no reason.
inline constexpr char INIT_FAILURE[] = "init_failure";  // text
// 1 when the part answers MISSING_SAMPLES; otherwise nobody knows whether its samples loaded.
inline constexpr char TELLS_MISSING_SAMPLES[] = "tells_missing_samples";  // number
// The samples the oscillators had to play without while audio was rendered, one line each:
// the oscillator (from 1), a tab, the file's path; no control character in the path. [main]
inline constexpr char MISSING_SAMPLES[] = "missing_samples";  // text
// 2 while a sample load the part asked for, or will ask for at its next block, has not ended; 1
// when none is pending; 0 (not answered): the part cannot say. [main]
inline constexpr char   SAMPLE_LOADS[]       = "sample_loads";  // number
inline constexpr double SAMPLE_LOADS_PENDING = 2.0;
inline constexpr double SAMPLE_LOADS_DONE    = 1.0;

// Asked of the DSP part's host services.
inline constexpr char CAN_TEMPO[]          = "can_tempo";           // number
inline constexpr char PARAM_QUANTIZATION[] = "param_quantization";  // number

// Asked of the editor's host services.
inline constexpr char CAN_RESIZE_WINDOW[]  = "can_resize_window";   // number
inline constexpr char INTERFACE_STANDARD[] = "interface_standard";  // text
inline constexpr char INTERFACE_INFO[]     = "interface_info";      // text

}  // namespace mppi::prop
