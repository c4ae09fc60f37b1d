/*
 * Turns text keys into words of the current language, which is picked lazily: the first lookup
 * after the start or a Reset normalises the system locale and loads the tables. SetLanguage ends
 * in the same Choose, which swaps both tables and raises the version. A lookup tries the chosen
 * table, then English, then hands back the key, so a missing text or an unreadable table still
 * leaves the caller something to show.
 */
#include "game/services/localization.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/resources.h"

namespace game {

Localization& Localization::instance() {
    static Localization loc;
    return loc;
}

std::string FillPlaceholder(std::string text, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself holds "{0}" is not
    // expanded again and the loop ends. In "+{0} months" with "12", the match at 1 is replaced and
    // the search goes on from 3.
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size())) text.replace(at, 3, value);
    return text;
}

std::string Localization::GetTranslation(const std::string& key, const std::string& value) {
    return FillPlaceholder(GetTranslation(key), value);
}

std::optional<std::string> Localization::NormalizeLanguageCode(std::string_view locale) {
    std::string s(locale);
    s = s.substr(0, s.find_first_of(".@"));  // drop the encoding and modifier
    for (char& c : s) c = c == '_' ? '-' : char(std::toupper(static_cast<unsigned char>(c)));
    // The cut above turns "C.UTF-8" into plain "C", so that form is refused here too.
    if (s.empty() || s == "C" || s == "POSIX") return std::nullopt;
    std::string lang = s.substr(0, s.find('-'));
    std::string rest = s.size() > lang.size() ? s.substr(lang.size() + 1) : "";
    if (lang == "ZH") {
        // Traditional script: Taiwan, Hong Kong, Macau, or an explicit Hant.
        bool traditional = rest.find("HANT") != std::string::npos || rest == "TW" || rest == "HK" || rest == "MO";
        // "zh-Hant-HK" leaves "HANT-HK" as the rest and so gives ZH-TW; a bare "zh" gives ZH-CN.
        return traditional ? "ZH-TW" : "ZH-CN";
    }
    if (lang.size() < 2 || lang.size() > 3 || !std::all_of(lang.begin(), lang.end(), ::isalpha)) return std::nullopt;
    return lang;
}

std::vector<std::string> Localization::AvailableLanguages() const {
    try {
        return engine::Resources::List(kFolder);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return {};
    }
}

std::map<std::string, std::string> Localization::LoadTable(const std::string& code) const {
    std::map<std::string, std::string> table;
    std::string resource = std::string(kFolder) + "/" + code;
    try {
        const engine::JsonReader root = engine::Resources::Open(resource);
        if (!root.IsObject()) root.Fail("expected an object of key → text");
        for (const std::string& key : root.Keys()) table[key] = root.Child(key).As<std::string>();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; its texts show their keys");
        // A throw midway leaves the earlier rows in the table; dropping them makes a file count
        // wholly or not at all.
        table.clear();
    }
    return table;
}

void Localization::Choose(std::optional<std::string> requested) {
    std::vector<std::string> available = AvailableLanguages();
    auto has = [&](const std::string& c) { return std::find(available.begin(), available.end(), c) != available.end(); };
    std::string code = kDefaultLanguage;
    if (requested) {
        if (has(*requested)) code = *requested;
        else engine::Log::Warning("No texts for language \"" + *requested + "\"; using English");
    }
    m_language = code;
    m_english = LoadTable(kDefaultLanguage);
    m_table = code == kDefaultLanguage ? m_english : LoadTable(code);
    // Missing keys are reported once per choice, so a new language gets its own warnings.
    m_reportedMissing.clear();
    m_chosen = true;
    ++m_version;
    engine::Log::Info("Language " + m_language);
}

void Localization::EnsureChosen() {
    if (m_chosen) return;
    Choose(NormalizeLanguageCode(engine::Application::systemLanguage()));
}

void Localization::SetLanguage(std::string_view code) {
    if (code.empty()) {
        // EnsureChosen returns at once while the flag is set, so it is cleared to make the system
        // locale count again.
        m_chosen = false;
        EnsureChosen();
        return;
    }
    std::optional<std::string> c = NormalizeLanguageCode(code);
    if (!c) engine::Log::Warning("Unknown language " + engine::Log::Quote(code) + "; using English");
    Choose(c);
}

const std::string& Localization::language() {
    EnsureChosen();
    return m_language;
}

std::string Localization::GetTranslation(const std::string& key) {
    EnsureChosen();
    if (auto it = m_table.find(key); it != m_table.end()) return it->second;
    if (auto it = m_english.find(key); it != m_english.end()) return it->second;
    if (std::find(m_reportedMissing.begin(), m_reportedMissing.end(), key) == m_reportedMissing.end()) {
        m_reportedMissing.push_back(key);
        engine::Log::Warning("No text for key \"" + key + "\"");
    }
    return key;
}

void Localization::Reset() {
    m_chosen = false;
    m_language = kDefaultLanguage;
    m_table.clear();
    m_english.clear();
    m_reportedMissing.clear();
    // Labels that compare versions notice the reset, and the next lookup raises the number once
    // more through Choose.
    ++m_version;
}

}  // namespace game
