// Tests of saving pictures and recordings: names that sort by time and never
// replace a file, the status lines, and what a failure leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "settings/shots.h"
#include "tests/support/child_process.h"
#include "tests/support/test_images.h"

namespace glintra {
namespace {
namespace fs = std::filesystem;

// Checks the saving code against a real folder under /tmp, made afresh for each fixture test. Most
// tests pass the same fixed moment to SaveShot or ShotRecording::Start, so file names are known in
// advance and a second save in one test has to collide. They then compare the status line word for
// word and read the folder back with the helpers here. Failures come from real obstacles such as a
// plain file, a dangling link, missing rights or a file-size limit. Tests that change rights,
// descriptors or limits for a whole process do so in a child and judge it by its exit code.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the content of a file that is already there. The temporary stream closes at the end of
// the statement, so the text is on file before the next line runs.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Directory iteration has no defined order, so the names are sorted to be compared with a fixed
// list. With the error code, a missing or unreadable folder gives an empty list instead of an
// exception.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A stand-in encoder: "png:" and the picture's first pixel, so that a test
// can tell which picture a file holds.
std::vector<std::uint8_t> FakeEncode(const Image& picture) {
    // The result is never empty, which matters because an empty result is how an encoder reports
    // failure.
    return Bytes("png:" + std::to_string(picture.Pixel(0, 0)));
}

// Year, month, day, hour, minute, second and millisecond: written out, 2026-12-30 17-05-09.123.
// The one-digit minute and second show that fields are padded with zeros.
constexpr ShotTime kMoment{2026, 12, 30, 17, 5, 9, 123};

// Gives each test its own folder. The shots folder inside it is only a path at first; a test that
// needs it to exist makes it or lets the save make it.
class ShotsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/glintra-shots-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        shots_ = ShotsFolder(dir_ / "Glintra.ini");
    }
    void TearDown() override {
        std::error_code ec;
        // A test may leave the folder at 0555, and entries cannot be removed from a folder without
        // write permission, so the rights come back before the removal.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    fs::path shots_;
};

TEST(ShotNames, SortByTimeAndHoldNoForbiddenCharacters) {
    struct Case {
        ShotTime time;
        const char* text;
    };
    // Year 999 must become 0999: without the padding it would sort after 2026 as text.
    const Case cases[] = {
        {kMoment, "2026-12-30 17-05-09.123"},
        {{2027, 1, 2, 3, 4, 5, 6}, "2027-01-02 03-04-05.006"},
        {{999, 9, 9, 23, 59, 59, 999}, "0999-09-09 23-59-59.999"},
    };
    for (const Case& c : cases) {
        const std::string text = ShotTimeText(c.time);
        EXPECT_EQ(text, c.text);
        // The set includes the colon, which is why the time of day is written with dashes.
        EXPECT_EQ(text.find_first_of("\\/:*?\"<>|"), std::string::npos) << text;
    }
}

TEST(ShotNames, FramesAreMillisecondsZeroPaddedToNineDigits) {
    // Nine digits are a minimum width, not a limit: 1000000000 ms, a little over eleven days,
    // takes ten digits and nothing is cut off. Up to that point the order of the names is the
    // order in time.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "000000000.png"},         {250, "000000250.png"},         {180000, "000180000.png"},
        {999999999, "999999999.png"}, {1000000000, "1000000000.png"},
    };
    for (const auto& [ms, name] : cases) EXPECT_EQ(RecordedFrameName(ms), name);
}

TEST_F(ShotsTest, TheShotsFolderLiesBesideThePresetFile) {
    EXPECT_EQ(shots_, dir_ / "Glintra shots");
    // A bare file name has no parent folder, so the result stays relative.
    EXPECT_EQ(ShotsFolder("Glintra.ini"), fs::path("Glintra shots"));
}

