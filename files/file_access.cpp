// file_access.cpp - bounded reads of regular files and safe replacement of
// files (see file_access.h). POSIX calls where they exist, the C runtime's
// wide-character calls on Windows.
#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <pthread.h>
#include <signal.h>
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

constexpr const char* kLinkLoop = "leads through too many levels of symbolic links";
constexpr const char* kForeignLink =
    "is a symbolic link of another user in a folder open to all, which is not followed";

#ifndef _WIN32
// The kernel's rule for folders that all may write and that have the sticky
// bit (fs.protected_symlinks): a link there is followed only when it belongs
// to the caller or to the folder's owner. Following links here, in the
// program, must not be a way around it.
bool MayFollowLink(const fs::path& link) {
    const fs::path folder = link.parent_path();
    struct stat folderStat;
    struct stat linkStat;
    if (::stat(folder.empty() ? "." : folder.c_str(), &folderStat) != 0) return true;
    const bool shared = (folderStat.st_mode & S_ISVTX) != 0 && (folderStat.st_mode & S_IWOTH) != 0;
    if (!shared || ::lstat(link.c_str(), &linkStat) != 0) return true;
    return linkStat.st_uid == ::geteuid() || linkStat.st_uid == folderStat.st_uid;
}
#endif

// Whether the process could write the existing file `path`, as a shell
// redirection would decide it: by the file's own permissions and the
// effective ids (root may write any file). A rename needs only the folder's
// permission, so without this a file of another user would be replaced.
bool MayWrite(const fs::path& path) {
#ifdef _WIN32
    return _waccess(path.c_str(), 2) == 0;  // the read-only attribute
#else
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

std::string RandomName() {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::mt19937_64 generator((std::uint64_t(device()) << 32) ^ device());
    std::string name = ".glintra-";
    for (int i = 0; i < 10; ++i) name += kDigits[generator() % 36];
    return name + ".tmp";
}

// The temporary files of the replacements under way, for a signal handler.
// An entry is claimed (kClaimed), gets its name, and is then published
// (kNamed); the handler takes only published names (kRemoving), and an entry
// it took is never given out again, so no name changes while it reads it. A thread blocks the
// signals while it makes a temporary file and counts itself in gCreating, so
// that the handler, which first sets gLeaving, can wait until no temporary
// file is half made and none is made after it looked.
// Room for more writes at once than glintra-render has workers (256) and its
// report; a replacement that finds no room works all the same.
constexpr int kPendingSlots = 320;
constexpr std::size_t kPendingNameChars = 4096;
enum : int { kFree = 0, kClaimed = 1, kNamed = 2, kRemoving = 3 };

struct PendingTemp {
    std::atomic<int> state{kFree};
    fs::path::value_type name[kPendingNameChars];
};

PendingTemp gPending[kPendingSlots];
std::atomic<int> gCreating{0};
std::atomic<bool> gLeaving{false};

// Lists `path` in the table; -1 when it is full or the name too long (the file
// is then made all the same, and only a signal would leave it behind).
int ListPending(const fs::path& path) {
    const fs::path::string_type& name = path.native();
    if (name.size() >= kPendingNameChars) return -1;
    for (int slot = 0; slot < kPendingSlots; ++slot) {
        int expected = kFree;
        if (!gPending[slot].state.compare_exchange_strong(expected, kClaimed)) continue;
        std::memcpy(gPending[slot].name, name.c_str(), (name.size() + 1) * sizeof name[0]);
        gPending[slot].state.store(kNamed);
        return slot;
    }
    return -1;
}

void UnlistPending(int& slot) {
    int expected = kNamed;
    if (slot >= 0) gPending[slot].state.compare_exchange_strong(expected, kFree);
    slot = -1;
}

// Marks the calling thread as making a temporary file; on POSIX it also keeps
// the stopping signals from this thread meanwhile, so the handler never runs
// in the middle of it (it runs on another thread, or once this one is done).
class MakingTemporaryFile {
  public:
    MakingTemporaryFile() {
#ifndef _WIN32
        sigset_t stopping;
        sigemptyset(&stopping);
        sigaddset(&stopping, SIGINT);
        sigaddset(&stopping, SIGTERM);
        sigaddset(&stopping, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &stopping, &previous_);
#endif
        gCreating.fetch_add(1);
        allowed_ = !gLeaving.load();
    }
    ~MakingTemporaryFile() {
        gCreating.fetch_sub(1);
#ifndef _WIN32
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
#endif
    }
    MakingTemporaryFile(const MakingTemporaryFile&) = delete;
    MakingTemporaryFile& operator=(const MakingTemporaryFile&) = delete;

    // False once the process is being stopped: no new file may appear then.
    bool Allowed() const {
        return allowed_;
    }

  private:
    bool allowed_ = true;
#ifndef _WIN32
    sigset_t previous_;
#endif
};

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
// The open does not wait: a FIFO that nobody reads fails at once (ENXIO)
// instead of blocking for ever. Once open, writes wait as usual.
std::FILE* OpenExisting(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"r+b");
#else
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fcntl(fd, F_SETFL, flags) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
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
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string WhyNotWindowsFileName(std::string_view name) {
    // "a.png:x" is a hidden stream of a.png, and "a.png::$DATA" a.png itself.
    if (name.find(':') != std::string_view::npos)
        return "holds a ':', which Windows reads as a stream of another file";
    if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        if (name != "." && name != "..") return "ends in a dot or a space, which Windows drops";
    }
    // Windows takes the part before the first dot, less trailing spaces, as
    // the device name: "nul.png" and "CON .txt" are devices too.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string upper(base);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    static constexpr std::string_view kDevices[] = {"CON", "PRN",    "AUX",
                                                    "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : kDevices) {
        if (upper == device) return "is a reserved device name on Windows";
    }
    // COM and LPT with one digit, or with a superscript 1, 2 or 3 in UTF-8.
    const std::string_view port = std::string_view(upper).substr(0, 3);
    if (port == "COM" || port == "LPT") {
        const std::string_view number = std::string_view(upper).substr(3);
        const bool digit = number.size() == 1 && number[0] >= '0' && number[0] <= '9';
        const bool superscript =
            number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
        if (digit || superscript) return "is a reserved device name on Windows";
    }
    return {};
}

