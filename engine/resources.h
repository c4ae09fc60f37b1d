#pragma once
// Data files by resource name, and a checked reader for them.
//
// A resource name is a path inside the data folder without the ".json" extension, with '/'
// between folders: "LevelsRedZone/Level1" is <dataDir>/LevelsRedZone/Level1.json. Names that
// could reach outside the data folder (a ".." or "." part, an absolute path, a backslash, a
// drive colon) are refused, so a level list or a remote record can never read other files.
//
// Every failure throws DataError, whose message starts with the file's path relative to the
// data folder and, for a file read from text, the line and column an editor jumps to:
// "LevelsRedZone/Level1.json:3:7: syntax error ..." for bad JSON,
// "LevelsRedZone/Level1.json:12:19: elements[3].amount: expected a number, got a string" for a bad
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
#include "engine/json_positions.h"

namespace engine {

// One problem of a data file, where an editor finds it: the file, the line and column of the value
// (0 for a document that was not read from text), the element it belongs to (a layout's
// "elements[3] (GateRow)"; empty elsewhere), the field inside that and what is wrong.
struct DataProblem {
    std::string file;
    int line = 0;
    int column = 0;
    std::string element;
    std::string field;
    std::string message;

    // The element and the field as one path: "elements[3] (GateRow).fields.amount".
    std::string Where() const;
    // "file:line:column: where: message", or "file: where: message" without a position.
    std::string Text() const;
    // {"file", "line", "column", "element", "field", "message"}, for tools.
    nlohmann::json ToJson() const;
};

class DataError : public std::runtime_error {
public:
    explicit DataError(DataProblem problem) : std::runtime_error(problem.Text()), m_problem(std::move(problem)) {}
    // A problem known only by its text (a refused resource name).
    explicit DataError(const std::string& text) : std::runtime_error(text) { m_problem.message = text; }
    const DataProblem& problem() const { return m_problem; }

private:
    DataProblem m_problem;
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

// A cursor over one JSON value that knows which file and field it is at, and, over a document read
// from text, where in the text. It does not own the value (unless made by Resources::Open or
// FromText); keep the document alive while readers exist.
class JsonReader {
public:
    JsonReader(const nlohmann::json& value, std::string file, std::string path = "");
    // Parses `text` and reads it, keeping document and text: its problems carry their line and
    // column. Bad JSON throws DataError at the line and column where the parse broke.
    static JsonReader FromText(std::string text, std::string file);

    const nlohmann::json& Value() const { return *m_value; }
    const std::string& File() const { return m_file; }
    // Field path inside the file: "elements[3].amount"; empty at the document root.
    std::string Path() const;
    // This value's JSON pointer in its document ("/elements/3/amount").
    const std::string& Pointer() const { return m_pointer; }
    // Where this value starts in its text; line 0 for a document not read from text.
    TextPosition Position() const;

    // The same value named as an element: problems at it and below name the element
    // ("elements[3] (GateRow)") and their field inside it ("fields.amount").
    JsonReader AsElement(std::string element) const;
    // The same value, with the problems the field tables meet below it kept in `sink` instead of
    // stopping the read at the first (levelcheck reports every problem of a layout).
    JsonReader CollectingInto(std::vector<DataProblem>& sink) const;
    std::vector<DataProblem>* Sink() const { return m_sink; }

    bool IsNull() const { return m_value->is_null(); }
    bool IsObject() const { return m_value->is_object(); }
    bool IsArray() const { return m_value->is_array(); }
    // Elements of an array or fields of an object; 0 otherwise.
    size_t Size() const;

    bool Has(std::string_view key) const;
    // A field of this object; throws when this is not an object or the field is missing.
    JsonReader Child(std::string_view key) const;
    // The field when present, else this object named as the field, for problems about its absence.
    JsonReader At(std::string_view key) const;
    // The value at a path inside this one ("spins[1].name") as far as it exists, named by the whole path.
    JsonReader AtPath(std::string_view path) const;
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
    // Throws "unknown field (expected one of: ...)" at the name of this object's member `key`.
    [[noreturn]] void UnknownField(std::string_view key, std::span<const std::string_view> allowed) const;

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

    // The problem "<file>:<line>:<column>: <path>: <what>" at this value.
    DataProblem Problem(const std::string& what) const;
    // Throws DataError with Problem(what) (for checks beyond types).
    [[noreturn]] void Fail(const std::string& what) const;
    // Describes this value's type for messages: "a string", "null", "an array", ...
    std::string Describe() const;

private:
    friend class Resources;
    JsonReader Member(std::string_view key, const nlohmann::json& value) const;

    const nlohmann::json* m_value;
    std::string m_file;
    std::string m_element;
    std::string m_path;  // inside the element, when there is one
    std::string m_pointer;
    bool m_atName = false;  // a problem here is about the member's name (an unknown field), not its value
    std::shared_ptr<const nlohmann::json> m_keep;
    std::shared_ptr<const std::string> m_text;
    std::vector<DataProblem>* m_sink = nullptr;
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
