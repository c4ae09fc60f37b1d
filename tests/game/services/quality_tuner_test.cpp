#include <string>
#include <vector>

#include "engine/platform.h"
#include "game/core/quality_tuner.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

// Frame times in exact binary fractions, so a window's sums are exact. With the shipped
// thresholds (slow: longer than 1/58 s; fast: busy less than 1/100 s) a 1/64 s frame is on time
// and a 1/32 s one slow; an on-time frame that kept the machine busy 1/128 s is fast.
constexpr float kOnTime = 1.f / 64, kSlow = 1.f / 32, kLight = 1.f / 128;

struct Frames {
    int onTime = 0, slow = 0;
    float Duration() const { return onTime * kOnTime + slow * kSlow; }
    float Last() const { return slow ? kSlow : kOnTime; }
};

class QualityTunerTest : public ServicesTest {
protected:
    QualityTunerTest() {
        engine::QualitySettings::ResetForTests();
        // The window the program would give it: frames of play, their times, and what they cost.
        QualityTuner::SetFrameSource(QualityTuner::FrameSource{[this] { return m_inPlay; },
                                                               [] { return double(engine::Time::unscaledDeltaTime()); },
                                                               [this] { return m_cost; }});
    }
    ~QualityTunerTest() override {
        QualityTuner::SetFrameSource(std::nullopt);
        engine::QualitySettings::ResetForTests();
    }

    // Windows that end on the last frame of `f` (fed on-time frames first, then slow ones); a
    // level goes up after one fast window unless `extra` says otherwise.
    static nlohmann::json Record(const Frames& f, nlohmann::json extra = nlohmann::json::object()) {
        const float window = f.Duration() - f.Last() / 2;
        nlohmann::json r = {{"enabled", true},           {"framerateCheckWindowSeconds", window}, {"firstWindowSeconds", window},
                            {"delayAfterInit", 0},       {"minDelayBetweenSwitches", 0},          {"stepUpAfterSeconds", 0},
                            {"upperFPSThreshold", 100},  {"lowerFPSThreshold", 58},
                            {"maxFrameRatioUnderLowerThreshold", 0.1}, {"maxFrameRatioOverUpperThreshold", 0.95}};
        if (extra.is_object()) r.update(extra);
        return {{"QualityTunerConfig", r}};
    }

    // A returning player unless `fresh`: the services are ready before the tuner comes, a few
    // frames of the menu pass (not measured), then play starts and its first quarter second
    // settles, so the next frame is the first one measured.
    QualityTuner* Start(nlohmann::json served, bool fresh = false) {
        if (!fresh && !engine::Prefs::HasKey(QualityTuner::kQualityLevelKey))
            engine::Prefs::SetInt(QualityTuner::kQualityLevelKey, engine::QualitySettings::level());
        Install(Quick(), std::nullopt, std::move(served));
        Feed(kOnTime, 2);
        auto* t = engine::CreateObject("QualityTuner")->AddComponent<QualityTuner>();
        m_inPlay = false;
        Feed(kOnTime, 4);
        m_inPlay = true;
        Feed(kOnTime, 16);
        return t;
    }
    // A case of a table: its own world and save, the level it starts from in force.
    void Begin(testing_world::TestWorld& world, int level) {
        m_world = &world;
        engine::Storage::Get().OpenInMemory();
        engine::QualitySettings::SetLevel(level);
    }
    void Feed(float dt, int n) {
        m_world->SetFrameTime(dt);
        m_world->Frames(n);
    }
    void Feed(const Frames& f) {
        Feed(kOnTime, f.onTime);
        Feed(kSlow, f.slow);
    }
    testing_world::TestWorld* m_world = &w;  // a case of a table runs in a world of its own
    bool m_inPlay = true;
    double m_cost = -1;  // unknown: a frame's time stands for it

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
        double cost;
        int from, to;
        nlohmann::json extra = nlohmann::json::object();
    };
    const std::vector<Case> cases = {
        {"15% slow frames lower it", {34, 6}, -1, 2, 1},
        {"5% slow frames keep it", {38, 2}, -1, 2, 2},
        {"slow at the bottom stays at the bottom", {34, 6}, -1, 0, 0},
        {"frames well inside the budget raise it", {40, 0}, kLight, 1, 2},
        {"frames just inside the budget keep it", {40, 0}, -1, 1, 1},
        {"fast at the top stays at the top", {40, 0}, kLight, 2, 2},
        {"the highest level used is the record's", {40, 0}, kLight, 1, 1, {{"maxQualityLevel", 1}}},
        {"slow frames lower it however light the rest", {34, 6}, kLight, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_world::TestWorld world;
        Begin(world, c.from);
        m_cost = c.cost;
        QualityTuner* tuner = Start(Record(c.frames, c.extra));
        Feed(c.frames);
        EXPECT_EQ(engine::QualitySettings::level(), c.to);
        EXPECT_EQ(engine::Prefs::GetInt(QualityTuner::kQualityLevelKey), c.to);
        EXPECT_EQ(tuner->nextCheckCountDown(), tuner->config().framerateCheckWindowSeconds) << "a new window begins";
        EXPECT_EQ(TunerEvents().size(), c.from != c.to ? 1u : 0u);
    }
}

