// Tests of the preference file: reading rules, lookup, update rules, normalised output,
// the open/close facility and saving that never loses the old file.
#include "settings/pref_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/counting_allocator.h"
#include "tests/support/fake_pref_storage.h"

namespace glintra {
namespace {

using test_support::FakePrefStorage;
using test_support::SaveStep;
using namespace std::string_literals;

// Checks the preference code by comparing whole byte strings. The first tests drive PrefDocument
// directly: bytes are parsed, a group is selected, values are read or written, and the serialised
// text is compared with the expected bytes. The later ones drive PrefFile over a FakePrefStorage,
// whose files map stands in for the disk and is inspected before and after Close. A write changes
// only the document in memory until the file is closed, so the order open, select group, read or
// write, close matters throughout. This constant is the UTF-8 byte order mark, which expected
// outputs start with unless the input file was empty.
const std::string kBom = "\xEF\xBB\xBF";

// The converter matters only for bytes without the mark; text after a mark keeps even invalid
// UTF-8 as it stands.
std::string Normalise(std::string_view bytes) {
    return PrefDocument::Parse(bytes, Cp1252ToUtf8).Serialize();
}

// ---- reading and normalising: file in -> file out ----

struct NormaliseCase {
    // Becomes the test name's suffix through the lambda at the end of each suite, so it must be
    // unique within the table and made of letters and digits only.
    const char* name;
    std::string in;
    std::string out;
};

class NormaliseTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseTest, WritesTheNormalisedForm) {
    const NormaliseCase& c = GetParam();
    EXPECT_EQ(Normalise(c.in), c.out);
    // The normalised form is a fixed point.
    EXPECT_EQ(Normalise(c.out), c.out);
}

// Two rules recur in the rows. The mark is followed by a line end, and a blank line precedes a
// group only if another group came before it. For text without the mark, each byte is converted:
// E9 becomes C3 A9, 80 becomes E2 82 AC, and 81, which has no character in code page 1252, becomes
// C2 81. Two bytes of a mark do not make a mark, so EF BB is read as a key with an empty value.
// Rows holding a NUL need the s suffix, since a plain literal would be cut at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, NormaliseTest,
    ::testing::Values(
        NormaliseCase{"Canonical", kBom + "\r\n[A]\r\nk = v\r\n\r\n[B]\r\nx = 1\r\n",
                      kBom + "\r\n[A]\r\nk = v\r\n\r\n[B]\r\nx = 1\r\n"},
        NormaliseCase{"LfOnly", kBom + "[A]\nk=v\n[B]\nx=1\n",
                      kBom + "\r\n[A]\r\nk = v\r\n\r\n[B]\r\nx = 1\r\n"},
        NormaliseCase{"CrOnly", kBom + "[A]\rk=v\r[B]\rx=1",
                      kBom + "\r\n[A]\r\nk = v\r\n\r\n[B]\r\nx = 1\r\n"},
        NormaliseCase{"NoFinalLineEnd", kBom + "[A]\r\nk=v", kBom + "\r\n[A]\r\nk = v\r\n"},
        NormaliseCase{"BlankLinesOnlyBeforeLaterGroups",
                      kBom + "\r\n\r\n; top\r\n\r\n[A]\r\n\r\nk=v\r\n\r\n\r\n[B]\r\n\r\n",
                      kBom + "\r\n; top\r\n[A]\r\nk = v\r\n\r\n[B]\r\n"},
        NormaliseCase{"CommentGetsOneSpace", kBom + ";word\r\n;  two\r\n",
                      kBom + "\r\n; word\r\n;  two\r\n"},
        NormaliseCase{"NumberSignLineIsAKey", kBom + "#note\r\n# a=b\r\n",
                      kBom + "\r\n#note = \r\n# a = b\r\n"},
        NormaliseCase{"BlanksAroundKeyAndValue", kBom + " \t key \t=\t value  \r\n",
                      kBom + "\r\nkey = value  \r\n"},
        NormaliseCase{"FurtherEqualsBelongToTheValue", kBom + "a=b=c = d\r\n",
                      kBom + "\r\na = b=c = d\r\n"},
        NormaliseCase{"GroupNameKeepsSpacesAndDropsTail", kBom + "  [ my group ] tail\r\n[open\r\n",
                      kBom + "\r\n[ my group ]\r\n\r\n[open]\r\n"},
        NormaliseCase{"WhitespaceOnlyLineIsBlank", kBom + "[A]\r\n \t \r\nk=v\r\n",
                      kBom + "\r\n[A]\r\nk = v\r\n"},
        NormaliseCase{"EmptyKey", kBom + "=5\r\n", kBom + "\r\n = 5\r\n"},
        NormaliseCase{"EmptyFileStaysEmpty", "", ""},
        NormaliseCase{"MarkWithoutLineEnd", kBom, kBom + "\r\n"},
        NormaliseCase{"MarkGluedToFirstLine", kBom + "[A]", kBom + "\r\n[A]\r\n"},
        NormaliseCase{"AnsiTextBecomesUtf8WithMark", "[Caf\xE9]\r\nk=\x80 \x81\r\n",
                      kBom + "\r\n[Caf\xC3\xA9]\r\nk = \xE2\x82\xAC \xC2\x81\r\n"},
        NormaliseCase{"LineEndsOnlyIsAnsiTextWithoutEntries", "\r\n\r\n", kBom + "\r\n"},
        NormaliseCase{"ShortNonMarkIsAnsi", "\xEF\xBB", kBom + "\r\n\xC3\xAF\xC2\xBB = \r\n"},
        NormaliseCase{"NulAndInvalidUtf8AreKept", kBom + "k\0ey=v\xFF\xC0\0\r\n; \xFE\0"s,
                      kBom + "\r\nk\0ey = v\xFF\xC0\0\r\n; \xFE\0\r\n"s}),
    [](const auto& info) { return std::string(info.param.name); });