TEST_F(ShotsTest, SavingMakesTheFolderAndNamesTheFile) {
    std::string status;
    // The shots folder does not exist yet; the save has to create it.
    ASSERT_TRUE(SaveShot(shots_, kMoment, Bytes("picture"), status));
    EXPECT_EQ(status, "Saved 'Glintra 2026-12-30 17-05-09.123.png'");
    // Comparing the whole listing also shows that no temporary file stays behind.
    EXPECT_EQ(Names(shots_), std::vector<std::string>{"Glintra 2026-12-30 17-05-09.123.png"});
    EXPECT_EQ(Read(shots_ / "Glintra 2026-12-30 17-05-09.123.png"), "picture");
}

// A raw capture is named and kept as a simulated picture is; its status line
// says which of the two it is.
TEST_F(ShotsTest, ARawCaptureSaysSoInItsStatusLine) {
    std::string status;
    ASSERT_TRUE(SaveShot(shots_, kMoment, Bytes("simulated"), status));
    // The same moment as the line before, so the plain name is taken and this capture gets " (2)".
    // Both kinds share one series of names.
    ASSERT_TRUE(SaveShot(shots_, kMoment, Bytes("raw"), status, ShotKind::RawCapture));
    EXPECT_EQ(status, "Saved raw capture 'Glintra 2026-12-30 17-05-09.123 (2).png'");
    EXPECT_EQ(Read(shots_ / "Glintra 2026-12-30 17-05-09.123 (2).png"), "raw");
    EXPECT_EQ(Read(shots_ / "Glintra 2026-12-30 17-05-09.123.png"), "simulated");

    // Clears the folder with both pictures so that a plain file can take its path.
    fs::remove_all(shots_);
    WriteText(shots_, "not a folder");
    EXPECT_FALSE(SaveShot(shots_, kMoment, Bytes("raw"), status, ShotKind::RawCapture));
    EXPECT_EQ(status, "Raw capture not saved: 'Glintra shots' is not a folder");
}

// A saved picture is an ordinary new file: the permissions any new file of
// the user gets (0666 less the umask), not those of a private temporary file.
TEST_F(ShotsTest, ASavedPictureHasTheModeOfAnyNewFile) {
    // A fixed mask makes the expected mode independent of the user's settings: 0666 less 022 is
    // 0644.
    const mode_t mask = ::umask(022);
    std::string status;
    ASSERT_TRUE(SaveShot(shots_, kMoment, Bytes("picture"), status));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((shots_ / "Glintra 2026-12-30 17-05-09.123.png").c_str(), &st), 0);
    // The mask 07777 drops the file-type bits of st_mode and keeps the permissions with the set-id
    // and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// With standard input closed, the next file opened takes descriptor 0:
// saving must take it like any other.
TEST_F(ShotsTest, SavingWorksWithTheStandardDescriptorsClosed) {
    // The descriptors are closed in a child so that the test runner keeps its own.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(0);
        ::close(1);
        ::close(2);
        // With no output left, the child can report only through its exit code. It leaves by
        // _exit, which skips the exit handlers and buffered output inherited from the parent.
        std::string status;
        const bool saved = SaveShot(shots_, kMoment, Bytes("picture"), status);
        ::_exit(saved && status == "Saved 'Glintra 2026-12-30 17-05-09.123.png'" ? 0 : 1);
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    // WEXITSTATUS means something only after a normal exit; a child killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    EXPECT_EQ(Read(shots_ / "Glintra 2026-12-30 17-05-09.123.png"), "picture");
}

TEST_F(ShotsTest, ATakenNameGetsACounterAndTheOldFileStaysWhole) {
    fs::create_directory(shots_);
    // The plain name is taken by a file and " (2)" by the link below, so the first free name is "
    // (3)".
    WriteText(shots_ / "Glintra 2026-12-30 17-05-09.123.png", "old");
    // A dangling link also takes its name: writing through it would put a
    // file wherever it points.
    fs::create_symlink(dir_ / "elsewhere", shots_ / "Glintra 2026-12-30 17-05-09.123 (2).png");
    std::string status;
    ASSERT_TRUE(SaveShot(shots_, kMoment, Bytes("new"), status));
    EXPECT_EQ(status, "Saved 'Glintra 2026-12-30 17-05-09.123 (3).png'");
    EXPECT_EQ(Read(shots_ / "Glintra 2026-12-30 17-05-09.123.png"), "old");
    EXPECT_EQ(Read(shots_ / "Glintra 2026-12-30 17-05-09.123 (3).png"), "new");
    // The link's target must not have come into being through the save.
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
    ASSERT_TRUE(SaveShot(shots_, kMoment, Bytes("newer"), status));
    EXPECT_EQ(status, "Saved 'Glintra 2026-12-30 17-05-09.123 (4).png'");
}

