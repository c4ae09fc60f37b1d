// The shipped layouts: every level the game lists loads through the game's own loader, lays its
// rows, pools and pickups where a runner can meet them, its hazards and machines on straight road
// with the road open over every gap, and can be played from the play button to the staircase by
// the autoplay bot without dying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <map>
#include <set>
#include <string>

#include "engine/random.h"
#include "game/assembly/game_elements.h"
#include "game/core/autoplay.h"
#include "game/core/element_registry.h"
#include "game/core/game_settings.h"
#include "game/core/level_path.h"
#include "game/level_end/end_platform.h"
#include "game/runner/autoplay_skill.h"
#include "game/track/hazard_settings.h"
#include "game/track/jump_pads.h"
#include "game/track/track_settings.h"
#include "game/ui/wheel_of_fortune_view.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::GamePhase;
using nlohmann::json;

std::vector<std::string> LevelNames() {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    return game::GameSettings::Load().levelNamesRedZone;
}

json LayoutDoc(const std::string& name) { return engine::Resources::LoadJson("levels/LevelsRedZone/" + name); }

// How far the far end of a straight box laid from `from` along the heading there strays from the
// road `length` further on.
float Drift(const game::LevelPath& path, float from, float length) {
    const glm::vec3 end = path.PointAtDistance(from) + path.DirectionAtDistance(from) * length;
    return glm::length(end - path.PointAtDistance(from + length));
}

TEST(ShippedLayouts, PlaceEveryRowPoolAndPickupWhereTheRunnerMeetsIt) {
    testing_world::TestWorld world;
    const std::vector<std::string> names = LevelNames();
    ASSERT_GE(names.size(), 5u);
    game::LevelFormat::ClearCache();
    game::RegisterGameElements();
    const size_t portalPairs = game::TrackSettings::Get().portal.pairs.size();
    const std::map<std::string, size_t> lanes = {{"GateRow", 4}, {"GateRow3", 3}, {"GateRow2", 2}};
    std::map<std::string, std::set<std::string>> levelsWith;  // kind of element -> the levels that have it
    for (const std::string& name : names) {
        auto used = [&](const std::string& kind) { levelsWith[kind].insert(name); };
        SCOPED_TRACE(name);
        engine::GameObject* level = game_test::InstantiateLayout(name);
        ASSERT_TRUE(level);
        auto* def = level->GetComponent<game::LevelDefiner>();
        ASSERT_TRUE(def);
        const game::LevelPath* main = def->path.front();
        const float platform = main->ClosestDistance(def->endPlaformPos);

        size_t portalRows = 0, checkpoints = 0;
        const json doc = LayoutDoc(name);
        for (const json& e : doc["elements"]) {
            const std::string what = e["template"];
            const float d = e["distance"];
            const json fields = e.value("fields", json::object());
            SCOPED_TRACE(what + " at " + std::to_string(d));
            if (what == "GateRow" || what == "GateRow3" || what == "GateRow2") {
                // A short list leaves lanes at the template's numbers, or closed, without a word.
                EXPECT_EQ(fields["timeAmounts"].size(), lanes.at(what));
                if (fields.contains("activeObstacles")) {
                    EXPECT_EQ(fields["activeObstacles"].size(), lanes.at(what));
                    bool open = false;
                    for (const json& lane : fields["activeObstacles"]) open = open || lane == 0;
                    used(open ? "row with an open lane" : "row all closed");
                    if (!open && fields.value("dynamicHeight", false)) used("moving numbers");
                } else {
                    used("row all closed");
                    if (fields.value("dynamicHeight", false)) used("moving numbers");
                }
            }
            if (e.value("role", "") == "sideTrackFS") used("side track");
            if (what == "TrackPiece") continue;
            used(what);
            if (what == "SideTrackLoveOfLife") used("side track");
            if (what.find("Escalator") != std::string::npos) used("escalator");
            portalRows += what == "PortalRow";
            checkpoints += what == "Checkpoint";
            // On the main path or a branch of a fork, which runs beside it.
            const int pathIndex = e.value("path", 0);
            ASSERT_LT(size_t(pathIndex), def->path.size());
            const game::LevelPath* path = def->path[size_t(pathIndex)];
            if (pathIndex == 0) {
                EXPECT_LT(d, platform - 1.f) << "lies on the staircase";
            }
            EXPECT_LE(std::fabs(e.value("offset", 0.f)), 2.1f) << "is out of the runner's reach";
            // Pools are straight boxes: on a bend they would leave the road; so would an escalator.
            if (what.find("Pool") != std::string::npos) {
                EXPECT_LT(Drift(*path, d, fields.value("length", 6.f)), 0.5f);
            }
            if (what.find("Escalator") != std::string::npos) {
                EXPECT_LT(Drift(*path, d, 16.f), 0.3f);
            }
        }
        // Every row draws a pair no other row of the level has shown; more rows than pairs never end the draw.
        EXPECT_LE(portalRows, portalPairs);
        EXPECT_GE(checkpoints, 1u) << "nowhere to revive from";
        engine::Destroy(level);
        world.Frame();
    }
    // Each kind is met in several levels: introduced, then combined with others. A closed lane is
    // a climbing wall in the climbing cohort, and an all-closed row's moving numbers show there.
    for (const char* kind : {"row with an open lane", "row all closed", "moving numbers", "PortalRow", "HealPool",
                             "DeathPool", "HealPoolRun", "DeathPoolRun", "Pill", "Heart", "Cash", "Checkpoint",
                             "DeathSkull", "Fork", "side track", "SideTrackLoveOfLife", "BabySpawner", "escalator",
                             "EscalatorDouble", "CarsObstacle", "JumpObstacle", "Bridge", "RedZone", "ATM", "ItemDispenser"})
        EXPECT_GE(levelsWith[kind].size(), 3u) << "too few levels have: " << kind;
}

