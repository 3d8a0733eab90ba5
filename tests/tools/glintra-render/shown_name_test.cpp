// Names in messages: what is escaped and what stays as it is.
#include "tools/glintra-render/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace glintra::render {
namespace {

TEST(ShownName, ControlsAndBytesThatAreNotUtf8AreEscaped) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"face.png", "face.png"},
        {"fénix/zifferblatt-ä €𝄞.png", "fénix/zifferblatt-ä €𝄞.png"},  // 2, 3 and 4 bytes
        // Lead bytes at their edges: U+00A9, U+07FF, U+0800, U+FFFD, U+10000, U+10FFFF.
        {"\xc2\xa9\xdf\xbf\xe0\xa0\x80\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         "\xc2\xa9\xdf\xbf\xe0\xa0\x80\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31m\x7f", "\\x1b[31m\\x7f"},
        {"\xc2\x85\xc2\x9b\xc2\xa0",
         "\\u0085\\u009b\xc2\xa0"},                      // C1 controls; no-break space stays
        {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},  // line and paragraph separators
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong "/"
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // overlong, three bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xed\xbf\xbf", "\\xed\\xbf\\xbf"},           // the last one
        {"\xc2\x80\xc2\x9f", "\\u0080\\u009f"},        // the first and last C1 controls
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xf8\x90\x80\x80", "\\xf8\\x90\\x80\\x80"},  // a lead byte past F4
        {"end\xc3", "end\\xc3"},                       // cut short
        {"\xc3(", "\\xc3("},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeForLine(c.in), c.out) << c.out;
    EXPECT_EQ(ShownName(""), "an empty file name");
#ifdef _WIN32
    EXPECT_EQ(ShownName("shots/f\n.png"), "shots\\f\\n.png");
#else
    EXPECT_EQ(ShownName("shots/f\n.png"), "shots/f\\n.png");
#endif
}

}  // namespace
}  // namespace glintra::render
