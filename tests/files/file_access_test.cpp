// Tests of the file replacement and bounded reads of files/file_access.h on a real
// temporary folder: what a failed or abandoned replacement leaves, whose files may be
// replaced, links (loops, hard links, links in folders open to all), FIFOs, the table
// of temporary files a signal handler empties, Windows names, and the size words.
// (Whole runs over devices, FIFOs, links and modes are in tests/render-cli/cli_test.cpp.)
#include "files/file_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace glintra {
namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FileReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "glintra-access-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        std::ofstream(dir / "old.txt") << "old";
    }
    void TearDown() override { fs::remove_all(dir); }
    int Entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    int TemporaryFiles() const {
        int n = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            n += e.path().filename().string().rfind(".glintra-", 0) == 0;
        }
        return n;
    }
    fs::path dir;
};

// Replaces `path` with "new": 0 when done, 1 when refused for lack of permission,
// 2 for any other failure.
int ReplaceWithNew(const fs::path& path) {
    FileReplacement out;
    std::string error;
    if (!out.Begin(path, error)) return error == "cannot be written (Permission denied)" ? 1 : 2;
    return out.Write("new") && out.Commit(error) ? 0 : 2;
}

TEST_F(FileReplacementTest, AbandonedOrFailedReplacementsLeaveTheOldFileAndNothingElse) {
    std::string error;
    {
        FileReplacement out;  // written, never committed
        ASSERT_TRUE(out.Begin(dir / "old.txt", error)) << error;
        ASSERT_TRUE(out.Write("new"));
    }
    EXPECT_EQ(Read(dir / "old.txt"), "old");
    EXPECT_EQ(Entries(), 1);

    {
        FileReplacement out;  // a folder appears where the file was to go
        ASSERT_TRUE(out.Begin(dir / "later", error)) << error;
        ASSERT_TRUE(out.Write("new"));
        fs::create_directory(dir / "later");
        std::ofstream(dir / "later" / "inside") << "x";
        EXPECT_FALSE(out.Commit(error));
        EXPECT_EQ(error.rfind("cannot be replaced (", 0), 0u) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir / "later"));
    EXPECT_EQ(Entries(), 2);

    FileReplacement folder;
    EXPECT_FALSE(folder.Begin(dir, error));
    EXPECT_EQ(error, "is a folder, not a file");
    FileReplacement nowhere;
    EXPECT_FALSE(nowhere.Begin(dir / "missing" / "x", error));
    EXPECT_EQ(error, "cannot be written (No such file or directory)");
    EXPECT_EQ(Entries(), 2);

    FileReplacement out;
    ASSERT_TRUE(out.Begin(dir / "old.txt", error));
    ASSERT_TRUE(out.Write("new"));
    EXPECT_TRUE(out.Commit(error)) << error;
    EXPECT_EQ(Read(dir / "old.txt"), "new");
    EXPECT_EQ(Entries(), 2);
}

