#pragma once
// Every data record the game reads (settings files, remote records, layout files and the fields
// a layout sets on each element) is read through one table per record: each field is named once,
// with the member it fills (or the function that applies it) and what its value must meet, and the
// same table reads the record, refuses what does not fit it and describes it as a JSON Schema for
// editors. An unknown field, a value of the wrong type and a value out of its range throw
// engine::DataError naming the file, the line and column when the document was read from text, and
// the field ("settings/services.json:4:17: readyDelay: expected a number, got a string"); a missing
// field keeps the record's default unless the table marks it required.
//
//   const FieldTable<FadeSettings>& FadeFields() {
//       static const FieldTable<FadeSettings> fields{
//           {"fadeIn", &FadeSettings::fadeIn, NotNegative()},
//           {"fadeOut", &FadeSettings::fadeOut, NotNegative()},
//       };
//       return fields;
//   }
//
// A field's value is read by its member's type (anything engine::JsonReader::As reads, a
// std::array of those, a std::optional of those that null empties), by the table of a nested record
// (or of each element of an array of records, or of an optional record), or by a parser given in
// the row. A group row keeps fields of the same record together in an object of their own
// ("startup": {"levelName": ...}). Checks that span several fields run after the whole record is
// read. A reader made with JsonReader::CollectingInto keeps every problem and reads on past it.
#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources.h"

namespace game {

using SettingsError = engine::DataError;

template <class T>
class FieldTable;
template <class P>
struct Rule;

namespace detail {
template <class T>
struct IsStdArray : std::false_type {};
template <class E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};

template <class O>
struct IsRule : std::false_type {};
template <class P>
struct IsRule<Rule<P>> : std::true_type {};

template <class O>
struct TableOf {
    using type = void;
};
template <class R>
struct TableOf<FieldTable<R>> {
    using type = R;
};

// What a value of type M is called in messages; std::arrays and optionals included.
template <class M>
std::string Expects() {
    if constexpr (IsOptional<M>::value) return Expects<typename M::value_type>() + " or null";
    else if constexpr (IsStdArray<M>::value)
        return "an array of " + std::to_string(std::tuple_size_v<M>) + " " + engine::detail::Plural(engine::JsonTypeName<typename M::value_type>());
    else return engine::JsonTypeName<M>();
}

// The JSON Schema of a value of type M, as the reader takes it.
template <class M>
nlohmann::json SchemaOf() {
    using nlohmann::json;
    if constexpr (std::is_same_v<M, std::optional<std::string>>) {
        return {{"type", {"string", "null"}}};
    } else if constexpr (IsOptional<M>::value) {
        return {{"anyOf", {SchemaOf<typename M::value_type>(), {{"type", "null"}}}}};
    } else if constexpr (IsStdArray<M>::value) {
        constexpr size_t kN = std::tuple_size_v<M>;
        return {{"type", "array"}, {"items", SchemaOf<typename M::value_type>()}, {"minItems", kN}, {"maxItems", kN}};
    } else if constexpr (engine::detail::IsVector<M>::value) {
        return {{"type", "array"}, {"items", SchemaOf<typename M::value_type>()}};
    } else if constexpr (std::is_same_v<M, bool>) {
        return {{"type", "boolean"}};
    } else if constexpr (std::is_same_v<M, int>) {
        return {{"type", "integer"}};
    } else if constexpr (std::is_floating_point_v<M>) {
        return {{"type", "number"}};
    } else if constexpr (std::is_same_v<M, std::string>) {
        return {{"type", "string"}};
    } else if constexpr (std::is_same_v<M, glm::vec2> || std::is_same_v<M, glm::vec3> || std::is_same_v<M, glm::vec4>) {
        constexpr int kN = M::length();
        return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", kN}, {"maxItems", kN}};
    } else if constexpr (std::is_same_v<M, engine::Color> || std::is_same_v<M, engine::Color32>) {
        return {{"anyOf",
                 {{{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{3,4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}},
                  {{"type", "array"},
                   {"items", {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}}},
                   {"minItems", 3},
                   {"maxItems", 4}}}}};
    } else {
        return json::object();
    }
}

// Reads a value by its type: what engine::JsonReader::As reads, a std::array of exactly its size,
// or an optional that null empties.
template <class M>
void ReadValue(const engine::JsonReader& r, M& v) {
    if constexpr (IsOptional<M>::value) {
        if (r.IsNull()) {
            v.reset();
        } else {
            typename M::value_type inner{};
            if constexpr (std::is_same_v<M, std::optional<std::string>>) {
                if (!r.Value().is_string()) r.Fail("expected " + Expects<M>() + ", got " + r.Describe());
            }
            ReadValue(r, inner);
            v = std::move(inner);
        }
    } else if constexpr (IsStdArray<M>::value) {
        if (!r.IsArray()) r.Fail("expected " + Expects<M>() + ", got " + r.Describe());
        if (r.Size() != v.size()) r.Fail("expected " + Expects<M>() + ", got " + std::to_string(r.Size()) + " elements");
        for (size_t i = 0; i < v.size(); ++i) v[i] = r.Index(i).template As<typename M::value_type>();
    } else {
        v = r.As<M>();
    }
}

// Runs one step of a read. Through a reader that collects, the step's problems are kept and the
// read goes on (false when the step had any); otherwise they propagate.
template <class F>
bool Step(const engine::JsonReader& r, F&& step) {
    std::vector<engine::DataProblem>* sink = r.Sink();
    if (!sink) {
        step();
        return true;
    }
    const size_t before = sink->size();
    try {
        step();
    } catch (const engine::DataError& e) {
        sink->push_back(e.problem());
    }
    return sink->size() == before;
}
}  // namespace detail

