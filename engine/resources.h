#pragma once
// Data files by resource name, and a checked reader for them.
//
// A resource name is a path inside the data folder without the ".json" extension, with '/'
// between folders: "LevelsRedZone/Level1" is <dataDir>/LevelsRedZone/Level1.json. Names that
// could reach outside the data folder (a ".." or "." part, an absolute path, a backslash, a
// drive colon) are refused, so a level list or a remote record can never read other files.
//
// Every failure throws DataError, whose message starts with the file's path relative to the
// data folder: "LevelsRedZone/Level1.json: line 3, column 7: syntax error ..." for bad JSON,
// "LevelsRedZone/Level1.json: elements[3].amount: expected a number, got a string" for a bad
// field. Callers decide whether a bad file is fatal; the game refuses just that file.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/color.h"

namespace engine {

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonReader;

class Resources {
public:
    // Clears the cache. The default data folder is "data" under the working directory.
    static void SetDataDir(const std::filesystem::path& dir);
    static const std::filesystem::path& DataDir();

    // Parses "<dataDir>/<name>.json" once and keeps the document for later calls.
    static nlohmann::json LoadJson(const std::string& name);
    static std::shared_ptr<const nlohmann::json> LoadJsonShared(const std::string& name);
    // A reader over the whole document, keeping it alive, with the file named for messages.
    static JsonReader Open(const std::string& name);
    static bool Exists(const std::string& name);
    // Names (without ".json") of the JSON resources directly inside a folder ("" is the data
    // folder itself), sorted; empty when the folder does not exist.
    static std::vector<std::string> List(const std::string& folder);
    // The text of a file in the data folder; here the name carries its extension ("x/notes.txt").
    static std::string ReadText(const std::string& nameWithExtension);
    // Drops parsed documents so edited files are read again.
    static void ClearCache();

    // Throws DataError unless the name is a safe resource name; returns it unchanged.
    static const std::string& CheckName(const std::string& name);
};

// What a value of type T is called in messages ("a number", "an array of 3 numbers", ...).
template <class T>
std::string JsonTypeName();

// A cursor over one JSON value that knows which file and field it is at. It does not own the
// value (unless made by Resources::Open); keep the document alive while readers exist.
class JsonReader {
public:
    JsonReader(const nlohmann::json& value, std::string file, std::string path = "");

    const nlohmann::json& Value() const { return *m_value; }
    const std::string& File() const { return m_file; }
    // Field path inside the file: "elements[3].amount"; empty at the document root.
    const std::string& Path() const { return m_path; }

    bool IsNull() const { return m_value->is_null(); }
    bool IsObject() const { return m_value->is_object(); }
    bool IsArray() const { return m_value->is_array(); }
    // Elements of an array or fields of an object; 0 otherwise.
    size_t Size() const;

    bool Has(std::string_view key) const;
    // A field of this object; throws when this is not an object or the field is missing.
    JsonReader Child(std::string_view key) const;
    // An element of this array; throws when this is not an array or i is out of range.
    JsonReader Index(size_t i) const;
    // The elements of this array, in order; throws when this is not an array.
    std::vector<JsonReader> Items() const;
    // The field names of this object (sorted); throws when this is not an object.
    std::vector<std::string> Keys() const;
    // Throws naming the first field that is not in the list: typos in data must not pass silently.
    void RejectUnknown(std::initializer_list<std::string_view> allowed) const {
        RejectUnknown(std::span<const std::string_view>(allowed.begin(), allowed.size()));
    }
    void RejectUnknown(std::span<const std::string_view> allowed) const;

    // This value as T: bool, int (whole numbers within range only), float, double, std::string,
    // glm::vec2/3/4 (arrays of numbers), Color/Color32 (see Color32FromJson), std::vector<T>.
    template <class T>
    T As() const;
    // A required field.
    template <class T>
    T Get(std::string_view key) const {
        return Child(key).As<T>();
    }
    // An optional field: the fallback when missing; a present field of the wrong type throws.
    template <class T>
    T Get(std::string_view key, T fallback) const {
        if (!Has(key)) return fallback;
        return Child(key).As<T>();
    }

    // Throws DataError "<file>: <path>: <what>" for this value (for checks beyond types).
    [[noreturn]] void Fail(const std::string& what) const;
    // Describes this value's type for messages: "a string", "null", "an array", ...
    std::string Describe() const;

private:
    friend class Resources;
    std::string ChildPath(std::string_view key) const;

    const nlohmann::json* m_value;
    std::string m_file;
    std::string m_path;
    std::shared_ptr<const nlohmann::json> m_keep;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// "an integer" → "integers", "an array of 3 numbers" → "arrays of 3 numbers".
std::string Plural(const std::string& typeName);

// Reads one scalar-like value; returns false and sets `problem` when it does not fit.
template <class T>
bool ReadJsonValue(const JsonReader& r, T& out, std::string& problem);
template <> bool ReadJsonValue<bool>(const JsonReader&, bool&, std::string&);
template <> bool ReadJsonValue<int>(const JsonReader&, int&, std::string&);
template <> bool ReadJsonValue<float>(const JsonReader&, float&, std::string&);
template <> bool ReadJsonValue<double>(const JsonReader&, double&, std::string&);
template <> bool ReadJsonValue<std::string>(const JsonReader&, std::string&, std::string&);
template <> bool ReadJsonValue<glm::vec2>(const JsonReader&, glm::vec2&, std::string&);
template <> bool ReadJsonValue<glm::vec3>(const JsonReader&, glm::vec3&, std::string&);
template <> bool ReadJsonValue<glm::vec4>(const JsonReader&, glm::vec4&, std::string&);
template <> bool ReadJsonValue<Color>(const JsonReader&, Color&, std::string&);
template <> bool ReadJsonValue<Color32>(const JsonReader&, Color32&, std::string&);
}  // namespace detail

template <class T>
T JsonReader::As() const {
    if constexpr (detail::IsVector<T>::value) {
        if (!IsArray()) Fail("expected " + JsonTypeName<T>() + ", got " + Describe());
        T out;
        out.reserve(m_value->size());
        for (size_t i = 0; i < m_value->size(); ++i) out.push_back(Index(i).template As<typename T::value_type>());
        return out;
    } else {
        T out{};
        std::string problem;
        if (!detail::ReadJsonValue<T>(*this, out, problem)) Fail(problem);
        return out;
    }
}

template <class T>
std::string JsonTypeName() {
    if constexpr (detail::IsVector<T>::value) return "an array of " + detail::Plural(JsonTypeName<typename T::value_type>());
    else if constexpr (std::is_same_v<T, bool>) return "a boolean";
    else if constexpr (std::is_same_v<T, int>) return "an integer";
    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return "a number";
    else if constexpr (std::is_same_v<T, std::string>) return "a string";
    else if constexpr (std::is_same_v<T, glm::vec2>) return "an array of 2 numbers";
    else if constexpr (std::is_same_v<T, glm::vec3>) return "an array of 3 numbers";
    else if constexpr (std::is_same_v<T, glm::vec4>) return "an array of 4 numbers";
    else if constexpr (std::is_same_v<T, Color> || std::is_same_v<T, Color32>) return "a colour";
    else static_assert(sizeof(T) == 0, "JsonReader cannot read this type");
}

}  // namespace engine
