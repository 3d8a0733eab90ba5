// file_identity.h - which file a path names, and whether two names are the
// same name to the file system.
//
// A run that reads some files and writes others uses these to learn, before
// anything is written, that an output is one of its inputs (the same file
// under another name, through a link or a hard link) or that two outputs
// name one file.
//
//   std::optional<FileIdentity> id = IdentityOfPath(path);   // links followed
//   if (id && *id == *IdentityOfPath(other)) ...             // one file
//   if (CompareFileNames(a, b) == 0) ...                     // one name
//
// POSIX: device and inode, names compared byte for byte. Windows (its part
// is in platform/win32/file_identity_win32.cpp): volume serial and file
// index, names compared ignoring case as the file system does
// (CompareStringOrdinal), non-ASCII letters included.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace glintra {

struct FileIdentity {
    std::uint64_t volume = 0;  // device (POSIX) or volume serial number (Windows)
    std::uint64_t file = 0;    // inode (POSIX) or file index (Windows)
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file `path` names, every link followed; none when
// nothing is there or it cannot be examined.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path);

// The identity of what standard input reads from, when it is a file.
std::optional<FileIdentity> IdentityOfStandardInput();

// Orders two names as the file system tells names apart: negative, 0 when
// they name the same entry, positive.
int CompareFileNames(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace glintra