TEST_F(FileReplacementTest, AFileIsReplacedOnlyWhenTheProcessCouldWriteIt) {
    // A rename needs only the folder's permission: in a folder open to all, a
    // file that may not be written must still not be replaced. Run as nobody
    // when the tests run as root; root itself may replace any file.
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const struct {
        const char* what;
        mode_t mode;
        bool otherOwner;  // owned by root, the child being nobody (only as root)
        test_support::ChildUser user;
        int expected;
    } cases[] = {
        {"read-only file", 0444, false, test_support::ChildUser::kNotRoot, 1},
        {"another user's file", 0644, true, test_support::ChildUser::kNotRoot, 1},
        {"writable file", 0644, false, test_support::ChildUser::kNotRoot, 0},
        {"read-only file, own process", 0444, false, test_support::ChildUser::kSame, root ? 0 : 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && !root) continue;  // another user's file needs root to make
        const fs::path file = dir / "target.png";
        std::ofstream(file) << "old";
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const bool toNobody = root && !c.otherOwner && c.user == test_support::ChildUser::kNotRoot;
        if (toNobody) {
            ASSERT_EQ(::chown(file.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
        }
        const test_support::ChildEnd end =
            test_support::RunInChild([&] { return ReplaceWithNew(file); }, c.user);
        EXPECT_EQ(end.code, c.expected);
        EXPECT_EQ(Read(file), c.expected == 0 ? "new" : "old");
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(TemporaryFiles(), 0);
        fs::remove(file);
    }
}

TEST_F(FileReplacementTest, AReplacementKeepsTheGroupWhereTheWriterBelongsToIt) {
    // A writer who is not root cannot keep the owner, but keeps the group of
    // a file shared with a group it belongs to; where it does not belong,
    // the file is replaced all the same, with the writer's own group.
    if (::geteuid() != 0) GTEST_SKIP() << "files of another owner can only be made as root";
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const struct {
        const char* what;
        gid_t group;      // the old file's group (its owner is root)
        mode_t mode;      // what lets the writer write it
        gid_t keptGroup;  // the replacement's group
    } cases[] = {
        {"the writer is in the file's group", test_support::kUsersGroup, 0664,
         test_support::kUsersGroup},
        {"the writer is not", 0, 0666, test_support::kNoGroup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "shared.png";
        std::ofstream(file) << "old";
        ASSERT_EQ(::chown(file.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const test_support::ChildEnd end = test_support::RunInChild(
            [&] { return ReplaceWithNew(file); }, test_support::ChildUser::kNotRootInUsers);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(Read(file), "new");
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, test_support::kNobody);
        EXPECT_EQ(st.st_gid, c.keptGroup);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        fs::remove(file);
    }
}

TEST_F(FileReplacementTest, ALoopOfLinksIsRefused) {
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    fs::create_symlink("a", dir / "into-loop");
    for (const char* name : {"a", "into-loop"}) {
        FileReplacement out;
        std::string error;
        EXPECT_FALSE(out.Begin(dir / name, error)) << name;
        EXPECT_NE(error.find("too many levels of symbolic links"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "a")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "b")));
    EXPECT_EQ(Entries(), 4);
}

TEST_F(FileReplacementTest, AHardLinkKeepsTheOldContent) {
    fs::create_hard_link(dir / "old.txt", dir / "other.txt");
    EXPECT_EQ(ReplaceWithNew(dir / "old.txt"), 0);
    EXPECT_EQ(Read(dir / "old.txt"), "new");
    EXPECT_EQ(Read(dir / "other.txt"), "old");
}

TEST_F(FileReplacementTest, LinksInAFolderOpenToAllFollowTheKernelsRule) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user can only be made as root";
    // The caller is root; nobody stands for another user.
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a sticky folder open to all", 01777, 0, test_support::kNobody,
         false},
        {"own link in a sticky folder open to all", 01777, 0, 0, true},
        {"the folder owner's link", 01777, test_support::kNobody, test_support::kNobody, true},
        {"another user's link, folder not sticky", 0777, 0, test_support::kNobody, true},
        {"another user's link, sticky folder not open to all", 01775, 0, test_support::kNobody,
         true},
    };
    std::ofstream(dir / "real.txt") << "real";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shared = dir / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, test_support::kNoGroup), 0);
        const fs::path link = shared / "out.txt";
        fs::create_symlink("../real.txt", link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, test_support::kNoGroup), 0);

        FileReplacement out;
        std::string error;
        const bool begun = out.Begin(link, error);
        EXPECT_EQ(begun, c.followed) << error;
        if (begun) {
            EXPECT_TRUE(out.Write("new") && out.Commit(error)) << error;
        } else {
            EXPECT_NE(error.find("not followed"), std::string::npos) << error;
        }
        EXPECT_EQ(Read(dir / "real.txt"), c.followed ? "new" : "real");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        std::string why;
        fs::path target;
        EXPECT_EQ(FollowFileLinks(link, target, why), c.followed) << why;
        fs::remove_all(shared);
        std::ofstream(dir / "real.txt") << "real";
    }
}

TEST_F(FileReplacementTest, AFifoIsWrittenOnlyWhenSomeoneReadsIt) {
    const fs::path fifo = dir / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // In a child, so that a writer waiting for a reader shows as a failure.
    const test_support::ChildEnd alone = test_support::RunInChild(
        [&] {
            FileReplacement out;
            std::string error;
            return !out.Begin(fifo, error) && error == "is a FIFO that nobody reads" ? 0 : 1;
        },
        test_support::ChildUser::kSame, 5);
    EXPECT_FALSE(alone.timedOut);
    EXPECT_EQ(alone.code, 0);

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    FileReplacement out;
    std::string error;
    ASSERT_TRUE(out.Begin(fifo, error)) << error;
    EXPECT_TRUE(out.Write("picture"));
    EXPECT_TRUE(out.Commit(error)) << error;
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "picture");
    ::close(reader);
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(Entries(), 2);

    // A device without a driver fails its open the same way (ENXIO), but it is
    // no FIFO. Only root may make the node (as in CI).
    const fs::path device = dir / "nodriver";
    if (::mknod(device.c_str(), S_IFCHR | 0644, makedev(240, 0)) == 0) {
        FileReplacement none;
        EXPECT_FALSE(none.Begin(device, error));
        EXPECT_EQ(error, "cannot be written (No such device or address)");
    } else {
        EXPECT_NE(::geteuid(), 0u) << "root could not make a device node";
    }
}

