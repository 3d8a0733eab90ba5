// A replacement whose writing fails part-way, under a real file-size limit or
// on a small file system that fills up, in a child process: the old file
// keeps every byte, no temporary file is left, and the failure is reported
// with the system's own reason, not a truncated file put in place.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "files/file_access.h"

namespace glintra {
namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the child saw: 0 when every step succeeded, else the failing step.
enum Step { kAllDone = 0, kBeginFailed = 1, kWriteFailed = 2, kCommitFailed = 3, kNoChild = 9 };

// With `commitAnyway`, the child goes on to Commit after a failed write, as a
// caller that checks only the commit would: the commit must fail then too.
int ReplaceUnderFileSizeLimit(const fs::path& target, std::size_t bytes, rlim_t limit,
                              bool commitAnyway = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // so that the write fails instead of killing us
        struct rlimit lim {
            limit, limit
        };
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int step = kAllDone;
        {
            // As a caller does it: a failed write ends the replacement, whose
            // destructor drops the new content.
            FileReplacement out;
            std::string error;
            const std::string piece(1024, 'n');
            if (!out.Begin(target, error)) {
                step = kBeginFailed;
            } else {
                for (std::size_t done = 0; done < bytes && step == kAllDone; done += piece.size()) {
                    if (!out.Write(piece) && !commitAnyway) step = kWriteFailed;
                }
                if (step == kAllDone && !out.Commit(error)) step = kCommitFailed;
            }
        }
        ::_exit(step);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kNoChild;
    return WEXITSTATUS(status);
}

TEST(FileReplacementLimits, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    std::string templ = (fs::temp_directory_path() / "glintra-fsize-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    const std::string old = "the old content, which must survive\n";
    std::ofstream(dir / "out.png", std::ios::binary) << old;

    // 256 KB of new content against a 16 KB limit: the failure shows in a
    // write or, with buffering, in the commit's flush.
    const int step = ReplaceUnderFileSizeLimit(dir / "out.png", std::size_t(256) << 10, 16 << 10);
    EXPECT_TRUE(step == kWriteFailed || step == kCommitFailed) << "child step " << step;
    EXPECT_TRUE(Read(dir / "out.png") == old) << "the old file was changed";
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";

    EXPECT_EQ(ReplaceUnderFileSizeLimit(dir / "out.png", std::size_t(256) << 10, 16 << 10, true),
              kCommitFailed);
    EXPECT_TRUE(Read(dir / "out.png") == old) << "the old file was changed";

    // Within the limit the same replacement succeeds.
    EXPECT_EQ(ReplaceUnderFileSizeLimit(dir / "out.png", std::size_t(8) << 10, 16 << 10), kAllDone);
    EXPECT_TRUE(Read(dir / "out.png") == std::string(std::size_t(8) << 10, 'n'))
        << "not the new content";
    fs::remove_all(dir);
}

// In a child: `prepare` makes the place (0 when done, 77 when this machine
// cannot), then 256 KiB replace the 36 bytes of `target`. 0 when the
// replacement failed with `reason` and left the old file whole and alone.
int ReasonOfAFailedReplacement(const std::function<int()>& prepare, const fs::path& target,
                               const std::string& reason) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        if (const int prepared = prepare(); prepared != 0) ::_exit(prepared);
        const std::string old = "the old content, which must survive\n";
        std::ofstream(target, std::ios::binary) << old;
        std::string error;
        {
            FileReplacement out;
            if (out.Begin(target, error)) {
                const std::string piece(1024, 'n');
                for (int i = 0; i < 256; ++i) out.Write(piece);
                if (out.Commit(error)) ::_exit(1);
            }
        }
        if (error != reason) {
            std::fprintf(stderr, "the error was '%s'\n", error.c_str());
            ::_exit(2);
        }
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(target.parent_path()))
            ++entries;
        ::_exit(Read(target) == old && entries == 1 ? 0 : 3);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kNoChild;
    return WEXITSTATUS(status);
}

TEST(FileReplacementLimits, AFailedWriteSaysWhyInTheSystemsWords) {
    std::string templ = (fs::temp_directory_path() / "glintra-reason-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    fs::create_directories(dir / "limited");
    fs::create_directories(dir / "small");
    const struct {
        const char* what;
        std::function<int()> prepare;
        fs::path target;
        const char* reason;
    } cases[] = {
        {"beyond the file-size limit",
         [] {
             const struct rlimit lim { 16 << 10, 16 << 10 };
             return ::setrlimit(RLIMIT_FSIZE, &lim) == 0 ? 0 : 4;
         },
         dir / "limited" / "out.png", "cannot be written (File too large)"},
        // A 64 KiB file system of the child's own, mounted where no other
        // process sees it.
        {"on a full file system",
         [small = dir / "small"] {
             if (::unshare(CLONE_NEWNS) != 0 ||
                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("glintra-small", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
                 return 77;
             }
             return 0;
         },
         dir / "small" / "out.png", "cannot be written (No space left on device)"},
    };
    for (const auto& c : cases) {
        const int code = ReasonOfAFailedReplacement(c.prepare, c.target, c.reason);
        if (code == 77) {
            std::printf("skipped '%s': this machine lets no test mount a file system\n", c.what);
            continue;
        }
        EXPECT_EQ(code, 0) << c.what;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace glintra
