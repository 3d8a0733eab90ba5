// preset_file.h - the ten preset slots in "Glintra.ini".
//
// The file holds one "[Light]" group with the keys "Default" and "Preset1".."Preset9",
// each a comma-separated list of the eight setting values of one slot. Reading fills a
// PresetTable (slot 0 from "Default"); writing stores all ten slots and keeps everything
// else in the file.
#pragma once

#include <string>

#include "settings/light_settings.h"

namespace glintra {

// Reads slot `slot` (0..9; 0 is "Default") of the preset file at `path` into `out`.
// The file is opened read-only and never written. On failure returns false and puts a
// one-line reason into `error`; `out` is then left unchanged.
bool ReadPresetSlot(const std::string& path, int slot, LightSettings& out, std::string& error);

}  // namespace glintra