// A cursor over one object that can fail for any of its fields, present or not.
class FieldReader {
public:
    FieldReader(const nlohmann::json& j, std::string file, std::string path = {})
        : FieldReader(engine::JsonReader(j, std::move(file), std::move(path))) {}
    // `failed`: the rows of this object that could not be read (a collecting read goes on past them).
    explicit FieldReader(engine::JsonReader r, std::vector<std::string> failed = {}) : m_r(std::move(r)), m_failed(std::move(failed)) {
        if (!m_r.IsObject()) m_r.Fail("expected an object, got " + m_r.Describe());
    }

    bool Has(std::string_view key) const { return m_r.Has(key); }
    // Whether the row `key` read without a problem: a check leaves alone what could not be read.
    bool ReadOk(std::string_view key) const {
        for (const std::string& f : m_failed)
            if (f == key) return false;
        return true;
    }
    const engine::JsonReader& Reader() const { return m_r; }

    // Leaves `field` as it is when the key is absent. An optional string also takes null.
    template <class T>
    void Read(std::string_view key, T& field) const {
        if (m_r.Has(key)) detail::ReadValue(m_r.Child(key), field);
    }

    // Throws for a field, present or missing, by its path inside this object ("cash[2]",
    // "spins[1].name"), or for the object itself when `path` is empty.
    [[noreturn]] void Fail(std::string_view path, const std::string& what) const {
        if (path.empty()) m_r.Fail(what);
        m_r.AtPath(path).Fail(what);
    }

private:
    engine::JsonReader m_r;
    std::vector<std::string> m_failed;
};

// ---- what a value must meet ----

struct RequiredField {
    bool namesType = false;
};
// Marks a row the data must give: without it the record is refused ("...: missing field").
inline constexpr RequiredField kRequired{};
// The same, naming what the field takes ("...: missing; expected an object").
inline constexpr RequiredField kRequiredTyped{true};

// `holds(value)` is true for a good value, or gives the problem (empty for a good value) where the
// message depends on the value. `describe` adds the rule to the row's JSON Schema, where JSON
// Schema can say it.
template <class P>
struct Rule {
    P holds;
    std::string message;
    std::function<void(nlohmann::json& schema)> describe = nullptr;
};
template <class P, class... D>
Rule(P, std::string, D...) -> Rule<P>;

