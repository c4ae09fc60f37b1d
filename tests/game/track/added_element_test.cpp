// A new element added the way the README's "Add an element" steps say, with no runner or bot file
// touched: a tar patch that slows whoever runs through it and that the bot steers round. Its
// component and reactions are in this file, its fields are read from a layout, and it joins the
// game through its two registration calls.
#include <nlohmann/json.hpp>

#include "game/core/autoplay.h"
#include "game/core/element_registry.h"
#include "game/core/level_format.h"
#include "game/runner/autoplay.h"
#include "game/runner/behaviours.h"
#include "game/track/track_art.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;
using nlohmann::json;

// ---- the element's own unit ----

struct TarPatch : engine::ComponentT<TarPatch> {
    static constexpr const char* kTag = "Tar";
    static constexpr float kLength = 4.f;
    float slow = 0.5f;  // of the runner's speed, while in the tar
    float width = 1.5f;
    engine::BoxCollider* volume = nullptr;
    void SetWidth(float w) {
        width = w;
        volume->size = {w, 1.f, kLength};
    }
};

// What a runner keeps of the tar: the factor it runs at while stuck in it.
struct StuckInTar : engine::ComponentT<StuckInTar> {
    float factor = 1.f;
};

constexpr float kKeepOff = 0.5f;  // the runner's half width and a little

// Its template and the fields a layout may set.
void RegisterTarTemplate() {
    game::ElementSpec element;
    element.name = "TarPatch";
    element.build = [](engine::GameObject& root) {
        auto* patch = root.AddComponent<TarPatch>();
        patch->volume = game::track_art::TriggerVolume(root, TarPatch::kTag, glm::vec3(1.f), {0.f, 0.5f, 0.f});
        patch->SetWidth(patch->width);
    };
    element.fields = {game::FloatField("slow", [](engine::GameObject& g, float v) { g.GetComponent<TarPatch>()->slow = v; }),
                      game::FloatField("width", [](engine::GameObject& g, float v) { g.GetComponent<TarPatch>()->SetWidth(v); })};
    game::ElementRegistry::Register(std::move(element));
}

// What it does to runners and what the bot sees of it.
void RegisterTarBehaviours(game::Behaviours& b) {
    b.contacts.Register(TarPatch::kTag, {.enter =
                                             [](const game::Contact& c) {
                                                 if (auto* patch = c.InParents<TarPatch>())
                                                     c.runner->State<StuckInTar>().factor = patch->slow;
                                             },
                                         .exit = [](const game::Contact& c) { c.runner->State<StuckInTar>().factor = 1.f; }});
    b.runner.SpeedFactor([](const Character& r) {
        const StuckInTar* tar = r.FindState<StuckInTar>();
        return tar ? tar->factor : 1.f;
    });
    // The bot sees it along its whole length, and keeps the runner's half width and a little more off it.
    game::TrackSight sight = game::TrackSight::Of<TarPatch>("Tar");
    sight.bin = [](engine::Scene& scene, game::TrackBins& bins) {
        for (TarPatch* patch : scene.FindObjectsOfType<TarPatch>(true))
            bins.Stretch(*patch, *patch->transform(), -TarPatch::kLength / 2, TarPatch::kLength);
    };
    sight.block = [](const game::BotView& v, engine::Component& c, std::vector<game::BotSpan>* spans) {
        const auto& patch = static_cast<const TarPatch&>(c);
        const glm::vec3 rel = v.Relative(patch.transform()->position());
        if (rel.z < -TarPatch::kLength / 2 - kKeepOff || rel.z > v.settings.lookAhead) return;
        spans->push_back({rel.x - patch.width / 2 - kKeepOff, rel.x + patch.width / 2 + kKeepOff});
    };
    b.sights.Register(std::move(sight));
}

// ---- its data: a layout placing it ----