TEST_F(ShotsTest, WhenEveryNameIsTakenNothingIsReplaced) {
    fs::create_directory(shots_);
    const std::string stem = "Glintra 2026-12-30 17-05-09.123";
    WriteText(shots_ / (stem + ".png"), "1");
    // Takes " (2)" to " (99)", which with the plain name makes 99 files, the count checked at the
    // end.
    for (int n = 2; n <= 99; ++n)
        WriteText(shots_ / (stem + " (" + std::to_string(n) + ").png"), "n");
    std::string status;
    EXPECT_FALSE(SaveShot(shots_, kMoment, Bytes("new"), status));
    EXPECT_EQ(status, "Screen not saved: every file name for this moment is taken");
    EXPECT_EQ(Read(shots_ / (stem + ".png")), "1");
    EXPECT_EQ(Names(shots_).size(), 99u);
}

TEST_F(ShotsTest, AFolderThatCannotBeUsedGivesOneLineAndLeavesWhatIsThere) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the path as an
        // argument. They return void because ASSERT_EQ may only be used in a void function.
        void (*prepare)(const fs::path& shots);
        const char* status;
    };
    // The link case must stay last: the check after the loop looks at what it left behind.
    const Case cases[] = {
        {"a file in the folder's place",
         [](const fs::path& shots) { WriteText(shots, "not a folder"); },
         "Screen not saved: 'Glintra shots' is not a folder"},
        {"a FIFO in the folder's place",
         [](const fs::path& shots) { ASSERT_EQ(::mkfifo(shots.c_str(), 0600), 0); },
         "Screen not saved: 'Glintra shots' is not a folder"},
        {"a link to a folder that is not there",
         [](const fs::path& shots) { fs::create_symlink("missing/deeper", shots); },
         "Screen not saved: 'Glintra shots' is a link to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Removing a link takes away the link itself and not what it points to, so each case
        // starts with the path free.
        fs::remove_all(shots_, ec);
        c.prepare(shots_);
        std::string status;
        // Opening a FIFO for writing normally waits for a reader, so a save that tried it would
        // hang here rather than fail.
        EXPECT_FALSE(SaveShot(shots_, kMoment, Bytes("picture"), status));
        EXPECT_EQ(status, c.status);
        // Only the obstacle itself may be there: no temporary file, and no "missing" folder made
        // through the link.
        EXPECT_EQ(Names(dir_), std::vector<std::string>{"Glintra shots"});
    }
    EXPECT_EQ(fs::status(shots_).type(), fs::file_type::not_found);  // the link still dangles
}

TEST_F(ShotsTest, APictureThatCouldNotBeEncodedIsNotSaved) {
    std::string status;
    // Empty bytes stand for a failed encoding. They are refused before the file system is touched,
    // so not even the folder appears.
    EXPECT_FALSE(SaveShot(shots_, kMoment, {}, status));
    EXPECT_EQ(status, "Screen not saved: the picture could not be made into a PNG");
    EXPECT_FALSE(fs::exists(shots_));
}

