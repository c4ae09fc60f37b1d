// The multiplier staircase: its labels, the steps flipping once each, the heaven gates, the cash
// shown one time in four, the wheel's place, the volumes the runner meets, and the multiplier tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "game/core/game_manager.h"
#include "game/level_end/end_platform.h"
#include "game/level_end/level_end_templates.h"
#include "game/core/character.h"
#include "game/services/sound_manager.h"
#include "game/track/track_templates.h"
#include "tests/support/test_world.h"

namespace {

using game::EndPlatform;
using game::EndPlatformSettings;

// Compares with the identity rotation. q and -q are the same rotation, hence the absolute value of
// the dot product. The dot is the cosine of half the angle between them, so the 1e-5 margin lets
// through about half a degree of tilt.
bool Upright(const engine::GameObject* flap) {
    return std::abs(glm::dot(flap->transform()->localRotation(), glm::quat(1.f, 0.f, 0.f, 0.f))) > 1.f - 1e-5f;
}

// What the upgrades table answers: a base that grows by 0.2 a level.
class FakeUpgrades : public engine::ComponentT<FakeUpgrades>, public game::RunnerUpgradesPort {
public:
    int DeathAgeMaxAge(int) const override { return 900; }
    float StairsYOffset(int) const override { return 0.06f; }
    // Level 1 answers 1.2, the base the relabelling test expects after a single upgrade.
    float MultiplierBase(int level) const override { return 1.f + 0.2f * float(level); }
};

// Shared setup for the platform tests. The members below are initialised before the constructor
// body runs, so the world already exists when the body creates objects in it. The data directory
// has to be set before the settings are reloaded from it, and the templates have to be registered
// before Spawn can look them up.
class EndPlatformTest : public ::testing::Test {
protected:
    EndPlatformTest() {
        engine::Storage::Get().OpenInMemory();
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        EndPlatformSettings::Reload();
        game::RegisterPickupTemplates();
        game::RegisterLevelEndElements();
        engine::GameObject* gmObject = world.Create("GameManager");
        gmObject->SetActive(false);
        gm = gmObject->AddComponent<game::GameManager>();
    }

    EndPlatform* Spawn(uint64_t seed = 11) {
        // Seeding comes before instantiation because the platform draws from the global random
        // sequence while it is being built; swapped, the cash shown would depend on whatever ran
        // earlier.
        engine::Random::Seed(seed);
        engine::GameObject* g = engine::Instantiate(engine::Templates::Get("EndPlatform"));
        return g->GetComponent<EndPlatform>();
    }