// The size limit checked when opening a file does not apply here, because Parse gets the bytes
// directly. The input is already in normalised form, so serialising must give back exactly the
// same bytes.
TEST(PrefDocumentTest, KeepsATenMegabyteLine) {
    const std::string value(10 * 1024 * 1024, 'x');
    const std::string in = kBom + "\r\n[A]\r\nk = " + value + "\r\n";
    PrefDocument doc = PrefDocument::Parse(in, Cp1252ToUtf8);
    doc.SelectGroup("a");
    // Group and key are asked for in the other case. The fallback is only 7 characters long, so a
    // failed lookup or a shortened value shows in the size.
    EXPECT_EQ(doc.ReadText("K", "missing").size(), value.size());
    EXPECT_EQ(doc.Serialize(), in);
}

// Memory: the largest file the storage hands over, made of the shortest lines that still
// carry an entry, is read within a small multiple of its size. Every byte asked of operator
// new while parsing counts, so this bounds the peak too.
TEST(PrefDocumentTest, ReadsAFileOfTheShortestLinesInASmallMultipleOfItsSize) {
    struct ShortLine {
        // One raw line and the normalised line expected from it; repeating both the same number of
        // times builds a whole file and its expected output.
        std::string in, out;
    };
    for (const ShortLine& line : {ShortLine{"x\n", "x = \r\n"}, ShortLine{"x\r", "x = \r\n"},
                                  ShortLine{";\n", "; \r\n"}, ShortLine{"=\n", " = \r\n"}}) {
        std::string in, out = kBom + "\r\n";
        // Stops before the line that would pass the limit, so the input is as large as a file may
        // be and never larger.
        while (in.size() + line.in.size() <= kMaxPrefFileBytes) {
            in += line.in;
            out += line.out;
        }
        // Sampled after both strings are built, so that their own growth is not charged to
        // parsing.
        const std::size_t before = test_support::AllocatedBytes();
        // The input has no mark and no converter is given; being plain ASCII, its characters are
        // expected back unchanged, with the mark added in front.
        const PrefDocument doc = PrefDocument::Parse(in, nullptr);
        // Must be taken before Serialize, whose output string would otherwise count as well.
        const std::size_t used = test_support::AllocatedBytes() - before;
        // Each line is two bytes long, so the bound allows 24 bytes per line for everything
        // parsing allocates, growth of containers included.
        EXPECT_LE(used, 12 * in.size()) << "lines of " << ::testing::PrintToString(line.in);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text; the line's
        // own text is enough to tell which shape failed.
        EXPECT_TRUE(doc.Serialize() == out) << "lines of " << ::testing::PrintToString(line.in);
    }
}

// ---- lookup ----

