// preset_file.h - the ten preset slots in "Glintra.ini".
//
// The file holds one "[Light]" group with the keys "Default" (slot 0) and "Preset1" to
// "Preset9", each the eight setting values of one slot as a comma list (FormatSlot).
// ReadPresetFile fills a PresetTable from it at start-up; WritePresetFile stores all ten
// slots at exit and keeps every other line of the file (normalised). A missing key reads
// as its fallback text; every value read is clamped into its range.
//
// Usage in the viewer (Windows):
//     #include "platform/win32/pref_storage_win32.h"
//     ReadPresetFile(table, Win32PrefStorage(), kPresetFileName);
//     ...
//     WritePresetFile(table, Win32PrefStorage(), kPresetFileName);
// The overloads without storage use PortablePrefStorage() and "Glintra.ini" in the
// current working directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/light_settings.h"
#include "display/vision.h"
#include "settings/pref_storage.h"

namespace glintra {

inline constexpr const char* kPresetFileName = "Glintra.ini";
inline constexpr std::string_view kPresetGroup = "Light";
// Texts read when a key is missing: slot 0 becomes 0,1,0,0,0,0,0,0 and a preset
// 0,0,0,0,255,0,0,0.
inline constexpr std::string_view kDefaultFallback = "0,128,0,0";
inline constexpr std::string_view kPresetFallback = "0,0,0,0,255";

// The colour vision the viewer shows through lives beside the slots, in a key of
// its own of the same group: "Vision = deutan,64" (kind, then severity in per
// cent). It belongs to no slot: loading or saving a preset never touches it,
// and readers of the slots pass it over. A file without it reads as no vision.
inline constexpr std::string_view kVisionKey = "Vision";

// The kind (none, protan, deutan, tritan, mono; letter case ignored, anything
// else reads as none) and the severity (the number syntax of the slots,
// clamped to 0..100; 100 when the text has no second field).
Vision ParseVisionText(std::string_view text);
// "deutan,64".
std::string FormatVisionText(Vision vision);

// "Default" for slot 0, "Preset1".."Preset9" for slots 1..9.
std::string PresetKeyName(int slot);

// The number at the start of a setting field: spaces and tabs, an optional sign, then "$"
// and hexadecimal digits, "%" and binary digits, or decimal digits; the rest is ignored.
// No digits give 0. A magnitude beyond the 64-bit range saturates at INT64_MAX (with the
// sign applied), so an oversized number clamps to the upper limit, or to 0 when negative.
std::int64_t ParseSettingNumber(std::string_view field);

// The eight values of a slot text: field k+1 (cut at ",") gives value k through
// ClampSetting; missing fields give 0, fields past the eighth are ignored.
LightSettings ParseSlot(std::string_view text);

// The eight values in decimal, joined by ",".
std::string FormatSlot(const LightSettings& settings);

// Reads all ten slots when the file can be opened; otherwise the table stays as it is.
// Reading never writes the file.
void ReadPresetFile(PresetTable& table, PrefStorage& storage, const std::string& path);
void ReadPresetFile(PresetTable& table);
// As above, and the colour vision from its key (no vision when the key is missing).
void ReadPresetFile(PresetTable& table, Vision& vision, PrefStorage& storage,
                    const std::string& path);

// Writes all ten slots into the file, creating it when it does not exist. A read-only file
// is left as it was. Returns false when nothing could be saved (no failure is shown to
// the user; the result is for callers that log or test).
bool WritePresetFile(const PresetTable& table, PrefStorage& storage, const std::string& path);
bool WritePresetFile(const PresetTable& table);
// As above, and the colour vision into its key. A file that has no such key
// gets one only when a vision is chosen or the severity is not 100, so the file
// of a run that never used it stays as it always was.
bool WritePresetFile(const PresetTable& table, Vision vision, PrefStorage& storage,
                     const std::string& path);

// Reads slot `slot` (0..9; 0 is "Default") of the preset file at `path` into `out`,
// with the same rules as ReadPresetFile. The file is opened read-only and never written.
// On failure returns false and puts a one-line reason into `error`; `out` is then left
// unchanged.
bool ReadPresetSlot(const std::string& path, int slot, LightSettings& out, std::string& error);
bool ReadPresetSlot(PrefStorage& storage, const std::string& path, int slot, LightSettings& out,
                    std::string& error);

// Reads the colour vision of the preset file at `path` read-only, with the rules of
// ReadPresetSlot.
bool ReadPresetVision(const std::string& path, Vision& out, std::string& error);

}  // namespace glintra
