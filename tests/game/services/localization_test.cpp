/*
 * Checks the language choice and text tables behind the Localization singleton, and the Translator
 * component that writes those texts into labels. The singleton and the application state both
 * outlive a test, so the fixture resets the two before and after each one. The first test reads
 * the locale tables straight from the resources and holds them against one another. The others go
 * through the public calls: a system locale or a chosen language is set first, then texts are read
 * back.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/ui.h"
#include "game/services/localization.h"
#include "game/services/translator.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

class LocalizationTest : public ServicesTest {
protected:
    LocalizationTest() {
        engine::Application::ResetForTests();
        Localization::instance().Reset();
    }
    ~LocalizationTest() override {
        engine::Application::ResetForTests();
        Localization::instance().Reset();
    }
    Localization& loc = Localization::instance();
};

// The keys the game code asks for by name; the compliment, wheel and portal lists live in level
// and template data and must find their texts too.
const std::vector<std::string> kCodeKeys = {
    "Generic.GoalStayYoung", "Generic.Max", "Generic.Sperm", "Generic.Baby", "Generic.Kid", "Generic.Teen",
    "Generic.YoungAdult", "Generic.Adult", "Generic.Senior", "Generic.MonthsOld", "Generic.YearsOld",
    "Save.DiskFull", "Save.ReadOnly", "Save.Refused", "Save.RewardPaid"};
const std::vector<std::string> kListPrefixes = {"Compliment.", "Wheel.Cash", "Wheel.SmallHeal", "Wheel.BigHeal",
                                                "Wheel.Age", "Portal."};

TEST_F(LocalizationTest, EveryKeyHasATextInEveryLanguage) {
    std::vector<std::string> languages = loc.AvailableLanguages();
    for (const char* code : {"EN", "ES", "JA", "ZH-CN", "ZH-TW", "KO"})
        EXPECT_NE(std::find(languages.begin(), languages.end(), code), languages.end()) << code;

    // The required set is the union of the named keys and the keys of each table, so a key added
    // to one language alone fails for the others.
    std::set<std::string> allKeys(kCodeKeys.begin(), kCodeKeys.end());
    std::map<std::string, nlohmann::json> tables;
    for (const std::string& code : languages) {
        tables[code] = engine::Resources::LoadJson(std::string("locale/") + code);
        for (auto it = tables[code].begin(); it != tables[code].end(); ++it) allKeys.insert(it.key());
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test: "Portal."
    // must begin some key, not merely occur inside one.
    for (const std::string& prefix : kListPrefixes)
        EXPECT_TRUE(std::any_of(allKeys.begin(), allKeys.end(), [&](const std::string& k) { return k.rfind(prefix, 0) == 0; }))
            << "no keys for the list " << prefix;
    for (const auto& [code, table] : tables)
        for (const std::string& key : allKeys) {
            auto it = table.find(key);
            // The order of the checks matters: the iterator is read only if the key was found, and
            // get<std::string>() would throw on a value that is no string. An empty text counts as
            // lacking.
            EXPECT_TRUE(it != table.end() && it->is_string() && !it->get<std::string>().empty())
                << code << " lacks " << key;
        }
}

TEST_F(LocalizationTest, LocaleNamesBecomeLanguageCodes) {
    // Encoding suffix, separator and letter case make no difference. For Chinese the script
    // outranks the region, so "zh-Hant-CN" gives ZH-TW despite its CN, while a bare "zh" gives
    // ZH-CN. A name without a language gives nullopt rather than English.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"en", "EN"},         {"en_US.UTF-8", "EN"}, {"es-ES", "ES"},      {"ja_JP", "JA"},
        {"ko", "KO"},         {"zh_CN", "ZH-CN"},    {"zh", "ZH-CN"},      {"zh-Hans", "ZH-CN"},
        {"zh_TW.UTF-8", "ZH-TW"}, {"zh-HK", "ZH-TW"}, {"zh-Hant-CN", "ZH-TW"}, {"ZH-TW", "ZH-TW"},
        {"C", std::nullopt},  {"POSIX", std::nullopt}, {"", std::nullopt},  {"1234", std::nullopt},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(Localization::NormalizeLanguageCode(locale), code) << locale;
}

TEST_F(LocalizationTest, ChoiceBeatsSystemLocaleWhichBeatsEnglish) {
    engine::Application::SetSystemLanguage("ja");
    EXPECT_EQ(loc.language(), "JA");
    EXPECT_EQ(loc.GetTranslation("Generic.Baby"), "赤ちゃん");

    loc.SetLanguage("es");
    EXPECT_EQ(loc.language(), "ES");
    EXPECT_EQ(loc.GetTranslation("Generic.Baby"), "Bebé");

    // The system locale is still "ja" here, so a choice without a table falls to English and not
    // back to the system's language.
    loc.SetLanguage("de");
    EXPECT_EQ(loc.language(), "EN") << "no German table";
    EXPECT_EQ(loc.GetTranslation("Generic.Baby"), "Baby");

    engine::Application::SetSystemLanguage("C");
    loc.SetLanguage("");
    EXPECT_EQ(loc.language(), "EN");
}

TEST_F(LocalizationTest, AMissingKeyShowsTheKey) {
    loc.SetLanguage("KO");
    EXPECT_EQ(loc.GetTranslation("Generic.NoSuchKey"), "Generic.NoSuchKey");
    EXPECT_TRUE(w.LogContains("Generic.NoSuchKey"));
}

TEST_F(LocalizationTest, TranslatorLabelsTranslateAtStartOrWhenEnabled) {
    loc.SetLanguage("ES");
    auto* canvas = engine::Ui::MakeCanvas("Menu");
    engine::Text* play = engine::Ui::MakeText(canvas->transform(), "Play", engine::Anchors::Center(), {0, 0}, {400, 100}, "");
    engine::Text* level = engine::Ui::MakeText(canvas->transform(), "Level", engine::Anchors::Center(), {0, 0}, {400, 100}, "");
    // Both keys are set after AddComponent returns. That is early enough for the label translated
    // at start, which gets its text by the end of the next frame, but too late for the one
    // translated on enabling.
    auto* atStart = play->gameObject()->AddComponent<Translator>();
    atStart->key = "UI.TapToPlay";
    auto* atEnable = level->gameObject()->AddComponent<Translator>();
    atEnable->key = "UI.Level";
    atEnable->atStart = false;
    atEnable->atEnable = true;
    w.Frame();
    EXPECT_EQ(play->text, "Toca para jugar");
    EXPECT_EQ(level->text, "") << "enabled before it had a key";

    loc.SetLanguage("JA");
    // Switching the object off and on enables the component again, now with its key. The text is
    // expected at once, with no frame in between.
    level->gameObject()->SetActive(false);
    level->gameObject()->SetActive(true);
    EXPECT_EQ(level->text, "レベル");
}

}  // namespace
