#include <string>
#include <vector>

#include "engine/platform.h"
#include "game/core/quality_tuner.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

// Frame times in exact binary fractions, so a window's sums are exact: 64 fps is fast (over 55),
// 32 fps is neither, 16 fps is slow (under 25).
constexpr float kFast = 1.f / 64, kMid = 1.f / 32, kSlow = 1.f / 16;

struct Frames {
    int fast = 0, slow = 0, mid = 0;
    float Duration() const { return fast * kFast + slow * kSlow + mid * kMid; }
    float Last() const { return mid ? kMid : slow ? kSlow : kFast; }
};

class QualityTunerTest : public ServicesTest {
protected:
    QualityTunerTest() { engine::QualitySettings::ResetForTests(); }
    ~QualityTunerTest() override { engine::QualitySettings::ResetForTests(); }

    // A window that ends on the last frame of `f` (fed fast, then slow, then mid frames).
    static nlohmann::json Record(const Frames& f, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json r = {{"enabled", true}, {"framerateCheckWindowSeconds", f.Duration() - f.Last() / 2},
                            {"delayAfterInit", kMid}, {"minDelayBetweenSwitches", 0}};
        if (extra.is_object()) r.update(extra);
        return {{"QualityTunerConfig", r}};
    }

    // The services are ready before the tuner comes; its first two frames only start it (the ready
    // call takes the record again), so measuring starts on the third frame whatever the update order.
    QualityTuner* Start(nlohmann::json served) {
        Install(Quick(), std::nullopt, std::move(served));
        Feed(kMid, 2);
        auto* t = engine::CreateObject("QualityTuner")->AddComponent<QualityTuner>();
        Feed(kMid, 2);
        return t;
    }
    void Feed(float dt, int n) {
        m_world->SetFrameTime(dt);
        m_world->Frames(n);
    }
    void Feed(const Frames& f) {
        Feed(kFast, f.fast);
        Feed(kSlow, f.slow);
        Feed(kMid, f.mid);
    }
    testing_world::TestWorld* m_world = &w;  // a case of a table runs in a world of its own

    std::vector<AnalyticsEvent> TunerEvents() const {
        std::vector<AnalyticsEvent> out;
        for (const AnalyticsEvent& e : LocalBrinekit::Current()->events())
            if (e.name == "quality_tuner") out.push_back(e);
        return out;
    }
};