json Layout(json fields) {
    json layout = json::parse(R"({
      "definition": {"startAge": 200, "colorScheme": {"skyColor": "#8ED6FF", "groundColor": "#6E7482", "waterColor": "#2F8FD8"},
                     "endPlatformTemplate": "EndPlatform", "endPlatformAltTemplate": "EndPlatformAlt"},
      "environment": {"template": "CityEnvironment"}})");
    layout.update(json{{"paths", {{{"name", "Main"}, {"points", {{0, 0, 0}, {0, 0, 80}}}, {"mode", "polyline"}}}},
                       {"elements",
                        {{{"template", "TrackPiece"}, {"path", 0}, {"distance", 0}, {"fields", {{"length", 80}, {"width", 6}}}},
                         {{"template", "TarPatch"}, {"path", 0}, {"distance", 20}, {"fields", std::move(fields)}}}}});
    return layout;
}

class AddedElementTest : public runner_test::RunnerTest {
protected:
    AddedElementTest() {
        game::RegisterGameElements();
        RegisterTarTemplate();
        game::Behaviours b = game::Behaviours::Game();
        RegisterTarBehaviours(b);
    }
    ~AddedElementTest() override { game::Autoplay::enabled = false; }

    // The layout's elements, built as a level builds them, in the test scene.
    TarPatch* Placed(const json& layout) {
        engine::GameObject* level = game::LevelFormat::BuildTemplate(game::LevelFormat::Parse(engine::JsonReader(layout, "Tar.json")), "Tar");
        engine::GameObject* elements = world.scene().Instantiate(level->transform()->Find("Elements")->gameObject());
        return elements->GetComponentInChildren<TarPatch>();
    }
};

TEST_F(AddedElementTest, ALayoutSetsItsFieldsAndABadOneIsNamed) {
    EXPECT_TRUE(game::LevelFormat::Check(engine::JsonReader(Layout({{"slow", 0.25f}, {"width", 2.f}}), "Tar.json")).empty());
    const std::vector<engine::DataProblem> problems =
        game::LevelFormat::Check(engine::JsonReader(Layout({{"slow", "half"}}), "Tar.json"));
    ASSERT_EQ(problems.size(), 1u);
    for (const char* part : {"Tar.json", "TarPatch", "slow"})
        EXPECT_NE(problems[0].Text().find(part), std::string::npos) << problems[0].Text();

    TarPatch* patch = Placed(Layout({{"slow", 0.25f}, {"width", 2.f}}));
    ASSERT_TRUE(patch);
    EXPECT_FLOAT_EQ(patch->slow, 0.25f);
    EXPECT_FLOAT_EQ(patch->volume->size.Get().x, 2.f);
    EXPECT_NEAR(patch->transform()->position().z, 20.f, 1e-4f);
}

TEST_F(AddedElementTest, ARunnerThroughItIsSlowedUntilItIsOut) {
    TarPatch* patch = Placed(Layout({{"slow", 0.25f}, {"width", 2.f}}));
    Character* r = Running(200);
    auto stepAcross = [&](float z) {
        float before = r->distanceTravelled;
        while (r->transform()->position().z < z) {
            before = r->distanceTravelled;
            world.PhysicsSteps(1);
        }
        return r->distanceTravelled - before;
    };
    const float free = stepAcross(10.f);
    EXPECT_NEAR(stepAcross(20.f), free * patch->slow, free * 0.01f) << "in the tar";
    EXPECT_NEAR(stepAcross(30.f), free, free * 0.01f) << "out of it";
}

TEST_F(AddedElementTest, TheBotPassesBesideIt) {
    TarPatch* patch = Placed(Layout({{"slow", 0.25f}, {"width", 2.f}}));
    Character* played = Running(200);
    game::Autoplay::enabled = true;
    float slowest = 1.f, besideX = 0.f;
    while (played->transform()->position().z < 30.f) {
        world.Frame();
        if (const StuckInTar* tar = played->FindState<StuckInTar>()) slowest = std::min(slowest, tar->factor);
        if (std::fabs(played->transform()->position().z - 20.f) < 0.2f) besideX = played->rotateY->localPosition().x;
    }
    EXPECT_FLOAT_EQ(slowest, 1.f) << "never in the tar";
    EXPECT_GT(std::fabs(besideX), patch->width / 2);
}

}  // namespace