// The first levels teach steering, gates and the staircase: nothing on them can kill.
// A session that plays on through the list keeps only the layout it is on, not every one it built.
TEST(ShippedLayouts, LoadingTheNextLevelLetsThePreviousLayoutGo) {
    testing_world::TestWorld world;
    const std::vector<std::string> names = LevelNames();
    game::LevelFormat::ClearCache();
    game::RegisterGameElements();
    std::string error;
    engine::Ref<engine::GameObject> previous(game::LevelFormat::LoadLayout(names[0], &error));
    ASSERT_TRUE(previous) << error;
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        engine::GameObject* tmpl = game::LevelFormat::LoadLayout(names[i], &error);
        ASSERT_TRUE(tmpl) << error;
        EXPECT_FALSE(previous);
        // Asking again for the layout being played builds nothing new.
        EXPECT_EQ(game::LevelFormat::LoadLayout(names[i], &error), tmpl);
        previous = engine::Ref<engine::GameObject>(tmpl);
    }
    game::LevelFormat::ClearCache();
}

TEST(ShippedLayouts, TheFirstThreeLevelsHaveNothingThatKills) {
    const std::vector<std::string> names = LevelNames();
    ASSERT_GE(names.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const json doc = LayoutDoc(names[i]);
        for (const json& e : doc["elements"])
            for (const char* killer : {"DeathSkull", "CarsObstacle", "JumpObstacle", "Bridge"})
                EXPECT_NE(e["template"], killer);
    }
}

// Where the road has a gap: a jump section spans its pads, a bridge its length.
float GapLength(const std::string& what, const json& fields) {
    if (what == "JumpObstacle")
        return game::JumpObstacle::GapLength(fields.value("padCount", game::HazardSettings::Get().jump.padCount),
                                             game::HazardSettings::Get().jump.padSpacing);
    if (what == "Bridge") return fields.value("length", game::HazardSettings::Get().bridge.length);
    return 0.f;
}

