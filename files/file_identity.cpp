// file_identity.cpp - file identities and name comparison on POSIX systems
// (see file_identity.h; the Windows versions are in platform/win32/).
#include "files/file_identity.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {
namespace {

FileIdentity IdentityOf(const struct stat& st) {
    return FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

std::optional<FileIdentity> IdentityOfStandardInput() {
    struct stat st;
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return IdentityOf(st);
}

int CompareFileNames(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.native().compare(b.native());
}

}  // namespace glintra
#endif
