// pref_storage_win32.cpp - Win32 implementation of PrefStorage (see pref_storage_win32.h).
//
// The open file is held with FILE_SHARE_READ while it may be updated, so no other program
// writes it in between; a save writes a temporary file beside it, flushes it with
// FlushFileBuffers and moves it over the old file with MoveFileExW. The held handle is
// closed just before the move, since the move needs delete access to the old file.
//
// The rules of the portable storage hold here too: a symbolic link is followed (the file
// it names is replaced and the link stays), a file with the read-only attribute is read
// but never replaced (the rule for a file the process may not write), and names that
// Windows turns into devices (NUL, COM1.ini) or shortens ("Glintra.ini.") are refused.
#include "platform/win32/pref_storage_win32.h"

#include "files/file_access.h"
#include "platform/win32/text_utf16.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>

namespace glintra {

namespace {

bool WriteAllTo(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : DWORD(bytes.size());
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

void CloseIfOpen(HANDLE& h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
}

HANDLE OpenWith(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Keeps `h` only when it is a file on a disk (not a device, console or pipe) of at most
// kMaxPrefFileBytes; closes it otherwise.
HANDLE OnlyUsableFile(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE) return h;
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) ||
        std::uint64_t(size.QuadPart) > kMaxPrefFileBytes) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

bool HasReadOnlyAttribute(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The file an open handle reads, with symbolic links followed, so that a save replaces
// the linked file and the link stays; the given path when Windows cannot tell.
std::wstring FinalPathOf(HANDLE h, const std::wstring& given) {
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD size = GetFinalPathNameByHandleW(h, nullptr, 0, flags);
    if (size == 0) return given;
    std::wstring path(size, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(h, path.data(), size, flags);
    if (length == 0 || length >= size) return given;
    path.resize(length);
    return path;
}

// The last part of a path, as UTF-8.
std::string NameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The folder part of a path, with its separator; empty for a bare name.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

class Win32File final : public PrefFileHandle {
  public:
    Win32File(const std::wstring& path, HANDLE file)
        : path_(FinalPathOf(file, path)), file_(file) {}
    ~Win32File() override {
        RemoveTemp();
        CloseIfOpen(file_);
    }

    bool ReadAll(std::string& bytes) override {
        bytes.clear();
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(file_, zero, nullptr, FILE_BEGIN)) return false;
        char buf[1 << 16];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file_, buf, sizeof buf, &got, nullptr)) return false;
            if (got == 0) return true;
            if (got > kMaxPrefFileBytes - bytes.size()) return false;  // it grew meanwhile
            bytes.append(buf, got);
        }
    }

    bool OverwriteInPlace(std::string_view bytes) override {
        LARGE_INTEGER zero{};
        return file_ != INVALID_HANDLE_VALUE &&
               SetFilePointerEx(file_, zero, nullptr, FILE_BEGIN) && WriteAllTo(file_, bytes) &&
               SetEndOfFile(file_) && FlushFileBuffers(file_);
    }

    bool MakeTemp() override {
        RemoveTemp();
        for (unsigned attempt = 0; attempt < 16; ++attempt) {
            // A short name of its own, so that any valid file name leaves room for it.
            const std::wstring candidate = FolderOf(path_) + L".glintra-" +
                                           std::to_wstring(GetCurrentProcessId()) + L"-" +
                                           std::to_wstring(GetTickCount() + attempt) + L".tmp";
            temp_ = OpenWith(candidate, GENERIC_WRITE, 0, CREATE_NEW);
            if (temp_ != INVALID_HANDLE_VALUE) {
                temp_path_ = candidate;
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        return false;
    }

    bool WriteTemp(std::string_view bytes) override {
        return temp_ != INVALID_HANDLE_VALUE && WriteAllTo(temp_, bytes);
    }

    bool FlushTemp() override {
        if (temp_ == INVALID_HANDLE_VALUE) return false;
        const bool flushed = FlushFileBuffers(temp_) != 0;
        const bool closed = CloseHandle(temp_) != 0;
        temp_ = INVALID_HANDLE_VALUE;
        return flushed && closed;
    }

    bool ReplaceWithTemp() override {
        if (temp_ != INVALID_HANDLE_VALUE || temp_path_.empty()) return false;
        CloseIfOpen(file_);
        // The attribute may have been set while the file was open.
        if (HasReadOnlyAttribute(path_)) return false;
        // A virus scanner or an indexer may hold the old file for a moment; a few short
        // retries get past that. A file that stays held keeps its old content.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (MoveFileExW(temp_path_.c_str(), path_.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                temp_path_.clear();
                return true;
            }
            const DWORD err = GetLastError();
            if (err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED) break;
            Sleep(50);
        }
        return false;
    }