inline auto Positive(std::string message = "expected a positive number") {
    return Rule{[](const auto& v) { return v > 0; }, std::move(message), [](nlohmann::json& s) { s["exclusiveMinimum"] = 0; }};
}
inline auto NotNegative(std::string message = "must not be negative") {
    return Rule{[](const auto& v) { return v >= 0; }, std::move(message), [](nlohmann::json& s) { s["minimum"] = 0; }};
}
template <class N>
auto AtLeast(N low, std::string message) {
    return Rule{[low](const auto& v) { return v >= low; }, std::move(message), [low](nlohmann::json& s) { s["minimum"] = low; }};
}
inline auto NonEmpty(std::string message) {
    return Rule{[](const auto& v) { return !v.empty(); }, std::move(message),
                [](nlohmann::json& s) { s[s.value("type", "") == "string" ? "minLength" : "minItems"] = 1; }};
}
// One of a few words.
inline auto OneOf(std::vector<std::string> words, std::string message) {
    return Rule{[words](const std::string& v) { return std::find(words.begin(), words.end(), v) != words.end(); },
                std::move(message), [words](nlohmann::json& s) { s["enum"] = words; }};
}

// Marks an integer row that indexes a list of the same document (a layout's "paths"): the reader
// of that document checks it against the list, and the schema keeps it 0 or more.
struct IndexInto {
    const char* list;
};

// The JSON Schema of a row read by its own parser, which the table cannot know.
struct SchemaIs {
    std::function<nlohmann::json()> schema;
};

// The browser build never writes a schema; leaving that code out keeps the players' download small.
#ifdef __EMSCRIPTEN__
inline constexpr bool kFieldSchemas = false;
#else
inline constexpr bool kFieldSchemas = true;
#endif

// ---- tables ----

class FieldList;

// What a table says about one of its rows; messages, tests and the schema walk the tables through it.
struct FieldInfo {
    std::string name;
    std::string expects;              // "a number", "an object", ...; empty for a row with its own parser
    bool required = false;
    std::string missing = "missing field";  // the problem when a required field is absent
    const FieldList* nested = nullptr;  // the rows of the object it holds (of each element, for an array)
    std::string indexInto;              // the document's list this row indexes, if any
    std::function<nlohmann::json()> schema;
};

class FieldList {
public:
    const std::vector<FieldInfo>& Rows() const { return m_info; }
    const FieldInfo* Find(std::string_view name) const {
        for (const FieldInfo& info : m_info)
            if (info.name == name) return &info;
        return nullptr;
    }

    // The JSON Schema of the object these rows read: its fields with their types and ranges, the
    // required ones, and no others.
    nlohmann::json Schema() const {
        nlohmann::json properties = nlohmann::json::object(), required = nlohmann::json::array();
        for (const FieldInfo& info : m_info) {
            properties[info.name] = info.schema ? info.schema() : nlohmann::json::object();
            if (info.required) required.push_back(info.name);
        }
        nlohmann::json s = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
        if (!required.empty()) s["required"] = std::move(required);
        return s;
    }

protected:
    std::vector<FieldInfo> m_info;
    std::vector<std::string_view> m_names;
};

template <class T>
class Field {
public:
    // Reads the value at the reader; stores it in `out`, or only checks it when `out` is null.
    using Reader = std::function<void(const engine::JsonReader&, T* out)>;

    // A member (of the record or of a base of it) with its options: Required, Rules, IndexInto,
    // the FieldTable of a nested record (or of the elements of an array of records, or of an
    // optional record), or a parser `M(const engine::JsonReader&)` with its SchemaIs.
    template <class M, class Owner, class... Options>
        requires std::is_base_of_v<Owner, T>
    Field(std::string name, M Owner::*member, const Options&... options) {
        m_info.name = std::move(name);
        auto read = Parse<M>(options...);
        m_read = [member, read = std::move(read)](const engine::JsonReader& r, T* out) {
            M value = out ? out->*member : M{};
            read(r, value);
            if (out) out->*member = std::move(value);
        };
    }

    // A group: rows of the same record kept together in an object of their own.
    template <class... Options>
    Field(std::string name, const FieldTable<T>& group, const Options&... options) {
        static_assert((std::is_same_v<Options, RequiredField> && ...), "a group takes only Required");
        m_info.name = std::move(name);
        m_info.expects = "an object";
        m_info.nested = &group;
        (Require(options), ...);
        if constexpr (kFieldSchemas) m_info.schema = [&group] { return group.Schema(); };
        m_read = [&group](const engine::JsonReader& r, T* out) { group.ReadInto(r, out); };
    }