// Runs `save` in a child as a user without root's rights (nobody, when the
// tests run as root) and returns the status it gave, or "" when it saved.
std::string StatusAsUnprivilegedUser(const std::function<bool(std::string&)>& save) {
    // The child works on a copy of memory, so its status line has to travel back through a pipe.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const test_support::ChildEnd end = test_support::RunInChild(
        [&] {
            ::close(pipeEnds[0]);
            std::string status;
            // Exit code 1 means the save went through although it should have been refused. The
            // caller then gets "child ended with 1", which matches none of the expected lines.
            if (save(status)) return 1;
            const bool sent =
                ::write(pipeEnds[1], status.data(), status.size()) == ssize_t(status.size());
            return sent ? 0 : 2;
        },
        test_support::ChildUser::kNotRoot);
    ::close(pipeEnds[1]);
    // Reading ends only when no write end is open, so the parent must have closed its own before
    // this loop. The child has ended by now; its short line waits in the pipe's buffer.
    std::string status;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) status.append(buffer, n);
    ::close(pipeEnds[0]);
    return end.code == 0 ? status : "child ended with " + std::to_string(end.code);
}

TEST_F(ShotsTest, AFolderThatRefusesWritingGivesItsReason) {
    // Root writes into any folder, so as root (CI) the save runs as nobody.
    // A shots folder that may not be written, and a folder that may not
    // receive the shots folder.
    const struct {
        const char* what;
        bool shotsFolderMade;  // read-only, owned by the user saving
        std::string saveStatus;
        // Differs from the save in the first case: the shots folder is there, so the recording
        // fails one level deeper, at its own folder.
        std::string recordStatus;
    } cases[] = {
        {"read-only shots folder", true,
         "Screen not saved: cannot write in 'Glintra shots' (Permission denied)",
         "Recording not started: cannot make folder '2026-12-30 17-05-09.123' (Permission denied)"},
        {"read-only folder of the preset file", false,
         "Screen not saved: cannot make folder 'Glintra shots' (Permission denied)",
         "Recording not started: cannot make folder 'Glintra shots' (Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(shots_, ec);
        // mkdtemp makes the folder 0700, which would keep another user from reaching anything in
        // it. 0755 lets that user through to the shots folder; 0555 lets them through too but
        // allows no new entry, even by the owner.
        ASSERT_EQ(::chmod(dir_.c_str(), c.shotsFolderMade ? 0755 : 0555), 0);
        if (c.shotsFolderMade) {
            fs::create_directory(shots_);
            fs::permissions(shots_, fs::perms::owner_read | fs::perms::owner_exec);
            // Only the owner can enter the shots folder now, so under root it is handed to the
            // user the child runs as. The refusal then concerns writing and not entering.
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(shots_.c_str(), test_support::kNobody, test_support::kNoGroup),
                          0);
            }
        }
        EXPECT_EQ(StatusAsUnprivilegedUser([&](std::string& status) {
                      return SaveShot(shots_, kMoment, Bytes("picture"), status);
                  }),
                  c.saveStatus);
        EXPECT_EQ(StatusAsUnprivilegedUser([&](std::string& status) {
                      // This recording lives in the child alone; the parent sees only its status
                      // line.
                      ShotRecording rec;
                      return rec.Start(shots_, kMoment, status);
                  }),
                  c.recordStatus);
        if (c.shotsFolderMade) {
            // Names also returns an empty list for a folder it cannot open, so the owner gets full
            // rights before the check.
            fs::permissions(shots_, fs::perms::owner_all);
            EXPECT_TRUE(Names(shots_).empty());
        } else {
            EXPECT_FALSE(fs::exists(shots_));
        }
    }
}

