// Tests of the portable file storage on a real temporary folder: saving through a
// replacement file, the working-directory default, permissions (for a user other than
// root too), symbolic links (loops, other users' links), reading only, and the in-place
// rewrite where the folder refuses new files.
#include "settings/pref_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "settings/pref_file.h"
#include "settings/preset_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#endif

namespace glintra {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

bool RunningAsRoot() {
#ifndef _WIN32
    return ::geteuid() == 0;
#else
    return false;
#endif
}

class PortableStorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "glintra-pref-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        file = dir / "Glintra.ini";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // Names in the folder, to see that no temporary file is left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    PresetTable Table() const {
        PresetTable t;
        t.SetStartValues();
        t.Slot(3) = LightSettings{{1, 0, 1, 50, 60, 70, 1, 2}};
        return t;
    }

    fs::path dir;
    fs::path file;
    PrefStorage& storage = PortablePrefStorage();
};

TEST_F(PortableStorageTest, CreatesSavesAndReadsBack) {
    ASSERT_TRUE(WritePresetFile(Table(), storage, file.string()));
    const std::string first = ReadFile(file);
    EXPECT_EQ(first.substr(0, 15), "\xEF\xBB\xBF\r\n[Light]\r\nD");
    EXPECT_NE(first.find("\r\nPreset3 = 1,0,1,50,60,70,1,2\r\n"), std::string::npos);

    PresetTable back;
    ReadPresetFile(back, storage, file.string());
    EXPECT_EQ(back, Table());
    ASSERT_TRUE(WritePresetFile(back, storage, file.string()));
    EXPECT_EQ(ReadFile(file), first);
    EXPECT_EQ(Names(), std::vector<std::string>{"Glintra.ini"});
}

TEST_F(PortableStorageTest, KeepsForeignContentOfALongFile) {
    const std::string foreign = "[Other]\r\nblob = " + std::string(900 << 10, 'z') + "\r\n";
    WriteFile(file, "\xEF\xBB\xBF\r\n" + foreign);
    ASSERT_TRUE(WritePresetFile(Table(), storage, file.string()));
    const std::string out = ReadFile(file);
    EXPECT_EQ(out.substr(0, 5 + foreign.size()), "\xEF\xBB\xBF\r\n" + foreign);
    EXPECT_NE(out.find("\r\n\r\n[Light]\r\nDefault = 0,0,0,128,0,0,0,0\r\n"), std::string::npos);
}

TEST_F(PortableStorageTest, ReadsAFileWhoseLastPieceIsOneByte) {
    // One byte past a power of two: read in pieces, such a file ends on a piece of one byte.
    for (std::size_t size : {(std::size_t(1) << 16) + 1, (std::size_t(1) << 17) + 1}) {
        const std::string head = "[L]\r\nk=";
        WriteFile(file, head + std::string(size - head.size(), 'v'));
        PrefFile pref(storage);
        ASSERT_TRUE(pref.Open(file.string(), PrefAccess::kReadOnly));
        pref.SelectGroup("L");
        EXPECT_EQ(pref.ReadText("k", "").size(), size - head.size()) << size;
    }
}

TEST_F(PortableStorageTest, AnInPlaceRewriteReplacesTheWholeContent) {
    // Reached only where the folder refuses new files (not to be arranged as root), so
    // the handle is asked directly: the new bytes from the start, the old tail cut off.
    WriteFile(file, std::string(5000, 'o'));
    bool readOnly = true;
    auto handle = storage.Open(file.string(), PrefAccess::kUpdate, readOnly);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(readOnly);
    ASSERT_TRUE(handle->OverwriteInPlace("[Light]\r\n"));
    handle.reset();
    EXPECT_EQ(ReadFile(file), "[Light]\r\n");
}

