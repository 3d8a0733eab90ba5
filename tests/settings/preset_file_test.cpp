// Tests of the preset slots in Glintra.ini: the number and field syntax, file in -> slots,
// file in -> file out, hostile files, the write-read round trip and ReadPresetSlot.
#include "settings/preset_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "settings/pref_file.h"
#include "tests/support/fake_pref_storage.h"

namespace glintra {
namespace {

using test_support::FakePrefStorage;
using namespace std::string_literals;

// The UTF-8 byte-order mark. Input that starts with it keeps its bytes as they are, while
// non-empty input without it is converted from ANSI and gains the mark on saving. It has to be
// defined above kFirstRunFile, because constants of one source file are initialised in the order
// they are written.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kFile = "Glintra.ini";

LightSettings Values(std::array<std::int64_t, 8> v) {
    return LightSettings{v};
}

// What slot 0 holds before a file has been read: 128 in the fourth field. It stays only when no
// file can be read; a file that lacks the key gives the fallback below instead.
const LightSettings kStartSlot0 = Values({0, 0, 0, 128, 0, 0, 0, 0});
const LightSettings kZero = Values({0, 0, 0, 0, 0, 0, 0, 0});
// Slot 0 when a file is read but has no "Default" key. The fallback text is "0,128,0,0", so 128
// falls on the second field, whose limit is 1, and is clamped to 1. Do not expect the 128 of the
// start values here.
const LightSettings kDefaultFallbackSlot = Values({0, 1, 0, 0, 0, 0, 0, 0});
// A preset whose key is missing from a file that was read. The fallback text "0,0,0,0,255" puts
// 255 in the fifth field, so a missing preset can be told apart from one saved as zeros.
const LightSettings kPresetFallbackSlot = Values({0, 0, 0, 0, 255, 0, 0, 0});

PresetTable StartTable() {
    PresetTable t;
    t.SetStartValues();
    return t;
}

// The twelve lines a first run writes.
const std::string kFirstRunFile = kBom +
                                  "\r\n[Light]\r\nDefault = 0,0,0,128,0,0,0,0\r\n"
                                  "Preset1 = 0,0,0,0,0,0,0,0\r\nPreset2 = 0,0,0,0,0,0,0,0\r\n"
                                  "Preset3 = 0,0,0,0,0,0,0,0\r\nPreset4 = 0,0,0,0,0,0,0,0\r\n"
                                  "Preset5 = 0,0,0,0,0,0,0,0\r\nPreset6 = 0,0,0,0,0,0,0,0\r\n"
                                  "Preset7 = 0,0,0,0,0,0,0,0\r\nPreset8 = 0,0,0,0,0,0,0,0\r\n"
                                  "Preset9 = 0,0,0,0,0,0,0,0\r\n";

// The preset lines "PresetN = <text>" for n = from..to.
std::string PresetLines(int from, int to, const std::string& text) {
    std::string s;
    // The spacing and the CR LF match what the writer produces, so the result can stand in
    // expected output as well as in input. Both ends are included, and from > to gives an empty
    // string.
    for (int n = from; n <= to; ++n) s += "Preset" + std::to_string(n) + " = " + text + "\r\n";
    return s;
}

// ---- the number syntax and the fields ----

TEST(ParseSettingNumberTest, ReadsTheLeadingNumber) {
    // A number is optional blanks, an optional sign, an optional "$" (hexadecimal) or "%"
    // (binary), then digits up to the first character that is no digit of that base. "%102" thus
    // stops at the 2 and gives binary 10, which is 2. No digits at all gives 0, as in "- 5", where
    // the blank after the sign ends the number. Values too large stop at INT64_MAX, and negative
    // ones at -INT64_MAX rather than INT64_MIN.
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"", 0},
        {"x", 0},
        {"-", 0},
        {"+", 0},
        {"12abc", 12},
        {" \t7 ", 7},
        {"-5", -5},
        {"+5", 5},
        {"$FF", 255},
        {"$ff", 255},
        {"$a0", 160},  // a and A, the first letters, are digits too
        {"$A0", 160},
        {"$", 0},
        {"-$10", -16},
        {"%101", 5},
        {"%102", 2},
        {"%", 0},
        {"007", 7},
        {"- 5", 0},
        {"1 2", 1},
        {"$1g", 1},
        {"\n5", 0},
        {"9223372036854775806", INT64_MAX - 1},  // the last step that does not saturate
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"1234567890123456789012345678901234567890", INT64_MAX},
        {"-1234567890123456789012345678901234567890", -INT64_MAX},
        {"$FFFFFFFFFFFFFFFFFFFF", INT64_MAX},
        {"%11111111111111111111111111111111111111111111111111111111111111111", INT64_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSettingNumber(c.text), c.value) << c.text;
}

