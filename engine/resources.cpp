/*
 * Turns resource names into parsed JSON documents, and reads those documents with errors that say
 * which file, position and field went wrong. A name is checked, then looked up in one
 * mutex-guarded cache; on a miss the file is read and parsed, and document and text are stored
 * together. A reader is a small copyable cursor: each step down to a field or element returns a
 * new one with its value, display path and JSON pointer extended. The typed reads at the end
 * report a mismatch as text, which the reader turns into a DataError by looking its pointer up in
 * the kept text.
 */
#include "engine/resources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

// A parsed document and the text it came from, for the positions of its problems.
struct Loaded {
    std::shared_ptr<const nlohmann::json> doc;
    std::shared_ptr<const std::string> text;
};

struct Store {
    std::mutex mutex;
    fs::path dataDir = "data";
    // Keyed by the resource name without ".json". Entries share ownership of document and text, so
    // clearing the map leaves readers that still hold them working.
    std::map<std::string, Loaded> cache;
};

Store& TheStore() {
    // Built on first use, so it is ready even when another static's constructor loads a resource.
    static Store s;
    return s;
}

DataProblem FileProblem(const std::string& shownName, std::string what) {
    DataProblem p;
    p.file = shownName;
    p.message = std::move(what);
    return p;
}

// Takes no lock of its own: LoadCached calls it with the store's mutex held, and a std::mutex must
// not be locked twice by one thread.
std::string ReadFile(const fs::path& path, const std::string& shownName) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw DataError(FileProblem(shownName, "no such file in the data folder " + TheStore().dataDir.string()));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened. An empty file sets the fail bit on the
    // output stream, not on this one, so it comes back as an empty string and is left for the
    // parser to refuse.
    if (!in && !in.eof()) throw DataError(FileProblem(shownName, "could not be read"));
    return text.str();
}

// parse_error derives from the library's general exception, so its handler has to come first or
// the exact byte position would be lost.
nlohmann::json Parse(const std::string& text, const std::string& shownName) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the 1-based position of the character that broke the parse.
        const TextPosition at = PositionOfOffset(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string reason = e.what();
        size_t cut = reason.find("column ");
        if (cut != std::string::npos) cut = reason.find(": ", cut);
        if (cut != std::string::npos) reason = "parse error: " + reason.substr(cut + 2);
        DataProblem p = FileProblem(shownName, reason);
        p.line = at.line;
        p.column = at.column;
        throw DataError(p);
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e999"): the parser does not say where.
        std::string reason = e.what();
        if (size_t cut = reason.find("] "); cut != std::string::npos) reason = reason.substr(cut + 2);
        DataProblem p = FileProblem(shownName, reason);
        if (const std::optional<TextPosition> at = FirstOverflowingNumber(text)) {
            p.line = at->line;
            p.column = at->column;
        }
        throw DataError(p);
    }
}

Loaded ParseText(std::string text, const std::string& shownName) {
    // Parsing has to come before the next line moves the text away. Bad JSON throws here, so a
    // Loaded always has both parts.
    auto doc = std::make_shared<const nlohmann::json>(Parse(text, shownName));
    return {std::move(doc), std::make_shared<const std::string>(std::move(text))};
}

// RFC 6901: '~' and '/' inside a name are written ~0 and ~1.
std::string PointerToken(std::string_view key) {
    // The key "a/b~c" becomes "/a~1b~0c". Going one character at a time means a '~' written by an
    // escape is not escaped again.
    std::string out;
    out.reserve(key.size() + 1);
    out.push_back('/');
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out.push_back(c);
    }
    return out;
}

std::string JoinPath(const std::string& a, const std::string& b) { return a.empty() ? b : b.empty() ? a : a + "." + b; }

std::string DescribeJson(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "a number";
        default: return "an unreadable value";
    }
}

}  // namespace

// ---- Resources ----

