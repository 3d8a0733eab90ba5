// simulator_keys.h - which window is the simulator, as "Glintra.ini" names it.
//
// Where the simulator's window class is not known beforehand (X11: every
// program names its own), the user tells it in a group of its own:
//
//     [Simulator]
//     Class = wxWindowNR
//     Title = CIQ Simulator
//
// "Class" is the class to match exactly, "Title" a prefix the window's title
// must begin with (empty or missing: any title that is not empty). The
// viewer's pick mode writes both keys; every other group and line of the
// file stays as it was. The Windows viewer neither reads nor writes them.
//
//   SimulatorKeys keys;
//   if (ReadSimulatorKeys(storage, kPresetFileName, keys)) ...;
//   WriteSimulatorKeys(storage, kPresetFileName, picked, error);
#pragma once

#include <string>
#include <string_view>

#include "settings/pref_storage.h"

namespace glintra {

inline constexpr std::string_view kSimulatorGroup = "Simulator";
inline constexpr std::string_view kSimulatorClassKey = "Class";
inline constexpr std::string_view kSimulatorTitleKey = "Title";

struct SimulatorKeys {
    std::string windowClass;  // UTF-8
    std::string titlePrefix;  // UTF-8
    friend bool operator==(const SimulatorKeys&, const SimulatorKeys&) = default;
};

// Reads the two keys. False (and `keys` unchanged) when the file cannot be
// read or names no class; a class alone is enough, the title then matches any.
bool ReadSimulatorKeys(PrefStorage& storage, const std::string& path, SimulatorKeys& keys);

// Writes the two keys, creating the file when it does not exist. A value
// that a line of the file could not hold (a line break in it) is refused, and
// so are a file that is there but unusable and a read-only one: false, with
// one line saying why in `error`.
bool WriteSimulatorKeys(PrefStorage& storage, const std::string& path, const SimulatorKeys& keys,
                        std::string& error);

}  // namespace glintra