    // A value handed to a function rather than kept in a member: an element's field sets the
    // components of the placed copy. The options are a member row's.
    template <class V, class... Options>
    static Field Set(std::string name, std::function<void(T&, const V&)> set, const Options&... options) {
        Field f;
        f.m_info.name = std::move(name);
        auto read = f.template Parse<V>(options...);
        f.m_read = [read = std::move(read), set = std::move(set)](const engine::JsonReader& r, T* out) {
            V value{};
            read(r, value);
            if (out) set(*out, value);
        };
        return f;
    }

    const FieldInfo& Info() const { return m_info; }

private:
    friend class FieldTable<T>;
    Field() = default;

    void Require(const RequiredField& option) {
        m_info.required = true;
        m_info.missing = option.namesType ? "missing; expected " + m_info.expects : "missing field";
    }

    // The parser of a value of type M with every option applied, filling in the row's info.
    template <class M, class... Options>
    std::function<void(const engine::JsonReader&, M&)> Parse(const Options&... options) {
        std::function<void(const engine::JsonReader&, M&)> parse;
        std::function<nlohmann::json()> schema;
        std::vector<std::function<std::string(const M&)>> rules;
        std::vector<std::function<void(nlohmann::json&)>> describe;
        (Take<M>(options, parse, schema, rules, describe), ...);
        // A row without a table or a parser of its own reads its value by its type.
        constexpr bool kOwnSource = (IsSource<Options>() || ...);
        if constexpr (!kOwnSource) {
            m_info.expects = detail::Expects<M>();
            parse = [](const engine::JsonReader& r, M& v) { detail::ReadValue(r, v); };
            if constexpr (kFieldSchemas)
                if (!schema) schema = [] { return detail::SchemaOf<M>(); };
        }
        (TakeRequired(options), ...);
        if constexpr (kFieldSchemas) m_info.schema = [schema, describe] {
            nlohmann::json s = schema ? schema() : nlohmann::json::object();
            for (const auto& d : describe)
                if (d) d(s);
            return s;
        };
        return [parse = std::move(parse), rules = std::move(rules)](const engine::JsonReader& r, M& value) {
            parse(r, value);
            for (const auto& rule : rules)
                if (std::string problem = rule(value); !problem.empty()) r.Fail(problem);
        };
    }

    template <class O>
    static constexpr bool IsSource() {
        return !std::is_same_v<O, RequiredField> && !detail::IsRule<O>::value && !std::is_same_v<O, IndexInto> &&
               !std::is_same_v<O, SchemaIs>;
    }

    template <class O>
    void TakeRequired(const O& option) {
        if constexpr (std::is_same_v<O, RequiredField>) Require(option);
    }

