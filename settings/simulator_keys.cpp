// simulator_keys.cpp - the [Simulator] group of the preset file (see simulator_keys.h).
#include "settings/simulator_keys.h"

#include "settings/pref_file.h"

namespace glintra {
namespace {

// Stands for a missing key; no value read from a file holds a NUL.
constexpr std::string_view kMissing{"\0", 1};

// A value is kept to its line: the reader cuts a line at CR or LF, and it
// drops the spaces and tabs before a value, so a value must not begin with them.
bool FitsOnALine(std::string_view value) {
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    return value.empty() || (value.front() != ' ' && value.front() != '\t');
}

}  // namespace

bool ReadSimulatorKeys(PrefStorage& storage, const std::string& path, SimulatorKeys& keys) {
    PrefFile file(storage);
    if (!file.Open(path, PrefAccess::kReadOnly)) return false;
    file.SelectGroup(kSimulatorGroup);
    const std::string windowClass = file.ReadText(kSimulatorClassKey, kMissing);
    const std::string title = file.ReadText(kSimulatorTitleKey, kMissing);
    file.Close();
    if (windowClass == kMissing || windowClass.empty()) return false;
    keys.windowClass = windowClass;
    keys.titlePrefix = title == kMissing ? std::string() : title;
    return true;
}

bool WriteSimulatorKeys(PrefStorage& storage, const std::string& path, const SimulatorKeys& keys,
                        std::string& error) {
    if (keys.windowClass.empty() || !FitsOnALine(keys.windowClass) ||
        !FitsOnALine(keys.titlePrefix)) {
        error = "the window's class or title cannot be written on one line of \"" + path + "\"";
        return false;
    }
    PrefFile file(storage);
    if (!file.Open(path)) {
        if (!file.OpenError().empty()) {
            error = "\"" + path + "\" " + file.OpenError();
            return false;
        }
        if (!file.Create(path)) {
            error = "cannot create \"" + path + "\"";
            return false;
        }
    }
    if (file.IsReadOnly()) {
        error = "\"" + path + "\" can only be read";
        return false;
    }
    file.SelectGroup(kSimulatorGroup);
    file.WriteText(kSimulatorClassKey, keys.windowClass);
    file.WriteText(kSimulatorTitleKey, keys.titlePrefix);
    if (!file.Close()) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace glintra
