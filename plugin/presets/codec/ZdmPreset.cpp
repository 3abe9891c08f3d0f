/*
 * Builds a preset sized for the 1216 parameter values of a program.
 */
#include "presets/codec/ZdmPreset.h"

#include "presets/codec/PresetChunk.h"

ZdmPreset::ZdmPreset() : mppi::PresetDesc(PresetChunk::NBR_PARAM) {}