TEST(ShippedLayouts, LayTheHazardsAndMachinesOnStraightRoadWithTheRoadOpenOverEveryGap) {
    testing_world::TestWorld world;
    game::LevelFormat::ClearCache();
    game::RegisterGameElements();
    std::set<std::string> used;
    for (const std::string& name : LevelNames()) {
        SCOPED_TRACE(name);
        engine::GameObject* level = game_test::InstantiateLayout(name);
        ASSERT_TRUE(level);
        const game::LevelPath* main = level->GetComponent<game::LevelDefiner>()->path.front();
        const json doc = LayoutDoc(name);
        std::vector<std::pair<float, float>> roads;
        // The main path's road: a fork's branch counts its own distances from the fork.
        for (const json& e : doc["elements"])
            if (e["template"] == "TrackPiece" && e.value("path", 0) == 0)
                roads.push_back({e["distance"], e["distance"].get<float>() + e["fields"]["length"].get<float>()});
        for (const json& e : doc["elements"]) {
            const std::string what = e["template"];
            const float d = e["distance"];
            const json fields = e.value("fields", json::object());
            SCOPED_TRACE(what + " at " + std::to_string(d));
            const float gap = GapLength(what, fields);
            // The stretch an element lays straight along its own heading, approach included.
            float from = d, length = 0;
            if (what == "CarsObstacle") from = d - 2.f, length = 4.f;
            else if (what == "JumpObstacle") from = d - 3.f, length = gap + 7.f;
            else if (what == "Bridge") from = d - 7.f, length = gap + 7.f;
            else if (what == "RedZone") length = fields.value("length", game::HazardSettings::Get().redZone.length);
            else if (what == "ATM" || what == "ItemDispenser") from = d - 2.f, length = 4.f;
            else continue;
            used.insert(what == "JumpObstacle" && fields.value("m_MovingPads", false) ? "moving pads" : what);
            EXPECT_LT(Drift(*main, from, length), 0.3f) << "lies on a bend";
            EXPECT_LE(std::fabs(e.value("offset", 0.f)), what == "ATM" || what == "ItemDispenser" ? 2.1f : 0.f);
            if (gap <= 0) continue;
            for (auto [a, b] : roads) EXPECT_FALSE(a < d + gap - 0.05f && b > d + 0.05f) << "road laid over the gap";
            EXPECT_TRUE(std::any_of(roads.begin(), roads.end(), [&](auto r) { return std::fabs(r.second - d) < 0.05f; }))
                << "no road up to the gap";
            EXPECT_TRUE(std::any_of(roads.begin(), roads.end(), [&](auto r) { return std::fabs(r.first - (d + gap)) < 0.05f; }))
                << "no road after the gap";
        }
        engine::Destroy(level);
        world.Frame();
    }
    for (const char* kind : {"CarsObstacle", "JumpObstacle", "moving pads", "Bridge", "RedZone", "ATM", "ItemDispenser"})
        EXPECT_TRUE(used.count(kind)) << "no level has a " << kind;
}

// data/levels/BALANCE.md is the balance tool's table for the shipped list: a level added to the
// play list without running the tool again is caught here.
TEST(ShippedLayouts, TheBalanceTableCoversEveryLevelOfThePlayList) {
    std::ifstream in(std::string(AGESPRINT_DATA_DIR) + "/levels/BALANCE.md");
    ASSERT_TRUE(in) << "no data/levels/BALANCE.md";
    std::set<std::string> tabled;
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        int level = 0;
        std::string layout;
        if (row >> level >> layout) tabled.insert(layout);
    }
    for (const std::string& name : LevelNames()) EXPECT_TRUE(tabled.count(name)) << name << " has no row in BALANCE.md";
}

// One run of a layout by the bot, from the play button until the run is over.
struct BotRun {
    GamePhase phase = GamePhase::MAIN_MENU;
    bool alive = false;
    double seconds = 0;
    double wheelSeconds = 0;  // of those, standing at the wheel of fortune (from the third level on)
    int arrivalAge = -1;  // the front runner's age when it stepped onto the staircase
    int deaths = 0;       // runners lost on the way, followers and leaders alike
};

