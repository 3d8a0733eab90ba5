// pref_file.h - the INI-style preference file: its text, its entries and its updates.
//
// PrefDocument is the pure part: bytes in -> entries -> bytes out, with no file access.
// Parsing keeps every group, key and comment line in order; blank lines carry no entry.
// Serialising writes the normalised form: an optional byte-order mark line, then
// "[group]", "key = value" and "; comment" lines ended by CR LF, with one blank line before
// every group line except the first. Group names and keys match without regard to ASCII
// letter case, and the first match counts.
//
// PrefFile is the facility on top of it: open (or create) a file through a PrefStorage,
// select a group, read and write texts, close. Close writes only if a value was written
// (or the file was created) and the file was not opened read-only; it saves through a
// temporary file so that a failed save leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/pref_storage.h"

namespace glintra {

// A run of characters of a document's text.
struct PrefTextPiece {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

// One line of the file. Its texts live in the document's text buffer, so that an entry
// costs 20 bytes whatever its line holds: a file of the largest size the storage accepts,
// made of the shortest lines, is read in about twelve times its size.
struct PrefEntry {
    enum class Kind : std::uint8_t { kGroup, kKey, kComment };
    PrefTextPiece name;   // group name, key, or comment text
    PrefTextPiece value;  // value of a key line; empty otherwise
    Kind kind = Kind::kKey;
};

// Converts text of the system's 8-bit code page to UTF-8.
using AnsiDecoder = std::function<std::string(std::string_view)>;

class PrefDocument {
  public:
    // Reads file bytes. A file that starts with EF BB BF is UTF-8; any other non-empty
    // file is ANSI text, converted with `decode`, and is written back as UTF-8 with the
    // mark. An empty file has no entries and is written back without the mark. Text past
    // the first 4 GiB is not read (the storage never passes more than kMaxPrefFileBytes).
    static PrefDocument Parse(std::string_view bytes, const AnsiDecoder& decode);

    // A document with no entries that is written with the byte-order mark (a new file).
    static PrefDocument Empty();

    // The normalised file bytes.
    std::string Serialize() const;

    // Later reads and writes act on the first group of that name. A group that does not
    // exist yet is added by the first write.
    void SelectGroup(std::string_view group);

    // The value of the first matching key of the selected group (empty values count), or
    // `fallback` when the key or the group is missing.
    std::string ReadText(std::string_view key, std::string_view fallback) const;

    // Replaces the value of the first matching key of the selected group and gives the
    // key the letters passed here; a missing key is added after the group's last line; a
    // missing group is added at the end of the file first.
    void WriteText(std::string_view key, std::string_view value);

  private:
    std::optional<std::size_t> FindGroup(std::string_view group) const;
    std::size_t GroupEnd(std::size_t group_index) const;
    std::optional<std::size_t> FindKey(std::string_view key) const;
    std::string_view Text(PrefTextPiece piece) const {
        return {text_.data() + piece.start, piece.size};
    }
    PrefTextPiece AppendText(std::string_view s);

    // The file's text after the mark, followed by the texts written since; entries point
    // into it. Replaced names and values stay behind unused until the document is saved.
    std::string text_;
    std::vector<PrefEntry> entries_;
    bool bom_ = false;
    std::string selected_name_;
    std::optional<std::size_t> selected_;  // index of the selected group line
};

// Writes `bytes` as the new content of the open file: through a temporary file replaced in
// one step, or in place when no temporary file can be made. Returns false when the file
// was not saved; the old content is then untouched unless the in-place rewrite failed.
bool SavePrefBytes(PrefFileHandle& file, std::string_view bytes);

class PrefFile {
  public:
    explicit PrefFile(PrefStorage& storage) : storage_(storage) {}
    ~PrefFile() { Close(); }
    PrefFile(const PrefFile&) = delete;
    PrefFile& operator=(const PrefFile&) = delete;

    // Opens an existing file and reads its entries. With kUpdate the file is held for
    // update, or read-only when only reading is granted. False when it cannot be opened
    // or read. Closes any file still open first.
    bool Open(const std::string& path, PrefAccess access = PrefAccess::kUpdate);

    // Starts a new, empty file of that name (written with the byte-order mark at close,
    // replacing any file of that name). False when it cannot be created, and for a path
    // that the storage's WhyNotUsable refuses (a folder, a FIFO, a device, a file over
    // kMaxPrefFileBytes), which is never replaced.
    bool Create(const std::string& path);

    // Why the last Open failed, when the storage could tell ("is a folder, not a file",
    // "is larger than 1 MiB", ...); empty otherwise.
    const std::string& OpenError() const { return open_error_; }

    bool IsOpen() const { return handle_ != nullptr; }
    bool IsReadOnly() const { return read_only_; }

    void SelectGroup(std::string_view group) { doc_.SelectGroup(group); }
    std::string ReadText(std::string_view key, std::string_view fallback) const {
        return doc_.ReadText(key, fallback);
    }
    void WriteText(std::string_view key, std::string_view value);

    // Saves the entries if a value was written since the open, or always after a create,
    // unless the file is read-only; then releases the file. A rewrite that would be larger
    // than kMaxPrefFileBytes is not saved, so that the file stays readable. Returns false
    // only when a save was due and failed or was refused for its size.
    bool Close();

  private:
    PrefStorage& storage_;
    std::unique_ptr<PrefFileHandle> handle_;
    PrefDocument doc_;
    bool read_only_ = false;
    bool must_save_ = false;
    std::string open_error_;
};

}  // namespace glintra