const std::string& Resources::CheckName(const std::string& name) {
    // Throws, so the checks below need no return after a refusal. There is no file to name yet,
    // hence the text-only DataError.
    auto refuse = [&](const char* why) { throw DataError("resource name \"" + name + "\" refused: " + why); };
    if (name.empty()) refuse("empty");
    if (name.find('\\') != std::string::npos) refuse("backslashes are not allowed, use '/'");
    if (name.find(':') != std::string::npos) refuse("':' is not allowed");
    // File system calls take NUL as the end of the path, so the file opened would differ from the
    // name that was checked.
    if (name.find('\0') != std::string::npos) refuse("contains a NUL character");
    if (name.front() == '/') refuse("absolute paths are not allowed");
    size_t start = 0;
    // The "<=" gives a trailing slash one more pass: for "a/" the second pass starts at 2, equal
    // to the size, finds an empty part and refuses it. For "a/b" start ends at 4, past the size of
    // 3.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string_view part(name.data() + start, end - start);
        if (part.empty()) refuse("empty folder name");
        if (part == "." || part == "..") refuse("'.' and '..' are not allowed");
        start = end + 1;
    }
    return name;
}

void Resources::SetDataDir(const fs::path& dir) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.dataDir = dir;
    // Cached names are relative to the folder, so entries from the old one would answer for files
    // of the new one. Both changes happen under one lock so that a load cannot fall between them.
    s.cache.clear();
}

const fs::path& Resources::DataDir() { return TheStore().dataDir; }

void Resources::ClearCache() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.cache.clear();
}

namespace {
Loaded LoadCached(const std::string& name) {
    Resources::CheckName(name);
    Store& s = TheStore();
    // Held through reading and parsing, so two threads asking for the same name parse it once,
    // while loads of other names wait too. A failure throws before the entry is added, so the next
    // call tries the file again.
    std::lock_guard lock(s.mutex);
    if (auto it = s.cache.find(name); it != s.cache.end()) return it->second;
    const std::string shown = name + ".json";
    Loaded loaded = ParseText(ReadFile(s.dataDir / shown, shown), shown);
    s.cache.emplace(name, loaded);
    return loaded;
}
}  // namespace

std::shared_ptr<const nlohmann::json> Resources::LoadJsonShared(const std::string& name) { return LoadCached(name).doc; }

// Copies the whole document, which the caller may then change without touching the cache.
// LoadJsonShared avoids the copy.
nlohmann::json Resources::LoadJson(const std::string& name) { return *LoadJsonShared(name); }

JsonReader Resources::Open(const std::string& name) {
    Loaded loaded = LoadCached(name);
    JsonReader r(*loaded.doc, name + ".json");
    // Moving the shared pointer does not move the document, so the address the reader took above
    // stays valid, and from here the reader and its copies keep it alive.
    r.m_keep = std::move(loaded.doc);
    r.m_text = std::move(loaded.text);
    return r;
}

// A malformed name throws instead of giving false; a file system error while checking gives false.
bool Resources::Exists(const std::string& name) {
    CheckName(name);
    std::error_code ec;
    return fs::is_regular_file(DataDir() / (name + ".json"), ec);
}

std::vector<std::string> Resources::List(const std::string& folder) {
    if (!folder.empty()) CheckName(folder);
    std::vector<std::string> names;
    std::error_code ec;
    fs::path dir = folder.empty() ? DataDir() : DataDir() / folder;
    if (!fs::is_directory(dir, ec)) return names;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
        // Only the bare file name is kept, so a caller listing a folder has to put "folder/" in
        // front again before opening the result.
        names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified. The sort compares characters, not numbers, so "Level10"
    // comes before "Level2".
    std::sort(names.begin(), names.end());
    return names;
}

std::string Resources::ReadText(const std::string& nameWithExtension) {
    CheckName(nameWithExtension);
    return ReadFile(DataDir() / nameWithExtension, nameWithExtension);
}

// ---- problems ----

std::string DataProblem::Where() const { return JoinPath(element, field); }

std::string DataProblem::Text() const {
    const std::string where = Where();
    std::string out = file;
    if (line > 0) {
        out += ':';
        out += std::to_string(line);
        out += ':';
        out += std::to_string(column);
    }
    if (!out.empty()) out += ": ";
    if (!where.empty()) out += where + ": ";
    return out + message;
}

nlohmann::json DataProblem::ToJson() const {
    return {{"file", file}, {"line", line}, {"column", column}, {"element", element}, {"field", field}, {"message", message}};
}

