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

struct Store {
    std::mutex mutex;
    fs::path dataDir = "data";
    std::map<std::string, std::shared_ptr<const nlohmann::json>> cache;
};

Store& TheStore() {
    static Store s;
    return s;
}

std::string ReadFile(const fs::path& path, const std::string& shownName) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw DataError(shownName + ": no such file in the data folder " + TheStore().dataDir.string());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw DataError(shownName + ": could not be read");
    return text.str();
}

// Line and column (1-based) of a byte offset, counting columns in bytes as the parser does.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

nlohmann::json Parse(const std::string& text, const std::string& shownName) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the 1-based position of the character that broke the parse.
        auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string reason = e.what();
        size_t at = reason.find("column ");
        if (at != std::string::npos) at = reason.find(": ", at);
        if (at != std::string::npos) reason = reason.substr(at + 2);
        throw DataError(shownName + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason);
    }
}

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
    auto refuse = [&](const char* why) { throw DataError("resource name \"" + name + "\" refused: " + why); };
    if (name.empty()) refuse("empty");
    if (name.find('\\') != std::string::npos) refuse("backslashes are not allowed, use '/'");
    if (name.find(':') != std::string::npos) refuse("':' is not allowed");
    if (name.find('\0') != std::string::npos) refuse("contains a NUL character");
    if (name.front() == '/') refuse("absolute paths are not allowed");
    size_t start = 0;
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
    s.cache.clear();
}

const fs::path& Resources::DataDir() { return TheStore().dataDir; }

void Resources::ClearCache() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.cache.clear();
}

std::shared_ptr<const nlohmann::json> Resources::LoadJsonShared(const std::string& name) {
    CheckName(name);
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    if (auto it = s.cache.find(name); it != s.cache.end()) return it->second;
    const std::string shown = name + ".json";
    auto doc = std::make_shared<const nlohmann::json>(Parse(ReadFile(s.dataDir / shown, shown), shown));
    s.cache.emplace(name, doc);
    return doc;
}

nlohmann::json Resources::LoadJson(const std::string& name) { return *LoadJsonShared(name); }

JsonReader Resources::Open(const std::string& name) {
    auto doc = LoadJsonShared(name);
    JsonReader r(*doc, name + ".json");
    r.m_keep = std::move(doc);
    return r;
}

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
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Resources::ReadText(const std::string& nameWithExtension) {
    CheckName(nameWithExtension);
    return ReadFile(DataDir() / nameWithExtension, nameWithExtension);
}

// ---- JsonReader ----

JsonReader::JsonReader(const nlohmann::json& value, std::string file, std::string path)
    : m_value(&value), m_file(std::move(file)), m_path(std::move(path)) {}

std::string JsonReader::ChildPath(std::string_view key) const {
    return m_path.empty() ? std::string(key) : m_path + "." + std::string(key);
}

void JsonReader::Fail(const std::string& what) const {
    throw DataError(m_file + ": " + (m_path.empty() ? "" : m_path + ": ") + what);
}

std::string JsonReader::Describe() const { return DescribeJson(*m_value); }

size_t JsonReader::Size() const { return (IsArray() || IsObject()) ? m_value->size() : 0; }

bool JsonReader::Has(std::string_view key) const { return IsObject() && m_value->contains(key); }

JsonReader JsonReader::Child(std::string_view key) const {
    if (!IsObject()) Fail("expected an object with a field \"" + std::string(key) + "\", got " + Describe());
    auto it = m_value->find(key);
    if (it == m_value->end()) {
        JsonReader missing(*m_value, m_file, ChildPath(key));
        missing.Fail("missing field");
    }
    JsonReader r(*it, m_file, ChildPath(key));
    r.m_keep = m_keep;
    return r;
}

JsonReader JsonReader::Index(size_t i) const {
    if (!IsArray()) Fail("expected an array, got " + Describe());
    if (i >= m_value->size())
        Fail("index " + std::to_string(i) + " is past the end of " + std::to_string(m_value->size()) + " elements");
    JsonReader r((*m_value)[i], m_file, m_path + "[" + std::to_string(i) + "]");
    r.m_keep = m_keep;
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
        std::string list;
        for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        JsonReader field(*it, m_file, ChildPath(it.key()));
        field.Fail("unknown field (expected one of: " + list + ")");
    }
}

// ---- typed reads ----

namespace detail {

std::string Plural(const std::string& typeName) {
    std::string_view s = typeName;
    if (s.rfind("a ", 0) == 0) s.remove_prefix(2);
    else if (s.rfind("an ", 0) == 0) s.remove_prefix(3);
    size_t space = std::min(s.find(' '), s.size());
    std::string out(s.substr(0, space));
    out += 's';
    out.append(s.substr(space));
    return out;
}

namespace {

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
    if (v.is_number_float() && d != std::floor(d)) {
        problem = "expected an integer, got " + v.dump();
        return false;
    }
    bool inRange;
    if (v.is_number_unsigned()) inRange = v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
    else if (v.is_number_integer()) inRange = v.get<int64_t>() >= std::numeric_limits<int>::min() && v.get<int64_t>() <= std::numeric_limits<int>::max();
    else inRange = d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max());
    if (!inRange) {
        problem = "expected an integer, got " + v.dump() + " (out of range)";
        return false;
    }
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
    auto c = Color32FromJson(r.Value(), &problem);
    if (c) out = *c;
    return c.has_value();
}

template <>
bool ReadJsonValue<Color>(const JsonReader& r, Color& out, std::string& problem) {
    Color32 c;
    if (!ReadJsonValue<Color32>(r, c, problem)) return false;
    out = ToColor(c);
    return true;
}

}  // namespace detail

}  // namespace engine
