#pragma once
// Settings files and remote records are read through one table per record: each field is named
// once, with the member it fills and what its value must meet, and the same table both reads the
// record and refuses what does not fit it. An unknown field, a value of the wrong type and a value
// out of its range throw engine::DataError naming the file and the field
// ("settings/services.json: readyDelay: expected a number, got a string"); a missing field keeps
// the record's default unless the table marks it required.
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
// std::array of those, an optional string that also takes null), by the table of a nested record
// (or of each element of an array of records), or by a parser given in the row. A group row keeps
// fields of the same record together in an object of their own ("startup": {"levelName": ...}).
// Checks that span several fields run after the whole record is read.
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

// What a value of type M is called in messages; std::arrays and optional strings included.
template <class M>
std::string Expects() {
    if constexpr (std::is_same_v<M, std::optional<std::string>>) return "a string or null";
    else if constexpr (IsStdArray<M>::value)
        return "an array of " + std::to_string(std::tuple_size_v<M>) + " " + engine::detail::Plural(engine::JsonTypeName<typename M::value_type>());
    else return engine::JsonTypeName<M>();
}

// Reads a value by its type: what engine::JsonReader::As reads, a std::array of exactly its size,
// or an optional string that null empties.
template <class M>
void ReadValue(const engine::JsonReader& r, M& v) {
    if constexpr (std::is_same_v<M, std::optional<std::string>>) {
        if (r.IsNull()) v.reset();
        else if (r.Value().is_string()) v = r.As<std::string>();
        else r.Fail("expected " + Expects<M>() + ", got " + r.Describe());
    } else if constexpr (IsStdArray<M>::value) {
        if (!r.IsArray()) r.Fail("expected " + Expects<M>() + ", got " + r.Describe());
        if (r.Size() != v.size()) r.Fail("expected " + Expects<M>() + ", got " + std::to_string(r.Size()) + " elements");
        for (size_t i = 0; i < v.size(); ++i) v[i] = r.Index(i).template As<typename M::value_type>();
    } else {
        v = r.As<M>();
    }
}
}  // namespace detail

// A cursor over one object that can fail for any of its fields, present or not.
class FieldReader {
public:
    FieldReader(const nlohmann::json& j, std::string file, std::string path = {})
        : FieldReader(engine::JsonReader(j, std::move(file), std::move(path))) {}
    explicit FieldReader(engine::JsonReader r) : m_r(std::move(r)) {
        if (!m_r.IsObject()) m_r.Fail("expected an object, got " + m_r.Describe());
    }

    bool Has(std::string_view key) const { return m_r.Has(key); }

    // Leaves `field` as it is when the key is absent. An optional string also takes null.
    template <class T>
    void Read(std::string_view key, T& field) const {
        if (m_r.Has(key)) detail::ReadValue(m_r.Child(key), field);
    }

    // Throws for a field (present or missing; "cash[2]" names an element), or for the object
    // itself when `key` is empty.
    [[noreturn]] void Fail(std::string_view key, const std::string& what) const {
        if (key.empty()) m_r.Fail(what);
        engine::JsonReader(m_r.Value(), m_r.File(), m_r.Path().empty() ? std::string(key) : m_r.Path() + "." + std::string(key))
            .Fail(what);
    }

private:
    engine::JsonReader m_r;
};

// ---- rules a value must meet ----

struct RequiredField {};
// Marks a row the data must give: without it the record is refused ("...: missing field").
inline constexpr RequiredField kRequired{};

template <class P>
struct Rule {
    P holds;
    std::string message;
};
template <class P>
Rule(P, std::string) -> Rule<P>;

inline auto Positive(std::string message = "expected a positive number") {
    return Rule{[](const auto& v) { return v > 0; }, std::move(message)};
}
inline auto NotNegative(std::string message = "must not be negative") {
    return Rule{[](const auto& v) { return v >= 0; }, std::move(message)};
}
template <class N>
auto AtLeast(N low, std::string message) {
    return Rule{[low](const auto& v) { return v >= low; }, std::move(message)};
}
inline auto NonEmpty(std::string message) {
    return Rule{[](const auto& v) { return !v.empty(); }, std::move(message)};
}

// ---- tables ----

class FieldList;

// What a table says about one of its rows; messages and tests walk the tables through it.
struct FieldInfo {
    std::string_view name;
    std::string expects;              // "a number", "an object", ...; empty for a row with its own parser
    bool required = false;
    const FieldList* nested = nullptr;  // the rows of the object it holds (of each element, for an array)
};