    void RemoveTemp() override {
        CloseIfOpen(temp_);
        if (!temp_path_.empty()) DeleteFileW(temp_path_.c_str());
        temp_path_.clear();
    }

  private:
    std::wstring path_;  // the file itself, links followed
    HANDLE file_;
    std::wstring temp_path_;
    HANDLE temp_ = INVALID_HANDLE_VALUE;
};

class Win32Storage final : public PrefStorage {
  public:
    std::unique_ptr<PrefFileHandle> Open(const std::string& path, PrefAccess access,
                                         bool& read_only) override {
        const std::wstring wpath = win32::Utf8ToWide(path);
        if (wpath.empty() || !WhyNotWindowsFileName(NameOf(path)).empty()) return nullptr;
        if (access == PrefAccess::kUpdate && !HasReadOnlyAttribute(wpath)) {
            HANDLE h = OnlyUsableFile(
                OpenWith(wpath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
            if (h != INVALID_HANDLE_VALUE) {
                read_only = false;
                return std::make_unique<Win32File>(wpath, h);
            }
        }
        // Reading only: first while others may only read, then while they may also write.
        const DWORD shares[] = {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE};
        for (const DWORD share : shares) {
            HANDLE h = OnlyUsableFile(OpenWith(wpath, GENERIC_READ, share, OPEN_EXISTING));
            if (h != INVALID_HANDLE_VALUE) {
                read_only = true;
                return std::make_unique<Win32File>(wpath, h);
            }
        }
        return nullptr;
    }

    std::unique_ptr<PrefFileHandle> Create(const std::string& path) override {
        const std::wstring wpath = win32::Utf8ToWide(path);
        if (wpath.empty()) return nullptr;
        if (!WhyNotUsable(path).empty() || HasReadOnlyAttribute(wpath)) return nullptr;
        // OPEN_ALWAYS keeps an existing file as it is until a save replaces it.
        HANDLE h = OnlyUsableFile(
            OpenWith(wpath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS));
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        return std::make_unique<Win32File>(wpath, h);
    }

    std::string WhyNotUsable(const std::string& path) override {
        const std::string name_error = WhyNotWindowsFileName(NameOf(path));
        if (!name_error.empty()) return name_error;
        const std::wstring wpath = win32::Utf8ToWide(path);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (wpath.empty() || !GetFileAttributesExW(wpath.c_str(), GetFileExInfoStandard, &data)) {
            return {};
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "is a folder, not a file";
        const std::uint64_t size = std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        if (size > kMaxPrefFileBytes) return "is larger than " + SizeInWords(kMaxPrefFileBytes);
        return {};
    }

    std::string AnsiToUtf8(std::string_view text) const override {
        if (text.empty()) return {};
        if (text.size() > INT_MAX / 2) return Cp1252ToUtf8(text);
        const int n = int(text.size());
        const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), n, nullptr, 0);
        if (wide <= 0) return Cp1252ToUtf8(text);
        std::wstring w(std::size_t(wide), L'\0');
        MultiByteToWideChar(CP_ACP, 0, text.data(), n, w.data(), wide);
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
        if (bytes <= 0) return Cp1252ToUtf8(text);
        std::string out(std::size_t(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
        return out;
    }
};

}  // namespace

PrefStorage& Win32PrefStorage() {
    static Win32Storage storage;
    return storage;
}

}  // namespace glintra