TEST_F(FileReplacementTest, PendingTemporaryFilesAreRemovedForASignal) {
    // In a child: after the removal no replacement may start, as the process is ending.
    const test_support::ChildEnd end = test_support::RunInChild([&] {
        FileReplacement first;
        FileReplacement second;
        std::string error;
        if (!first.Begin(dir / "old.txt", error) || !first.Write("new")) return 1;
        if (!second.Begin(dir / "fresh.txt", error)) return 1;
        if (TemporaryFiles() != 2) return 2;
        RemovePendingTemporaryFiles();
        if (TemporaryFiles() != 0) return 3;
        FileReplacement late;
        if (late.Begin(dir / "late.txt", error) || TemporaryFiles() != 0) return 4;
        ::_exit(0);  // as a signal handler would, without the destructors
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(Read(dir / "old.txt"), "old");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(FileReplacementTest, TheTableOfTemporaryFilesHoldsAnyNameAndAnyNumber) {
    // In a child, on a fresh table: a name of any length never spills into the
    // entry of another write, and more writes at once than the table has room
    // for still begin (the last ones are only not listed) without harm to it.
    const test_support::ChildEnd end = test_support::RunInChild([&] {
        FileReplacement before;
        FileReplacement freed;
        FileReplacement after;  // the entry right behind the long name's
        std::string error;
        if (!before.Begin(dir / "a", error) || !freed.Begin(dir / "b", error) ||
            !after.Begin(dir / "c", error)) {
            return 1;
        }
        freed.Abort();
        // Temporary names of 4095 and 4096 characters, in folders that do not exist.
        const std::size_t tempName = std::string(".glintra-0123456789.tmp").size();
        for (const std::size_t length : {std::size_t(4095), std::size_t(4096)}) {
            const std::size_t folder = length - tempName - 1;
            std::string deep = dir.string() + "/";
            while (deep.size() < folder) deep += deep.size() % 2 ? 'd' : '/';
            deep.back() = 'd';
            FileReplacement longName;
            if (longName.Begin(fs::path(deep) / "t.png", error)) return 2;
        }
        {
            std::vector<std::unique_ptr<FileReplacement>> many;
            for (int i = 0; i < 330; ++i) {
                many.push_back(std::make_unique<FileReplacement>());
                if (!many.back()->Begin(dir / ("many" + std::to_string(i)), error)) return 3;
            }
        }  // all dropped again
        if (TemporaryFiles() != 2) return 4;
        RemovePendingTemporaryFiles();  // must still find the files of `before` and `after`
        if (TemporaryFiles() != 0) return 5;
        ::_exit(0);  // as a signal handler would, without the destructors
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(Entries(), 1);
}

TEST(WindowsFileNameTest, DeviceNamesStreamsAndNamesWindowsShortensAreRefused) {
    const std::string device = "is a reserved device name on Windows";
    const std::string dropped = "ends in a dot or a space, which Windows drops";
    const std::string stream = "holds a ':', which Windows reads as a stream of another file";
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"CON", device},
        {"con.png", device},
        {"Nul", device},
        {"aux.tar.gz", device},
        {"PRN.", dropped},
        {"COM1", device},
        {"lpt9.png", device},
        {"Com0.png", device},
        {"LPT\xC2\xB9.png", device},
        {"com\xC2\xB3", device},
        {"CON .txt", device},
        {"conout$.png", device},
        {"b.png.", dropped},
        {"b.png ", dropped},
        {"face", ""},
        {"CONSOLE.png", ""},
        {"COM10", ""},
        {"LPT", ""},
        {"COMA.png", ""},
        {"com\xC2\xB4", ""},
        {"xnul.png", ""},
        {"a.con", ""},
        {".hidden", ""},
        {" con.png", ""},
        {"\xC3\xA9.png", ""},
        {".", ""},
        {"..", ""},
        {"a.png::$DATA", stream},
        {"a.png:x", stream},
        {":", stream},
    };
    for (const auto& c : cases) EXPECT_EQ(WhyNotWindowsFileName(c.name), c.why) << c.name;
}

TEST_F(FileReplacementTest, ReadingStopsPastTheLimit) {
    // The limit holds while reading too, for a file that grows after it was opened.
    std::ofstream(dir / "grown.txt") << std::string(100000, 'g');
    for (const std::size_t limit : {std::size_t(99999), std::size_t(100000)}) {
        std::FILE* f = std::fopen((dir / "grown.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::string bytes;
        EXPECT_EQ(ReadAtMost(f, limit, bytes), limit == 100000) << limit;
        std::fclose(f);
    }
    std::string why;
    EXPECT_EQ(OpenRegularFile(dir / "grown.txt", "rb", 99999, why), nullptr);
    EXPECT_EQ(why, "is larger than 99999 bytes");
}

TEST(FileAccessTest, SizesInWords) {
    const struct {
        std::uintmax_t bytes;
        const char* words;
    } cases[] = {{1u << 20, "1 MiB"}, {256u << 20, "256 MiB"}, {3u << 19, "1536 KiB"},
                 {2048, "2 KiB"},     {1000, "1000 bytes"},    {1025, "1025 bytes"},
                 {0, "0 bytes"}};
    for (const auto& c : cases) EXPECT_EQ(SizeInWords(c.bytes), c.words) << c.bytes;
}

}  // namespace
}  // namespace glintra
