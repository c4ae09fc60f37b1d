#pragma once
// Reads the fields of a settings object or a remote record onto their defaults, with the engine's
// checked reader: a missing field keeps its default; a field of the wrong type or an unknown field
// throws engine::DataError naming the file and the field
// ("settings/services.json: readyDelay: expected a number, got a string").
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/resources.h"

namespace game {

using SettingsError = engine::DataError;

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
        if (!m_r.Has(key)) return;
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            engine::JsonReader v = m_r.Child(key);
            if (v.IsNull()) field.reset();
            else if (v.Value().is_string()) field = v.As<std::string>();
            else v.Fail("expected a string or null, got " + v.Describe());
        } else {
            field = m_r.Get<T>(key);
        }
    }

    template <class T>
    T Get(std::string_view key, T def) const {
        Read(key, def);
        return def;
    }

    FieldReader Child(std::string_view key) const { return FieldReader(m_r.Child(key)); }
    void RejectUnknown(std::initializer_list<std::string_view> allowed) const { m_r.RejectUnknown(allowed); }

    // Throws for a field (present or missing), or for the object itself when `key` is empty.
    [[noreturn]] void Fail(std::string_view key, const std::string& what) const {
        if (key.empty()) m_r.Fail(what);
        engine::JsonReader(m_r.Value(), m_r.File(), m_r.Path().empty() ? std::string(key) : m_r.Path() + "." + std::string(key))
            .Fail(what);
    }

private:
    engine::JsonReader m_r;
};

}  // namespace game
