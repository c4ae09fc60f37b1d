// The typed face of the stores: how each value type is written to a row and read back from one.
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/store.h"

namespace engine {

namespace {

using Kind = StoredValue::Kind;

// The key goes in byte for byte, unlike the value text that Describe builds, which is cut and
// escaped.
std::string Quoted(std::string_view key) {
    std::string out(1, '"');
    out.append(key).push_back('"');
    return out;
}

// Label words the warning for a reader, while Name is the short form that goes into the complaint
// string LoadTyped builds.
const char* Label(StoreTable t) { return t == StoreTable::Save ? "Save key" : "Preference key"; }
const char* Name(StoreTable t) { return t == StoreTable::Save ? "save" : "prefs"; }

// A REAL, or NULL for NaN, which SQLite cannot keep as REAL.
StoredValue Real(double v) { return std::isnan(v) ? StoredValue{} : StoredValue{Kind::Real, 0, v, {}}; }
// The fields that do not belong to the kind are filled with zero or left empty, so a reader must
// look at kind before it picks integer, real or bytes.
StoredValue Integer(int64_t v) { return {Kind::Integer, v, 0.0, {}}; }
StoredValue Text(std::string v) { return {Kind::Text, 0, 0.0, std::move(v)}; }

// The mirror of Real: NULL comes back as NaN, which is a value here, while nullopt means the row
// holds some other kind. An Integer is refused rather than converted.
std::optional<double> DecodeReal(const StoredValue& s) {
    if (s.kind == Kind::Real) return s.real;
    if (s.kind == Kind::Null) return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// With exceptions switched off, malformed text gives a discarded value instead of a throw.
// Well-formed JSON that is not an array, such as 5 or {"a":1}, is refused as well, so the codecs
// can iterate the result without checking it again.
std::optional<nlohmann::json> ParseArray(const StoredValue& s) {
    if (s.kind != Kind::Text) return std::nullopt;
    auto j = nlohmann::json::parse(s.bytes, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return std::nullopt;
    return j;
}

std::string DumpArray(const nlohmann::json& j) {
    // Strings that are not UTF-8 cannot go into JSON as they are; their bad bytes become U+FFFD.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// JSON has no NaN or infinity; those elements travel as the strings JavaScript would print.
nlohmann::json FloatToJson(float v) {
    // The library would write a non-finite number as null, which FloatFromJson does not accept, so
    // these cases have to be caught before the plain number below.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Widening to double is exact, so 0.1f is written as 0.10000000149011612 and narrows back to
    // the same float.
    return static_cast<double>(v);
}

// Accepts what FloatToJson writes, and also whole numbers such as 3, since is_number covers
// integers too. Null, booleans, nested values and other strings give nullopt.
std::optional<float> FloatFromJson(const nlohmann::json& j) {
    if (j.is_number()) {
        const double d = j.get<double>();
        // A double beyond float's range has no float value to convert to.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
        return static_cast<float>(d);
    }
    // The comparison holds only for a JSON string with exactly these characters, so "nan" or "inf"
    // is not recognised. The three spellings must stay the same as in FloatToJson.
    if (j == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (j == "Infinity") return std::numeric_limits<float>::infinity();
    if (j == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}

// Pairs a C++ type with its stored form. The primary template is never defined, so a type without
// a specialization fails to compile. kName is written to each row and compared again on loading,
// so renaming one makes existing rows of that type unreadable. Decode returns nullopt, and does
// not throw, when the kind or the value does not suit the type.
template <class T>
struct Codec;

template <>
struct Codec<int> {
    static constexpr const char* kName = "int";
    static StoredValue Encode(int v) { return Integer(v); }
    static std::optional<int> Decode(const StoredValue& s) {
        // The range is checked on the 64-bit value before the cast: a stored 3000000000 under the
        // type int is refused instead of wrapping to a negative number.
        if (s.kind != Kind::Integer || s.integer < std::numeric_limits<int>::min() ||
            s.integer > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(s.integer);
    }
};
template <>
struct Codec<int64_t> {
    static constexpr const char* kName = "int64";
    static StoredValue Encode(int64_t v) { return Integer(v); }
    static std::optional<int64_t> Decode(const StoredValue& s) {
        if (s.kind != Kind::Integer) return std::nullopt;
        return s.integer;
    }
};
template <>
struct Codec<bool> {
    static constexpr const char* kName = "bool";
    static StoredValue Encode(bool v) { return Integer(v ? 1 : 0); }
    static std::optional<bool> Decode(const StoredValue& s) {
        if (s.kind != Kind::Integer) return std::nullopt;
        // Encode writes 0 or 1, but any other non-zero integer also reads as true and raises no
        // complaint.
        return s.integer != 0;
    }
};
template <>
struct Codec<float> {
    static constexpr const char* kName = "float";
    static StoredValue Encode(float v) { return Real(static_cast<double>(v)); }  // float→double is exact
    static std::optional<float> Decode(const StoredValue& s) {
        auto d = DecodeReal(s);
        // Only finite values beyond float's range are refused, such as 1e39. Infinity and NaN pass
        // the check because a float can hold them.
        if (!d || (std::isfinite(*d) && std::fabs(*d) > double(std::numeric_limits<float>::max()))) return std::nullopt;
        return static_cast<float>(*d);
    }
};
template <>
struct Codec<double> {
    static constexpr const char* kName = "double";
    static StoredValue Encode(double v) { return Real(v); }
    static std::optional<double> Decode(const StoredValue& s) { return DecodeReal(s); }
};
template <>
struct Codec<std::string> {
    static constexpr const char* kName = "string";
    static StoredValue Encode(const std::string& v) { return Text(v); }
    static std::optional<std::string> Decode(const StoredValue& s) {
        // A Blob is refused even though its content sits in the same bytes field. Text is handed
        // over unchanged, with none of the UTF-8 replacement that strings inside a JSON array go
        // through.
        if (s.kind != Kind::Text) return std::nullopt;
        return s.bytes;
    }
};
template <>
struct Codec<std::vector<int>> {
    static constexpr const char* kName = "int[]";
    // The vector converts to a JSON array by itself, and an empty one becomes [], which reads back
    // as an empty vector.
    static StoredValue Encode(const std::vector<int>& v) { return Text(DumpArray(v)); }
    static std::optional<std::vector<int>> Decode(const StoredValue& s) {
        auto j = ParseArray(s);
        if (!j) return std::nullopt;
        std::vector<int> out;
        for (const auto& e : *j) {
            // A number with a fraction part or exponent, such as 1.0, parses as floating point and
            // is refused. One bad element rejects the whole array, so a caller gets its default
            // and never a shortened list.
            if (!e.is_number_integer()) return std::nullopt;
            // This must come before the signed read below: 18446744073709551615 read as int64_t
            // would turn into -1 and pass the range check.
            if (e.is_number_unsigned() && e.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
            const auto v = e.get<int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
            out.push_back(static_cast<int>(v));
        }
        return out;
    }
};
template <>
struct Codec<std::vector<float>> {
    static constexpr const char* kName = "float[]";
    static StoredValue Encode(const std::vector<float>& v) {
        // A default-made json value is null, so without array() an empty vector would be written
        // as null, which ParseArray refuses.
        nlohmann::json j = nlohmann::json::array();
        for (float f : v) j.push_back(FloatToJson(f));
        return Text(DumpArray(j));
    }
    static std::optional<std::vector<float>> Decode(const StoredValue& s) {
        auto j = ParseArray(s);
        if (!j) return std::nullopt;
        std::vector<float> out;
        for (const auto& e : *j) {
            auto f = FloatFromJson(e);
            if (!f) return std::nullopt;
            out.push_back(*f);
        }
        return out;
    }
};
template <>
struct Codec<std::vector<std::string>> {
    static constexpr const char* kName = "string[]";
    static StoredValue Encode(const std::vector<std::string>& v) { return Text(DumpArray(v)); }
    static std::optional<std::vector<std::string>> Decode(const StoredValue& s) {
        auto j = ParseArray(s);
        if (!j) return std::nullopt;
        std::vector<std::string> out;
        for (const auto& e : *j) {
            // Checked first because get<std::string>() throws on an element of another type.
            if (!e.is_string()) return std::nullopt;
            out.push_back(e.get<std::string>());
        }
        return out;
    }
};

// Keeps only the yes or no of a decode, which gives every codec the same signature and lets
// ReadsAsItsType hold them in one table.
template <class T>
bool Reads(const StoredRow& row) {
    return Codec<T>::Decode(row.value).has_value();
}

// A short printable account of a stored value for a log line: its text or number, cut at 40
// characters, other bytes as \xHH.
std::string Describe(const StoredValue& v) {
    switch (v.kind) {
        case Kind::Null: return "NULL";
        case Kind::Integer: return std::to_string(v.integer);
        case Kind::Real: return FormatGeneral(v.real);
        case Kind::Text:
        case Kind::Blob: {
            std::string out(1, '"');
            // The limit counts stored bytes, not printed ones: each escaped byte takes four
            // characters, so the text between the quotes can reach 160.
            for (size_t i = 0; i < v.bytes.size() && i < 40; ++i) {
                // Without the unsigned cast, a byte such as 0xC3 could be negative and widen to
                // FFFFFFC3 when printed in hex.
                const auto c = static_cast<unsigned char>(v.bytes[i]);
                // Quotes and backslashes are escaped along with control and non-ASCII bytes, so a
                // quote inside the value cannot be taken for its end and the log entry stays on
                // one line.
                if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
                    out.push_back(char(c));
                } else {
                    // Room for the backslash, the x, two hex digits and the terminating zero.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                }
            }
            if (v.bytes.size() > 40) out += "...";
            return out + '"';
        }
    }
    return "?";
}

// A missing row gives the default silently. A row whose type name matches and whose value decodes
// gives that value. Anything else gives the default too, with the copy and the warning made only
// when FirstComplaint accepts the complaint string.
template <class T>
T LoadTyped(StoreTable table, std::string_view key, T def) {
    auto stored = Storage::Get().Find(table, key);
    if (!stored) return def;
    const char* wanted = Codec<T>::kName;
    // A row without a type becomes the empty string, which equals no codec's name, so it takes the
    // complaint path and is described as untyped.
    const std::string type = stored->type.value_or("");
    if (type == wanted) {
        if (auto v = Codec<T>::Decode(stored->value)) return *v;
    }
    // The string holds table, key, wanted type and stored type, for example save/coins/int/string.
    // Reading the same key as another type therefore makes a different complaint.
    const std::string complaint = std::string(Name(table)) + "/" + std::string(key) + "/" + wanted + "/" + type;
    if (Storage::Get().FirstComplaint(complaint)) {
        // The row stays as it is; a copy in "kept" outlives the save that will replace it.
        Storage::Get().KeepAside(table, key);
        auto a = [](const std::string& name) { return (name.starts_with("int") ? "an " : "a ") + name; };
        // A matching type whose value fails to decode reads like: an unreadable int value "abc". A
        // differing type reads like: a string value "abc", not an int.
        const std::string what = type == wanted ? "an unreadable " + type + " value " + Describe(stored->value)
                                                : a(type.empty() ? std::string("untyped") : type) + " value " +
                                                      Describe(stored->value) + ", not " + a(wanted);
        Log::Warning(std::string(Label(table)) + " " + Quoted(key) + " holds " + what +
                     "; using the default, and the stored value is kept in the save's \"kept\" table");
    }
    return def;
}

// The type name and the encoded value come from the same codec and are written together, so a row
// saved here has the name LoadTyped<T> looks for.
template <class T>
bool SaveTyped(StoreTable table, std::string_view key, const T& value) {
    return Storage::Get().Put(table, key, Codec<T>::kName, Codec<T>::Encode(value));
}

}  // namespace

// Judges a row by the type it names itself, not by one a caller asks for. It needs no key and
// raises no complaint.
bool ReadsAsItsType(const StoredRow& row) {
    using Check = bool (*)(const StoredRow&);
    // A codec without an entry here would still load and save, but its rows would be reported as
    // unreadable by this function.
    static const std::pair<const char*, Check> kTypes[] = {
        {Codec<int>::kName, Reads<int>},
        {Codec<int64_t>::kName, Reads<int64_t>},
        {Codec<bool>::kName, Reads<bool>},
        {Codec<float>::kName, Reads<float>},
        {Codec<double>::kName, Reads<double>},
        {Codec<std::string>::kName, Reads<std::string>},
        {Codec<std::vector<int>>::kName, Reads<std::vector<int>>},
        {Codec<std::vector<float>>::kName, Reads<std::vector<float>>},
        {Codec<std::vector<std::string>>::kName, Reads<std::vector<std::string>>},
    };
    if (!row.type) return false;
    for (const auto& [name, reads] : kTypes)
        if (*row.type == name) return reads(row);
    return false;
}

// The default is taken by value and moved inward, so a large vector or string is not copied again
// on the way to LoadTyped.
template <SaveValue T>
T SaveStore::Load(std::string_view key, T def) {
    return LoadTyped<T>(StoreTable::Save, key, std::move(def));
}

template <SaveValue T>
bool SaveStore::Save(std::string_view key, const T& value) {
    return SaveTyped<T>(StoreTable::Save, key, value);
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated below. A new type needs its Codec, an entry in kTypes and a line here.
#define AGESPRINT_SAVE_TYPE(T)                                    \
    template T SaveStore::Load<T>(std::string_view key, T def);   \
    template bool SaveStore::Save<T>(std::string_view key, const T& value);
AGESPRINT_SAVE_TYPE(int)
AGESPRINT_SAVE_TYPE(float)
AGESPRINT_SAVE_TYPE(double)
AGESPRINT_SAVE_TYPE(bool)
AGESPRINT_SAVE_TYPE(std::string)
AGESPRINT_SAVE_TYPE(int64_t)
AGESPRINT_SAVE_TYPE(std::vector<int>)
AGESPRINT_SAVE_TYPE(std::vector<float>)
AGESPRINT_SAVE_TYPE(std::vector<std::string>)
#undef AGESPRINT_SAVE_TYPE

bool SaveStore::KeyExists(std::string_view key) { return Storage::Get().Find(StoreTable::Save, key).has_value(); }
void SaveStore::DeleteKey(std::string_view key) { Storage::Get().Erase(StoreTable::Save, key); }
void SaveStore::DeleteAll() { Storage::Get().EraseAll(StoreTable::Save); }

// Preferences share the codecs and the strict type check: GetInt on a key written by SetFloat
// returns the default and does not convert the number.
int Prefs::GetInt(std::string_view key, int def) { return LoadTyped<int>(StoreTable::Prefs, key, def); }
void Prefs::SetInt(std::string_view key, int value) { SaveTyped<int>(StoreTable::Prefs, key, value); }
float Prefs::GetFloat(std::string_view key, float def) { return LoadTyped<float>(StoreTable::Prefs, key, def); }
void Prefs::SetFloat(std::string_view key, float value) { SaveTyped<float>(StoreTable::Prefs, key, value); }
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return LoadTyped<std::string>(StoreTable::Prefs, key, std::string(def));
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    SaveTyped<std::string>(StoreTable::Prefs, key, std::string(value));
}
// Looks only for the row, so it is also true for a value of another type, for which a getter would
// return its default.
bool Prefs::HasKey(std::string_view key) { return Storage::Get().Find(StoreTable::Prefs, key).has_value(); }
void Prefs::DeleteKey(std::string_view key) { Storage::Get().Erase(StoreTable::Prefs, key); }
void Prefs::DeleteAll() { Storage::Get().EraseAll(StoreTable::Prefs); }

}  // namespace engine
