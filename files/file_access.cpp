// file_access.cpp - bounded reads of regular files and safe replacement of
// files (see file_access.h). POSIX calls where they exist, the C runtime's
// wide-character calls on Windows.
#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace glintra {
namespace fs = std::filesystem;

namespace {

std::string Reason(int err) {
    return err != 0 ? std::strerror(err) : "unknown error";
}

std::string KindReason(fs::file_type type) {
    switch (type) {
        case fs::file_type::not_found:
            return "no such file";
        case fs::file_type::directory:
            return "is a folder, not a file";
        case fs::file_type::fifo:
            return "is a FIFO, not a regular file";
        case fs::file_type::character:
        case fs::file_type::block:
            return "is a device, not a regular file";
        case fs::file_type::socket:
            return "is a socket, not a regular file";
        default:
            return "is not a regular file";
    }
}

// The file a path names once every symbolic link on its last part is
// followed, also when the last link points to nothing yet.
fs::path FollowLinks(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

std::string RandomName() {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::mt19937_64 generator((std::uint64_t(device()) << 32) ^ device());
    std::string name = ".glintra-";
    for (int i = 0; i < 10; ++i) name += kDigits[generator() % 36];
    return name + ".tmp";
}

// Creates a file that must not exist yet, for writing.
std::FILE* CreateNewFile(const fs::path& path, bool privateMode) {
#ifdef _WIN32
    (void)privateMode;
    const int fd =
        _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
#else
    const int fd =
        ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, privateMode ? 0600 : 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
#endif
    return file;
}

// Opens what is there (a device, a FIFO) for writing, without cutting it.
std::FILE* OpenExisting(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"r+b");
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
#endif
}

bool SyncToDisk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(::fileno(file)) == 0;
#endif
}

#ifndef _WIN32
// Makes a finished rename durable. A failure here does not undo the rename,
// so it is not reported.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

}  // namespace

fs::path PathFromUtf8(std::string_view path) {
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string SizeInWords(std::uintmax_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::string WhyNotReadable(const fs::path& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::regular) {
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec && size > maxBytes) return "is larger than " + SizeInWords(maxBytes);
        return {};
    }
    // An unknown type (a folder on the way that may not be searched) is left
    // to the open, whose error names it.
    if (status.type() == fs::file_type::none || status.type() == fs::file_type::unknown) return {};
    return KindReason(status.type());
}

std::FILE* OpenRegularFile(const fs::path& path, const char* mode, std::uintmax_t maxBytes,
                           std::string& why) {
    why = WhyNotReadable(path, maxBytes);
    if (!why.empty()) return nullptr;
    const bool update = std::strchr(mode, '+') != nullptr;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), update ? L"r+b" : L"rb");
    if (file == nullptr) return nullptr;
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        why = "is not a regular file";
    } else if (std::uintmax_t(st.st_size) > maxBytes) {
        why = "is larger than " + SizeInWords(maxBytes);
    }
    if (!why.empty()) {
        std::fclose(file);
        return nullptr;
    }
    return file;
#else
    // O_NONBLOCK: a FIFO swapped in after the look above opens at once
    // instead of waiting for a writer, and is then refused.
    const int flags = (update ? O_RDWR : O_RDONLY) | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = "cannot be examined (" + Reason(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISFIFO(st.st_mode)   ? KindReason(fs::file_type::fifo)
              : S_ISDIR(st.st_mode)  ? KindReason(fs::file_type::directory)
              : S_ISSOCK(st.st_mode) ? KindReason(fs::file_type::socket)
                                     : KindReason(fs::file_type::character);
    } else if (std::uintmax_t(st.st_size) > maxBytes) {
        why = "is larger than " + SizeInWords(maxBytes);
    } else if (::fcntl(fd, F_SETFL, flags) != 0) {
        why = "cannot be read (" + Reason(errno) + ")";
    }
    std::FILE* file = why.empty() ? ::fdopen(fd, update ? "r+b" : "rb") : nullptr;
    if (file == nullptr) ::close(fd);
    return file;
#endif
}

bool ReadAtMost(std::FILE* file, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    char buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (n == 0) break;
        if (n > maxBytes - bytes.size()) return false;
        bytes.append(buffer, n);
    }
    return std::ferror(file) == 0;
}

bool FileReplacement::Begin(const fs::path& target, std::string& error) {
    Abort();
    target_ = FollowLinks(target);
    std::error_code ec;
    const fs::file_status status = fs::status(target_, ec);
    if (status.type() == fs::file_type::directory) {
        error = KindReason(status.type());
        return false;
    }
    replacesFile_ = status.type() == fs::file_type::regular;
    errno = 0;
    if (fs::exists(status) && !replacesFile_) {
        // A device or a FIFO takes the bytes itself; replacing it by a file
        // would destroy it.
        file_ = OpenExisting(target_);
    } else {
        if (replacesFile_) {
#ifndef _WIN32
            struct stat st;
            if (::stat(target_.c_str(), &st) == 0) {
                mode_ = std::uint32_t(st.st_mode & 07777);
                owner_ = st.st_uid;
                group_ = st.st_gid;
            } else {
                replacesFile_ = false;  // gone meanwhile: made like a new file
            }
#endif
        }
        const fs::path folder = target_.parent_path();
        for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
            temp_ = folder / RandomName();
            errno = 0;
            file_ = CreateNewFile(temp_, replacesFile_);
            if (file_ == nullptr && errno != EEXIST) break;
        }
        if (file_ == nullptr) temp_.clear();
    }
    if (file_ == nullptr) {
        error = "cannot be written (" + Reason(errno) + ")";
        return false;
    }
    writeError_ = 0;
    flushed_ = false;
    return true;
}

bool FileReplacement::Write(std::string_view bytes) {
    if (file_ == nullptr) return false;
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool FileReplacement::Flush(std::string& error) {
    if (file_ == nullptr) {
        error = "cannot be written (nothing to write to)";
        return false;
    }
    errno = 0;
    bool ok = writeError_ == 0 && std::fflush(file_) == 0;
    if (ok && !temp_.empty()) ok = SyncToDisk(file_);
    int failure = writeError_ != 0 ? writeError_ : errno;
#ifndef _WIN32
    if (ok && replacesFile_) {
        const int fd = ::fileno(file_);
        // As root the owner is kept too; anyone else keeps at least the group
        // where they belong to it. Neither is an error when refused.
        if (::fchown(fd, uid_t(owner_), gid_t(group_)) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), gid_t(group_));
        }
        ok = ::fchmod(fd, mode_t(mode_)) == 0;
        if (!ok) failure = errno;
    }
#endif
    errno = 0;
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    file_ = nullptr;
    if (!ok) {
        Abort();
        error = "cannot be written (" + Reason(failure != 0 ? failure : EIO) + ")";
        return false;
    }
    flushed_ = true;
    return true;
}

bool FileReplacement::Replace(std::string& error) {
    if (!flushed_) {
        error = "cannot be replaced (not written yet)";
        return false;
    }
    flushed_ = false;
    if (temp_.empty()) return true;  // written into the target itself
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        Abort();
        error = "cannot be replaced (" + ec.message() + ")";
        return false;
    }
    temp_.clear();
#ifndef _WIN32
    SyncFolder(target_.parent_path());
#endif
    return true;
}

void FileReplacement::Abort() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    flushed_ = false;
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
}

}  // namespace glintra
