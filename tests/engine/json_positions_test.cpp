// Finding a value's line and column in a JSON text by its pointer: escaped names, nesting, the
// last of two members with one name, columns counted in characters, and texts that are not JSON.
#include <gtest/gtest.h>

#include "engine/json_positions.h"

namespace {

using engine::LocateJsonPointer;

// A byte-order mark, names that need escaping in a pointer or in JSON, two-byte characters before
// a value, and a name given twice.
const std::string kText =
    "\xEF\xBB\xBF{\n"
    "  \"a\": 1,\n"
    "  \"b/c\": {\"x~y\": [10, [20, 30], {\"z\": \"w\"}]},\n"
    "  \"\xC3\xA9\": \"\xC3\xBC\",  \"n\": null,\n"
    "  \"q\\\"uote\": true, \"\\u00e9t\\u00e9\": 1, \"\\ud83d\\ude00\": 2,\n"
    "  \"a\": 2\n"
    "}\n";

TEST(JsonPositions, AValueIsFoundByItsPointerAtItsLineAndColumn) {
    struct Case {
        const char* pointer;
        int line, column;        // of the value
        int keyLine, keyColumn;  // of its member's name
    };
    const Case cases[] = {
        {"", 1, 1, 1, 1},                   // the mark takes no column
        {"/a", 6, 8, 6, 3},                 // the later of the two, as the parser keeps it
        {"/b~1c", 3, 10, 3, 3},
        {"/b~1c/x~0y", 3, 18, 3, 11},
        {"/b~1c/x~0y/0", 3, 19, 3, 19},     // an element has no name: both are the value's
        {"/b~1c/x~0y/1/1", 3, 28, 3, 28},
        {"/b~1c/x~0y/2/z", 3, 39, 3, 34},
        {"/n", 4, 19, 4, 14},               // "é" and "ü" are one column each
        {"/q\"uote", 5, 14, 5, 3},
        {"/\xC3\xA9t\xC3\xA9", 5, 37, 5, 20},  // a name written with \u escapes
        {"/\xF0\x9F\x98\x80", 5, 56, 5, 40},   // and with a surrogate pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        const auto at = LocateJsonPointer(kText, c.pointer);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->value.line, c.line);
        EXPECT_EQ(at->value.column, c.column);
        EXPECT_EQ(at->key.line, c.keyLine);
        EXPECT_EQ(at->key.column, c.keyColumn);
    }
}

TEST(JsonPositions, WhatIsNotThereIsNotFoundAndNoTextBreaksTheScan) {
    for (const char* pointer : {"/nope", "/b~1c/x~0y/3", "/a/0", "/b~1c/x~0y/01", "/b~1c/x~0y/-1", "a", "/b~1c/x~0y/0/0"})
        EXPECT_FALSE(LocateJsonPointer(kText, pointer).has_value()) << pointer;
    // Texts cut short or not JSON at all: nothing is found in them, and nothing is read beyond their end.
    for (const char* text : {"", "{", "{\"a\"", "{\"a\": [1, 2", "[\"\\u12", "{\"a\": \"\\", "[[[[[[[[", "}}]]", "\"x", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(LocateJsonPointer(text, "/a/5").has_value());
        EXPECT_FALSE(LocateJsonPointer(text, "/0/0/0/0/0/0/0/0/0").has_value());
    }
}

}  // namespace
