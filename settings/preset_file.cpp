// preset_file.cpp - reading and writing the preset slots (see preset_file.h).
#include "settings/preset_file.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "settings/pref_file.h"

namespace glintra {

namespace {

// Converts between preset tables in memory and comma-separated texts in one group of a settings
// file. On reading, each key's text or its fallback is cut into fields, and each field goes
// through a lenient number reader that has no failure result and then through a clamp, so damaged
// text still gives usable values. On writing, the file is opened or created, the keys are set one
// by one, and the result of Close together with the read-only flag tells the caller whether the
// save counts. The ReadPresetFile and WritePresetFile overloads meet in ReadInto and WriteFrom,
// where a null vision means that the vision key is left alone.
constexpr std::uint64_t kSaturated = std::uint64_t(std::numeric_limits<std::int64_t>::max());

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than every base used here, so the `d >= base` test in ReadDigits ends the number at
    // the first character that is no digit.
    return 99;
}

// Reads digits of `base` from s[i..]; the value saturates at kSaturated.
std::uint64_t ReadDigits(std::string_view s, std::size_t i, int base) {
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i]);
        if (d >= base) break;
        // Tested before multiplying, so v * base + d cannot pass kSaturated. Once v is kSaturated
        // the test holds for each further digit too, so the value stays there.
        if (v > (kSaturated - std::uint64_t(d)) / std::uint64_t(base)) {
            v = kSaturated;
        } else {
            v = v * std::uint64_t(base) + std::uint64_t(d);
        }
    }
    return v;
}

// Field `index` (0-based) of `text` cut at ","; empty past the last field.
std::string_view Field(std::string_view text, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t comma = text.find(',');
        // Running out of commas gives an empty field, which ParseSettingNumber turns into 0: field
        // 4 of "0,128,0,0" is empty.
        if (comma == std::string_view::npos) return {};
        text.remove_prefix(comma + 1);
    }
    // Without a further comma find returns npos and substr takes the rest, so the last field needs
    // no comma after it.
    return text.substr(0, text.find(','));
}

}  // namespace

std::string PresetKeyName(int slot) {
    return slot == 0 ? std::string("Default") : "Preset" + std::to_string(slot);
}

// The sign comes before the base prefix: "-$1F" gives -31, while in "$-1F" the digits end at once
// and the result is 0.
std::int64_t ParseSettingNumber(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    std::uint64_t magnitude;
    if (i < field.size() && field[i] == '$') {
        magnitude = ReadDigits(field, i + 1, 16);
    } else if (i < field.size() && field[i] == '%') {
        magnitude = ReadDigits(field, i + 1, 2);
    } else {
        magnitude = ReadDigits(field, i, 10);
    }
    // ReadDigits returns at most INT64_MAX, so the cast keeps the value and the negation below
    // cannot overflow.
    const auto v = std::int64_t(magnitude);
    return negative ? -v : v;
}

LightSettings ParseSlot(std::string_view text) {
    LightSettings s;
    for (int k = 0; k < kSettingCount; ++k) {
        s[k] = ClampSetting(k, ParseSettingNumber(Field(text, k)));
    }
    return s;
}

// The base of the original text is not kept: a value read from "$10" is written as 16.
std::string FormatSlot(const LightSettings& settings) {
    std::string out;
    for (int k = 0; k < kSettingCount; ++k) {
        if (k > 0) out += ',';
        out += std::to_string(settings[k]);
    }
    return out;
}

