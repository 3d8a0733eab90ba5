// file_identity_win32.cpp - implements files/file_identity.h on Windows: a
// file's volume serial number and file index from GetFileInformationByHandle,
// names compared with CompareStringOrdinal ignoring case, as NTFS compares
// them (É and é are one name).
#include <windows.h>

#include "files/file_identity.h"

namespace glintra {
namespace {

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    // No access asked for, only attributes: works on files opened elsewhere
    // and, with backup semantics, on folders.
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
    CloseHandle(handle);
    return identity;
}

std::optional<FileIdentity> IdentityOfStandardInput() {
    return IdentityOfHandle(GetStdHandle(STD_INPUT_HANDLE));
}

int CompareFileNames(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::wstring& x = a.native();
    const std::wstring& y = b.native();
    return CompareStringOrdinal(x.c_str(), int(x.size()), y.c_str(), int(y.size()), TRUE) -
           CSTR_EQUAL;
}

}  // namespace glintra