class FieldList {
public:
    const std::vector<FieldInfo>& Rows() const { return m_info; }

protected:
    std::vector<FieldInfo> m_info;
    std::vector<std::string_view> m_names;
};

template <class T>
class Field {
public:
    using Reader = std::function<void(const engine::JsonReader&, T&)>;

    // A member (of the record or of a base of it) with its options: Required, Rules, the
    // FieldTable of a nested record (or of the elements of an array of records), or a parser
    // `M(const engine::JsonReader&)`.
    template <class M, class Owner, class... Options>
        requires std::is_base_of_v<Owner, T>
    Field(const char* name, M Owner::*member, const Options&... options) {
        m_info.name = name;
        m_info.required = (std::is_same_v<Options, RequiredField> || ...);
        std::function<void(const engine::JsonReader&, M&)> parse;
        std::vector<std::pair<std::function<bool(const M&)>, std::string>> rules;
        (Take<M>(options, parse, rules), ...);
        constexpr bool kOwnSource = ((!std::is_same_v<Options, RequiredField> && !detail::IsRule<Options>::value) || ...);
        if constexpr (!kOwnSource) parse = DefaultParse<M>();
        m_read = [member, parse = std::move(parse), rules = std::move(rules)](const engine::JsonReader& r, T& out) {
            M& value = out.*member;
            parse(r, value);
            for (const auto& [holds, message] : rules)
                if (!holds(value)) r.Fail(message);
        };
    }

    // A group: rows of the same record kept together in an object of their own.
    template <class... Options>
    Field(const char* name, const FieldTable<T>& group, const Options&...) {
        static_assert((std::is_same_v<Options, RequiredField> && ...), "a group takes only Required");
        m_info = {name, "an object", sizeof...(Options) > 0, &group};
        m_read = [&group](const engine::JsonReader& r, T& out) { group.ReadInto(r, out); };
    }

private:
    friend class FieldTable<T>;

    template <class M, class O, class Parse, class Rules>
    void Take(const O& option, Parse& parse, Rules& rules) {
        if constexpr (std::is_same_v<O, RequiredField>) {
        } else if constexpr (detail::IsRule<O>::value) {
            rules.emplace_back([holds = option.holds](const M& v) { return bool(holds(v)); }, option.message);
        } else if constexpr (std::is_same_v<typename detail::TableOf<O>::type, M>) {
            m_info.expects = "an object";
            m_info.nested = &option;
            parse = [table = &option](const engine::JsonReader& r, M& v) { table->ReadInto(r, v); };
        } else if constexpr (!std::is_void_v<typename detail::TableOf<O>::type>) {
            using E = typename detail::TableOf<O>::type;
            static_assert(std::is_same_v<M, std::vector<E>>, "a row's table is for its member or its member's elements");
            m_info.expects = "an array of objects";
            m_info.nested = &option;
            parse = [table = &option](const engine::JsonReader& r, M& v) {
                M items;
                for (const engine::JsonReader& item : r.Items()) table->ReadInto(item, items.emplace_back());
                v = std::move(items);
            };
        } else {
            static_assert(std::is_invocable_r_v<M, const O&, const engine::JsonReader&>,
                          "an option is Required, a Rule, a FieldTable or a parser");
            parse = [option](const engine::JsonReader& r, M& v) { v = option(r); };
        }
    }

    template <class M>
    std::function<void(const engine::JsonReader&, M&)> DefaultParse() {
        m_info.expects = detail::Expects<M>();
        return [](const engine::JsonReader& r, M& v) { detail::ReadValue(r, v); };
    }

    FieldInfo m_info;
    Reader m_read;
};

template <class T>
class FieldTable : public FieldList {
public:
    // Runs after every row is read; fails through the reader, naming the field it blames.
    using Check = std::function<void(const FieldReader&, const T&)>;

    FieldTable(std::initializer_list<Field<T>> rows, Check check = {}) : m_check(std::move(check)) {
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
    void ReadInto(const engine::JsonReader& r, T& out) const {
        r.RejectUnknown(m_names);
        for (size_t i = 0; i < m_info.size(); ++i) {
            if (r.Has(m_info[i].name)) m_read[i](r.Child(m_info[i].name), out);
            else if (m_info[i].required) r.Child(m_info[i].name);  // throws "missing field"
        }
        if (m_check) m_check(FieldReader(r), out);
    }

    T Read(const engine::JsonReader& r, T start = T{}) const {
        ReadInto(r, start);
        return start;
    }

private:
    std::vector<typename Field<T>::Reader> m_read;
    Check m_check;
};

}  // namespace game
