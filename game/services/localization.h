#pragma once
// Every player-facing word is looked up by key in one table per language (data/locale/<CODE>.json,
// a flat object of key → text). The language comes from the player's choice or the command line
// (SetLanguage), else the system locale, else English; codes are upper case ("EN", "ES", "JA",
// "ZH-CN", "ZH-TW", "KO"). A key the table lacks shows the key itself.
// One process-wide instance: the tables do not belong to any scene.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace game {

class Localization {
public:
    static constexpr const char* kDefaultLanguage = "EN";
    static constexpr const char* kFolder = "locale";

    static Localization& instance();

    // The text of `key` in the current language; the key itself when it has none.
    std::string GetTranslation(const std::string& key);
    // The same with every "{0}" in it replaced by `value` ("+{0} months" → "+12 months").
    std::string GetTranslation(const std::string& key, const std::string& value);
    // The current language code, upper case.
    const std::string& language();

    // Chooses a language by code or locale name ("ja", "zh_TW.UTF-8", "ES"); a language without
    // a table falls back to English with a log line. Empty: back to the system locale.
    void SetLanguage(std::string_view code);
    // Codes that have a table, sorted.
    std::vector<std::string> AvailableLanguages() const;
    // Bumped on every language change, so labels know to translate again.
    int version() const { return m_version; }

    // "zh_CN.UTF-8" → "ZH-CN", "zh-Hant" → "ZH-TW", "ja_JP" → "JA", "C" → none.
    static std::optional<std::string> NormalizeLanguageCode(std::string_view locale);

    // Drops the loaded tables and the choice (tests, a new data folder).
    void Reset();

private:
    Localization() = default;
    void EnsureChosen();
    void Choose(std::optional<std::string> requested);
    std::map<std::string, std::string> LoadTable(const std::string& code) const;

    bool m_chosen = false;
    std::string m_language = kDefaultLanguage;
    std::map<std::string, std::string> m_table;
    std::map<std::string, std::string> m_english;  // for keys a translation lacks
    std::vector<std::string> m_reportedMissing;
    int m_version = 0;
};

// `text` with every "{0}" replaced by `value`.
std::string FillPlaceholder(std::string text, const std::string& value);

}  // namespace game
