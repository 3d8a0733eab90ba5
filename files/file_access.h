// file_access.h - reading files that may be hostile, replacing files without
// ever destroying what was there. Shared by the preference storage and
// glintra-render.
//
// Reading: OpenRegularFile opens only a regular file of bounded size, and
// checks that without blocking, so a FIFO, a device or a folder put in place
// of a file is refused with a reason instead of hanging or being read without
// end.
//
// Writing: a FileReplacement puts new content in place of a file in one step.
//
//   FileReplacement out;
//   if (!out.Begin(path, error) || !out.Write(bytes) || !out.Commit(error)) ...
//
//  - a missing or regular target gets a temporary file beside it (a short
//    name, so any valid target name works) that is renamed over it once every
//    byte is on disk; the replacement keeps the old file's permission bits
//    (and owner and group, where the process may set them);
//  - an existing file is replaced only when the process could write it, as a
//    shell redirection would decide (root may replace any file);
//  - the name gets a new file: other hard links to the old one keep the old
//    content;
//  - a symbolic link is followed: its target is replaced and the link stays.
//    A loop of links is refused, and so is a link in a folder that all may
//    write and that has the sticky bit (/tmp) unless it belongs to the caller
//    or to the folder's owner: the rule the kernel applies to such links;
//  - a target that is not a regular file (a device, a FIFO) is written into
//    directly, never replaced; a FIFO without a reader is refused at once;
//  - on Windows, names that Windows would turn into a device (CON, NUL.png)
//    or silently shorten ("b.png.") are refused;
//  - on any failure the old file is as it was and no temporary file is left.
//
// Signals: every temporary file is listed, while it exists, in a fixed table
// that RemovePendingTemporaryFiles empties from a signal handler, so that a
// run stopped with Ctrl+C leaves no temporary file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace glintra {

// UTF-8 text to a path, on every platform.
std::filesystem::path PathFromUtf8(std::string_view path);

// Why `path` cannot be read as a regular file of at most maxBytes bytes ("no
// such file", "is a folder, not a file", "is a FIFO, not a regular file",
// "is larger than 1 MiB", ...), or empty when it can. Looks, never opens.
std::string WhyNotReadable(const std::filesystem::path& path, std::uintmax_t maxBytes);

// Opens a regular file of at most maxBytes bytes with the stdio mode "rb" or
// "r+b". Null with a reason in `why` otherwise; never blocks on a FIFO or a
// device. The reason is empty when the system refused the open (see errno).
std::FILE* OpenRegularFile(const std::filesystem::path& path, const char* mode,
                           std::uintmax_t maxBytes, std::string& why);

// Reads all of an open file from its current position, at most maxBytes
// bytes. False when the file holds more or a read fails.
bool ReadAtMost(std::FILE* file, std::size_t maxBytes, std::string& bytes);

// "1 MiB", "256 MiB", "512 KiB": a limit in the units it is given in.
std::string SizeInWords(std::uintmax_t bytes);

// Why Windows would not make a file of this name (the last part of a path, in
// UTF-8): "is a reserved device name on Windows" for CON, PRN, AUX, NUL,
// COM0-COM9, LPT0-LPT9 (also with the superscript digits 1 to 3) and CONIN$ or
// CONOUT$, in any case and with any extension; "ends in a dot or a space,
// which Windows drops"; "holds a ':', which Windows reads as a stream of
// another file"; empty for any other name. Pure: looks at the text only.
std::string WhyNotWindowsFileName(std::string_view name);

// The file that `path` names once the symbolic links of its last part are
// followed (also when the last one points to nothing yet). False with a reason
// for a loop of links and for a link that the kernel's rule for folders open
// to all with the sticky bit would not follow.
bool FollowFileLinks(const std::filesystem::path& path, std::filesystem::path& target,
                     std::string& why);

// Removes the temporary files of every replacement under way and keeps new
// ones from being made. For a handler of SIGINT, SIGTERM or SIGHUP (or of a
// console's close on Windows) that ends the process right after: it only
// reads a fixed table and calls unlink, so it is async-signal-safe.
void RemovePendingTemporaryFiles() noexcept;

class FileReplacement {
  public:
    FileReplacement() = default;
    ~FileReplacement() { Abort(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Starts the replacement of `target`. False with a reason ("is a folder,
    // not a file", "cannot be written (Permission denied)", "is a FIFO that
    // nobody reads", ...).
    bool Begin(const std::filesystem::path& target, std::string& error);

    // Appends bytes to the new content.
    bool Write(std::string_view bytes);

    // Pushes the new content to the disk and puts it in place (Flush, then
    // Replace). False with a reason; the target is then as it was.
    bool Commit(std::string& error) { return Flush(error) && Replace(error); }

    // The two steps of Commit. Flush pushes the new content to the disk, gives
    // it the old file's permissions and closes it; Replace puts it in place of
    // the target in one step. After a failed step the target is as it was and
    // nothing is left behind.
    bool Flush(std::string& error);
    bool Replace(std::string& error);

    // Drops the new content; the target stays as it was.
    void Abort();

    // The file that is (or was) replaced: the target with links followed.
    const std::filesystem::path& Target() const { return target_; }

    // True when the bytes go straight into the target (a device, a FIFO), so
    // that they cannot be taken back; false while a temporary file holds them.
    bool WritesInPlace() const { return temp_.empty(); }

  private:
    // Drops the new content when the process is being stopped (see
    // RemovePendingTemporaryFiles), so that no temporary file stays open.
    bool StoppedForExit();

    std::filesystem::path target_;
    std::filesystem::path temp_;  // empty when writing into the target directly
    int pendingSlot_ = -1;        // the temporary file's entry in the signal table
    std::FILE* file_ = nullptr;
    bool flushed_ = false;
    int writeError_ = 0;
    // What the replaced file had, to give to its replacement.
    bool replacesFile_ = false;
    std::uint32_t mode_ = 0;
    std::int64_t owner_ = -1;
    std::int64_t group_ = -1;
};

}  // namespace glintra
