// pref_fuzz_checks.h - the properties that the fuzz targets check on every input, shared
// with the unit test that replays the kept inputs of corpus/ (crash inputs included).
//
// CheckPrefReading (pref_read_fuzz): reading the presets from any content gives values
// inside their ranges and writes nothing.
//
// CheckPrefInput (pref_fuzz, the slower round trip), for any file content:
//  - reading and normalising it gives a text that normalises to itself;
//  - the slot parser keeps every value inside its range;
//  - reading the presets from it gives values inside their ranges;
//  - saving slots into it and reading them back gives the same slots, and saving them
//    again gives the same bytes (a file that was empty gains the byte-order mark once,
//    as the format asks).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/pref_file.h"
#include "settings/preset_file.h"
#include "tests/support/fake_pref_storage.h"

namespace glintra::test_support {

inline bool AllInRange(const LightSettings& s) {
    for (int k = 0; k < kSettingCount; ++k) {
        if (s[k] < 0 || s[k] > SettingLimits[k]) return false;
    }
    return true;
}

// Slot values picked from the input bytes, inside their ranges.
inline PresetTable TableFromBytes(std::string_view data) {
    PresetTable t;
    std::uint64_t h = 1469598103934665603ull;
    for (int s = 0; s < kSlotCount; ++s) {
        for (int k = 0; k < kSettingCount; ++k) {
            const std::size_t i = std::size_t(s * kSettingCount + k);
            h = (h ^ (i < data.size() ? std::uint8_t(data[i]) : 0u)) * 1099511628211ull;
            t.Slot(s)[k] = std::int64_t((h >> 20) % std::uint64_t(SettingLimits[k] + 1));
        }
    }
    return t;
}

// The reading path alone, as the viewer takes it at start-up: open, parse, look up the
// ten keys and parse their slots. Empty when every slot is inside its ranges. Cheap
// enough for millions of inputs a minute.
inline std::string CheckPrefReading(std::string_view data) {
    static FakePrefStorage storage;  // kept from input to input: only its file changes
    storage.files[kPresetFileName].assign(data);
    storage.saves = 0;
    PresetTable read;
    read.SetStartValues();
    ReadPresetFile(read, storage, kPresetFileName);
    for (int s = 0; s < kSlotCount; ++s) {
        if (!AllInRange(read.Slot(s))) return "a slot read from the file is out of range";
    }
    if (storage.saves != 0) return "reading wrote the file";
    return {};
}

// Empty when every property holds, else the first that failed.
inline std::string CheckPrefInput(std::string_view data) {
    const std::string once = PrefDocument::Parse(data, Cp1252ToUtf8).Serialize();
    if (PrefDocument::Parse(once, Cp1252ToUtf8).Serialize() != once) {
        return "normalised text is not a fixed point";
    }
    if (!AllInRange(ParseSlot(data))) return "slot parser left a value out of range";

    FakePrefStorage storage;
    const std::string name = kPresetFileName;
    storage.files[name] = std::string(data);
    PresetTable read;
    ReadPresetFile(read, storage, name);
    for (int s = 0; s < kSlotCount; ++s) {
        if (!AllInRange(read.Slot(s))) return "a slot read from the file is out of range";
    }
    const PresetTable table = TableFromBytes(data);
    if (!WritePresetFile(table, storage, name)) return "first save failed";
    const std::string written = storage.files[name];
    PresetTable back;
    ReadPresetFile(back, storage, name);
    if (!(back == table)) return "slots read back differ from the slots written";
    if (!WritePresetFile(back, storage, name)) return "second save failed";
    const std::string mark = "\xEF\xBB\xBF\r\n";
    if (storage.files[name] != (data.empty() ? mark + written : written)) {
        return "second save changed the bytes";
    }
    return {};
}

}  // namespace glintra::test_support