    testing_world::TestWorld world;
    game::GameManager* gm = nullptr;
};

// A tagged step shows base + 0.1 * index. The top one shows the last tagged value plus 0.5: with
// seven steps at base 1.3 that is 1.3 + 0.5 + 0.5 = 2.3, and with three steps at base 1.0 it is
// 1.0 + 0.1 + 0.5 = 1.6.
TEST(StepLabelTest, TaggedStepsHaveASpaceAndTheTopOneDoesNot) {
    const struct {
        int index, count;
        float base;
        const char* text;
    } cases[] = {
        {0, 7, 1.f, "x 1.0"},  {1, 7, 1.f, "x 1.1"},  {5, 7, 1.f, "x 1.5"}, {6, 7, 1.f, "x2.0"},
        {0, 7, 1.3f, "x 1.3"}, {6, 7, 1.3f, "x2.3"},
        {2, 7, 1.25f, "x 1.5"},  // 1.45 as a float is a hair above the half, so it rounds up
        {2, 3, 1.f, "x1.6"},     // a short staircase still pays half a unit over its last tagged step
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndPlatform::StepLabel(c.index, c.count, c.base), c.text) << c.index << " of " << c.count << " at " << c.base;
}

TEST_F(EndPlatformTest, TemplateHasSevenLabelledStepsAndTheVolumesInClimbingOrder) {
    EndPlatform* platform = Spawn();
    ASSERT_EQ(platform->m_stepsMiscellaneous.size(), 7u);
    const char* expected[] = {"x 1.0", "x 1.1", "x 1.2", "x 1.3", "x 1.4", "x 1.5", "x2.0"};
    for (size_t i = 0; i < 7; ++i) {
        const auto& step = platform->m_stepsMiscellaneous[i];
        ASSERT_FALSE(step.labels.empty());
        for (const engine::TextLabel* label : step.labels) EXPECT_EQ(label->text, expected[i]);
        ASSERT_TRUE(step.leftObject && step.rightObject && step.leftConfetti && step.rightConfetti);
        EXPECT_FALSE(Upright(step.leftObject)) << "flaps lie flat until the step is reached";
        EXPECT_FALSE(step.leftConfetti->activeSelf());
    }
    EXPECT_FALSE(platform->wof->activeSelf());

    // Every volume spans the platform from below the ground to above the climb's top, in this order.
    const char* order[] = {"FinishLine", "x1", "x2", "x3", "x4", "x5", "x6", "CashGrab", "Finish"};
    // Keyed by tag, so boxes sharing a tag collapse into one entry. The size check together with
    // the lookup of each tag in the loop proves the set of tags is exactly the list above, with no
    // extras.
    std::map<std::string, engine::BoxCollider*> volumes;
    for (auto* box : platform->GetComponentsInChildren<engine::BoxCollider>(true))
        if (box->isTrigger && box->gameObject()->tag != "Cash" && box->gameObject()->tag != "Wheel")  // the wheel's own
            volumes[box->gameObject()->tag] = box;
    EXPECT_EQ(volumes.size(), std::size(order));
    float lastZ = -1.f;
    const EndPlatformSettings& s = EndPlatformSettings::Get();
    for (const char* tag : order) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(volumes.count(tag));
        engine::BoxCollider* box = volumes[tag];
        // Strictly greater: two volumes at the same depth would leave the order in which the
        // runner meets them undefined.
        EXPECT_GT(box->transform()->localPosition().z, lastZ);
        lastZ = box->transform()->localPosition().z;
        EXPECT_LE(box->boundsMin().y, 0.f);
        EXPECT_GE(box->boundsMax().y, 11.3f + 1.8f);
        EXPECT_GE(box->boundsMax().x - box->boundsMin().x, s.width);
    }
    EXPECT_LT(lastZ, s.TotalLength());
    // Index 6 is the last of the seven steps, counted from zero.
    EXPECT_NEAR(s.StepTop(6), 11.3f, 0.01f) << "the top tread is where the climb levels off";
}

TEST_F(EndPlatformTest, EachStepFlipsOnceWithItsConfetti) {
    EndPlatform* platform = Spawn();
    // Jumps straight to step 2 without reporting 0 or 1. Only the reported step flips, which is
    // why step 1 is still expected to lie flat below.
    platform->SetStairStepIndex(2);
    world.Seconds(0.6);
    const auto& step = platform->m_stepsMiscellaneous[2];
    EXPECT_TRUE(Upright(step.leftObject));
    EXPECT_TRUE(Upright(step.rightObject));
    EXPECT_TRUE(step.leftConfetti->activeSelf());
    EXPECT_TRUE(step.rightConfetti->activeSelf());
    EXPECT_FALSE(Upright(platform->m_stepsMiscellaneous[1].leftObject));

    platform->SetStairStepIndex(2);  // reported again: ignored, not flipped a second time
    // Waits as long as the first flip was given, so a second one would have had time to move the
    // flap.
    world.Seconds(0.6);
    EXPECT_TRUE(Upright(step.leftObject));
    EXPECT_EQ(platform->m_currentStairStepIndex, 2);
}

