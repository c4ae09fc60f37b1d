// Every screen of the game in every language and in the phone, tall phone, tablet and landscape
// shapes, measured with the game's own fonts as the renderer draws them: no character without a
// glyph, every word from the locale tables (the rest numbers, signs and the game's name), every
// canvas text on the screen and off the others, and the runner's label whole inside its room and
// off the numbers near it, as the HUD is off the staircase's multipliers.
#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/graphics.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "game/runner/age_label.h"
#include "game/services/localization.h"
#include "game/ui/in_game_view.h"
#include "render/font.h"
#include "tests/screens/screen_tour.h"

namespace {

struct Shape {
    const char* name;
    int w, h;
};
constexpr Shape kShapes[] = {{"phone_9x19_5", 1080, 2340}, {"tall_9x21", 1080, 2520}, {"tablet_3x4", 1536, 2048}, {"landscape_16x9", 1920, 1080}};
constexpr const char* kLanguages[] = {"EN", "ES", "JA", "KO", "ZH-CN", "ZH-TW"};
// Words that are nobody's translation: the game's name.
const std::vector<std::string> kNames = {"AGE SPRINT"};

// The current language's texts cut at their "{0}", longest first.
std::vector<std::string> Fragments(const std::string& language) {
    std::ifstream in(std::string(AGESPRINT_DATA_DIR) + "/locale/" + language + ".json");
    const nlohmann::json table = nlohmann::json::parse(in);
    std::vector<std::string> out = kNames;
    for (const auto& [key, value] : table.items()) {
        const std::string text = value.get<std::string>();
        for (size_t from = 0;;) {
            const size_t at = text.find("{0}", from);
            const std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
            if (!piece.empty()) out.push_back(piece);
            if (at == std::string::npos) break;
            from = at + 3;
        }
    }
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return out;
}

// What is left of a shown text once every table text is taken out: numbers and signs only.
std::string Unexplained(std::string text, const std::vector<std::string>& fragments) {
    for (const std::string& f : fragments)
        for (size_t at = text.find(f); at != std::string::npos; at = text.find(f, at + 1)) text.replace(at, f.size(), " ");
    static const std::regex multiplier("x ?(?=[0-9])|([0-9]) ?x");
    text = std::regex_replace(text, multiplier, "$1");
    static const std::regex signs("[0-9 .,:;+=%$!?/()#'\"\\-]|\xE2\x88\x92|\xC3\x97|\xE2\x80\xA6|\xE2\x86\x92|\xEF\xBC\x9A|\xEF\xBC\x81|\xEF\xBC\x9F");
    return std::regex_replace(text, signs, "");
}

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const engine::ShownText& t) {
    return "\"" + t.text + "\" (" + t.source->gameObject()->name + ") at " + std::to_string(int(t.screen.min.x)) + "," +
           std::to_string(int(t.screen.min.y)) + ".." + std::to_string(int(t.screen.max.x)) + "," + std::to_string(int(t.screen.max.y));
}

// The screen a canvas text belongs to: its nearest group (a screen, a pop-up, an overlay fades as
// one), else its canvas. Texts of a screen under another are covered, not crowded.
const engine::Component* ScreenOf(const engine::ShownText& t) {
    if (auto* group = t.source->GetComponentInParent<engine::CanvasGroup>()) return group;
    return t.source->GetComponentInParent<engine::Canvas>();
}

// A title and its drop shadow are one text to the eye.
bool IsShadowOf(const engine::ShownText& a, const engine::ShownText& b) {
    return a.text == b.text && a.source->gameObject()->name == b.source->gameObject()->name + "Shadow";
}

class ScreenTexts : public ::testing::TestWithParam<std::tuple<const char*, Shape>> {
protected:
    void SetUp() override {
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        ASSERT_TRUE(m_font.Load()) << "the game's fonts are missing";
        engine::TextMeasure::Install(&m_measure);
        const Shape& shape = std::get<1>(GetParam());
        engine::Screen::SetSize(shape.w, shape.h);
        game::Localization::instance().SetLanguage(std::get<0>(GetParam()));
    }
    void TearDown() override {
        engine::TextMeasure::Install(nullptr);
        engine::Screen::ResetForTests();
        game::Localization::instance().Reset();
    }