TEST_F(QualityTunerTest, AChangeIsLoggedAndReportedWithTheWindowsFigures) {
    engine::QualitySettings::SetLevel(2);
    Start(Record({32, 8}));
    Feed({32, 8});
    EXPECT_TRUE(w.LogContains("QualityTuner: 8frames/40 below 58FPS (more than 10.0%) -> Decreasing quality level to 1"));
    EXPECT_TRUE(w.LogContains("QualityTuner check:\n  nbFramesTotalInWindow=40\n"));
    EXPECT_TRUE(w.LogContains("  nbFramesUnderLowerFPS=8 (20% ratio [thshold: 10%])\n"));
    EXPECT_TRUE(w.LogContains("  currentQualityLevel=1\n"));
    const std::vector<AnalyticsEvent> events = TunerEvents();
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json params = AnalyticsEventToJson(events[0])["params"];
    EXPECT_EQ(params["nbFramesTotalInWindow"], 40);
    EXPECT_EQ(params["nbFramesUnderLowerFPS"], 8);
    EXPECT_EQ(params["nbFramesOverUpperFPS"], 0);
    EXPECT_DOUBLE_EQ(params["ratioFramesUnderLowerFPS"].get<double>(), 0.2);
    EXPECT_EQ(params["currentQualityLevel"], 1);
    EXPECT_EQ(params["qualityLevelChange"], -1);
    EXPECT_EQ(events[0].type, "custom");
    EXPECT_EQ(events[0].providers, (ProviderList{AnalyticsProvider::GameAnalytics, AnalyticsProvider::QuillonAnalytics,
                                                 AnalyticsProvider::Mixpanel}));
}

TEST_F(QualityTunerTest, ItGoesUpOnlyAfterALongStretchWellInsideTheBudget) {
    engine::QualitySettings::SetLevel(1);
    const Frames window{40, 0};
    nlohmann::json record = Record(window);
    // Three windows of light frames in a row before the level goes up.
    record["QualityTunerConfig"]["stepUpAfterSeconds"] = 2.5 * double(record["QualityTunerConfig"]["framerateCheckWindowSeconds"]);
    Start(record);
    m_cost = kLight;
    Feed(window);
    Feed(window);
    m_cost = -1;  // one window only on time breaks the stretch
    Feed(window);
    m_cost = kLight;
    Feed(window);
    Feed(window);
    EXPECT_EQ(engine::QualitySettings::level(), 1);
    Feed(window);
    EXPECT_EQ(engine::QualitySettings::level(), 2);
}

TEST_F(QualityTunerTest, ALevelLeftComesBackOnlyOnceTheSceneIsLightEnoughForIt) {
    engine::QualitySettings::SetLevel(2);
    Start(Record({34, 6}));
    Feed({34, 6});  // too slow at 2 (1/64 s a frame): down to 1, where a frame costs half that
    ASSERT_EQ(engine::QualitySettings::level(), 1);
    m_cost = kLight;
    Feed(kOnTime, 16);
    for (int i = 0; i < 5; ++i) Feed({40, 0});
    EXPECT_EQ(engine::QualitySettings::level(), 1) << "level 2 would cost 1/64 s a frame: no room to spare";
    m_cost = kLight / 4;  // a lighter stretch of the game: level 2 would now take 1/256 s
    Feed({40, 0});
    EXPECT_EQ(engine::QualitySettings::level(), 2);
}

