#include "presets/ZdmPreset.h"

#include "presets/PresetChunk.h"

ZdmPreset::ZdmPreset() : mppi::PresetDesc(PresetChunk::NBR_PARAM) {}
