// Tests of the X11 layer's text handling: UTF-8, Latin-1 and UTF-16, the
// code points the fonts draw, and Xft.dpi in the screen's resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/text_utf8.h"

namespace glintra::x11 {
namespace {

// Malformed input yields one U+FFFD per byte, not one per sequence: the four bytes F4 90 80 80
// give four, the cut-off E2 80 two. Decoding then goes on with the next byte, so the b after a
// lone 0x80 survives.
TEST(Utf8ToUtf16, DecodesWellFormedTextAndReplacesWhatIsNot) {
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    };
    const std::vector<Case> cases = {
        {"ASCII", "CIQ Simulator", u"CIQ Simulator"},
        {"two and three bytes", "f\xC3\xA9nix \xE2\x80\x93 7", u"f\u00E9nix \u2013 7"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"the first code point of each length", "\x7F\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80",
         u"\u007F\u0080\u0800\U00010000"},
        {"the last code point of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         u"\u07FF\uFFFF\U0010FFFF"},
        {"past the last code point", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"a sequence cut short at the end", "a\xE2\x80", u"a\uFFFD\uFFFD"},
        {"an overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"a NUL stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    }
}

TEST(Utf16ToUtf8, RoundTripsAndReplacesALoneSurrogate) {
    const std::u16string text =
        u"Glintra \u00E9\u2013\U0001F600\u007F\u0080\u07FF\u0800\uFFFF"
        u"\U00010000\U0010FFFF";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// A byte becomes the code unit of the same value, so 0xE9 gives U+00E9 and no input is malformed.
TEST(Latin1ToUtf16, WidensEveryByte) {
    EXPECT_EQ(Latin1ToUtf16("wx\xE9\xFF"), u"wx\u00E9\u00FF");
}

TEST(CodePointsOf, GivesOneCodePointPerCharacterAndKeepsStrayBytes) {
    EXPECT_EQ(CodePointsOf("A\xC3\xA9\xE2\x80\x93"), U"A\u00E9\u2013");
    // Unlike in Utf8ToUtf16, a stray byte keeps its value here: 0xFF becomes U+00FF, not U+FFFD.
    // The literal is split because the a would otherwise count as a hex digit of the escape.
    EXPECT_EQ(CodePointsOf("\xFF"
                           "a"),
              std::u32string(U"\u00FF"
                             "a"));
    EXPECT_EQ(CodePointsOf(""), U"");
}

// Zero, a word and a number too large for 32 bits fall back to 96, as does a missing entry.
TEST(XftDpiOf, ReadsTheResourceOr96) {
    struct Case {
        const char* resources;
        int dpi;
    };
    const std::vector<Case> cases = {
        {"", 96},
        {"Xft.dpi:\t144\n", 144},
        {"Xcursor.size:\t24\nXft.dpi:  120\nXft.hinting:\t1\n", 120},
        {"Xft.dpi:\t96.5\n", 96},
        {"Xft.dpi:\t0\n", 96},
        {"Xft.dpi:\tlarge\n", 96},
        {"Xft.dpi:\t99999999999\n", 96},
        {"xft.dpi:\t200\n", 96},  // resource names are case-sensitive
        {"Xft.dpi:\t192", 192},   // no line end after the last line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources);
        EXPECT_EQ(XftDpiOf(c.resources), c.dpi);
    }
}

}  // namespace
}  // namespace glintra::x11