TEST_F(QualityTunerTest, OnlyFramesOfPlayCount) {
    engine::QualitySettings::SetLevel(2);
    QualityTuner* tuner = Start(Record({34, 6}));
    m_inPlay = false;  // a menu or a result screen, however slow
    Feed(kSlow, 100);
    w.SetTimeScale(0);  // an advert during a run
    m_inPlay = true;
    Feed(kSlow, 100);
    EXPECT_EQ(engine::QualitySettings::level(), 2);
    EXPECT_EQ(tuner->nextCheckCountDown(), tuner->config().framerateCheckWindowSeconds);
    w.SetTimeScale(1);
    Feed(kOnTime, 16);  // play again: its first quarter second settles
    Feed({34, 6});
    EXPECT_EQ(engine::QualitySettings::level(), 1) << "the window is judged on the frames of play alone";
}

TEST_F(QualityTunerTest, ANewInstallChoosesItsLevelFromItsFirstSecondsOfPlay) {
    struct Case {
        const char* name;
        std::vector<Frames> windows;
        int from, to;
    };
    const std::vector<Case> cases = {
        {"keeps up at once", {{45, 0}}, 2, 2},
        {"steps down one window at a time", {{34, 6}, {34, 6}}, 2, 0},
        {"a phone's start keeps up", {{45, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_world::TestWorld world;
        Begin(world, c.from);
        // The first windows are a quarter of the later ones; the stretch up would be one window.
        nlohmann::json record = Record({34, 6});
        record["QualityTunerConfig"]["framerateCheckWindowSeconds"] = 4 * float(record["QualityTunerConfig"]["firstWindowSeconds"]);
        m_cost = kLight;
        QualityTuner* tuner = Start(record, true);
        ASSERT_TRUE(tuner->firstMeasurement());
        for (size_t i = 0; i < c.windows.size(); ++i) {
            Feed(c.windows[i]);
            if (i + 1 < c.windows.size()) Feed(kOnTime, 16);  // each change settles first
        }
        EXPECT_FALSE(tuner->firstMeasurement());
        EXPECT_EQ(engine::QualitySettings::level(), c.to);
        EXPECT_EQ(engine::Prefs::GetInt(QualityTuner::kQualityLevelKey, -1), c.to) << "the chosen level is kept";
        EXPECT_EQ(tuner->nextCheckCountDown(), tuner->config().framerateCheckWindowSeconds) << "then the usual windows";
        EXPECT_EQ(TunerEvents().size(), size_t(c.from - c.to));
    }
}

TEST_F(QualityTunerTest, WithoutAWindowItMeasuresNothing) {
    QualityTuner::SetFrameSource(std::nullopt);  // headless: the simulated clock's frames
    engine::QualitySettings::SetLevel(2);
    QualityTuner* tuner = Start(Record({34, 6}), true);
    Feed(kSlow, 200);
    EXPECT_EQ(engine::QualitySettings::level(), 2);
    EXPECT_TRUE(tuner->firstMeasurement());
    EXPECT_FALSE(engine::Prefs::HasKey(QualityTuner::kQualityLevelKey)) << "nothing is written";
}

TEST_F(QualityTunerTest, TheSavedLevelIsInForceAtTheNextStartWithinTheRecordsLimits) {
    struct Case {
        int saved, maxLevel, expected;
    };
    for (const Case c : {Case{0, 2, 0}, Case{1, 2, 1}, Case{2, 1, 1}, Case{4, 2, 2}}) {
        SCOPED_TRACE(c.saved);
        testing_world::TestWorld world;
        Begin(world, 2);
        engine::Prefs::SetInt(QualityTuner::kQualityLevelKey, c.saved);
        QualityTuner* tuner = Start(Record({40, 0}, {{"maxQualityLevel", c.maxLevel}}));
        EXPECT_EQ(engine::QualitySettings::level(), c.expected);
        EXPECT_FALSE(tuner->firstMeasurement()) << "a kept level is no new install";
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
                          {{{"firstWindowSeconds", 0}}, "firstWindowSeconds"},
                          {{{"stepUpAfterSeconds", -1}}, "stepUpAfterSeconds"},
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