// With seven steps the valid indices are 0 to 6: -3 becomes 0, 9 becomes 6, and 6 itself passes
// unchanged. The flap and confetti must follow the clamped index, not the reported one.
TEST_F(EndPlatformTest, StepIndexOutsideTheStairsIsClamped) {
    const struct {
        int reported, stored;
    } cases[] = {{-3, 0}, {9, 6}, {6, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        // A fresh platform for each case, since 9 and 6 both end on step 6 and a step reported
        // again is ignored.
        EndPlatform* platform = Spawn();
        platform->SetStairStepIndex(c.reported);
        EXPECT_EQ(platform->m_currentStairStepIndex, c.stored);
        world.Seconds(0.6);
        EXPECT_TRUE(Upright(platform->m_stepsMiscellaneous[size_t(c.stored)].leftObject));
        EXPECT_TRUE(platform->m_stepsMiscellaneous[size_t(c.stored)].rightConfetti->activeSelf());
    }
}

TEST_F(EndPlatformTest, HeavenGatesSwingOpenWithConfetti) {
    EndPlatform* platform = Spawn();
    platform->OpenHeavenGates();
    world.Seconds(1.05);
    auto yaw = [](const engine::GameObject* door) {
        glm::quat q = door->transform()->localRotation();
        // For a turn about y alone, y is the sine and w the cosine of half the angle, so this
        // gives a signed yaw: y = -0.676 and w = 0.737 give -85 rather than 275. The sign matters
        // because the two doors swing opposite ways.
        return glm::degrees(2.f * std::atan2(q.y, q.w));
    };
    EXPECT_NEAR(yaw(platform->m_heavenGates.leftObject), -85.f, 0.05f);
    EXPECT_NEAR(yaw(platform->m_heavenGates.rightObject), 85.f, 0.05f);
    EXPECT_TRUE(platform->m_heavenGates.leftConfetti->activeSelf());
    EXPECT_TRUE(platform->m_heavenGates.rightConfetti->activeSelf());
}

TEST_F(EndPlatformTest, OneCashInFourIsShownByTheGamesRandomSequence) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        engine::Rng expected(0);
        engine::Random::Seed(seed);
        // Copies the state right after seeding into a private generator. Spawn then seeds the
        // global one with the same value, so both start level and the copy predicts the platform's
        // draws.
        expected.SetState(engine::Random::State());
        EndPlatform* platform = Spawn(seed);
        ASSERT_EQ(platform->cash.size(), EndPlatformSettings::Get().cash.size());
        // One draw per piece, in list order. An additional draw made while the platform is built,
        // before or between these, would shift the sequence and fail this check.
        for (engine::GameObject* c : platform->cash) EXPECT_EQ(c->activeSelf(), expected.Range(0, 4) == 0) << c->name;
    }
    // Over many platforms the share comes out near a quarter.
    int shown = 0, total = 0;
    // Sixty fixed seeds, so the share is the same on each run and the tolerance can't make the
    // test flicker.
    for (uint64_t seed = 100; seed < 160; ++seed)
        for (engine::GameObject* c : Spawn(seed)->cash) {
            shown += c->activeSelf();
            ++total;
        }
    // The cast avoids integer division, which would truncate the share to 0.
    EXPECT_NEAR(double(shown) / total, 0.25, 0.07);
}

TEST_F(EndPlatformTest, WheelPlaceShowsAndHides) {
    EndPlatform* platform = Spawn();
    platform->ActivateWheelOfFortune(true);
    EXPECT_TRUE(platform->wof->activeSelf());
    platform->ActivateWheelOfFortune(false);
    EXPECT_FALSE(platform->wof->activeSelf());
}

// The upgrade reaches the labels through the game manager's spawned level and its endPlatform1, so
// both links are set before the purchase. At the new base of 1.2, step 5 shows 1.2 + 0.5 = 1.7 and
// the top one 1.7 + 0.5 = 2.2.
TEST_F(EndPlatformTest, MultiplierUpgradeRelabelsThePlatformOnScreen) {
    world.Create("Upgrades")->AddComponent<FakeUpgrades>();
    EndPlatform* platform = Spawn();
    auto* level = world.Create("Level")->AddComponent<game::LevelDefiner>();
    level->endPlatform1 = platform->gameObject();
    gm->spawnedLevel = level;
    gm->UpgradeIncremental(game::UpgradeType::MULTIPLIER);
    EXPECT_EQ(platform->m_stepsMiscellaneous[0].labels[0]->text, "x 1.2");
    EXPECT_EQ(platform->m_stepsMiscellaneous[5].labels[0]->text, "x 1.7");
    EXPECT_EQ(platform->m_stepsMiscellaneous[6].labels[0]->text, "x2.2");
}