    // The numbers near the runner as the label sees them (the keepClear labels it keeps off).
    static std::vector<engine::ShownText> NumbersNear(const std::vector<engine::ShownText>& shown, const game::Character& runner) {
        std::vector<engine::ShownText> out;
        for (const engine::ShownText& t : shown) {
            const auto* label = dynamic_cast<const engine::TextLabel*>(t.source);
            if (!label || !label->keepClear) continue;
            if (glm::distance(label->transform()->position(), runner.transform()->position()) < game::AgeLabel::kNearDistance)
                out.push_back(t);
        }
        return out;
    }

    void Check(game_test::GameWorld& g, const std::string& stop) {
        const std::string where = stop + " in " + std::get<0>(GetParam()) + " at " + std::get<1>(GetParam()).name;
        const std::vector<engine::ShownText> shown = engine::ShownTexts(g.world.scene(), m_measure);
        const std::vector<std::string> fragments = Fragments(game::Localization::instance().language());
        const engine::UiRect screen{{-1.f, -1.f}, {float(engine::Screen::width()) + 1.f, float(engine::Screen::height()) + 1.f}};
        std::vector<const engine::ShownText*> canvas;
        for (const engine::ShownText& t : shown) {
            EXPECT_EQ(t.missingGlyphs, 0) << where << ": " << Describe(t) << " has characters no font draws";
            const std::string rest = Unexplained(t.text, fragments);
            EXPECT_TRUE(rest.empty()) << where << ": " << Describe(t) << " is not from the locale table (\"" << rest << "\" is not)";
            if (t.world) continue;
            canvas.push_back(&t);
            EXPECT_TRUE(screen.Contains(t.screen.min) && screen.Contains(t.screen.max)) << where << ": " << Describe(t) << " is cut off";
        }
        for (size_t i = 0; i < canvas.size(); ++i)
            for (size_t j = i + 1; j < canvas.size(); ++j) {
                const engine::ShownText &a = *canvas[i], &b = *canvas[j];
                if (IsShadowOf(a, b) || IsShadowOf(b, a) || ScreenOf(a) != ScreenOf(b)) continue;
                EXPECT_FALSE(Overlap(a.screen, b.screen)) << where << ": " << Describe(a) << " overlaps " << Describe(b);
            }

        game::GameManager* gm = g.gm();
        game::Character* runner = gm ? gm->character.Get() : nullptr;
        auto* view = runner ? runner->GetComponent<game::AgeLabel>() : nullptr;
        engine::UiRect label;
        if (!view || !view->ScreenBox(&label)) return;
        const engine::UiRect room = game::AgeLabel::Room();
        EXPECT_TRUE(label.min.x >= room.min.x - 1 && label.max.x <= room.max.x + 1 && label.min.y >= room.min.y - 1 &&
                    label.max.y <= room.max.y + 1)
            << where << ": the age label is not whole in its room";
        for (const engine::ShownText& n : NumbersNear(shown, *runner)) {
            EXPECT_FALSE(Overlap(label, n.screen)) << where << ": the age label covers " << Describe(n);
            if (stop != "staircase") continue;
            for (const engine::ShownText* t : canvas) {
                if (t->source->GetComponentInParent<game::InGameView>()) {
                    EXPECT_FALSE(Overlap(t->screen, n.screen)) << where << ": the HUD's " << Describe(*t) << " covers " << Describe(n);
                }
            }
        }
    }

    render::FontAtlas m_font;
    render::FontMeasure m_measure{m_font};
};

TEST_P(ScreenTexts, EveryScreenIsReadable) {
    std::vector<std::string> visited;
    screen_tour::Tour([&](game_test::GameWorld& g, const std::string& stop) {
        visited.push_back(stop);
        Check(g, stop);
    });
    EXPECT_EQ(visited, screen_tour::Stops());
}

std::string Name(const ::testing::TestParamInfo<std::tuple<const char*, Shape>>& info) {
    std::string lang = std::get<0>(info.param);
    std::replace(lang.begin(), lang.end(), '-', '_');
    return lang + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(AllLanguagesAndShapes, ScreenTexts, ::testing::Combine(::testing::ValuesIn(kLanguages), ::testing::ValuesIn(kShapes)),
                         Name);

}  // namespace