// ---- JsonReader ----

JsonReader::JsonReader(const nlohmann::json& value, std::string file, std::string path)
    : m_value(&value), m_file(std::move(file)), m_path(std::move(path)) {}

JsonReader JsonReader::FromText(std::string text, std::string file) {
    Loaded loaded = ParseText(std::move(text), file);
    JsonReader r(*loaded.doc, std::move(file));
    r.m_keep = std::move(loaded.doc);
    r.m_text = std::move(loaded.text);
    return r;
}

std::string JsonReader::Path() const { return JoinPath(m_element, m_path); }

// Searches the text on every call instead of storing positions, so the cost falls on reporting a
// problem and not on ordinary reads.
TextPosition JsonReader::Position() const {
    if (!m_text) return {};
    const std::optional<JsonLocation> at = LocateJsonPointer(*m_text, m_pointer);
    if (!at) return {};
    return m_atName ? at->key : at->value;
}

JsonReader JsonReader::AsElement(std::string element) const {
    JsonReader r = *this;
    r.m_element = std::move(element);
    // Later steps build the path afresh inside the element. The pointer is left alone because it
    // must still lead from the document root: below "/elements/3" a child shows as "elements[3]
    // (GateRow).amount" but is located by "/elements/3/amount".
    r.m_path.clear();
    return r;
}

JsonReader JsonReader::CollectingInto(std::vector<DataProblem>& sink) const {
    JsonReader r = *this;
    // Kept as a plain pointer and copied into every reader derived from this one, so the vector
    // must outlive them all. Fail still throws when a sink is set.
    r.m_sink = &sink;
    return r;
}

DataProblem JsonReader::Problem(const std::string& what) const {
    DataProblem p;
    p.file = m_file;
    const TextPosition at = Position();
    p.line = at.line;
    p.column = at.column;
    p.element = m_element;
    p.field = m_path;
    p.message = what;
    return p;
}

void JsonReader::Fail(const std::string& what) const { throw DataError(Problem(what)); }

std::string JsonReader::Describe() const { return DescribeJson(*m_value); }

size_t JsonReader::Size() const { return (IsArray() || IsObject()) ? m_value->size() : 0; }

bool JsonReader::Has(std::string_view key) const { return IsObject() && m_value->contains(key); }

JsonReader JsonReader::Member(std::string_view key, const nlohmann::json& value) const {
    // Starting from a copy carries the file, element, kept document, text and sink down to the
    // child.
    JsonReader r = *this;
    r.m_value = &value;
    r.m_path = JoinPath(m_path, std::string(key));
    // Only the pointer is escaped; the path above is for people and keeps the key as written.
    r.m_pointer += PointerToken(key);
    r.m_atName = false;
    return r;
}

JsonReader JsonReader::Child(std::string_view key) const {
    if (!IsObject()) Fail("expected an object with a field \"" + std::string(key) + "\", got " + Describe());
    auto it = m_value->find(key);
    // Fail does not return, so the line below never dereferences the end iterator.
    if (it == m_value->end()) At(key).Fail("missing field");
    return Member(key, *it);
}

JsonReader JsonReader::At(std::string_view key) const {
    if (IsObject())
        if (auto it = m_value->find(key); it != m_value->end()) return Member(key, *it);
    // Named as the field, found where the object is.
    JsonReader r = *this;
    // Value and pointer stay on the object, because a missing field has no place in the text. A
    // missing "amount" is named "elements[3].amount" but positioned at the start of elements[3].
    r.m_path = JoinPath(m_path, std::string(key));
    return r;
}