namespace {

constexpr std::string_view kSpaces = " \t";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    // Some character other than a blank exists here, so the backward search cannot return npos.
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the comparison does not depend on the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

Vision ParseVisionText(std::string_view text) {
    Vision vision;
    const std::string_view name = Trimmed(Field(text, 0));
    for (int k = 0; k < kVisionKinds; ++k) {
        // Without a match the default kind of Vision stays in place.
        if (SameLetters(name, VisionName(VisionKind(k)))) vision.kind = VisionKind(k);
    }
    // Tells a missing second field from an empty one: "deutan" keeps the default severity, but
    // "deutan," parses an empty field and gives 0.
    if (text.find(',') != std::string_view::npos) {
        const std::int64_t severity = ParseSettingNumber(Field(text, 1));
        // Clamped while still 64 bits wide, so an oversized number cannot change its value when
        // narrowed to int.
        vision.severity = int(severity < 0 ? 0 : severity > kMaxSeverity ? kMaxSeverity : severity);
    }
    return vision;
}

std::string FormatVisionText(Vision vision) {
    return std::string(VisionName(vision.kind)) + "," + std::to_string(vision.severity);
}

namespace {

// A value no key line can hold (lines end at a line break), so reading it
// back means the key is missing.
constexpr std::string_view kMissing = "\n";

void ReadVisionFrom(const PrefFile& file, Vision& vision) {
    const std::string text = file.ReadText(kVisionKey, kMissing);
    // A missing key resets the vision to its default instead of keeping what the caller had in it.
    vision = text == kMissing ? Vision{} : ParseVisionText(text);
}

std::string_view FallbackFor(int slot) {
    return slot == 0 ? kDefaultFallback : kPresetFallback;
}

LightSettings ReadSlotFrom(const PrefFile& file, int slot) {
    return ParseSlot(file.ReadText(PresetKeyName(slot), FallbackFor(slot)));
}

}  // namespace

namespace {

void ReadInto(PresetTable& table, Vision* vision, PrefStorage& storage, const std::string& path) {
    PrefFile file(storage);
    // Leaves before anything is assigned, so the table and the vision both keep their values.
    if (!file.Open(path)) return;
    file.SelectGroup(kPresetGroup);
    for (int s = 0; s < kSlotCount; ++s) table.Slot(s) = ReadSlotFrom(file, s);
    if (vision != nullptr) ReadVisionFrom(file, *vision);
    file.Close();
}

}  // namespace

void ReadPresetFile(PresetTable& table, PrefStorage& storage, const std::string& path) {
    ReadInto(table, nullptr, storage, path);
}

void ReadPresetFile(PresetTable& table, Vision& vision, PrefStorage& storage,
                    const std::string& path) {
    ReadInto(table, &vision, storage, path);
}

void ReadPresetFile(PresetTable& table) {
    ReadPresetFile(table, PortablePrefStorage(), kPresetFileName);
}

namespace {

bool WriteFrom(const PresetTable& table, const Vision* vision, PrefStorage& storage,
               const std::string& path) {
    PrefFile file(storage);
    if (!file.Open(path)) {
        // A file that is there but unusable (too large, of another kind) is not replaced,
        // so that nothing of it is lost; only a missing or unopenable one is created anew.
        if (!file.OpenError().empty() || !file.Create(path)) return false;
    }
    file.SelectGroup(kPresetGroup);
    for (int s = 0; s < kSlotCount; ++s) {
        file.WriteText(PresetKeyName(s), FormatSlot(table.Slot(s)));
    }
    // The second test updates a key that is already there even when the vision is back at its
    // default; without it the old choice would return at the next read.
    if (vision != nullptr &&
        (*vision != Vision{} || file.ReadText(kVisionKey, kMissing) != kMissing)) {
        file.WriteText(kVisionKey, FormatVisionText(*vision));
    }
    // Asked while the file is still open. Close runs for a read-only file as well, but the save
    // then counts as failed whatever Close returns.
    const bool read_only = file.IsReadOnly();
    return file.Close() && !read_only;
}

}  // namespace

bool WritePresetFile(const PresetTable& table, PrefStorage& storage, const std::string& path) {
    return WriteFrom(table, nullptr, storage, path);
}

bool WritePresetFile(const PresetTable& table, Vision vision, PrefStorage& storage,
                     const std::string& path) {
    return WriteFrom(table, &vision, storage, path);
}

bool WritePresetFile(const PresetTable& table) {
    return WritePresetFile(table, PortablePrefStorage(), kPresetFileName);
}

namespace {

// Opens the preset file read-only for one of the Read... functions below.
bool OpenForReading(PrefFile& file, const std::string& path, std::string& error) {
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    if (!file.Open(path, PrefAccess::kReadOnly)) {
        // Copied at once, because building the message below may change errno.
        const int err = errno;
        error = "cannot read preset file \"" + path + "\"";
        if (!file.OpenError().empty()) {
            error += ": " + file.OpenError();
        } else if (err != 0) {
            error += std::string(": ") + std::strerror(err);
        }
        return false;
    }
    file.SelectGroup(kPresetGroup);
    return true;
}

}  // namespace

bool ReadPresetSlot(PrefStorage& storage, const std::string& path, int slot, LightSettings& out,
                    std::string& error) {
    // Checked before the file is touched: PresetKeyName would turn slot 12 into "Preset12", and
    // its fallback would then pass for a stored preset.
    if (slot < 0 || slot >= kSlotCount) {
        error = "preset slot " + std::to_string(slot) + " is outside 0..9";
        return false;
    }
    PrefFile file(storage);
    if (!OpenForReading(file, path, error)) return false;
    // Reached only with an open file, which keeps `out` unchanged on failure. A missing key is no
    // failure: it gives the slot's fallback values and true.
    out = ReadSlotFrom(file, slot);
    return true;
}

bool ReadPresetVision(const std::string& path, Vision& out, std::string& error) {
    PrefFile file(PortablePrefStorage());
    if (!OpenForReading(file, path, error)) return false;
    ReadVisionFrom(file, out);
    return true;
}

bool ReadPresetSlot(const std::string& path, int slot, LightSettings& out, std::string& error) {
    return ReadPresetSlot(PortablePrefStorage(), path, slot, out, error);
}

}  // namespace glintra