// The plain bot, or the bot playing as one of the skills of settings/balance.json.
BotRun PlayWithTheBot(int level, const char* skill = nullptr) {
    engine::Random::Seed(1);
    game_test::GameWorld g({.save = [level] { engine::SaveStore::Save<int>("Level", level); }});
    game::Autoplay::enabled = true;
    if (skill) {
        const game::BalanceSettings balance = game::BalanceSettings::Load();
        const game::AutoplaySkillSettings* found = balance.Find(skill);
        EXPECT_TRUE(found) << "no skill " << skill;
        if (found) game::AutoplaySkill::Select(game::AutoplaySkill(*found, 1));
    }
    BotRun run;
    game::GameManager* gm = g.gm();
    double started = -1;
    while (g.world.scene().time().time < 200.0) {
        g.world.Frame();
        if (started < 0 && gm->gameStarted) started = g.world.scene().time().time;
        if (game::WheelOfFortuneView* wheel = game::WheelOfFortuneView::Instance(); wheel && wheel->visible())
            run.wheelSeconds += g.world.scene().time().deltaTime;
        if (started < 0 || gm->runnerStack.empty()) continue;
        game::Character* front = gm->runnerStack.front();
        if (front->State<game::EndRun>().inEnd && run.arrivalAge < 0) run.arrivalAge = front->ageMonths;
        const GamePhase phase = g.fsm()->currentPhase;
        if (phase == GamePhase::SUCCESS || phase == GamePhase::FAILURE) {
            run.phase = phase;
            run.seconds = g.world.scene().time().time - started;
            run.alive = !front->isDead;
            for (const game::Character* c : g.world.scene().FindObjectsOfType<game::Character>()) run.deaths += c->isDead;
            break;
        }
    }
    game::Autoplay::enabled = false;
    game::AutoplaySkill::Select(std::nullopt);
    return run;
}

// The bot takes the cheapest lane and the younger portal, so a level it cannot finish alive is
// unfair; one it finishes far outside a phone session's length is too short or too long.
// One test per level of the play list, so the runs spread over the test jobs.
class BotOnLevel : public testing::TestWithParam<int> {};

TEST_P(BotOnLevel, FinishesAliveWithinAPhoneSession) {
    const std::vector<std::string> names = LevelNames();
    const int level = GetParam();
    ASSERT_LE(size_t(level), names.size());
    {
        const std::string& name = names[size_t(level - 1)];
        SCOPED_TRACE(name);
        const BotRun run = PlayWithTheBot(level);
        EXPECT_EQ(run.phase, GamePhase::SUCCESS);
        EXPECT_TRUE(run.alive);
        EXPECT_EQ(run.deaths, 0) << "the line lost a runner";
        EXPECT_GE(run.arrivalAge, 0) << "never reached the staircase";
        // The track's length: the stop at the wheel is the level's reward, not its road.
        EXPECT_GE(run.seconds - run.wheelSeconds, 35.0);
        EXPECT_LE(run.seconds - run.wheelSeconds, 95.0);
        std::printf("%s: %.1f s to the success screen (%.1f s of it at the wheel), %d months old on the first step\n",
                    name.c_str(), run.seconds, run.wheelSeconds, run.arrivalAge);
        // A skilled player, with its reaction time and a little drift, gets there alive too.
        const BotRun skilled = PlayWithTheBot(level, "skilled");
        EXPECT_EQ(skilled.phase, GamePhase::SUCCESS) << "the skilled bot did not win";
        EXPECT_TRUE(skilled.alive) << "the skilled bot's runner died";
    }
}

// The first level teaches steering: a player who never touches the road sits at the dear middle
// gates until old age ends the run, while the casual player model, late and off its line, wins.
TEST(ShippedLayouts, TheFirstLevelIsNotWonWithoutASteer) {
    {
        engine::Random::Seed(1);
        game_test::GameWorld g;
        game::GameManager* gm = g.gm();
        ASSERT_EQ(gm->currentLevel, 1);
        gm->StartGame();
        const bool over = g.RunUntil(
            [&] {
                const GamePhase phase = g.fsm()->currentPhase;
                return phase == GamePhase::SUCCESS || phase == GamePhase::FAILURE;
            },
            200.0);
        EXPECT_TRUE(!over || g.fsm()->currentPhase == GamePhase::FAILURE) << "won without a single steer";
        ASSERT_FALSE(gm->runnerStack.empty());
        EXPECT_EQ(gm->runnerStack.front()->rotateY->localPosition().x, 0.f) << "the runner moved sideways on its own";
    }
    const BotRun casual = PlayWithTheBot(1, "casual");
    EXPECT_EQ(casual.phase, GamePhase::SUCCESS) << "the casual player lost the first level";
}

std::vector<int> PlayListLevels() {
    std::vector<int> levels;
    for (size_t i = 1; i <= LevelNames().size(); ++i) levels.push_back(int(i));
    return levels;
}

INSTANTIATE_TEST_SUITE_P(PlayList, BotOnLevel, testing::ValuesIn(PlayListLevels()),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