TEST_F(ShotsTest, ARecordingKeepsEachChangedCaptureUnderItsTime) {
    ShotRecording rec;
    std::string status;
    ASSERT_TRUE(rec.Start(shots_, kMoment, status));
    EXPECT_EQ(status, "Recording to '2026-12-30 17-05-09.123'");
    EXPECT_TRUE(rec.Active());
    const Image red = Filled(4, 3, 24, 0x0000FF);
    const Image blue = Filled(4, 3, 24, 0xFF0000);
    // Each step: the capture at a time; repeated pictures are left out.
    const std::pair<std::int64_t, const Image*> captures[] = {
        {5000, &red}, {5250, &red}, {5500, &blue}, {65500, &blue}, {245500, &red}};
    // Times count from the first capture: 5000 becomes 0, 5500 becomes 500 and 245500 becomes
    // 240500. The captures at 5250 and 65500 repeat the last kept picture and are skipped, yet
    // Record still returns true. Red returns at the end and is kept, because only the last kept
    // picture is compared.
    for (const auto& [ms, picture] : captures) {
        EXPECT_TRUE(rec.Record(*picture, ms, FakeEncode, status));
    }
    EXPECT_EQ(rec.Frames(), 3);
    EXPECT_EQ(rec.Stop(), "Recording stopped, 3 frames");
    EXPECT_FALSE(rec.Active());
    const fs::path folder = shots_ / "2026-12-30 17-05-09.123";
    EXPECT_EQ(rec.Folder(), folder);
    EXPECT_EQ(Names(folder),
              (std::vector<std::string>{"000000000.png", "000000500.png", "000240500.png"}));
    EXPECT_EQ(Read(folder / "000000000.png"), "png:" + std::to_string(red.Pixel(0, 0)));
    EXPECT_EQ(Read(folder / "000000500.png"), "png:" + std::to_string(blue.Pixel(0, 0)));
    // After the stop nothing more is recorded.
    EXPECT_TRUE(rec.Record(blue, 300000, FakeEncode, status));
    EXPECT_EQ(Names(folder).size(), 3u);
}

TEST_F(ShotsTest, EveryRecordingGetsANewFolderAndStartsAfresh) {
    ShotRecording rec;
    std::string status;
    ASSERT_TRUE(rec.Start(shots_, kMoment, status));
    EXPECT_TRUE(rec.Record(Filled(4, 3, 24, 0x00FF00), 10, FakeEncode, status));
    EXPECT_EQ(rec.Stop(), "Recording stopped, 1 frame");
    ASSERT_TRUE(rec.Start(shots_, kMoment, status));
    EXPECT_EQ(status, "Recording to '2026-12-30 17-05-09.123 (2)'");
    // The same picture as the last one of the recording before is a new first frame.
    EXPECT_TRUE(rec.Record(Filled(4, 3, 24, 0x00FF00), 1000, FakeEncode, status));
    // Neither the last picture nor the start time carries over: a remembered picture would leave
    // the count at 0, and the capture at 1000 is again named 000000000.
    EXPECT_EQ(rec.Frames(), 1);
    EXPECT_EQ(Names(shots_ / "2026-12-30 17-05-09.123 (2)"),
              std::vector<std::string>{"000000000.png"});
    EXPECT_EQ(rec.Stop(), "Recording stopped, 1 frame");
}

TEST_F(ShotsTest, ARecordingThatCannotStartSaysWhy) {
    WriteText(shots_, "not a folder");
    ShotRecording rec;
    std::string status;
    EXPECT_FALSE(rec.Start(shots_, kMoment, status));
    EXPECT_EQ(status, "Recording not started: 'Glintra shots' is not a folder");
    EXPECT_FALSE(rec.Active());
    EXPECT_TRUE(
        rec.Record(Filled(4, 3, 24, 1), 0, FakeEncode, status));  // nothing runs, nothing written
    EXPECT_EQ(Read(shots_), "not a folder");
}

