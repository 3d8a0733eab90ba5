// pref_storage.h - file access behind the preference file (pref_file.h).
//
// The preference file keeps its parsing and update rules free of any file system; it
// reaches the disk only through a PrefStorage, which opens a file and hands back a
// PrefFileHandle. Saving is split into small steps (make a temporary file, write it, flush
// it, put it in place of the old file) so that a failure at any step leaves the old file
// untouched, and so that tests can inject a failure at each step with a fake.
//
// Two implementations exist:
//  - PortablePrefStorage() (pref_storage_portable.cpp): C stdio and std::filesystem; on
//    POSIX it also syncs to disk. Paths are narrow strings in the platform's own encoding.
//    ANSI text is read as Windows-1252.
//  - Win32PrefStorage() (platform/win32/pref_storage_win32.h, Windows builds only): share
//    modes that let others only read while the file is open for update, UTF-8 paths, and
//    the system's ANSI code page.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace glintra {

// The largest preference file that is read. A hand-edited file of ten presets is a few
// hundred bytes; anything near this size is not a preference file, and reading it must
// not strain memory. A larger file counts as unreadable and is never replaced.
inline constexpr std::size_t kMaxPrefFileBytes = std::size_t(1) << 20;

// One open preference file. Destroying the handle releases the file (and removes a
// temporary file that was made but never put in place).
class PrefFileHandle {
  public:
    virtual ~PrefFileHandle() = default;

    // The whole current content of the file.
    virtual bool ReadAll(std::string& bytes) = 0;

    // Writes `bytes` over the file from its start, cuts it after them and flushes. Used
    // only where no temporary file can be made; a failure here may leave the file torn.
    virtual bool OverwriteInPlace(std::string_view bytes) = 0;

    // The steps of a safe save. MakeTemp creates an empty temporary file in the folder of
    // the open file; WriteTemp appends to it; FlushTemp pushes it to the disk and closes it;
    // ReplaceWithTemp releases the open file and puts the temporary file in its place in
    // one step. RemoveTemp deletes the temporary file if one exists; it is called after any
    // failed step.
    virtual bool MakeTemp() = 0;
    virtual bool WriteTemp(std::string_view bytes) = 0;
    virtual bool FlushTemp() = 0;
    virtual bool ReplaceWithTemp() = 0;
    virtual void RemoveTemp() = 0;
};

enum class PrefAccess {
    kUpdate,    // read and write while others may only read; fall back to reading only
    kReadOnly,  // reading only
};

class PrefStorage {
  public:
    virtual ~PrefStorage() = default;

    // Opens an existing regular file of at most kMaxPrefFileBytes. Returns null when it
    // does not exist, is of another kind (a folder, a FIFO, a device), is larger, or cannot
    // be opened at all; opening never blocks. `read_only` tells whether only reading was
    // granted (always true for kReadOnly).
    virtual std::unique_ptr<PrefFileHandle> Open(const std::string& path, PrefAccess access,
                                                 bool& read_only) = 0;

    // Opens the file for writing, creating it when it is missing. An existing file keeps
    // its content until a save replaces it, so a failed save never leaves it empty. Null
    // for a path that WhyNotUsable refuses: such a file is never replaced.
    virtual std::unique_ptr<PrefFileHandle> Create(const std::string& path) = 0;

    // Why the file at `path` must be neither read nor replaced ("is a FIFO, not a regular
    // file", "is larger than 1 MiB", ...), or empty when it is missing or usable. Looks at
    // the file without opening it.
    virtual std::string WhyNotUsable(const std::string& path);

    // Converts text in the system's 8-bit code page to UTF-8. The default reads
    // Windows-1252.
    virtual std::string AnsiToUtf8(std::string_view text) const;
};

// Windows-1252 to UTF-8. The five bytes that the code page leaves undefined map to the
// control characters of the same number, as Windows itself converts them, so every byte
// string converts and no byte is lost.
std::string Cp1252ToUtf8(std::string_view text);

// The storage of C stdio and std::filesystem, usable on every platform.
PrefStorage& PortablePrefStorage();

}  // namespace glintra