TEST_F(QualityTunerTest, OneWindowMovesTheLevelOneStepWithinItsLimits) {
    struct Case {
        const char* name;
        Frames frames;
        int from, to;
        nlohmann::json extra = nlohmann::json::object();
    };
    const std::vector<Case> cases = {
        {"85% fast frames raise it", {34, 0, 6}, 1, 2},
        {"75% fast frames keep it", {30, 0, 10}, 1, 1},
        {"25% slow frames lower it", {0, 10, 30}, 1, 0},
        {"15% slow frames keep it", {0, 6, 34}, 1, 1},
        {"fast at the top stays at the top", {34, 0, 6}, 2, 2},
        {"slow at the bottom stays at the bottom", {0, 10, 30}, 0, 0},
        {"a fast window at the top skips the slow test", {34, 3, 3}, 2, 2, {{"maxFrameRatioUnderLowerThreshold", 0.05}}},
        {"the highest level used is the record's", {34, 0, 6}, 1, 1, {{"maxQualityLevel", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_world::TestWorld world;
        m_world = &world;
        engine::Storage::Get().OpenInMemory();
        engine::QualitySettings::SetLevel(c.from);
        QualityTuner* tuner = Start(Record(c.frames, c.extra));
        Feed(c.frames);
        EXPECT_EQ(engine::QualitySettings::level(), c.to);
        EXPECT_EQ(engine::Prefs::HasKey(QualityTuner::kQualityLevelKey), c.from != c.to);
        if (c.from != c.to) {
            EXPECT_EQ(engine::Prefs::GetInt(QualityTuner::kQualityLevelKey), c.to);
        }
        EXPECT_EQ(tuner->nextCheckCountDown(), tuner->config().framerateCheckWindowSeconds) << "a new window begins";
        EXPECT_EQ(TunerEvents().size(), c.from != c.to ? 1u : 0u);
    }
}

TEST_F(QualityTunerTest, AChangeIsLoggedAndReportedWithTheWindowsFigures) {
    engine::QualitySettings::SetLevel(1);
    Start(Record({34, 0, 6}));
    Feed({34, 0, 6});
    EXPECT_TRUE(w.LogContains("QualityTuner: 34frames/40 over 55FPS (more than 80.0%) -> Increasing quality level to 2"));
    EXPECT_TRUE(w.LogContains("QualityTuner check:\n  nbFramesTotalInWindow=40\n"));
    EXPECT_TRUE(w.LogContains("  nbFramesOverUpperFPS=34 (85% ratio [thshold: 80%])\n  currentQualityLevel=2\n"));
    const std::vector<AnalyticsEvent> events = TunerEvents();
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json params = AnalyticsEventToJson(events[0])["params"];
    EXPECT_EQ(params["nbFramesTotalInWindow"], 40);
    EXPECT_EQ(params["nbFramesOverUpperFPS"], 34);
    EXPECT_EQ(params["nbFramesUnderLowerFPS"], 0);
    EXPECT_DOUBLE_EQ(params["ratioFramesOverUpperFPS"].get<double>(), 0.85);
    EXPECT_EQ(params["currentQualityLevel"], 2);
    EXPECT_EQ(params["qualityLevelChange"], 1);
    EXPECT_EQ(events[0].type, "custom");
    EXPECT_EQ(events[0].providers, (ProviderList{AnalyticsProvider::GameAnalytics, AnalyticsProvider::QuillonAnalytics,
                                                 AnalyticsProvider::Mixpanel}));
}

TEST_F(QualityTunerTest, AfterAChangeItWaitsBeforeMeasuringAgain) {
    engine::QualitySettings::SetLevel(1);
    Start(Record({34, 0, 6}, {{"minDelayBetweenSwitches", 2}}));
    Feed({34, 0, 6});
    ASSERT_EQ(engine::QualitySettings::level(), 2);
    Feed(kSlow, 31);  // 1.94 s of slow frames: not counted yet
    EXPECT_EQ(engine::QualitySettings::level(), 2);
    Feed(kSlow, 1 + 12);  // past the pause, then a whole window of them
    EXPECT_EQ(engine::QualitySettings::level(), 1);
}

TEST_F(QualityTunerTest, APausedGameCountsNoFrames) {
    engine::QualitySettings::SetLevel(1);
    QualityTuner* tuner = Start(Record({34, 0, 6}));
    w.SetTimeScale(0);
    Feed(kSlow, 100);
    EXPECT_EQ(engine::QualitySettings::level(), 1);
    EXPECT_EQ(tuner->nextCheckCountDown(), tuner->config().framerateCheckWindowSeconds);
    w.SetTimeScale(1);
    Feed({34, 0, 6});
    EXPECT_EQ(engine::QualitySettings::level(), 2) << "the window is judged on the frames after the pause alone";
}

TEST_F(QualityTunerTest, TheSavedLevelIsInForceAtTheNextStartWithinTheRecordsLimits) {
    struct Case {
        int saved, maxLevel, expected;
    };
    for (const Case c : {Case{0, 2, 0}, Case{1, 2, 1}, Case{2, 1, 1}, Case{4, 2, 2}}) {
        SCOPED_TRACE(c.saved);
        testing_world::TestWorld world;
        m_world = &world;
        engine::Storage::Get().OpenInMemory();
        engine::QualitySettings::SetLevel(2);
        engine::Prefs::SetInt(QualityTuner::kQualityLevelKey, c.saved);
        Start(Record({34, 0, 6}, {{"maxQualityLevel", c.maxLevel}}));
        EXPECT_EQ(engine::QualitySettings::level(), c.expected);
    }
}

TEST_F(QualityTunerTest, WithoutTheRemoteSwitchItLeavesOnceTheServicesAreReady) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        testing_world::TestWorld world;
        m_world = &world;
        Start({{"QualityTunerConfig", {{"enabled", enabled}}}});
        world.Frame();
        EXPECT_EQ(QualityTuner::Instance() != nullptr, enabled);
    }
}

TEST_F(QualityTunerTest, ARecordOutsideTheRenderersLevelsIsRefusedByName) {
    struct Case {
        nlohmann::json record;
        const char* field;
    };
    const Case cases[] = {{{{"maxQualityLevel", 3}}, "maxQualityLevel"},
                          {{{"minQualityLevel", 2}, {"maxQualityLevel", 1}}, "minQualityLevel"},
                          {{{"framerateCheckWindowSeconds", 0}}, "framerateCheckWindowSeconds"},
                          {{{"lowerFPSThreshold", 0}}, "lowerFPSThreshold"},
                          {{{"maxFrameRatioOverUpperThreshold", 1.5}}, "maxFrameRatioOverUpperThreshold"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        try {
            QualityTunerConfig::FromJson(c.record, "served records");
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("served records: QualityTunerConfig.") + c.field), std::string::npos) << e.what();
        }
    }
}

}  // namespace
