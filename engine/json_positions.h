#pragma once
// Where a value stands in a JSON text. The parser keeps no positions in the document it builds, so
// a reader that refuses a value finds it again in the text by its JSON pointer
// ("/elements/3/fields/amount") and names its line and column, as an editor counts them.
#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

struct TextPosition {
    int line = 0;    // 1-based; 0 when unknown
    int column = 0;  // 1-based, in characters (UTF-8 sequences), not bytes
};

struct JsonLocation {
    TextPosition value;  // where the value starts
    TextPosition key;    // where its member's name starts; the value's position in an array or at the root
};

// The value at `pointer` (RFC 6901: "" is the whole document, "/a/0" the first element of "a"), or
// nothing when the text holds no such value. Safe on any text, JSON or not; of two members with one
// name the last counts, as the parser keeps the last.
std::optional<JsonLocation> LocateJsonPointer(std::string_view text, std::string_view pointer);

// Where the first number too large for a double stands in a JSON text (the parser names it
// without a place), or nothing.
std::optional<TextPosition> FirstOverflowingNumber(std::string_view text);

// The line and column of a byte offset (clamped to the text); a leading byte-order mark takes no column.
TextPosition PositionOfOffset(std::string_view text, size_t offset);

}  // namespace engine
