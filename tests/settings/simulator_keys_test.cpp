// Tests of the [Simulator] group of the preset file: reading the class and
// title prefix, and writing them without disturbing the rest of the file.
#include "settings/simulator_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/preset_file.h"
#include "tests/support/fake_pref_storage.h"

namespace glintra {
namespace {

using test_support::FakePrefStorage;

// Runs the reading and writing of the simulator keys on a storage held in memory, where a file is
// a string under its name. The reading test puts a text there and checks both the keys and that
// the text is unchanged. The writing tests compare the whole text afterwards, so a stray change to
// another group or a line ending shows up. One of them also saves the preset table through
// WritePresetFile, because both writers share the file and each must keep the other's part.
// Failures are set on the storage before the call.
constexpr const char* kFile = "Glintra.ini";
// The UTF-8 byte order mark and an empty line, with which a newly created file begins.
const std::string kBom = "\xEF\xBB\xBF\r\n";

// The keys count only when `found` is true; otherwise the test expects its own starting values
// back.
struct ReadCase {
    const char* name;
    std::string file;  // empty: no file
    bool found;
    SimulatorKeys keys;
};

TEST(ReadSimulatorKeys, FindsTheClassAndTitlePrefix) {
    // Group and key names match in either case, and the mark at the start and the spaces around
    // "=" are optional. Spaces after "=" are not part of a value, but those at its end are: "Title
    // = B  " gives "B  ".
    const std::vector<ReadCase> cases = {
        {"no file", "", false, {}},
        {"no group", kBom + "[Light]\r\nDefault = 0,0,0,128,0,0,0,0\r\n", false, {}},
        {"class and title",
         kBom + "[Simulator]\r\nClass = Standin\r\nTitle = CIQ sim\r\n",
         true,
         {"Standin", "CIQ sim"}},
        {"class alone matches any title",
         "[simulator]\r\nclass=wxWindowNR\r\n",
         true,
         {"wxWindowNR", ""}},
        {"an empty class names nothing", "[Simulator]\r\nClass =\r\nTitle = x\r\n", false, {}},
        {"a title's trailing spaces belong to the prefix",
         "[Simulator]\r\nClass = A\r\nTitle = B  \r\n",
         true,
         {"A", "B  "}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrefStorage storage;
        // An empty text adds no entry, so the storage has no such file, which is not the same as
        // an empty one.
        if (!c.file.empty()) storage.files[kFile] = c.file;
        // Recognisable values show that a read that finds nothing leaves the caller's keys as they
        // were.
        SimulatorKeys keys{"unchanged", "unchanged"};
        EXPECT_EQ(ReadSimulatorKeys(storage, kFile, keys), c.found);
        const SimulatorKeys wanted = c.found ? c.keys : SimulatorKeys{"unchanged", "unchanged"};
        EXPECT_EQ(keys, wanted);
        // Indexing would add an entry for the missing file, so that case is left out.
        if (!c.file.empty()) {
            EXPECT_EQ(storage.files[kFile], c.file) << "reading must not write";
        }
    }
}

TEST(WriteSimulatorKeys, AddsItsGroupAndKeepsTheSlots) {
    FakePrefStorage storage;
    PresetTable table;
    table.SetStartValues();
    ASSERT_TRUE(WritePresetFile(table, storage, kFile));
    // The exact text before the keys are added; every later comparison expects it unchanged at the
    // front.
    const std::string slots = storage.files[kFile];
    std::string error;
    ASSERT_TRUE(WriteSimulatorKeys(storage, kFile, {"Standin", "CIQ sim"}, error)) << error;
    EXPECT_EQ(storage.files[kFile],
              slots + "\r\n[Simulator]\r\nClass = Standin\r\nTitle = CIQ sim\r\n");

    // A second pick replaces the keys in place; a later exit keeps them.
    ASSERT_TRUE(WriteSimulatorKeys(storage, kFile, {"Other", ""}, error)) << error;
    // Saving the table again must carry the [Simulator] group along, although the table knows
    // nothing of it.
    ASSERT_TRUE(WritePresetFile(table, storage, kFile));
    // An empty title is still written, as "Title = " with nothing after the space, and reads back
    // as empty. The old title is therefore replaced and does not linger beside the new class.
    EXPECT_EQ(storage.files[kFile], slots + "\r\n[Simulator]\r\nClass = Other\r\nTitle = \r\n");
    SimulatorKeys keys;
    ASSERT_TRUE(ReadSimulatorKeys(storage, kFile, keys));
    EXPECT_EQ(keys, (SimulatorKeys{"Other", ""}));
}

TEST(WriteSimulatorKeys, CreatesAMissingFile) {
    FakePrefStorage storage;
    std::string error;
    ASSERT_TRUE(WriteSimulatorKeys(storage, kFile, {"wxWindowNR", "Garmin"}, error)) << error;
    EXPECT_EQ(storage.files[kFile],
              kBom + "[Simulator]\r\nClass = wxWindowNR\r\nTitle = Garmin\r\n");
}

TEST(WriteSimulatorKeys, SaysWhyTheFileCouldNotBeWritten) {
    struct Case {
        const char* name;
        bool exists;
        bool refuseCreate;
        // The step at which the storage makes the save fail: while the temporary file is written
        // or when it replaces the real one. In both cases the old text must survive.
        test_support::SaveStep failAt;
    };
    const std::vector<Case> cases = {
        {"a missing file that cannot be created", false, true, test_support::SaveStep::kNone},
        {"a save that fails on the way", true, false, test_support::SaveStep::kWriteTemp},
        {"a save that cannot be put in place", true, false, test_support::SaveStep::kReplace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrefStorage storage;
        const std::string before = kBom + "[Light]\r\nDefault = 1,0,0,0,0,0,0,0\r\n";
        if (c.exists) storage.files[kFile] = before;
        storage.refuse_create = c.refuseCreate;
        storage.fail_at = c.failAt;
        std::string error;
        EXPECT_FALSE(WriteSimulatorKeys(storage, kFile, {"A", "B"}, error));
        EXPECT_FALSE(error.empty());
        if (c.exists) {
            EXPECT_EQ(storage.files[kFile], before);
        } else {
            // Asks with count because indexing would itself create the entry.
            EXPECT_EQ(storage.files.count(kFile), 0u);
        }
    }
}

TEST(WriteSimulatorKeys, RefusesWhatItCannotStoreAndLeavesTheFile) {
    struct Case {
        const char* name;
        SimulatorKeys keys;
        bool readOnly;
    };
    // A line break would split the value over two lines of the file. A leading space would be lost
    // on reading, so " A" would come back as "A". An empty class reads as no keys at all.
    const std::vector<Case> cases = {
        {"a line break in the title", {"A", "two\nlines"}, false},
        {"a carriage return in the class", {"A\rB", ""}, false},
        {"a class that begins with a space", {" A", ""}, false},
        {"no class", {"", "x"}, false},
        {"a read-only file", {"A", "B"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrefStorage storage;
        const std::string before = kBom + "[Light]\r\nDefault = 1,0,0,0,0,0,0,0\r\n";
        storage.files[kFile] = before;
        // The keys of this case are valid, so only the read-only mark can cause the refusal.
        if (c.readOnly) storage.read_only.insert(kFile);
        std::string error;
        EXPECT_FALSE(WriteSimulatorKeys(storage, kFile, c.keys, error));
        EXPECT_FALSE(error.empty());
        // The message must stay on one line even when the refused value itself contains a line
        // break.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(storage.files[kFile], before);
    }
}

}  // namespace
}  // namespace glintra