struct LookupCase {
    const char* name;
    std::string file;
    const char* group;
    const char* key;
    // The fallback differs from every stored value, so a missing key ("FB") can be told from a key
    // that is present but empty ("").
    const char* expected;  // with fallback "FB"
};

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FindsTheFirstMatchOfTheSelectedGroup) {
    const LookupCase& c = GetParam();
    PrefDocument doc = PrefDocument::Parse(c.file, Cp1252ToUtf8);
    doc.SelectGroup(c.group);
    EXPECT_EQ(doc.ReadText(c.key, "FB"), c.expected);
}

// Groups of the same name are not merged. In FirstGroupCounts, j stands only in the second group,
// [l]; the lookup stays within the first, [L], and gives the fallback. Blanks in front of a value
// are dropped but those after it are kept, so "k =  a b  " reads as "a b  ".
INSTANTIATE_TEST_SUITE_P(
    Files, LookupTest,
    ::testing::Values(LookupCase{"IgnoresCase", "[light]\nDEFAULT=1", "Light", "Default", "1"},
                      LookupCase{"IgnoresCaseOfAToZ", "[az]\nAZ=1", "AZ", "az", "1"},
                      LookupCase{"FirstKeyCounts", "[L]\nk=1\nK=2", "L", "k", "1"},
                      LookupCase{"FirstGroupCounts", "[L]\nk=1\n[l]\nk=2\nj=3", "L", "j", "FB"},
                      LookupCase{"EmptyValueIsNotMissing", "[L]\nk=", "L", "k", ""},
                      LookupCase{"KeyWithoutEqualsHasEmptyValue", "[L]\nk", "L", "k", ""},
                      LookupCase{"MissingKey", "[L]\nother=1", "L", "k", "FB"},
                      LookupCase{"MissingGroup", "[M]\nk=1", "L", "k", "FB"},
                      LookupCase{"KeyBeforeAnyGroupIsNotInIt", "k=1\n[L]\n", "L", "k", "FB"},
                      LookupCase{"KeyOfTheNextGroupIsNotInIt", "[L]\n[M]\nk=1", "L", "k", "FB"},
                      LookupCase{"CommentsArePassedOver", "[L]\n;k=0\nk=1", "L", "k", "1"},
                      LookupCase{"GroupNameSpacesCount", "[ L ]\nk=1", "L", "k", "FB"},
                      LookupCase{"ValueKeepsTrailingSpaces", "[L]\nk =  a b  ", "L", "k", "a b  "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- updates: file in + writes -> file out ----

struct UpdateCase {
    const char* name;
    std::string in;
    // A vector rather than a map, because the writes are applied in this order and appended keys
    // must appear in the same order in the output.
    std::vector<std::pair<std::string, std::string>> writes;  // into group "Light"
    std::string out;
};

class UpdateTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateTest, UpdatesInPlaceOrAppends) {
    const UpdateCase& c = GetParam();
    PrefDocument doc = PrefDocument::Parse(c.in, Cp1252ToUtf8);
    // Selecting a group that does not exist is allowed; the rows that lack it expect the writes to
    // add it.
    doc.SelectGroup("Light");
    for (const auto& [k, v] : c.writes) doc.WriteText(k, v);
    EXPECT_EQ(doc.Serialize(), c.out);
}

// A replaced key takes the spelling of the write, while the group line keeps its own: DEFAULT=old
// becomes "Default = new" under [light]. In AddsTheGroupAtTheEnd the first write creates [Light]
// along with a, and the second finds that group and appends b to it. An empty file stays without a
// mark even after a write.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateTest,
    ::testing::Values(
        UpdateCase{"ReplacesInPlaceWithTheGivenLetters",
                   kBom + "[light]\r\na = 1\r\nDEFAULT=old\r\nb = 2\r\n",
                   {{"Default", "new"}},
                   kBom + "\r\n[light]\r\na = 1\r\nDefault = new\r\nb = 2\r\n"},
        UpdateCase{"AppendsAfterTheGroupsLastLine",
                   kBom + "[Light]\r\na = 1\r\n; end of light\r\n[Other]\r\nx = 1\r\n",
                   {{"b", "2"}, {"c", "3"}},
                   kBom + "\r\n[Light]\r\na = 1\r\n; end of light\r\nb = 2\r\nc = 3\r\n\r\n"
                          "[Other]\r\nx = 1\r\n"},
        UpdateCase{"AddsTheGroupAtTheEnd",
                   kBom + "[Other]\r\nx = 1\r\n",
                   {{"a", "1"}, {"b", "2"}},
                   kBom + "\r\n[Other]\r\nx = 1\r\n\r\n[Light]\r\na = 1\r\nb = 2\r\n"},
        UpdateCase{"AddsTheFirstGroupWithoutBlankLine",
                   kBom + "; only a comment\r\nloose = 1\r\n",
                   {{"a", "1"}},
                   kBom + "\r\n; only a comment\r\nloose = 1\r\n[Light]\r\na = 1\r\n"},
        UpdateCase{"EmptyFileGetsNoMark", "", {{"a", "1"}}, "[Light]\r\na = 1\r\n"},
        UpdateCase{"OnlyTheFirstOfTwoGroupsChanges",
                   kBom + "[Light]\r\na = 1\r\n[LIGHT]\r\na = 9\r\n",
                   {{"a", "2"}, {"b", "3"}},
                   kBom + "\r\n[Light]\r\na = 2\r\nb = 3\r\n\r\n[LIGHT]\r\na = 9\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the facility: when close writes ----

class PrefFileTest : public ::testing::Test {
  protected:
    // The framework builds a new fixture for each test, so files, read-only names and counters
    // start afresh.
    FakePrefStorage storage;
    // Normalising would add the mark, change the line ends and spacing and drop a blank line, so
    // an unwanted rewrite shows up in a byte comparison.
    const std::string hand_edited = "[Light]\nk=1\n\n\n[X]\n";  // not in normalised form
};

TEST_F(PrefFileTest, OpenFailsForAMissingFile) {
    PrefFile file(storage);
    EXPECT_FALSE(file.Open("none.ini"));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(PrefFileTest, ReadingAloneWritesNothing) {
    storage.files["a.ini"] = hand_edited;
    PrefFile file(storage);
    ASSERT_TRUE(file.Open("a.ini"));
    file.SelectGroup("Light");
    EXPECT_EQ(file.ReadText("k", ""), "1");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(storage.files["a.ini"], hand_edited);
    // Unchanged bytes alone would not reveal a save that wrote the same content again; the counter
    // does.
    EXPECT_EQ(storage.saves, 0);
}

TEST_F(PrefFileTest, AWriteIsSavedAtClose) {
    storage.files["a.ini"] = hand_edited;
    PrefFile file(storage);
    ASSERT_TRUE(file.Open("a.ini"));
    file.SelectGroup("Light");
    file.WriteText("k", "2");
    EXPECT_EQ(storage.files["a.ini"], hand_edited);  // nothing on disk before close
    EXPECT_TRUE(file.Close());
    // One changed value rewrites the whole file in normalised form, including the untouched group
    // [X].
    EXPECT_EQ(storage.files["a.ini"], kBom + "\r\n[Light]\r\nk = 2\r\n\r\n[X]\r\n");
    EXPECT_EQ(storage.temps_alive, 0);
}

TEST_F(PrefFileTest, AReadOnlyFileIsNeverWritten) {
    storage.files["a.ini"] = hand_edited;
    // Being read-only does not make Open fail; it only keeps the changes from reaching the
    // storage.
    storage.read_only.insert("a.ini");
    PrefFile file(storage);
    ASSERT_TRUE(file.Open("a.ini"));
    EXPECT_TRUE(file.IsReadOnly());
    file.SelectGroup("Light");
    file.WriteText("k", "2");
    EXPECT_EQ(file.ReadText("k", ""), "2");  // the change lives in memory only
    file.Close();
    EXPECT_EQ(storage.files["a.ini"], hand_edited);
    EXPECT_EQ(storage.saves, 0);
}

TEST_F(PrefFileTest, ACreatedFileIsWrittenEvenWithoutValues) {
    PrefFile file(storage);
    ASSERT_TRUE(file.Create("new.ini"));
    EXPECT_TRUE(file.Close());
    // A created document carries the mark from the start, unlike an empty file that was opened,
    // which is saved without one.
    EXPECT_EQ(storage.files["new.ini"], kBom + "\r\n");
}

TEST_F(PrefFileTest, CreateReplacesAnExistingFileOnlyAtClose) {
    storage.files["a.ini"] = hand_edited;
    PrefFile file(storage);
    ASSERT_TRUE(file.Create("a.ini"));
    EXPECT_EQ(storage.files["a.ini"], hand_edited);
    file.SelectGroup("Light");
    file.WriteText("k", "3");
    file.Close();
    // The old content is discarded, not merged: the [X] group of the earlier file is gone.
    EXPECT_EQ(storage.files["a.ini"], kBom + "\r\n[Light]\r\nk = 3\r\n");
}

TEST_F(PrefFileTest, OpeningOrCreatingAnotherFileClosesTheFirst) {
    for (const bool create : {false, true}) {
        // Set again in each round, because the round before has saved a value into it.
        storage.files["a.ini"] = "";
        storage.files["b.ini"] = "[Light]\nk=b\n";
        PrefFile file(storage);
        ASSERT_TRUE(file.Open("a.ini"));
        file.SelectGroup("Light");
        file.WriteText("k", "a");
        ASSERT_TRUE(create ? file.Create("b.ini") : file.Open("b.ini"));
        // Nothing calls Close here, so the saved value proves that switching files closed the
        // first one. There is no mark because a.ini was opened empty.
        EXPECT_EQ(storage.files["a.ini"], "[Light]\r\nk = a\r\n") << "create " << create;
        // Selects the group anew for the second file before reading from it.
        file.SelectGroup("Light");
        // A created b.ini starts empty in memory, so k gives the fallback although the stored file
        // still holds k=b.
        EXPECT_EQ(file.ReadText("k", ""), create ? "" : "b");
    }
}

TEST_F(PrefFileTest, AnErrorIsTheLastOpensOnlyAndClosingNothingSucceeds) {
    // One byte over the limit, the smallest size that must be refused.
    storage.files["big.ini"] = std::string(kMaxPrefFileBytes + 1, 'x');
    storage.files["a.ini"] = hand_edited;
    PrefFile file(storage);
    EXPECT_TRUE(file.Close());  // nothing open: no save was due
    EXPECT_FALSE(file.Open("big.ini"));
    EXPECT_EQ(file.OpenError(), "is larger than 1 MiB");
    ASSERT_TRUE(file.Open("a.ini"));
    EXPECT_EQ(file.OpenError(), "");
}

// ---- saving never loses the old file ----

struct SaveFailureCase {
    const char* name;
    // The storage step that is made to fail; kNone lets the save run through.
    SaveStep fail_at;
    // The result expected from Close, which also decides whether the old or the new bytes must be
    // in the file.
    bool saved;
};

class SaveFailureTest : public ::testing::TestWithParam<SaveFailureCase> {};

TEST_P(SaveFailureTest, LeavesTheOldFileOrTheNewOneWhole) {
    const SaveFailureCase& c = GetParam();
    FakePrefStorage storage;
    // Already in normalised form, so a successful save differs only in the value of k; the comment
    // line shows whether the rest of the file survived.
    const std::string old_bytes = kBom + "\r\n[Light]\r\nk = old\r\n; keep me\r\n";
    storage.files["a.ini"] = old_bytes;
    // Stays set for the whole test, so the direct save further down meets the same failure.
    storage.fail_at = c.fail_at;
    PrefFile file(storage);
    ASSERT_TRUE(file.Open("a.ini"));
    file.SelectGroup("Light");
    file.WriteText("k", "new");
    EXPECT_EQ(file.Close(), c.saved);
    // Compares the entire file, so a cut or mixed result fails in either case.
    EXPECT_EQ(storage.files["a.ini"],
              c.saved ? kBom + "\r\n[Light]\r\nk = new\r\n; keep me\r\n" : old_bytes);
    EXPECT_EQ(storage.temps_alive, 0);

    // Saving itself leaves no temporary file behind, even while the file is still held.
    storage.files["a.ini"] = old_bytes;
    bool read_only = false;
    // Goes past PrefFile to test SavePrefBytes alone. The handle lives until the test ends, so the
    // temporary file cannot have been removed merely by releasing it.
    auto handle = storage.Open("a.ini", PrefAccess::kUpdate, read_only);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(SavePrefBytes(*handle, "new bytes"), c.saved);
    EXPECT_EQ(storage.temps_alive, 0);
}

// Failing to write, flush or replace must report failure and leave the old bytes. Failing to make
// a temporary file is the exception: the save still has to succeed.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFailureTest,
    ::testing::Values(SaveFailureCase{"NoFailure", SaveStep::kNone, true},
                      SaveFailureCase{"WriteFails", SaveStep::kWriteTemp, false},
                      SaveFailureCase{"FlushFails", SaveStep::kFlushTemp, false},
                      SaveFailureCase{"ReplaceFails", SaveStep::kReplace, false},
                      // No temporary file possible: the file is rewritten in place.
                      SaveFailureCase{"NoTempFileSavesInPlace", SaveStep::kMakeTemp, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glintra