// Does not throw for a path that leads nowhere. With "spins[1].name" and only one spin, the reader
// stops on the spins array, yet its path still reads "spins[1].name".
JsonReader JsonReader::AtPath(std::string_view path) const {
    JsonReader r = *this;
    bool there = true;  // false once a part is missing: the rest only names the path
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
        } else if (path[i] == '[') {
            // Without a closing bracket the rest of the path counts as the index text, and the
            // loop ends after it.
            const size_t close = std::min(path.find(']', i), path.size());
            const std::string_view digits = path.substr(i + 1, close - i - 1);
            size_t index = 0;
            // At most nine digits, so the index stays at or below 999999999 and cannot overflow.
            // Anything else is treated as a missing part.
            bool number = !digits.empty() && digits.size() < 10;
            for (char c : digits) number = number && c >= '0' && c <= '9', index = index * 10 + size_t(c - '0');
            if (there && number && r.IsArray() && index < r.Size()) {
                r = r.Index(index);
            } else {
                there = false;
                r.m_path += std::string(path.substr(i, close + 1 - i));
            }
            i = close + 1;
        } else {
            const size_t end = std::min(path.find_first_of(".[", i), path.size());
            const std::string_view key = path.substr(i, end - i);
            if (there && r.Has(key)) {
                r = r.Child(key);
            } else {
                // Stays false for the remaining parts. Otherwise "a.b" with no "a" could go on to
                // match a "b" of the outer object.
                there = false;
                r.m_path = JoinPath(r.m_path, std::string(key));
            }
            i = end;
        }
    }
    return r;
}

JsonReader JsonReader::Index(size_t i) const {
    if (!IsArray()) Fail("expected an array, got " + Describe());
    if (i >= m_value->size())
        Fail("index " + std::to_string(i) + " is past the end of " + std::to_string(m_value->size()) + " elements");
    JsonReader r = *this;
    r.m_value = &(*m_value)[i];
    r.m_path = m_path + "[" + std::to_string(i) + "]";
    r.m_pointer += '/';
    r.m_pointer += std::to_string(i);
    r.m_atName = false;
    return r;
}

std::vector<JsonReader> JsonReader::Items() const {
    if (!IsArray()) Fail("expected an array, got " + Describe());
    std::vector<JsonReader> out;
    out.reserve(m_value->size());
    for (size_t i = 0; i < m_value->size(); ++i) out.push_back(Index(i));
    return out;
}

std::vector<std::string> JsonReader::Keys() const {
    if (!IsObject()) Fail("expected an object, got " + Describe());
    std::vector<std::string> out;
    for (auto it = m_value->begin(); it != m_value->end(); ++it) out.push_back(it.key());
    return out;
}

void JsonReader::RejectUnknown(std::span<const std::string_view> allowed) const {
    if (!IsObject()) Fail("expected an object, got " + Describe());
    for (auto it = m_value->begin(); it != m_value->end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        // Throws, so only the first unknown field in key order is reported.
        UnknownField(it.key(), allowed);
    }
}

void JsonReader::UnknownField(std::string_view key, std::span<const std::string_view> allowed) const {
    std::string list;
    for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    JsonReader field = Child(key);
    // Set after Child, which resets it. It moves the reported position from the field's value to
    // its name, where the typo is.
    field.m_atName = true;
    field.Fail("unknown field (expected one of: " + list + ")");
}

// ---- typed reads ----

