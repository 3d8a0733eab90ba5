// shots.cpp - pictures and recordings saved by the viewer (see shots.h).
#include "settings/shots.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "files/file_access.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace glintra {
namespace fs = std::filesystem;

namespace {

// Saves encoded pictures under names not yet in use, one at a time or as the frames of a recording
// with its own folder. SaveShot and ShotRecording::Record both end in WriteNewFile, which claims a
// free name with an empty file and then swaps the full content in. A recording goes from Start
// through repeated Record calls to Stop, and between them it keeps the folder, the frame count,
// the time of the first frame and the last saved picture. Failures come back as false with a text
// for the user, and a frame that cannot be saved also ends the recording.
constexpr int kMaxNameTries = 99;
constexpr int kFrameNameDigits = 9;
constexpr std::string_view kPngExtension = ".png";
constexpr std::string_view kShotPrefix = "Glintra ";

std::string Reason(int err) {
    return err != 0 ? std::strerror(err) : "unknown error";
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// u8string gives char8_t characters, which are copied one by one into a plain string so that the
// name can be joined to the messages.
std::string Utf8Name(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

// Takes a name that must not exist yet: creates the empty file. 0 on
// success, else the errno value (EEXIST when the name is taken).
int CreateExclusively(const fs::path& path) {
    errno = 0;
#ifdef _WIN32
    const int fd =
        _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    // Falls back to EIO when errno was not set, since returning 0 would tell the caller that the
    // file was created.
    if (fd < 0) return errno != 0 ? errno : EIO;
    _close(fd);
#else
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return errno != 0 ? errno : EIO;
    ::close(fd);
#endif
    return 0;
}

// Puts `bytes` into the empty file just created at `path`, whole or not at
// all: the content goes to a temporary file that replaces the empty one.
bool FillNewFile(const fs::path& path, std::string_view bytes, std::string& error) {
    FileReplacement out;
    if (!out.Begin(path, error)) return false;
    out.Write(bytes);  // a failed write is reported by the commit
    return out.Commit(error);
}

// A negative value counts as 0, and a longer number is not cut: 12345 with nine digits gives
// "000012345", while a ten-digit number stays whole.
std::string Padded(std::int64_t value, int digits) {
    std::string text = std::to_string(value < 0 ? 0 : value);
    if (int(text.size()) < digits) text.insert(0, std::size_t(digits) - text.size(), '0');
    return text;
}

// A new folder `stem` (or `stem (n)`) in `parent`; its name in `name`.
bool MakeNewFolder(const fs::path& parent, std::string_view stem, std::string& name,
                   std::string& error) {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        name = std::string(stem) + (n > 1 ? " (" + std::to_string(n) + ")" : "");
        std::error_code ec;
        if (fs::create_directory(parent / PathFromUtf8(name), ec)) return true;
        // A folder that already exists makes create_directory return false without an error code,
        // so both that case and file_exists go on to the next number. Any other error would only
        // repeat, so it ends the search.
        if (ec && ec != std::errc::file_exists) {
            error = "cannot make folder " + Quoted(name) + " (" + ec.message() + ")";
            return false;
        }
    }
    error = "every folder name for this moment is taken";
    return false;
}

}  // namespace

std::string ShotTimeText(const ShotTime& t) {
    // Fields of normal width need 23 characters and the closing zero; snprintf cuts anything that
    // would pass the end of the buffer.
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

// The same name that Record gives a frame at its first try, before any " (n)" is added.
std::string RecordedFrameName(std::int64_t milliseconds) {
    return Padded(milliseconds, kFrameNameDigits) + std::string(kPngExtension);
}

fs::path ShotsFolder(const fs::path& presetFile) {
    // A bare file name has an empty parent path, so the result is then relative to the current
    // directory.
    return presetFile.parent_path() / PathFromUtf8(kShotsFolderName);
}

bool MakeFolderIfMissing(const fs::path& folder, std::string& error) {
    std::error_code ec;
    // Follows links, so a link to an existing folder is accepted as the folder.
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status)) return true;
    const std::string name = Quoted(Utf8Name(folder));
    if (fs::exists(status)) {
        error = name + " is not a folder";
        return false;
    }
    // A link whose target is gone looks missing to fs::status; symlink_status looks at the link
    // itself and allows a clearer message.
    if (fs::is_symlink(fs::symlink_status(folder, ec))) {
        error = name + " is a link to nothing";
        return false;
    }
    // Looks again after a failed creation, because another program may have made the folder since
    // the first check. Only the last level is created, so the parent must exist.
    if (!fs::create_directory(folder, ec) && !fs::is_directory(fs::status(folder))) {
        error = "cannot make folder " + name + " (" + (ec ? ec.message() : "unknown error") + ")";
        return false;
    }
    return true;
}