bool FollowFileLinks(const fs::path& path, fs::path& target, std::string& why) {
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) {
            target = current;
            return true;
        }
#ifndef _WIN32
        if (!MayFollowLink(current)) {
            why = kForeignLink;
            return false;
        }
#endif
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            target = current;  // left to the open, whose error names it
            return true;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    why = kLinkLoop;
    return false;
}

void RemovePendingTemporaryFiles() noexcept {
    gLeaving.store(true);
    // A thread that is making a temporary file finishes within microseconds;
    // wait for it (at most a second) so its file is in the table.
    for (int waited = 0; gCreating.load() > 0 && waited < 1000; ++waited) {
#ifdef _WIN32
        // Windows runs the console handler on a thread of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
#else
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
#endif
    }
#ifdef _WIN32
    // Windows removes no file that is open. The threads that write them see
    // gLeaving at their next step and drop their files themselves; wait for
    // that (at most two seconds), then remove what is left.
    const auto anyNamed = [] {
        for (const PendingTemp& entry : gPending) {
            if (entry.state.load() == kNamed) return true;
        }
        return false;
    };
    for (int waited = 0; anyNamed() && waited < 2000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#endif
    for (PendingTemp& entry : gPending) {
        int expected = kNamed;
        if (!entry.state.compare_exchange_strong(expected, kRemoving)) continue;
#ifdef _WIN32
        ::_wunlink(entry.name);
#else
        ::unlink(entry.name);
#endif
    }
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
#ifdef _WIN32
    const std::u8string name = target.filename().u8string();
    error = WhyNotWindowsFileName(
        std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    if (!error.empty()) return false;
#endif
    if (!FollowFileLinks(target, target_, error)) return false;
    std::error_code ec;
    const fs::file_status status = fs::status(target_, ec);
    if (ec && ec.value() == ELOOP) {  // a loop further up the path
        error = kLinkLoop;
        return false;
    }
    if (status.type() == fs::file_type::directory) {
        error = KindReason(status.type());
        return false;
    }
    replacesFile_ = status.type() == fs::file_type::regular;
    if (replacesFile_ && !MayWrite(target_)) {
        error = "cannot be written (" + Reason(errno) + ")";
        return false;
    }
    errno = 0;
    if (fs::exists(status) && !replacesFile_) {
        // A device or a FIFO takes the bytes itself; replacing it by a file
        // would destroy it.
        file_ = OpenExisting(target_);
        if (file_ == nullptr && status.type() == fs::file_type::fifo && errno == ENXIO) {
            error = "is a FIFO that nobody reads";
            return false;
        }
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
        const MakingTemporaryFile making;
        if (!making.Allowed()) {
            error = "cannot be written (the run is being stopped)";
            return false;
        }
        for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
            temp_ = folder / RandomName();
            pendingSlot_ = ListPending(temp_);
            errno = 0;
            file_ = CreateNewFile(temp_, replacesFile_);
            if (file_ == nullptr) {
                const int err = errno;
                UnlistPending(pendingSlot_);
                errno = err;
                if (err != EEXIST) break;
            }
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
    if (StoppedForExit()) return false;
    if (file_ == nullptr) return false;
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool FileReplacement::Flush(std::string& error) {
    if (StoppedForExit()) {
        error = "cannot be written (the run is being stopped)";
        return false;
    }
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
    if (StoppedForExit()) {
        error = "cannot be replaced (the run is being stopped)";
        return false;
    }
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        Abort();
        error = "cannot be replaced (" + ec.message() + ")";
        return false;
    }
    temp_.clear();
    UnlistPending(pendingSlot_);
#ifndef _WIN32
    SyncFolder(target_.parent_path());
#endif
    return true;
}

bool FileReplacement::StoppedForExit() {
    if (!gLeaving.load()) return false;
    Abort();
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
    UnlistPending(pendingSlot_);
}

}  // namespace glintra