    template <class M, class O, class Parse, class Schema, class Rules, class Describe>
    void Take(const O& option, Parse& parse, Schema& schema, Rules& rules, Describe& describe) {
        if constexpr (std::is_same_v<O, RequiredField>) {
        } else if constexpr (detail::IsRule<O>::value) {
            using Result = decltype(option.holds(std::declval<const M&>()));
            if constexpr (std::is_convertible_v<Result, std::string>)
                rules.emplace_back([holds = option.holds](const M& v) { return std::string(holds(v)); });
            else
                rules.emplace_back([holds = option.holds, message = option.message](const M& v) {
                    return bool(holds(v)) ? std::string() : message;
                });
            if constexpr (kFieldSchemas) describe.push_back(option.describe);
        } else if constexpr (std::is_same_v<O, IndexInto>) {
            m_info.indexInto = option.list;
            if constexpr (kFieldSchemas) describe.push_back([](nlohmann::json& s) { s["minimum"] = 0; });
        } else if constexpr (std::is_same_v<O, SchemaIs>) {
            if constexpr (kFieldSchemas) schema = option.schema;
        } else if constexpr (std::is_same_v<typename detail::TableOf<O>::type, M>) {
            m_info.expects = "an object";
            m_info.nested = &option;
            if constexpr (kFieldSchemas) schema = [table = &option] { return table->Schema(); };
            parse = [table = &option](const engine::JsonReader& r, M& v) { table->ReadInto(r, &v); };
        } else if constexpr (!std::is_void_v<typename detail::TableOf<O>::type> && detail::IsOptional<M>::value) {
            using E = typename detail::TableOf<O>::type;
            static_assert(std::is_same_v<M, std::optional<E>>, "a row's table is for its member or its member's elements");
            m_info.expects = "an object or null";
            m_info.nested = &option;
            if constexpr (kFieldSchemas)
                schema = [table = &option] { return nlohmann::json{{"anyOf", {table->Schema(), {{"type", "null"}}}}}; };
            parse = [table = &option](const engine::JsonReader& r, M& v) {
                if (r.IsNull()) return v.reset();
                E item = v.value_or(E{});
                table->ReadInto(r, &item);
                v = std::move(item);
            };
        } else if constexpr (!std::is_void_v<typename detail::TableOf<O>::type>) {
            using E = typename detail::TableOf<O>::type;
            static_assert(std::is_same_v<M, std::vector<E>>, "a row's table is for its member or its member's elements");
            m_info.expects = "an array of objects";
            m_info.nested = &option;
            if constexpr (kFieldSchemas)
                schema = [table = &option] { return nlohmann::json{{"type", "array"}, {"items", table->Schema()}}; };
            parse = [table = &option](const engine::JsonReader& r, M& v) {
                M items;
                for (const engine::JsonReader& item : r.Items()) {
                    E& e = items.emplace_back();
                    detail::Step(item, [&] { table->ReadInto(item, &e); });
                }
                v = std::move(items);
            };
        } else {
            static_assert(std::is_invocable_r_v<M, const O&, const engine::JsonReader&>,
                          "an option is Required, a Rule, IndexInto, SchemaIs, a FieldTable or a parser");
            parse = [option](const engine::JsonReader& r, M& v) { v = option(r); };
        }
    }

    FieldInfo m_info;
    Reader m_read;
};

template <class T>
class FieldTable : public FieldList {
public:
    // Runs after every row is read; fails through the reader, naming the field it blames.
    using Check = std::function<void(const FieldReader&, const T&)>;

    FieldTable(std::initializer_list<Field<T>> rows, Check check = {}) : FieldTable(std::vector<Field<T>>(rows), std::move(check)) {}
    explicit FieldTable(const std::vector<Field<T>>& rows, Check check = {}) : m_check(std::move(check)) {
        for (const Field<T>& row : rows) {
            m_info.push_back(row.m_info);
            m_read.push_back(row.m_read);
        }
        for (const FieldInfo& info : m_info) m_names.push_back(info.name);
    }
    // Tables are kept where they are made: rows of other tables point at them.
    FieldTable(const FieldTable&) = delete;
    FieldTable& operator=(const FieldTable&) = delete;

    // Reads the object at `r` onto `out`, whose values stand for the fields the data leaves out.
    void ReadInto(const engine::JsonReader& r, T& out) const { ReadInto(r, &out); }
    // The same; a null `out` only checks the object: every row's type and rules, not the checks
    // that span the record.
    void ReadInto(const engine::JsonReader& r, T* out) const {
        if (!r.IsObject()) r.Fail("expected an object, got " + r.Describe());
        for (auto it = r.Value().begin(); it != r.Value().end(); ++it)
            if (std::find(m_names.begin(), m_names.end(), it.key()) == m_names.end())
                detail::Step(r, [&] { r.UnknownField(it.key(), m_names); });
        std::vector<std::string> failed;
        for (size_t i = 0; i < m_info.size(); ++i) {
            const FieldInfo& info = m_info[i];
            const bool ok = detail::Step(r, [&] {
                if (r.Has(info.name)) m_read[i](r.Child(info.name), out);
                else if (info.required) r.At(info.name).Fail(info.missing);
            });
            if (!ok) failed.push_back(info.name);
        }
        if (m_check && out) detail::Step(r, [&] { m_check(FieldReader(r, std::move(failed)), *out); });
    }

    T Read(const engine::JsonReader& r, T start = T{}) const {
        ReadInto(r, &start);
        return start;
    }

private:
    std::vector<typename Field<T>::Reader> m_read;
    Check m_check;
};

}  // namespace game