bool WriteNewFile(const fs::path& folder, std::string_view stem, std::string_view extension,
                  std::string_view bytes, std::string& name, std::string& error) {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        name = std::string(stem) + (n > 1 ? " (" + std::to_string(n) + ")" : "") +
               std::string(extension);
        const fs::path path = folder / PathFromUtf8(name);
        const int err = CreateExclusively(path);
        // Only a taken name is worth another try; with the stem "a" and the extension ".png" the
        // next one is "a (2).png".
        if (err == EEXIST) continue;
        if (err != 0) {
            error = "cannot write in " + Quoted(Utf8Name(folder)) + " (" + Reason(err) + ")";
            return false;
        }
        std::string why;
        if (FillNewFile(path, bytes, why)) return true;
        std::error_code ec;
        // Gives the claimed name back by removing the empty file. The error code of the removal is
        // ignored, so `why` still tells the first cause.
        fs::remove(path, ec);
        error = Quoted(name) + " " + why;
        return false;
    }
    error = "every file name for this moment is taken";
    return false;
}

bool SaveShot(const fs::path& shotsFolder, const ShotTime& now,
              const std::vector<std::uint8_t>& png, std::string& status, ShotKind kind) {
    const bool raw = kind == ShotKind::RawCapture;
    std::string error;
    std::string name;
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    // Tested first, so a failed encoding makes neither a folder nor a file. Otherwise `error`
    // comes from whichever of the two steps below failed, as the second runs only after the first
    // succeeds.
    if (png.empty()) {
        error = "the picture could not be made into a PNG";
    } else if (MakeFolderIfMissing(shotsFolder, error) &&
               WriteNewFile(shotsFolder, std::string(kShotPrefix) + ShotTimeText(now),
                            kPngExtension, bytes, name, error)) {
        status = (raw ? "Saved raw capture " : "Saved ") + Quoted(name);
        return true;
    }
    status = (raw ? "Raw capture not saved: " : "Screen not saved: ") + error;
    return false;
}

bool ShotRecording::Start(const fs::path& shotsFolder, const ShotTime& now, std::string& status) {
    std::string error;
    std::string name;
    if (!MakeFolderIfMissing(shotsFolder, error) ||
        !MakeNewFolder(shotsFolder, ShotTimeText(now), name, error)) {
        status = "Recording not started: " + error;
        return false;
    }
    // The state changes only once the new folder exists, so a failed Start leaves all members as
    // they were.
    active_ = true;
    frames_ = 0;
    startMs_ = 0;
    folder_ = shotsFolder / PathFromUtf8(name);
    // Emptied so that the first picture is saved even if it equals the last one of an earlier
    // recording.
    last_ = Image();
    status = "Recording to " + Quoted(name);
    return true;
}

bool ShotRecording::Record(const Image& capture, std::int64_t clockMs, const PngEncoder& encode,
                           std::string& status) {
    // True here means that nothing went wrong, not that a frame was written; Frames() shows
    // whether the count has grown.
    if (!active_ || capture.Empty()) return true;
    if (!last_.Empty() && capture == last_) return true;
    if (frames_ == 0) startMs_ = clockMs;  // the time counts from the first frame
    const std::vector<std::uint8_t> png = encode(capture);
    if (png.empty()) {
        status = Stopped("a picture could not be made into a PNG");
        return false;
    }
    std::string name;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    // With a first frame at 5000 ms, one at 5040 ms becomes "000000040.png". A different picture
    // in the same millisecond becomes "000000040 (2).png".
    if (!WriteNewFile(folder_, Padded(clockMs - startMs_, kFrameNameDigits), kPngExtension, bytes,
                      name, error)) {
        status = Stopped(error);
        return false;
    }
    // Updated only after the file is written, so later captures are compared with what the folder
    // really holds.
    last_ = capture;
    ++frames_;
    return true;
}

std::string ShotRecording::Stopped(std::string_view reason) {
    // Stop leaves frames_ and folder_ alone, so both can still be used for the clean-up below.
    std::string status = Stop();
    if (frames_ == 0) {
        std::error_code ec;
        fs::remove(folder_, ec);  // a recording that kept nothing leaves no empty folder
    }
    if (!reason.empty()) status += ": " + std::string(reason);
    return status;
}

// Drops the kept picture to free its memory, while the frame count and the folder stay readable
// until the next successful Start.
std::string ShotRecording::Stop() {
    active_ = false;
    last_ = Image();
    return "Recording stopped, " + std::to_string(frames_) + (frames_ == 1 ? " frame" : " frames");
}

}  // namespace glintra