namespace detail {

std::string Plural(const std::string& typeName) {
    std::string_view s = typeName;
    if (s.rfind("a ", 0) == 0) s.remove_prefix(2);
    else if (s.rfind("an ", 0) == 0) s.remove_prefix(3);
    // The 's' goes on the first word, not at the end, so nested types read well: a vector of
    // glm::vec3 is "an array of arrays of 3 numbers". With no space, it lands at the end.
    size_t space = std::min(s.find(' '), s.size());
    std::string out(s.substr(0, space));
    out += 's';
    out.append(s.substr(space));
    return out;
}

namespace {

// Returns ok unchanged and writes the problem only on failure, so a caller can test and report in
// one expression.
bool Expect(const JsonReader& r, bool ok, const std::string& expected, std::string& problem) {
    if (!ok) problem = "expected " + expected + ", got " + r.Describe();
    return ok;
}

template <class V>
bool ReadVector(const JsonReader& r, V& out, std::string& problem) {
    constexpr int kN = V::length();
    const auto& v = r.Value();
    const std::string expected = JsonTypeName<V>();
    if (!v.is_array()) return Expect(r, false, expected, problem);
    if (int(v.size()) != kN) {
        problem = "expected " + expected + ", got an array of " + std::to_string(v.size());
        return false;
    }
    for (int i = 0; i < kN; ++i) {
        if (!v[size_t(i)].is_number()) {
            // Element numbers count from 0: [1, "x", 3] read as a glm::vec3 gives "element 1 is a
            // string". Earlier components are already written by then, so out counts only when the
            // result is true.
            problem = "expected " + expected + ", element " + std::to_string(i) + " is " + DescribeJson(v[size_t(i)]);
            return false;
        }
        out[i] = v[size_t(i)].get<float>();
    }
    return true;
}

}  // namespace

template <>
bool ReadJsonValue<bool>(const JsonReader& r, bool& out, std::string& problem) {
    if (!Expect(r, r.Value().is_boolean(), "a boolean", problem)) return false;
    out = r.Value().get<bool>();
    return true;
}

template <>
bool ReadJsonValue<int>(const JsonReader& r, int& out, std::string& problem) {
    const auto& v = r.Value();
    if (!Expect(r, v.is_number(), "an integer", problem)) return false;
    double d = v.is_number_float() ? v.get<double>() : 0.0;
    // A whole number written as a float is accepted: 3.0 reads as 3, while 3.5 is refused.
    if (v.is_number_float() && d != std::floor(d)) {
        problem = "expected an integer, got " + v.dump();
        return false;
    }
    bool inRange;
    // Unsigned has to be tested first, because is_number_integer is true for unsigned values as
    // well. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check.
    if (v.is_number_unsigned()) inRange = v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
    else if (v.is_number_integer()) inRange = v.get<int64_t>() >= std::numeric_limits<int>::min() && v.get<int64_t>() <= std::numeric_limits<int>::max();
    else inRange = d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max());
    if (!inRange) {
        problem = "expected an integer, got " + v.dump() + " (out of range)";
        return false;
    }
    // Converting a double outside int's range is undefined behaviour, so this must stay below the
    // range check.
    out = v.is_number_float() ? int(d) : int(v.get<int64_t>());
    return true;
}

template <>
bool ReadJsonValue<double>(const JsonReader& r, double& out, std::string& problem) {
    if (!Expect(r, r.Value().is_number(), "a number", problem)) return false;
    out = r.Value().get<double>();
    return true;
}

template <>
bool ReadJsonValue<float>(const JsonReader& r, float& out, std::string& problem) {
    double d;
    if (!ReadJsonValue<double>(r, d, problem)) return false;
    // Checked while still a double: 1e39 is a valid double but exceeds the largest float, about
    // 3.4e38. Extra digits are not an error; they are rounded by the conversion below.
    if (std::fabs(d) > double(std::numeric_limits<float>::max())) {
        problem = "expected a number, got " + r.Value().dump() + " (out of range)";
        return false;
    }
    out = float(d);
    return true;
}

template <>
bool ReadJsonValue<std::string>(const JsonReader& r, std::string& out, std::string& problem) {
    if (!Expect(r, r.Value().is_string(), "a string", problem)) return false;
    out = r.Value().get<std::string>();
    return true;
}

template <>
bool ReadJsonValue<glm::vec2>(const JsonReader& r, glm::vec2& out, std::string& problem) { return ReadVector(r, out, problem); }
template <>
bool ReadJsonValue<glm::vec3>(const JsonReader& r, glm::vec3& out, std::string& problem) { return ReadVector(r, out, problem); }
template <>
bool ReadJsonValue<glm::vec4>(const JsonReader& r, glm::vec4& out, std::string& problem) { return ReadVector(r, out, problem); }

template <>
bool ReadJsonValue<Color32>(const JsonReader& r, Color32& out, std::string& problem) {
    // Color32FromJson words the problem itself, and out is left untouched on failure.
    auto c = Color32FromJson(r.Value(), &problem);
    if (c) out = *c;
    return c.has_value();
}

template <>
bool ReadJsonValue<Color>(const JsonReader& r, Color& out, std::string& problem) {
    Color32 c;
    // Goes through Color32, so both colour types accept the same JSON and give the same messages.
    if (!ReadJsonValue<Color32>(r, c, problem)) return false;
    out = ToColor(c);
    return true;
}

}  // namespace detail

}  // namespace engine
