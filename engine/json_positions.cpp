/*
 * Finds places in a JSON text by scanning it again rather than parsing it into a document.
 * LocateJsonPointer takes the pointer one token at a time, uses Scanner to skip the values in
 * front of the wanted one, and narrows a byte offset level by level; FirstOverflowingNumber sweeps
 * the text flat, without regard to nesting. Both work in byte offsets and leave it to
 * PositionOfOffset to turn the result into a line and column. Nothing is kept between calls.
 */
#include "engine/json_positions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Walks a JSON text without building anything: skips whole values and reads member names. Every
// step checks the end of the text, and nesting is counted, never recursed, so no input can make it
// read out of bounds or run out of stack.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {
        // Offsets still count from the first byte of the text, mark included, as PositionOfOffset
        // expects.
        if (m_text.substr(0, kByteOrderMark.size()) == kByteOrderMark) m_at = kByteOrderMark.size();
    }

    size_t at() const { return m_at; }
    // Callers must keep `at` within the text's length: Hex4 subtracts it from the size, and the
    // unsigned result would wrap.
    void Seek(size_t at) { m_at = at; }
    char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    bool Take(char c) {
        // Peek also gives '\0' at the end of the text, so the position is tested as well to tell
        // that from a real zero byte.
        if (Peek() != c || m_at >= m_text.size()) return false;
        ++m_at;
        return true;
    }
    void SkipSpace() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    // A string token, decoded into `out` when given (escapes as the parser decodes them).
    bool ReadString(std::string* out) {
        // On success the position is just past the closing quote. On failure it stays wherever
        // reading stopped, and `out` may hold part of the string.
        if (!Take('"')) return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') return true;
            if (c != '\\') {
                if (out) out->push_back(c);
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            switch (e) {
                case '"': case '\\': case '/': Put(out, e); break;
                case 'b': Put(out, '\b'); break;
                case 'f': Put(out, '\f'); break;
                case 'n': Put(out, '\n'); break;
                case 'r': Put(out, '\r'); break;
                case 't': Put(out, '\t'); break;
                case 'u': {
                    long code = Hex4();
                    if (code < 0) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (!Take('\\') || !Take('u')) return false;
                        const long low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (out) AppendUtf8(*out, code);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    // One whole value of any kind; false when the text breaks off or is not JSON here.
    bool SkipValue() {
        const char first = Peek();
        if (first == '"') return ReadString(nullptr);
        if (first != '{' && first != '[') {
            // Numbers and literals are not checked, just run through to the next delimiter; an
            // empty run means the value is missing and fails.
            const size_t start = m_at;
            while (m_at < m_text.size() && std::string_view(",}] \t\n\r:").find(m_text[m_at]) == std::string_view::npos) ++m_at;
            return m_at > start;
        }
        // One counter serves both kinds of bracket. The opening one raises it to 1 before anything
        // can lower it, so it cannot drop below zero; [1,{"a":"]"}] goes 1, 2, 1, 0.
        size_t depth = 0;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            // Strings are skipped whole so that brackets inside them don't count. ReadString takes
            // the opening quote itself, hence no step forward before it.
            if (c == '"') {
                if (!ReadString(nullptr)) return false;
                continue;
            }
            ++m_at;
            if (c == '{' || c == '[') ++depth;
            else if ((c == '}' || c == ']') && --depth == 0) return true;
        }
        return false;
    }

private:
    static void Put(std::string* out, char c) {
        if (out) out->push_back(c);
    }
    long Hex4() {
        if (m_text.size() - m_at < 4) return -1;
        long v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            v <<= 4;
            if (c >= '0' && c <= '9') v += c - '0';
            else if (c >= 'a' && c <= 'f') v += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v += c - 'A' + 10;
            else return -1;
        }
        return v;
    }
    // Picks the sequence length by the size of the code: 0xE9 lies below 0x800 and becomes the two
    // bytes C3 A9.
    static void AppendUtf8(std::string& out, long code) {
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// The next reference token of a pointer, unescaped (~1 is '/', ~0 is '~'); `rest` moves past it.
std::string NextToken(std::string_view& rest) {
    // Needs `rest` to start with '/'. LocateJsonPointer checks that for the first token, and each
    // call leaves `rest` either empty or at the next '/'.
    rest.remove_prefix(1);  // the '/'
    const size_t end = std::min(rest.find('/'), rest.size());
    std::string token;
    for (size_t i = 0; i < end; ++i) {
        // Each escape is decoded once, left to right, so "~01" becomes "~1" and not "/".
        if (rest[i] == '~' && i + 1 < end && (rest[i + 1] == '0' || rest[i + 1] == '1')) {
            token.push_back(rest[i + 1] == '0' ? '~' : '/');
            ++i;
        } else {
            token.push_back(rest[i]);
        }
    }
    rest.remove_prefix(end);
    return token;
}

// An array index as a pointer writes it: digits without leading zeros.
std::optional<size_t> ArrayIndex(const std::string& token) {
    // Nine digits at most keep the sum below from overflowing even a 32-bit size_t. "0" passes,
    // "01" does not.
    if (token.empty() || token.size() > 9 || (token.size() > 1 && token[0] == '0')) return std::nullopt;
    size_t v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + size_t(c - '0');
    }
    return v;
}

}  // namespace

std::optional<TextPosition> FirstOverflowingNumber(std::string_view text) {
    Scanner s(text);
    while (s.at() < text.size()) {
        const char c = s.Peek();
        // Digits inside strings are not numbers, so strings are skipped whole; a broken one ends
        // the search with nothing.
        if (c == '"') {
            if (!s.ReadString(nullptr)) return std::nullopt;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            s.Seek(s.at() + 1);
            continue;
        }
        const size_t start = s.at();
        size_t end = start;
        while (end < text.size() && std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos) ++end;
        const std::string number(text.substr(start, end - start));
        if (!std::isfinite(std::strtod(number.c_str(), nullptr))) return PositionOfOffset(text, start);
        s.Seek(end);
    }
    return std::nullopt;
}

TextPosition PositionOfOffset(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t i = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? std::min(offset, kByteOrderMark.size()) : 0;
    TextPosition p{1, 1};
    for (; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to the character before
            ++p.column;
        }
    }
    return p;
}