TEST_F(ShotsTest, AFrameThatCannotBeSavedStopsTheRecordingAndKeepsTheFramesBefore) {
    ShotRecording rec;
    std::string status;
    ASSERT_TRUE(rec.Start(shots_, kMoment, status));
    ASSERT_TRUE(rec.Record(Filled(4, 3, 24, 1), 0, FakeEncode, status));
    const auto failing = [](const Image&) { return std::vector<std::uint8_t>{}; };
    // The picture must differ from the one before; a repeated one would be skipped without
    // reaching the encoder.
    EXPECT_FALSE(rec.Record(Filled(4, 3, 24, 2), 250, failing, status));
    EXPECT_EQ(status, "Recording stopped, 1 frame: a picture could not be made into a PNG");
    EXPECT_FALSE(rec.Active());
    EXPECT_EQ(Names(rec.Folder()), std::vector<std::string>{"000000000.png"});

    // A first frame that cannot be saved leaves no empty folder behind.
    ShotRecording empty;
    ASSERT_TRUE(empty.Start(shots_, {2027, 1, 1, 0, 0, 0, 0}, status));
    // Copied while the recording runs, so the check below does not depend on what Folder() gives
    // after the failure.
    const fs::path emptyFolder = empty.Folder();
    EXPECT_FALSE(empty.Record(Filled(4, 3, 24, 1), 0, failing, status));
    EXPECT_EQ(status, "Recording stopped, 0 frames: a picture could not be made into a PNG");
    EXPECT_FALSE(fs::exists(emptyFolder));

    // The folder taken away under a running recording.
    ASSERT_TRUE(rec.Start(shots_, kMoment, status));
    // The first recording's folder still holds its frame, so this one runs in the folder ending in
    // " (2)".
    ASSERT_TRUE(rec.Record(Filled(4, 3, 24, 1), 0, FakeEncode, status));
    fs::remove_all(rec.Folder());
    // The count in the status line is of frames saved, so it stays 1 although their folder is
    // gone.
    EXPECT_FALSE(rec.Record(Filled(4, 3, 24, 2), 250, FakeEncode, status));
    EXPECT_EQ(status,
              "Recording stopped, 1 frame: cannot write in '2026-12-30 17-05-09.123 (2)' "
              "(No such file or directory)");
}

// A full disk, as a file-size limit in a child process: the frame that does
// not fit stops the recording, leaves no part of itself, and every frame
// before it is whole. The child writes its status line to `statusFile`.
TEST_F(ShotsTest, AFullDiskStopsTheRecordingWithWholeFramesBehind) {
    const fs::path statusFile = dir_ / "status.txt";
    // The size limit holds for a whole process and, with the hard limit lowered too, cannot in
    // general be raised again, so it is set in a child.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Writing past the limit raises SIGXFSZ, which would end the process. With the signal
        // ignored, the write fails with "File too large" instead, an error the recording can
        // report.
        struct rlimit lim {
            3000, 3000
        };
        ::setrlimit(RLIMIT_FSIZE, &lim);
        ShotRecording rec;
        std::string status;
        // Exit codes: 1 when the recording did not start, 2 when no frame failed, 0 when one
        // failed as intended.
        int code = 1;
        const auto big = [](const Image& p) {
            // The size follows the low byte of the first pixel, so the picture made with Colour(3)
            // gives 3000 bytes, exactly the limit.
            return std::vector<std::uint8_t>(std::size_t(1000) * (p.Pixel(0, 0) & 0xFF), 'x');
        };
        if (rec.Start(shots_, kMoment, status)) {
            code = 2;
            // Captures come at 100, 200, 300 and 400 ms and are named 0, 100, 200 and 300. The
            // fourth fails and ends the recording, so the loop stops before the fifth.
            for (int i = 1; i <= 5 && rec.Active(); ++i) {
                if (!rec.Record(Filled(4, 3, 24, Colour(i)), i * 100, big, status)) code = 0;
            }
        }
        // The limit applies to this file too, but the status line is far shorter than 3000 bytes.
        WriteText(statusFile, status);
        ::_exit(code);
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    // Frames of 1000, 2000 and 3000 bytes fit; 4000 does not.
    EXPECT_EQ(Read(statusFile),
              "Recording stopped, 3 frames: '000000300.png' cannot be written (File too large)");
    const fs::path folder = shots_ / "2026-12-30 17-05-09.123";
    EXPECT_EQ(Names(folder),
              (std::vector<std::string>{"000000000.png", "000000100.png", "000000200.png"}));
    EXPECT_EQ(Read(folder / "000000200.png"), std::string(3000, 'x'));
}

}  // namespace
}  // namespace glintra