TEST_F(PortableStorageTest, DefaultsToGlintraIniInTheWorkingDirectory) {
    const fs::path old_cwd = fs::current_path();
    fs::current_path(dir);
    const bool written = WritePresetFile(Table());
    PresetTable back;
    ReadPresetFile(back);
    fs::current_path(old_cwd);
    EXPECT_TRUE(written);
    EXPECT_EQ(back, Table());
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(PortableStorageTest, ReadingOneSlotLeavesTheFileUntouched) {
    const std::string hand_edited = "[light]\nPreset3=1,1,1,7\n";
    WriteFile(file, hand_edited);
    const auto before = fs::last_write_time(file);
    LightSettings out;
    std::string error;
    ASSERT_TRUE(ReadPresetSlot(file.string(), 3, out, error)) << error;
    EXPECT_EQ(out, (LightSettings{{1, 1, 1, 7, 0, 0, 0, 0}}));
    EXPECT_EQ(ReadFile(file), hand_edited);
    EXPECT_EQ(fs::last_write_time(file), before);

    EXPECT_FALSE(ReadPresetSlot((dir / "missing.ini").string(), 1, out, error));
    EXPECT_NE(error.find("missing.ini"), std::string::npos) << error;
    EXPECT_FALSE(ReadPresetSlot(dir.string(), 1, out, error)) << "a folder is no preset file";
}

#ifndef _WIN32
TEST_F(PortableStorageTest, KeepsPermissionsAndSymbolicLinks) {
    const fs::path real = dir / "real.ini";
    WriteFile(real, "[Light]\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink("real.ini", file);
    ASSERT_TRUE(WritePresetFile(Table(), storage, file.string()));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_NE(ReadFile(real).find("Default = 0,0,0,128"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Glintra.ini", "real.ini"}));
}

// What a stray entry in place of the preference file is, and how to make it in the test
// folder (never a real /dev entry).
struct StrayEntry {
    const char* what;
    std::function<bool(const fs::path&)> make;  // false when it cannot be made here
    std::string reason;
};

std::vector<StrayEntry> StrayEntries() {
    const auto bigFile = [](std::size_t size) {
        return [size](const fs::path& p) {
            std::string lines;
            while (lines.size() < size) lines += "x\n";
            lines.resize(size);
            WriteFile(p, lines);
            return true;
        };
    };
    return {
        {"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         "is a FIFO, not a regular file"},
        {"zero device",
         [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; },
         "is a device, not a regular file"},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); },
         "is a folder, not a file"},
        {"1 MB and one byte", bigFile(kMaxPrefFileBytes + 1), "is larger than 1 MiB"},
        {"64 MB", bigFile(std::size_t(64) << 20), "is larger than 1 MiB"},
        {"link to a FIFO",
         [](const fs::path& p) {
             return ::mkfifo((p.string() + ".fifo").c_str(), 0644) == 0 &&
                    ::symlink((p.filename().string() + ".fifo").c_str(), p.c_str()) == 0;
         },
         "is a FIFO, not a regular file"},
    };
}

fs::file_type TypeOf(const fs::path& p) {
    std::error_code ec;
    return fs::status(p, ec).type();
}

TEST_F(PortableStorageTest, StrayEntriesAreNeitherReadNorReplaced) {
    for (const StrayEntry& entry : StrayEntries()) {
        SCOPED_TRACE(entry.what);
        const fs::path path = dir / entry.what;
        if (!entry.make(path)) {
            // Only root may make a device node (CI runs as root); anything else must work.
            if (errno != EPERM) ADD_FAILURE() << "cannot make it: " << std::strerror(errno);
            continue;
        }
        const fs::file_type type = TypeOf(path);
        const std::uintmax_t size = type == fs::file_type::regular ? fs::file_size(path) : 0;

        PresetTable table;
        table.SetStartValues();
        ReadPresetFile(table, storage, path.string());  // a FIFO must not hang this
        PresetTable start;
        start.SetStartValues();
        EXPECT_EQ(table, start);
        table.Slot(1) = LightSettings{{1, 1, 1, 1, 1, 1, 1, 1}};
        EXPECT_FALSE(WritePresetFile(table, storage, path.string()));
        PrefFile file(storage);
        EXPECT_FALSE(file.Create(path.string())) << "creating would replace it";
        EXPECT_FALSE(file.Open(path.string()));
        EXPECT_EQ(file.OpenError(), entry.reason);
        EXPECT_EQ(TypeOf(path), type);
        if (type == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(path), size);
        }

        LightSettings out;
        std::string error;
        EXPECT_FALSE(ReadPresetSlot(path.string(), 0, out, error));
        EXPECT_EQ(error, "cannot read preset file \"" + path.string() + "\": " + entry.reason);
    }
    for (const std::string& name : Names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(PortableStorageTest, AFileOfExactlyTheLimitIsRead) {
    std::string bytes = "[Light]\r\nDefault = 2,0,0,9\r\n; ";
    bytes += std::string(kMaxPrefFileBytes - bytes.size() - 2, 'c') + "\r\n";
    ASSERT_EQ(bytes.size(), kMaxPrefFileBytes);
    WriteFile(file, bytes);
    PresetTable table;
    ReadPresetFile(table, storage, file.string());
    EXPECT_EQ(table.Slot(0), (LightSettings{{2, 0, 0, 9, 0, 0, 0, 0}}));
}

// The two cases below hold for every user but root; as root (CI) they run in a child as
// nobody, in a folder nobody may enter.
TEST_F(PortableStorageTest, AFileThatMayNotBeWrittenKeepsItsContent) {
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string old_bytes = "[Light]\nDefault=1\n";
    const struct {
        const char* what;
        mode_t mode;
        bool othersFile;  // the test's own user owns it, the child being nobody
    } cases[] = {{"read-only file", 0444, false}, {"another user's file", 0644, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersFile && !RunningAsRoot()) continue;  // needs a second user
        WriteFile(file, old_bytes);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (RunningAsRoot() && !c.othersFile) {
            ASSERT_EQ(::chown(file.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
        }
        const test_support::ChildEnd end = test_support::RunInChild(
            [&] {
                PresetTable t;
                ReadPresetFile(t, storage, file.string());
                if (t.Slot(0)[0] != 1) return 1;  // it is still read
                return WritePresetFile(Table(), storage, file.string()) ? 2 : 0;
            },
            test_support::ChildUser::kNotRoot);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(ReadFile(file), old_bytes);
        EXPECT_EQ(Names(), std::vector<std::string>{"Glintra.ini"});
        fs::remove(file);
    }
}

// Opened for update, a file that may only be read is still opened, and
// reported as read only; one that may be written is reported writable. As a
// user other than root (in a child as nobody when the tests run as root),
// whose own file it is.
TEST_F(PortableStorageTest, OpeningForUpdateTellsWhetherWritingWasGranted) {
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const struct {
        mode_t mode;
        int expected;  // the child's code: 0 read only, 1 writable
    } cases[] = {{0444, 0}, {0644, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteFile(file, "[Light]\nDefault=1\n");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (RunningAsRoot()) {
            ASSERT_EQ(::chown(file.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
        }
        const test_support::ChildEnd end = test_support::RunInChild(
            [&] {
                bool readOnly = false;
                const auto handle = storage.Open(file.string(), PrefAccess::kUpdate, readOnly);
                std::string bytes;
                if (!handle || !handle->ReadAll(bytes) || bytes != "[Light]\nDefault=1\n") return 2;
                return readOnly ? 0 : 1;
            },
            test_support::ChildUser::kNotRoot);
        EXPECT_EQ(end.code, c.expected);
        fs::remove(file);
    }
}

TEST_F(PortableStorageTest, AFolderWithoutWriteAccessIsSavedInPlace) {
    // The long value is replaced by a short one, so the old tail must be cut.
    WriteFile(file, "[Light]\nDefault=1,0,0,0,0,0,0,0," + std::string(2000, '9') + "\n");
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(file.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
    }
    ::chmod(dir.c_str(), 0555);
    const test_support::ChildEnd end = test_support::RunInChild(
        [&] { return WritePresetFile(Table(), storage, file.string()) ? 0 : 1; },
        test_support::ChildUser::kNotRoot);
    ::chmod(dir.c_str(), 0755);
    ASSERT_EQ(end.code, 0);
    const std::string out = ReadFile(file);
    EXPECT_NE(out.find("Preset3 = 1,0,1,50,60,70,1,2\r\n"), std::string::npos);
    EXPECT_LT(out.size(), 1000u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

TEST_F(PortableStorageTest, LinksAreFollowedOnlyWhereTheyMayBe) {
    // A loop of links is neither read nor replaced; as root, another user's link in a
    // sticky folder open to all is not followed either (the kernel's rule for such links).
    fs::create_symlink("loop-b.ini", dir / "loop-a.ini");
    fs::create_symlink("loop-a.ini", dir / "loop-b.ini");
    PrefFile loop(storage);
    EXPECT_FALSE(loop.Open((dir / "loop-a.ini").string()));
    EXPECT_NE(loop.OpenError().find("too many levels of symbolic links"), std::string::npos);
    EXPECT_FALSE(WritePresetFile(Table(), storage, (dir / "loop-a.ini").string()));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "loop-a.ini")));
    if (!RunningAsRoot()) return;  // another user's link needs root to make

    WriteFile(file, "[Light]\nDefault=1\n");
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path link = shared / "Glintra.ini";
    fs::create_symlink("../Glintra.ini", link);
    ASSERT_EQ(::lchown(link.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
    PrefFile foreign(storage);
    EXPECT_FALSE(foreign.Open(link.string()));
    EXPECT_NE(foreign.OpenError().find("not followed"), std::string::npos) << foreign.OpenError();
    EXPECT_FALSE(WritePresetFile(Table(), storage, link.string()));
    EXPECT_EQ(ReadFile(file), "[Light]\nDefault=1\n");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}
#endif

TEST(Cp1252Test, ConvertsEveryByte) {
    EXPECT_EQ(Cp1252ToUtf8("A\x80\x81\x9F\xA0\xFF"),
              "A\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xBF");
    EXPECT_EQ(Cp1252ToUtf8(std::string("\0x", 2)), std::string("\0x", 2));
}

}  // namespace
}  // namespace glintra
