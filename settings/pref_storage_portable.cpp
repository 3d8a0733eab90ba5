// pref_storage_portable.cpp - PrefStorage on C stdio and std::filesystem (see
// pref_storage.h). Works on every platform; on POSIX it also syncs files and the folder to
// the disk and gives a replacement file the permissions of the file it replaces. It knows
// no share modes: other programs are not kept from writing while the file is open.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "settings/pref_storage.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace glintra {

namespace {

namespace fs = std::filesystem;

// Opens a file by its path. Paths are UTF-8 everywhere; on Windows the C
// library's narrow functions would read them in the ANSI code page, so the
// wide form is used there.
std::FILE* OpenFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool WriteFully(std::FILE* f, std::string_view bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Pushes buffered data of `f` to the disk.
bool SyncFile(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifndef _WIN32
    if (::fsync(::fileno(f)) != 0) return false;
#endif
    return true;
}

#ifndef _WIN32
// Makes a finished rename durable. A failure here does not undo the rename, so it is
// not reported.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

std::string RandomSuffix() {
    static std::mt19937_64 gen{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < 8; ++i) s += kDigits[gen() % 36];
    return s;
}

class PortableFile final : public PrefFileHandle {
  public:
    PortableFile(fs::path path, std::FILE* file) : path_(std::move(path)), file_(file) {}
    ~PortableFile() override {
        RemoveTemp();
        ReleaseFile();
    }

    bool ReadAll(std::string& bytes) override {
        bytes.clear();
        if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
        char buf[1 << 16];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) bytes.append(buf, n);
        return std::ferror(file_) == 0;
    }

    bool OverwriteInPlace(std::string_view bytes) override {
        if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
        if (!WriteFully(file_, bytes) || std::fflush(file_) != 0) return false;
        std::error_code ec;
        fs::resize_file(path_, bytes.size(), ec);
        return !ec && SyncFile(file_);
    }

    bool MakeTemp() override {
        RemoveTemp();
        for (int attempt = 0; attempt < 16; ++attempt) {
            fs::path candidate = path_;
            candidate += ".tmp-" + RandomSuffix();
            // "x": fails rather than reuse a file that already exists.
            if (std::FILE* f = OpenFile(candidate, "wbx")) {
                temp_ = f;
                temp_path_ = candidate;
                KeepPermissions();
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    bool WriteTemp(std::string_view bytes) override { return temp_ && WriteFully(temp_, bytes); }

    bool FlushTemp() override {
        if (!temp_) return false;
        const bool synced = SyncFile(temp_);
        const bool closed = std::fclose(temp_) == 0;
        temp_ = nullptr;
        return synced && closed;
    }

    bool ReplaceWithTemp() override {
        if (temp_ || temp_path_.empty()) return false;
        ReleaseFile();
        std::error_code ec;
        fs::rename(temp_path_, path_, ec);
        if (ec) return false;
        temp_path_.clear();
#ifndef _WIN32
        SyncFolder(path_.parent_path());
#endif
        return true;
    }

    void RemoveTemp() override {
        if (temp_) std::fclose(temp_);
        temp_ = nullptr;
        if (!temp_path_.empty()) {
            std::error_code ec;
            fs::remove(temp_path_, ec);
            temp_path_.clear();
        }
    }

  private:
    void ReleaseFile() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    // A replacement made by this program should not change who may read the file.
    void KeepPermissions() {
#ifndef _WIN32
        struct stat st;
        if (::fstat(::fileno(file_), &st) == 0) ::fchmod(::fileno(temp_), st.st_mode & 07777);
#endif
    }

    fs::path path_;  // the file itself (symbolic links resolved)
    std::FILE* file_ = nullptr;
    fs::path temp_path_;
    std::FILE* temp_ = nullptr;
};

// The file a path names, through symbolic links, so that a replacement lands on the
// linked file and the link stays.
fs::path ResolvedPath(const std::string& path) {
    std::error_code ec;
    fs::path p(std::u8string(path.begin(), path.end()));
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        fs::path target = fs::canonical(p, ec);
        if (!ec) return target;
    }
    return p;
}

class PortableStorage final : public PrefStorage {
  public:
    std::unique_ptr<PrefFileHandle> Open(const std::string& path, PrefAccess access,
                                         bool& read_only) override {
        const fs::path p = ResolvedPath(path);
        std::error_code ec;
        if (fs::is_directory(p, ec)) return nullptr;
        if (access == PrefAccess::kUpdate) {
            if (std::FILE* f = OpenFile(p, "r+b")) {
                read_only = false;
                return std::make_unique<PortableFile>(p, f);
            }
        }
        if (std::FILE* f = OpenFile(p, "rb")) {
            read_only = true;
            return std::make_unique<PortableFile>(p, f);
        }
        return nullptr;
    }

    std::unique_ptr<PrefFileHandle> Create(const std::string& path) override {
        const fs::path p = ResolvedPath(path);
        std::error_code ec;
        if (fs::is_directory(p, ec)) return nullptr;
        // "r+b" keeps an existing file as it is; "wbx" makes a missing one. Neither cuts
        // a file that a later failed save would then leave empty.
        std::FILE* f = OpenFile(p, "r+b");
        if (!f) f = OpenFile(p, "wbx");
        if (!f) return nullptr;
        return std::make_unique<PortableFile>(p, f);
    }
};

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    // Code points of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        const unsigned cp = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string PrefStorage::AnsiToUtf8(std::string_view text) const {
    return Cp1252ToUtf8(text);
}

PrefStorage& PortablePrefStorage() {
    static PortableStorage storage;
    return storage;
}

}  // namespace glintra
