// pref_storage_portable.cpp - PrefStorage on C stdio and std::filesystem (see
// pref_storage.h). Works on every platform. Files are opened and replaced
// through files/file_access.h: only regular files of at most
// kMaxPrefFileBytes are opened (checked without blocking), and a save
// replaces the file in one step, synced to the disk, with the permissions of
// the file it replaces. It knows no share modes: other programs are not kept
// from writing while the file is open.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/file_access.h"
#include "settings/pref_storage.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace glintra {

namespace {

namespace fs = std::filesystem;

std::FILE* CreateMissingFile(const fs::path& path) {
#ifdef _WIN32
    return ::_wfopen(path.c_str(), L"wbx");
#else
    // "x": fails rather than open a file that appeared in between.
    return std::fopen(path.c_str(), "wbx");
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

class PortableFile final : public PrefFileHandle {
  public:
    PortableFile(fs::path path, std::FILE* file) : path_(std::move(path)), file_(file) {}
    ~PortableFile() override {
        RemoveTemp();
        ReleaseFile();
    }

    bool ReadAll(std::string& bytes) override {
        bytes.clear();
        return std::fseek(file_, 0, SEEK_SET) == 0 && ReadAtMost(file_, kMaxPrefFileBytes, bytes);
    }

    bool OverwriteInPlace(std::string_view bytes) override {
        if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
        if (!WriteFully(file_, bytes) || std::fflush(file_) != 0) return false;
        std::error_code ec;
        fs::resize_file(path_, bytes.size(), ec);
        return !ec && SyncFile(file_);
    }

    bool MakeTemp() override {
        std::string error;
        return replacement_.Begin(path_, error);
    }

    bool WriteTemp(std::string_view bytes) override { return replacement_.Write(bytes); }

    bool FlushTemp() override {
        std::string error;
        return replacement_.Flush(error);
    }

    bool ReplaceWithTemp() override {
        ReleaseFile();
        std::string error;
        return replacement_.Replace(error);
    }

    void RemoveTemp() override { replacement_.Abort(); }

  private:
    void ReleaseFile() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    fs::path path_;  // the file itself (symbolic links resolved)
    std::FILE* file_ = nullptr;
    FileReplacement replacement_;
};

// The file a path names, through symbolic links, so that a replacement lands on the
// linked file and the link stays. Empty with a reason for a loop of links or a link
// that the rule for folders open to all does not let be followed.
fs::path ResolvedPath(const std::string& path, std::string& why) {
    const fs::path given = PathFromUtf8(path);
#ifdef _WIN32
    const std::u8string name = given.filename().u8string();
    why = WhyNotWindowsFileName(std::string(name.begin(), name.end()));
    if (!why.empty()) return {};
#endif
    fs::path target;
    if (!FollowFileLinks(given, target, why)) return {};
    return target;
}

class PortableStorage final : public PrefStorage {
  public:
    std::unique_ptr<PrefFileHandle> Open(const std::string& path, PrefAccess access,
                                         bool& read_only) override {
        std::string why;
        const fs::path p = ResolvedPath(path, why);
        if (p.empty()) return nullptr;
        if (access == PrefAccess::kUpdate) {
            if (std::FILE* f = OpenRegularFile(p, "r+b", kMaxPrefFileBytes, why)) {
                read_only = false;
                return std::make_unique<PortableFile>(p, f);
            }
            if (!why.empty()) return nullptr;
        }
        if (std::FILE* f = OpenRegularFile(p, "rb", kMaxPrefFileBytes, why)) {
            read_only = true;
            return std::make_unique<PortableFile>(p, f);
        }
        return nullptr;
    }

    std::unique_ptr<PrefFileHandle> Create(const std::string& path) override {
        if (!WhyNotUsable(path).empty()) return nullptr;
        std::string why;
        const fs::path p = ResolvedPath(path, why);
        if (p.empty()) return nullptr;
        // An existing file is kept as it is, a missing one is made. Neither is cut, so a
        // later failed save cannot leave it empty.
        std::FILE* f = OpenRegularFile(p, "r+b", kMaxPrefFileBytes, why);
        if (!f && why.empty()) return nullptr;  // there, but not to be opened
        if (!f) f = CreateMissingFile(p);
        if (!f) return nullptr;
        return std::make_unique<PortableFile>(p, f);
    }

    std::string WhyNotUsable(const std::string& path) override {
        std::string why;
        const fs::path p = ResolvedPath(path, why);
        if (p.empty()) return why;
        why = WhyNotReadable(p, kMaxPrefFileBytes);
        return why == "no such file" ? std::string() : why;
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

std::string PrefStorage::WhyNotUsable(const std::string&) {
    return {};
}

std::string PrefStorage::AnsiToUtf8(std::string_view text) const {
    return Cp1252ToUtf8(text);
}

PrefStorage& PortablePrefStorage() {
    static PortableStorage storage;
    return storage;
}

}  // namespace glintra
