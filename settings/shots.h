// shots.h - saving what the viewer shows: single pictures and recordings.
//
// Everything lands in the folder "Glintra shots" beside the preset file. A
// picture is a new PNG named by the local time, "Glintra 2026-12-30
// 17-05-09.123.png" (" (2)", " (3)", ... before ".png" when that name is
// taken): names sort by time and no file is ever replaced. A recording is a
// new folder named by the time, "2026-12-30 17-05-09.123", in there, holding
// one PNG per captured picture that differs from the one recorded before it,
// named by the milliseconds since the recording's first frame, zero-padded
// ("000000000.png", "000012345.png").
//
// A file first takes its name with an exclusive create, then its bytes go in
// through a FileReplacement (files/file_access.h): the name shows either
// nothing or the whole file, and a failure leaves neither the name nor a
// temporary file behind. The PNG encoder is passed in, so that this code
// stays portable.
//
//   std::string status;
//   SaveShot(ShotsFolder(), now, EncodePng(picture), status);  // status names the file
//   SaveShot(ShotsFolder(), now, EncodePng(capture), status, ShotKind::RawCapture);
//
//   ShotRecording rec;
//   if (rec.Start(ShotsFolder(), now, status)) ...
//   if (!rec.Record(capture, clockMs, encode, status)) ...   // stopped: status says why
//   status = rec.Stop();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/image.h"

namespace glintra {

inline constexpr std::string_view kShotsFolderName = "Glintra shots";

// A local date and time to the millisecond.
struct ShotTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// "2026-12-30 17-05-09.123": sorts by time, and holds no character that a
// Windows file name forbids.
std::string ShotTimeText(const ShotTime& time);

// "000012345.png" for 12345 ms: nine digits (more past 11 days).
std::string RecordedFrameName(std::int64_t milliseconds);

// "Glintra shots" in the folder of the preset file `presetFile`.
std::filesystem::path ShotsFolder(const std::filesystem::path& presetFile);

// The PNG bytes of a picture; empty when it could not be encoded.
using PngEncoder = std::function<std::vector<std::uint8_t>(const Image&)>;

// Writes `bytes` as a new file `stem` + `extension` in `folder`, or, when
// that name is taken, `stem` + " (n)" + `extension` for the first free n up
// to 99. `name` is the file name used. False with a one-line reason in
// `error`; nothing is then left in the folder.
bool WriteNewFile(const std::filesystem::path& folder, std::string_view stem,
                  std::string_view extension, std::string_view bytes, std::string& name,
                  std::string& error);

// Makes `folder` when it is missing. False with a reason when it cannot be
// made or is something other than a folder.
bool MakeFolderIfMissing(const std::filesystem::path& folder, std::string& error);

// What a saved picture is, for its status line: the simulated picture
// (what Control+C copies) or the raw capture (the simulator's own colours,
// before any filter).
enum class ShotKind { Simulated, RawCapture };

// Saves one picture (already encoded) as a new PNG in `shotsFolder`, which is
// made when missing. Returns true when saved; `status` is the status line
// either way: "Saved 'NAME'" or "Screen not saved: REASON", for a raw capture
// "Saved raw capture 'NAME'" or "Raw capture not saved: REASON".
bool SaveShot(const std::filesystem::path& shotsFolder, const ShotTime& now,
              const std::vector<std::uint8_t>& png, std::string& status,
              ShotKind kind = ShotKind::Simulated);

class ShotRecording {
  public:
    // Makes a new recording folder in `shotsFolder` (made when missing); the
    // frames' times count from the first one recorded. True with the status line
    // "Recording to 'FOLDER'", or false with "Recording not started: REASON".
    bool Start(const std::filesystem::path& shotsFolder, const ShotTime& now, std::string& status);

    // Saves `capture` as the next frame unless it equals the frame recorded
    // last (or no recording runs). False when the frame could not be saved:
    // the recording has then stopped, the frames before stay, and `status`
    // is "Recording stopped, N frames: REASON".
    bool Record(const Image& capture, std::int64_t clockMs, const PngEncoder& encode,
                std::string& status);

    // Ends the recording; its status line "Recording stopped, N frames".
    std::string Stop();

    bool Active() const { return active_; }
    int Frames() const { return frames_; }
    const std::filesystem::path& Folder() const { return folder_; }

  private:
    std::string Stopped(std::string_view reason);

    bool active_ = false;
    int frames_ = 0;
    std::int64_t startMs_ = 0;
    std::filesystem::path folder_;
    Image last_;
};

}  // namespace glintra