// A body that plays the runner's part for a multiplier tile: it fires the tile on every contact.
class SectionToucher : public engine::ComponentT<SectionToucher> {
public:
    int contacts = 0;
    void OnTriggerEnter(engine::Collider* other) override {
        if (!other->CompareTag(game::EndSection::kTag)) return;
        // Counted before the section is fired, so the test sees how many contacts physics
        // delivered, not how many the section reacted to.
        ++contacts;
        if (auto* section = other->GetComponent<game::EndSection>()) section->ActivateConfetti();
    }
};

TEST_F(EndPlatformTest, SectionShowsItsMultiplierAndFiresOnlyOnTheFirstContact) {
    // Clears the play counts first, as the test ends by expecting exactly one play of the clip.
    engine::Audio::ResetForTests();
    engine::GameObject* soundObject = world.Create("SoundManager");
    soundObject->AddComponent<engine::AudioSource>()->playOnAwake = false;
    soundObject->AddComponent<game::SoundManager>();
    gm->soundConfettiFlag = engine::AudioClips::Register("sound_confettiflag", 0.8f);

    engine::GameObject* tile = engine::Instantiate(engine::Templates::Get("EndSection"));
    auto* section = tile->GetComponent<game::EndSection>();
    section->SetMultiplier(1.4f);
    EXPECT_EQ(section->m_label->text, "x1.4");
    EXPECT_FLOAT_EQ(section->GetMultiplier(), 1.4f);

    engine::GameObject* body = world.Create("Runner");
    // Kinematic, so the body moves only where the loop below places it.
    body->AddComponent<engine::Rigidbody>()->isKinematic = true;
    body->AddComponent<engine::BoxCollider>()->size = {0.6f, 1.8f, 0.6f};
    auto* toucher = body->AddComponent<SectionToucher>();
    // Both visits to z = 0 overlap the tile, yet one contact is expected: firing the section
    // disables its box collider, so the second pass meets nothing. The physics steps after each
    // move let the engine notice the overlap or the exit.
    for (float z : {-3.f, 0.f, -3.f, 0.f}) {  // through the tile, back out and through again
        body->transform()->SetPosition({0.f, 0.9f, z});
        world.PhysicsSteps(2);
    }
    EXPECT_EQ(toucher->contacts, 1);
    EXPECT_TRUE(section->m_confetti1->activeSelf());
    EXPECT_TRUE(section->m_confetti2->activeSelf());
    EXPECT_FALSE(section->m_boxCollider->enabled());
    EXPECT_EQ(engine::Audio::PlayCount("sound_confettiflag"), 1);
}

// Each text sets a single field, so the error must name that one. The cases cover a wrong count, a
// zero, a distance out of range, a malformed list entry reported with its index, and a misspelt
// key, which is refused rather than ignored.
TEST(EndPlatformSettingsTest, RefusesBadValuesByName) {
    auto read = [](const char* text) {
        // Kept in a local so that the document outlives the reader built on it.
        nlohmann::json j = nlohmann::json::parse(text);
        return EndPlatformSettings::FromJson(engine::JsonReader(j, "settings/end_platform.json"));
    };
    const struct {
        const char* text;
        const char* field;
    } bad[] = {
        {R"({"stepColors": ["#FFFFFF"]})", "stepColors"},
        {R"({"stepRise": 0})", "stepRise"},
        {R"({"finishDistance": 2})", "finishDistance"},
        {R"({"cash": [[0, 30]]})", "cash[0]"},
        {R"({"stepDepht": 1})", "stepDepht"},
    };
    for (const auto& b : bad) {
        try {
            read(b.text);
            ADD_FAILURE() << b.text << " was accepted";
        } catch (const engine::DataError& e) {
            // Only a DataError is caught; an exception of another type escapes and fails the test.
            EXPECT_NE(std::string(e.what()).find(b.field), std::string::npos) << e.what();
        }
    }
    // This test has no fixture, so it sets the data directory itself before checking that the
    // shipped settings pass the same validation.
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    EXPECT_NO_THROW(EndPlatformSettings::FromJson(engine::Resources::Open("settings/end_platform")));
}

}  // namespace