TEST(ParseSlotTest, CutsFieldsAndClamps) {
    // Each field is parsed as a number by itself and then clamped to 0 and its own limit: 3, 1, 1,
    // 255, 255, 255, 1 and 5. Fields that are missing or hold no number become 0, so ",,,50" sets
    // only the fourth. In the mixed line "$80" gives 128, "%11" gives 3 and "x" gives 0.
    const struct {
        const char* text;
        LightSettings slot;
    } cases[] = {
        {"0,0,0,128,0,0,0,0", kStartSlot0},
        {"", kZero},
        {"0,128,0,0", kDefaultFallbackSlot},   // the fallback of "Default"
        {"0,0,0,0,255", kPresetFallbackSlot},  // the fallback of a preset
        {"1,0,0,200", Values({1, 0, 0, 200, 0, 0, 0, 0})},
        {"9,9,9,999,999,999,9,9", Values({3, 1, 1, 255, 255, 255, 1, 5})},
        {"-3,0", kZero},
        {" 2 , 1 ,\t1, $80 ,%11, x,1,4", Values({2, 1, 1, 128, 3, 0, 1, 4})},
        {"1,1,1,1,1,1,1,1,9,9", Values({1, 1, 1, 1, 1, 1, 1, 1})},  // extra fields ignored
        {",,,50", Values({0, 0, 0, 50, 0, 0, 0, 0})},
        {"0,0,0,99999999999999999999999999999999999999,-99999999999999999999999999999999999999",
         Values({0, 0, 0, 255, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSlot(c.text), c.slot) << c.text;
}

TEST(FormatSlotTest, JoinsTheValuesInDecimal) {
    // The text has no blanks after the commas. The writer puts exactly this after "key = ", so a
    // change here changes the bytes of saved files and of the expected files in these tests.
    EXPECT_EQ(FormatSlot(kStartSlot0), "0,0,0,128,0,0,0,0");
    EXPECT_EQ(FormatSlot(Values({3, 1, 1, 255, 255, 255, 1, 5})), "3,1,1,255,255,255,1,5");
    EXPECT_EQ(PresetKeyName(0), "Default");
    EXPECT_EQ(PresetKeyName(9), "Preset9");
}

// ---- file in -> slots ----

struct ReadCase {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores, without blanks.
    const char* name;
    std::string file;
    LightSettings slot0;
    LightSettings presets;  // expected in every slot 1..9 unless overridden below
    // -1 means no exception: the loop over the presets starts at 1, so it never matches.
    int other_slot = -1;
    LightSettings other{};
};

class ReadPresetFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadPresetFileTest, FillsTheSlots) {
    const ReadCase& c = GetParam();
    FakePrefStorage storage;
    storage.files[kFile] = c.file;
    // The table starts with the start values, not with zeros, so the cases with a missing key also
    // show that reading replaces the 128 in slot 0 by the fallback instead of leaving it.
    PresetTable table = StartTable();
    ReadPresetFile(table, storage, kFile);
    EXPECT_EQ(table.Slot(0), c.slot0);
    for (int s = 1; s < kSlotCount; ++s) {
        EXPECT_EQ(table.Slot(s), s == c.other_slot ? c.other : c.presets) << "slot " << s;
    }
    EXPECT_EQ(storage.files[kFile], c.file) << "reading must not write";
}

// Every slot is present and none holds a start value or a fallback, so a slot that was not really
// read from the file shows up. The lambda is called at once to build the preset lines.
const std::string kAllNines = "[Light]\nDefault=1,1,1,1,1,1,1,1\n" + [] {
    std::string s;
    for (int n = 1; n <= 9; ++n) s += "Preset" + std::to_string(n) + "=0,0,0,9,9,9,0,0\n";
    return s;
}();

// A missing key and an empty one differ: without "Default" the fallback applies, while "Default="
// is parsed as empty text and gives zeros. Group and key names match in any case, but only the
// first matching group counts: in OnlyTheFirstLightGroup the Preset1 of the second group is not
// used even though the first group lacks it. BinaryGarbage needs the s suffix, since a plain
// literal would end at its first NUL byte.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadPresetFileTest,
    ::testing::Values(
        ReadCase{"FirstRunFile", kFirstRunFile, kStartSlot0, kZero},
        ReadCase{"LowerCaseGroupUpperCaseKey", "[light]\r\nDEFAULT=1,0,0,200\r\n",
                 Values({1, 0, 0, 200, 0, 0, 0, 0}), kPresetFallbackSlot},
        ReadCase{"MissingDefault", "[Light]\r\nPreset1=1\r\n", kDefaultFallbackSlot,
                 kPresetFallbackSlot, 1, Values({1, 0, 0, 0, 0, 0, 0, 0})},
        ReadCase{"EmptyDefaultIsNotMissing", "[Light]\r\nDefault=\r\n", kZero, kPresetFallbackSlot},
        ReadCase{"MissingPreset4",
                 "[Light]\nDefault=0\nPreset1=\nPreset2=\nPreset3=\nPreset5=\nPreset6=\n"
                 "Preset7=\nPreset8=\nPreset9=\n",
                 kZero, kZero, 4, kPresetFallbackSlot},
        ReadCase{"OutOfRangeAndNegative", "[Light]\nDefault=9,9,9,999,999,999,9,9\nPreset2=-3,0\n",
                 Values({3, 1, 1, 255, 255, 255, 1, 5}), kPresetFallbackSlot, 2, kZero},
        ReadCase{"NoLightGroup", kBom + "[Other]\r\nDefault=1,1,1,1\r\n", kDefaultFallbackSlot,
                 kPresetFallbackSlot},
        ReadCase{"OnlyTheFirstLightGroup", "[Light]\nDefault=2\n[LIGHT]\nDefault=3\nPreset1=1\n",
                 Values({2, 0, 0, 0, 0, 0, 0, 0}), kPresetFallbackSlot},
        ReadCase{"KeysOutsideTheGroupDoNotCount", "Default=3\n[Light]\n[X]\nPreset1=1\n",
                 kDefaultFallbackSlot, kPresetFallbackSlot},
        ReadCase{"CommentsAndNumberSigns", "[Light]\n;Default=3\n# Default=2\n  Default = 1 ,1\n",
                 Values({1, 1, 0, 0, 0, 0, 0, 0}), kPresetFallbackSlot},
        ReadCase{"AnsiText", "; gr\xFC\xDF\r\n[Light]\r\nDefault=3\r\n",
                 Values({3, 0, 0, 0, 0, 0, 0, 0}), kPresetFallbackSlot},
        ReadCase{"CrOnlyWithoutFinalLineEnd", "[Light]\rDefault=1\rPreset9=0,0,0,7",
                 Values({1, 0, 0, 0, 0, 0, 0, 0}), kPresetFallbackSlot, 9,
                 Values({0, 0, 0, 7, 0, 0, 0, 0})},
        ReadCase{"BinaryGarbage", "\0\xFF\x01[\0]\r\n\xC3\x28=\0\0"s, kDefaultFallbackSlot,
                 kPresetFallbackSlot},
        ReadCase{"AllSlots", kAllNines, Values({1, 1, 1, 1, 1, 1, 1, 1}),
                 Values({0, 0, 0, 9, 9, 9, 0, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

// No file is not the same as an empty file: nothing is read, so the start values stay and no
// fallback is put in. The empty storage shows that reading does not create the file either.
TEST(ReadPresetFileTest, WithoutAFileTheStartValuesStay) {
    FakePrefStorage storage;
    PresetTable table = StartTable();
    ReadPresetFile(table, storage, kFile);
    EXPECT_EQ(table, StartTable());
    EXPECT_TRUE(storage.files.empty());
}

// ---- file in -> file out ----

struct WriteCase {
    const char* name;
    std::string in;  // empty name: no file before
    // This flag, not an empty input, decides whether a file is there. With false the storage has
    // no entry, the start values are written and the file begins with the mark. With true and
    // empty input a file of zero bytes exists, so the fallbacks are written and there is no mark.
    bool exists = true;
    std::string out;
};

class WritePresetFileTest : public ::testing::TestWithParam<WriteCase> {};

// Each case reads the file, then writes what it read, as a run without changes does.
TEST_P(WritePresetFileTest, WritesTheSlotsAndKeepsTheRest) {
    const WriteCase& c = GetParam();
    FakePrefStorage storage;
    if (c.exists) storage.files[kFile] = c.in;
    PresetTable table = StartTable();
    // Reading first matters for the expected output: missing keys come back as fallbacks in the
    // table and are then written out as such. Without this step the start values would be written
    // in their place.
    ReadPresetFile(table, storage, kFile);
    EXPECT_TRUE(WritePresetFile(table, storage, kFile));
    EXPECT_EQ(storage.files[kFile], c.out);
    // A save goes through a temporary file in the storage; none may be left once the write has
    // returned.
    EXPECT_EQ(storage.temps_alive, 0);
}

// Keys already in the group keep their place and take the writer's spelling, while the group
// header keeps its own. Missing keys go to the end of the group in slot order: with Default and
// Preset5 present, Preset1 to 4 and then 6 to 9 follow Preset5. Blank lines are dropped and one is
// put between groups, but text ahead of the first group stays directly above it. "#" starts no
// comment, so "#hash" is a key without a value and comes back as "#hash = ".
INSTANTIATE_TEST_SUITE_P(
    Files, WritePresetFileTest,
    ::testing::Values(
        WriteCase{"FirstRun", "", false, kFirstRunFile},
        WriteCase{"SecondRunIsUnchanged", kFirstRunFile, true, kFirstRunFile},
        WriteCase{"LowerCaseGroupUpperCaseKey", "[light]\r\nDEFAULT=1,0,0,200\r\n", true,
                  kBom + "\r\n[light]\r\nDefault = 1,0,0,200,0,0,0,0\r\n" +
                      PresetLines(1, 9, "0,0,0,0,255,0,0,0")},
        WriteCase{"NoLightGroupAppendsOne", kBom + "[Other]\r\nx = 1\r\n[More]\r\n", true,
                  kBom +
                      "\r\n[Other]\r\nx = 1\r\n\r\n[More]\r\n\r\n[Light]\r\n"
                      "Default = 0,1,0,0,0,0,0,0\r\n" +
                      PresetLines(1, 9, "0,0,0,0,255,0,0,0")},
        WriteCase{"SecondLightGroupStaysUnchanged",
                  kBom + "[Light]\r\nDefault = 2\r\n\r\n[light]\r\nDefault = 3\r\n", true,
                  kBom + "\r\n[Light]\r\nDefault = 2,0,0,0,0,0,0,0\r\n" +
                      PresetLines(1, 9, "0,0,0,0,255,0,0,0") + "\r\n[light]\r\nDefault = 3\r\n"},
        WriteCase{"MissingKeysFollowInWrittenOrder",
                  kBom + "[Light]\r\nDefault = 1\r\nPreset5 = 2\r\n[Tail]\r\n", true,
                  kBom +
                      "\r\n[Light]\r\nDefault = 1,0,0,0,0,0,0,0\r\n"
                      "Preset5 = 2,0,0,0,0,0,0,0\r\n" +
                      PresetLines(1, 4, "0,0,0,0,255,0,0,0") +
                      PresetLines(6, 9, "0,0,0,0,255,0,0,0") + "\r\n[Tail]\r\n"},
        WriteCase{"HandEditedFileIsNormalised",
                  "\n\n;note\n#hash\n[Light]\n\n  preset1=1\t\n  x  =  y \n\n\n[Z]\nz\n", true,
                  kBom +
                      "\r\n; note\r\n#hash = \r\n[Light]\r\nPreset1 = 1,0,0,0,0,0,0,0\r\n"
                      "x = y \r\nDefault = 0,1,0,0,0,0,0,0\r\n" +
                      PresetLines(2, 9, "0,0,0,0,255,0,0,0") + "\r\n[Z]\r\nz = \r\n"},
        WriteCase{"AnsiTextIsKeptAsUtf8", "; caf\xE9 \x80\r\n[Light]\r\nDefault=0\r\n", true,
                  kBom +
                      "\r\n; caf\xC3\xA9 \xE2\x82\xAC\r\n[Light]\r\n"
                      "Default = 0,0,0,0,0,0,0,0\r\n" +
                      PresetLines(1, 9, "0,0,0,0,255,0,0,0")},
        WriteCase{
            "EmptyFileGetsNoMark", "", true,
            "[Light]\r\nDefault = 0,1,0,0,0,0,0,0\r\n" + PresetLines(1, 9, "0,0,0,0,255,0,0,0")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WritePresetFileTest, WritesTheTableInMemory) {
    FakePrefStorage storage;
    storage.files[kFile] = kFirstRunFile;
    PresetTable table = StartTable();
    // These are the upper limits of all eight fields, so clamping on the way back must leave them
    // as they are.
    table.Slot(0) = Values({3, 1, 1, 255, 255, 255, 1, 5});
    table.Slot(7) = Values({1, 0, 1, 10, 20, 30, 1, 2});
    ASSERT_TRUE(WritePresetFile(table, storage, kFile));
    // Left without start values on purpose: whatever it holds after the read has come from the
    // file.
    PresetTable back;
    ReadPresetFile(back, storage, kFile);
    EXPECT_EQ(back, table);
}

TEST(WritePresetFileTest, LeavesAReadOnlyFileAsItWas) {
    FakePrefStorage storage;
    const std::string old_bytes = "[Light]\nDefault=1\n";
    storage.files[kFile] = old_bytes;
    // The fake still opens such a file but reports it as read only, which is why the read below
    // succeeds and only the write fails.
    storage.read_only.insert(kFile);
    PresetTable table;
    ReadPresetFile(table, storage, kFile);
    EXPECT_EQ(table.Slot(0), Values({1, 0, 0, 0, 0, 0, 0, 0}));
    // The table now differs from the file, so the unchanged bytes below come from the refused save
    // and not from writing the same values again.
    table.Slot(0).SetIntensity(99);
    EXPECT_FALSE(WritePresetFile(table, storage, kFile));
    EXPECT_EQ(storage.files[kFile], old_bytes);
    // No save was even started: the refusal comes before the storage is asked to replace anything.
    EXPECT_EQ(storage.saves, 0);
}

TEST(WritePresetFileTest, NothingHappensWhenTheFileCanNeitherBeOpenedNorCreated) {
    FakePrefStorage storage;
    storage.refuse_create = true;
    EXPECT_FALSE(WritePresetFile(StartTable(), storage, kFile));
    EXPECT_TRUE(storage.files.empty());
}

// ---- hostile files: no crash, foreign content survives a save ----

TEST(HostilePresetFileTest, ForeignContentSurvives) {
    // The foreign text must already have the form the writer gives it ("k = v", CR LF, no blank
    // lines inside a group), because the test compares bytes. With "k=v" the comparison would fail
    // although nothing was lost. The literals with NUL bytes need the s suffix to keep what
    // follows the first NUL.
    const struct {
        const char* name;
        std::string foreign;  // placed after the Light group, in normalised form
    } cases[] = {
        {"NulBytes", "[Bin]\r\nk\0 = \0v\0\r\n; \0\r\n"s},
        {"InvalidUtf8", "[\xC3\x28\xFF]\r\n\xE2\x82 = \xF0\x28\x8C\xBC\r\n"s},
        {"QuarterMegabyteLine", "[Big]\r\nbig = " + std::string(256 << 10, 'y') + "\r\n"},
        {"FortyDigits", "[N]\r\nn = 1234567890123456789012345678901234567890\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrefStorage storage;
        // The foreign group sits before and after the slots, so both the append and the
        // in-place update pass over it.
        const std::string in = kBom + "\r\n" + c.foreign.substr(0) + "\r\n[Light]\r\n" +
                               "Default = 1,2,3\r\n\r\n" + c.foreign;
        storage.files[kFile] = in;
        PresetTable table;
        ReadPresetFile(table, storage, kFile);
        // "1,2,3" becomes 1,1,1: the second and third fields have the limit 1, and the five
        // missing ones are 0.
        EXPECT_EQ(table.Slot(0), Values({1, 1, 1, 0, 0, 0, 0, 0}));
        ASSERT_TRUE(WritePresetFile(table, storage, kFile));
        // Only the Light group differs from the input: its Default line is written out in full and
        // the nine missing presets are added at its end, ahead of the blank line that separates
        // the second foreign group.
        EXPECT_EQ(storage.files[kFile],
                  kBom + "\r\n" + c.foreign + "\r\n[Light]\r\nDefault = 1,1,1,0,0,0,0,0\r\n" +
                      PresetLines(1, 9, "0,0,0,0,255,0,0,0") + "\r\n" + c.foreign);
    }
}

TEST(HostilePresetFileTest, FortyDigitValuesSaturate) {
    FakePrefStorage storage;
    storage.files[kFile] =
        "[Light]\nDefault=1234567890123456789012345678901234567890,"
        "-1234567890123456789012345678901234567890,$FFFFFFFFFFFFFFFFFFFFFFFF\n";
    PresetTable table;
    ReadPresetFile(table, storage, kFile);
    // The first number saturates and is clamped to 3, the negative one is clamped to 0 and the
    // hexadecimal one to 1. If the digits overflowed and wrapped instead, any value within the
    // limits could come out.
    EXPECT_EQ(table.Slot(0), Values({3, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(HostilePresetFileTest, AFileOverTheLimitIsNeitherReadNorReplaced) {
    FakePrefStorage storage;
    const std::string big =
        "[Light]\r\nDefault = 1,0,0,9\r\n" + std::string(kMaxPrefFileBytes, 'x');
    storage.files[kFile] = big;
    PresetTable table = StartTable();
    ReadPresetFile(table, storage, kFile);
    // A file that is too large counts like one that is not there: the start values stay, although
    // a valid Default line stands at its very beginning.
    EXPECT_EQ(table, StartTable());
    // Gives the table something worth saving, so the refusal below shows that a file which could
    // not be read is not overwritten either.
    table.Slot(2) = Values({1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(WritePresetFile(table, storage, kFile));
    EXPECT_EQ(storage.files[kFile], big);
    EXPECT_EQ(storage.temps_alive, 0);
}

// A file read under the limit whose rewrite grows: each "x" line comes back as "x = " and
// CR LF. A file whose rewrite fits is saved and reads back at the next start; one whose
// rewrite would be a byte over the limit is kept as it was, and still reads as before.
TEST(HostilePresetFileTest, ARewriteIsSavedOnlyWhenTheNextStartCanReadIt) {
    PresetTable table = StartTable();
    table.Slot(3) = Values({2, 0, 1, 200, 180, 85, 1, 4});
    FakePrefStorage fresh;
    ASSERT_TRUE(WritePresetFile(table, fresh, kFile));
    // Measured by a real save, with the longer text of slot 3 and the mark included, so the sizes
    // below follow any change in how slots are written.
    const std::size_t base = fresh.files[kFile].size();  // the ten slots alone

    // Each "x" line grows from 2 bytes to the 6 of "x = " and CR LF. The 8 bytes held back keep
    // room between 8 and 13, so the room - 4 below cannot wrap around as an unsigned value. With a
    // base of 291 bytes and a limit of 1048576, lines is 1048277 / 6 = 174712 and room is 1048576
    // - 291 - 1048272 = 13.
    const std::size_t lines = (kMaxPrefFileBytes - base - 8) / 6;
    const std::size_t room = kMaxPrefFileBytes - base - 6 * lines;
    const struct {
        const char* name;
        std::size_t rewrite_size;
        bool saved;
    } cases[] = {
        {"rewrite exactly at the limit", kMaxPrefFileBytes, true},
        {"rewrite one byte over the limit", kMaxPrefFileBytes + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A comment line comes back unchanged; its length sets the rewrite's size.
        const std::string comment =
            "; " + std::string(room - 4 + (c.rewrite_size - kMaxPrefFileBytes), 'c') + "\r\n";
        // The lines follow the last preset and so belong to the Light group. They all use the same
        // key, and the size only adds up because the writer keeps every duplicate.
        std::string short_lines;
        for (std::size_t i = 0; i < lines; ++i) short_lines += "x\n";
        FakePrefStorage storage;
        const std::string old_file = kFirstRunFile + short_lines + comment;
        // The input must be well under the limit, at about a third of it, so that a refused save
        // can only be due to the size of the rewrite and not to a failed read.
        ASSERT_LT(old_file.size(), kMaxPrefFileBytes / 2);
        storage.files[kFile] = old_file;

        PresetTable read;
        ReadPresetFile(read, storage, kFile);
        EXPECT_EQ(read, StartTable());
        EXPECT_EQ(WritePresetFile(table, storage, kFile), c.saved);
        EXPECT_EQ(storage.temps_alive, 0);
        if (c.saved) {
            EXPECT_EQ(storage.files[kFile].size(), c.rewrite_size);
        } else {
            EXPECT_EQ(storage.files[kFile], old_file);
        }

        PresetTable next_start;
        ReadPresetFile(next_start, storage, kFile);
        // After a refused save the next start finds the old zeros in slot 3; losing this one
        // change is the price for keeping a file that can still be read.
        EXPECT_EQ(next_start.Slot(3), c.saved ? table.Slot(3) : kZero);
        EXPECT_EQ(next_start.Slot(0), kStartSlot0);
    }
}

// ---- round trip: what was written reads back the same, and rewrites the same bytes ----

std::string RandomText(std::mt19937& gen, bool allow_line_ends) {
    // Made of the characters that mean something to the two parsers, plus a valid UTF-8 pair, a
    // byte that is never valid UTF-8 and a NUL. The s suffix is what keeps the NUL in the
    // alphabet.
    static const std::string alphabet = "abcLIGHTlight=[]; \t#$%,-0123456789\xC3\xA9\xFF\0"s;
    std::string s;
    const int n = int(gen() % 12);
    for (int i = 0; i < n; ++i) {
        s += alphabet[gen() % alphabet.size()];
        if (allow_line_ends && gen() % 6 == 0) s += "\r\n"[gen() % 2];
    }
    return s;
}

TEST(PresetRoundTripTest, WrittenFileReadsBackAndRewritesIdentically) {
    // A fixed seed, and plain remainders instead of the library's distributions, whose results
    // differ between implementations. A failing round number therefore names the same input on the
    // next run.
    std::mt19937 gen(20261230);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Foreign content: random lines, some of them groups and keys named like ours.
        std::string file = gen() % 2 ? kBom : "";
        const int lines = int(gen() % 12);
        for (int i = 0; i < lines; ++i) {
            // Groups and keys like the slots' own may turn up several times, outside their group
            // or with broken values. The default branch takes two of the five outcomes, so free
            // text is the most frequent kind.
            switch (gen() % 5) {
                case 0:
                    file += "[" + RandomText(gen, false) + "]";
                    break;
                case 1:
                    file += "[Light]";
                    break;
                case 2:
                    file += PresetKeyName(int(gen() % 10)) + "=" + RandomText(gen, false);
                    break;
                default:
                    file += RandomText(gen, true);
                    break;
            }
            file += "\r\n\r\r\n"[gen() % 4];
        }
        PresetTable table;
        for (int s = 0; s < kSlotCount; ++s) {
            for (int k = 0; k < kSettingCount; ++k) {
                // Each value lies between 0 and its limit, both included. A larger one would be
                // clamped on reading and make the comparison below fail without any fault in the
                // file.
                table.Slot(s)[k] = std::int64_t(gen() % std::uint64_t(SettingLimits[k] + 1));
            }
        }
        FakePrefStorage storage;
        storage.files[kFile] = file;
        ASSERT_TRUE(WritePresetFile(table, storage, kFile));
        const std::string written = storage.files[kFile];

        PresetTable back;
        ReadPresetFile(back, storage, kFile);
        // Holds only if reader and writer agree on which group and which key count when the random
        // text contains several of them.
        EXPECT_EQ(back, table);
        ASSERT_TRUE(WritePresetFile(back, storage, kFile));
        // A file that was empty is written without the byte-order mark; the next run reads
        // it as (plain ASCII) ANSI text and adds the mark once. Every other file is stable.
        const std::string expected = file.empty() ? kBom + "\r\n" + written : written;
        EXPECT_EQ(storage.files[kFile], expected);
        // A third save, since the second may still add the mark; from here on the bytes must no
        // longer change.
        ASSERT_TRUE(WritePresetFile(back, storage, kFile));
        EXPECT_EQ(storage.files[kFile], expected);
    }
}

// docs/Glintra.ini, the file the README's preset example renders with, is
// one the viewer writes: a first run that set those slots writes exactly its
// bytes, and its preset 3 has been saved.
TEST(PresetFileSampleTest, TheReadmeSampleIsTheFileTheViewerWrites) {
    // Binary mode keeps the CR LF pairs, which a text stream would turn into LF on Windows. The
    // path is joined from adjacent literals, so the macro has to be a string literal.
    std::ifstream in(GLINTRA_SOURCE_DIR "/docs/Glintra.ini", std::ios::binary);
    const std::string sample{std::istreambuf_iterator<char>(in), {}};
    // A stream that could not be opened reads as empty text, so a missing sample stops the test
    // here with a clear cause.
    ASSERT_FALSE(sample.empty());
    FakePrefStorage given;
    given.files[kFile] = sample;
    PresetTable table = StartTable();
    ReadPresetFile(table, given, kFile);
    EXPECT_NE(table.Slot(3), kZero);

    FakePrefStorage firstRun;  // no file yet
    ASSERT_TRUE(WritePresetFile(table, firstRun, kFile));
    // A first run writes nothing but the mark, the group and the slots. A comment, another key or
    // different spacing in the sample would therefore break this equality.
    EXPECT_EQ(firstRun.files[kFile], sample);
}

// ---- ReadPresetSlot ----

TEST(ReadPresetSlotTest, ReadsOneSlotReadOnly) {
    FakePrefStorage storage;
    storage.files[kFile] = kAllNines;
    LightSettings out;
    std::string error;
    ASSERT_TRUE(ReadPresetSlot(storage, kFile, 3, out, error)) << error;
    EXPECT_EQ(out, Values({0, 0, 0, 9, 9, 9, 0, 0}));
    ASSERT_TRUE(ReadPresetSlot(storage, kFile, 0, out, error)) << error;
    EXPECT_EQ(out, Values({1, 1, 1, 1, 1, 1, 1, 1}));
    // Asking for read access only is what lets a slot be read from a file the user may not change.
    EXPECT_EQ(storage.last_access, PrefAccess::kReadOnly);
    EXPECT_EQ(storage.files[kFile], kAllNines);
    EXPECT_EQ(storage.saves, 0);
}

TEST(ReadPresetSlotTest, FailsWithAOneLineReason) {
    const struct {
        const char* name;
        bool file_exists;
        int slot;
        const char* reason;  // the fake storage sets no errno: no cause is added
    } cases[] = {
        {"MissingFile", false, 1, "cannot read preset file \"Glintra.ini\""},
        {"SlotTooHigh", true, 10, "preset slot 10 is outside 0..9"},
        {"NegativeSlot", true, -1, "preset slot -1 is outside 0..9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrefStorage storage;
        if (c.file_exists) storage.files[kFile] = kAllNines;
        // A value that neither the file nor a fallback would give, so the check at the end shows
        // that a failed call leaves the caller's slot as it was.
        LightSettings out = kStartSlot0;
        std::string error;
        EXPECT_FALSE(ReadPresetSlot(storage, kFile, c.slot, out, error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(out, kStartSlot0);
    }
}

}  // namespace
}  // namespace glintra

namespace glintra {
namespace {

// ---- the colour vision's key beside the slots ----

TEST(VisionTextTest, ReadsKindAndSeverity) {
    // The kind is trimmed and matched as a whole word in any case; an unknown one becomes None,
    // yet the severity after it is still read. Without a comma the severity is 100, but "deutan,"
    // has an empty number and gives 0. The number uses the same syntax as the slots, so "$20" is
    // 32, and is clamped to 0..100.
    const struct {
        const char* text;
        Vision vision;
    } cases[] = {
        {"deutan,64", {VisionKind::Deutan, 64}},
        {" Protan , 33 ", {VisionKind::Protan, 33}},
        {"TRITAN,100", {VisionKind::Tritan, 100}},
        {"mono,0", {VisionKind::Mono, 0}},
        {"mono", {VisionKind::Mono, 100}},  // no severity: all of it
        {"deutan,", {VisionKind::Deutan, 0}},
        {"deutan,250", {VisionKind::Deutan, 100}},
        {"deutan,-5", {VisionKind::Deutan, 0}},
        {"deutan,$20", {VisionKind::Deutan, 32}},
        {"green-weak,50", {VisionKind::None, 50}},  // not a kind: none
        {"xeutan,50", {VisionKind::None, 50}},
        {"NONE,50", {VisionKind::None, 50}},
        {"", {VisionKind::None, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseVisionText(c.text), c.vision) << c.text;
    EXPECT_EQ(FormatVisionText({VisionKind::Deutan, 64}), "deutan,64");
    EXPECT_EQ(FormatVisionText({}), "none,100");
}

TEST(VisionKeyTest, IsReadBesideTheSlotsAndTheSlotsReadAsBefore) {
    FakePrefStorage storage;
    const std::string slots = "Default = 1,0,0,200,255,0,1,3\r\n" + PresetLines(1, 9, "0,0,0,9");
    // The key stands ahead of the slots, so this also shows that slots are found by name and not
    // by their place in the group.
    storage.files[kFile] = kBom + "\r\n[Light]\r\nVision = deutan,64\r\n" + slots;
    PresetTable withKey = StartTable();
    Vision vision;
    ReadPresetFile(withKey, vision, storage, kFile);
    EXPECT_EQ(vision, (Vision{VisionKind::Deutan, 64}));

    // The same slots without the key: the same table, and no vision.
    storage.files["old.ini"] = kBom + "\r\n[Light]\r\n" + slots;
    PresetTable old = StartTable();
    // Starts with values that are not the defaults, so the check below proves that a missing key
    // resets the vision instead of leaving what the caller had.
    Vision none{VisionKind::Mono, 5};
    ReadPresetFile(old, none, storage, "old.ini");
    EXPECT_EQ(old, withKey);
    EXPECT_EQ(none, Vision{});
    PresetTable plain = StartTable();
    ReadPresetFile(plain, storage, kFile);  // the slot reader passes the key over
    EXPECT_EQ(plain, withKey);
}

// The key is written only when it says something or was there already; the
// preset lines keep their eight numbers and their places.
TEST(VisionKeyTest, IsWrittenOnlyWhenUsedAndLeavesThePresetLinesAlone) {
    // The default vision, none with 100, adds no key to a file without one. Anything else does,
    // even None with a severity of 40. A key that is already there is always updated, also to the
    // default, since leaving "mono,3" in place would bring the old choice back at the next start.
    const struct {
        const char* name;
        std::string before;
        Vision vision;
        std::string after;
    } cases[] = {
        {"never used: the first-run file", kFirstRunFile, {}, kFirstRunFile},
        {"chosen: added after the slots",
         kFirstRunFile,
         {VisionKind::Deutan, 64},
         kFirstRunFile + "Vision = deutan,64\r\n"},
        {"only the severity changed",
         kFirstRunFile,
         {VisionKind::None, 40},
         kFirstRunFile + "Vision = none,40\r\n"},
        {"there before: updated in its place, also back to none",
         kBom + "\r\n[Light]\r\nvision=mono,3\r\nDefault = 0,0,0,128,0,0,0,0\r\n" +
             PresetLines(1, 9, "0,0,0,0,0,0,0,0"),
         {},
         kBom + "\r\n[Light]\r\nVision = none,100\r\nDefault = 0,0,0,128,0,0,0,0\r\n" +
             PresetLines(1, 9, "0,0,0,0,0,0,0,0")},
    };
    for (const auto& c : cases) {
        FakePrefStorage storage;
        storage.files[kFile] = c.before;
        ASSERT_TRUE(WritePresetFile(StartTable(), c.vision, storage, kFile)) << c.name;
        EXPECT_EQ(storage.files[kFile], c.after) << c.name;
    }
    // The writer of the slots alone keeps a key that is there.
    FakePrefStorage storage;
    // This overload is given no vision, so the existing line must pass through like any foreign
    // key and not be reset to the default.
    storage.files[kFile] = kFirstRunFile + "Vision = tritan,95\r\n";
    ASSERT_TRUE(WritePresetFile(StartTable(), storage, kFile));
    EXPECT_EQ(storage.files[kFile], kFirstRunFile + "Vision = tritan,95\r\n");
}

}  // namespace
}  // namespace glintra