std::optional<JsonLocation> LocateJsonPointer(std::string_view text, std::string_view pointer) {
    if (!pointer.empty() && pointer.front() != '/') return std::nullopt;
    Scanner s(text);
    s.SkipSpace();
    // Offsets of the value reached so far and of its name; an empty pointer leaves both at the
    // root.
    size_t value = s.at(), key = s.at();
    while (!pointer.empty()) {
        const std::string token = NextToken(pointer);
        s.Seek(value);
        bool found = false;
        if (s.Take('{')) {
            s.SkipSpace();
            if (s.Take('}')) return std::nullopt;
            for (;;) {
                s.SkipSpace();
                const size_t nameAt = s.at();
                std::string name;
                if (!s.ReadString(&name)) return std::nullopt;
                s.SkipSpace();
                if (!s.Take(':')) return std::nullopt;
                s.SkipSpace();
                // No early exit, because a later member of the same name must win: in
                // {"a":1,"a":2} "/a" ends at the 2, column 12. The price is that broken text later
                // in the object also gives nothing.
                if (name == token) found = true, key = nameAt, value = s.at();
                if (!s.SkipValue()) return std::nullopt;
                s.SkipSpace();
                if (s.Take(',')) continue;
                if (s.Take('}')) break;
                return std::nullopt;
            }
        } else if (s.Take('[')) {
            const std::optional<size_t> index = ArrayIndex(token);
            if (!index) return std::nullopt;
            s.SkipSpace();
            if (s.Take(']')) return std::nullopt;
            for (size_t i = 0;; ++i) {
                s.SkipSpace();
                if (i == *index) {
                    found = true, key = value = s.at();
                    break;
                }
                if (!s.SkipValue()) return std::nullopt;
                s.SkipSpace();
                // No comma means the array ended before the index was reached, or the text is
                // broken.
                if (!s.Take(',')) return std::nullopt;
            }
        }
        // Also the way out when the pointer goes on but the value is neither object nor array.
        if (!found) return std::nullopt;
    }
    return JsonLocation{PositionOfOffset(text, value), PositionOfOffset(text, key)};
}

}  // namespace engine
