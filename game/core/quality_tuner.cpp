#include "game/core/quality_tuner.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/services/analytics_wrapper.h"

namespace game {

namespace {
std::string General(float v) { return engine::FormatGeneral(v); }

std::optional<QualityTuner::FrameSource>& Source() {
    static std::optional<QualityTuner::FrameSource> source;
    return source;
}

// Frames right after play starts or the level changes carry one-off work (programs compiled,
// targets sized for the new level): they say nothing of the level's cost.
constexpr float kSettleSeconds = 0.25f;
// A level that was left comes back only when its cost would stay this far inside the budget.
constexpr float kRoomToSpare = 0.8f;

float Median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

int Slot(int level) { return std::clamp(level, 0, 2); }
}  // namespace

void QualityTuner::SetFrameSource(std::optional<FrameSource> source) { Source() = std::move(source); }

void QualityTuner::Awake() {
    SingletonMB::Awake();  // marks the object to survive scene loads
    // Without a kept level this is a new install: its first measurements choose the level.
    m_firstMeasurement = !engine::Prefs::HasKey(kQualityLevelKey);
    engine::QualitySettings::SetLevel(engine::Prefs::GetInt(kQualityLevelKey, engine::QualitySettings::level()));
    UpdateRemoteConfig();
    engine::Ref<QualityTuner> self(this);
    m_subscription = Brinekit::SubscribeOnInitFinishedEvent([self](const InitResult& r) {
        if (QualityTuner* t = self.Get()) t->OnInitFinished(r);
    });
}

void QualityTuner::OnDestroy() {
    if (m_subscription && Brinekit::HasBackend()) Brinekit::UnSubscribeOnInitFinishedEvent(*m_subscription);
    m_subscription.reset();
    SingletonMB::OnDestroy();
}

void QualityTuner::OnInitFinished(const InitResult&) {
    m_subscription.reset();  // the layer drops a subscription once it has called it
    UpdateRemoteConfig();
    if (!m_remoteConfig.enabled) engine::Destroy(gameObject());
}

void QualityTuner::UpdateRemoteConfig() {
    m_remoteConfig = Brinekit::GetItemOrDefault<QualityTunerConfig>();
    m_minFrameTimeThreshold = 1.f / m_remoteConfig.upperFpsThreshold;
    m_maxFrameTimeThreshold = 1.f / m_remoteConfig.lowerFpsThreshold;
    const int level = engine::QualitySettings::level();
    if (level > m_remoteConfig.maxQualityLevel) engine::QualitySettings::SetLevel(m_remoteConfig.maxQualityLevel);
    else if (level < m_remoteConfig.minQualityLevel) engine::QualitySettings::SetLevel(m_remoteConfig.minQualityLevel);
    m_startTime = engine::Time::realtimeSinceStartup() + m_remoteConfig.delayAfterInit;
    m_nextCheckCountDown = WindowSeconds();
}

float QualityTuner::WindowSeconds() const {
    return m_firstMeasurement ? m_remoteConfig.firstWindowSeconds : m_remoteConfig.framerateCheckWindowSeconds;
}

void QualityTuner::Update() {
    const std::optional<FrameSource>& source = Source();
    if (!source || m_nextCheckCountDown <= 0) return;
    // Menus, result screens, adverts (time scale 0) and pauses are not play; frames measured
    // again after them first settle.
    if (engine::Time::timeScale() == 0 || !source->inPlay()) {
        m_settle = kSettleSeconds;
        return;
    }
    if (engine::Time::realtimeSinceStartup() <= m_startTime) return;
    const float dt = float(source->frameSeconds());
    const double known = source->costSeconds ? source->costSeconds() : -1.0;
    const float cost = known >= 0 ? float(known) : dt;
    if (m_settle > 0) {
        m_settle -= dt;
        return;
    }
    ++m_nbFramesTotalInWindow;
    // A frame shown late is slow whatever it cost: the time went somewhere.
    if (dt > m_maxFrameTimeThreshold) ++m_nbFramesUnderLowerFps;
    else if (cost < m_minFrameTimeThreshold) ++m_nbFramesOverUpperFps;
    m_costs.push_back(cost);
    m_nextCheckCountDown -= dt;
    // At exactly 0 too: a window left at 0 would take no frame again, and the tuner would stop.
    if (m_nextCheckCountDown <= 0) EndFrameRateCheckWindow();
}

bool QualityTuner::SceneLighterThanWhenLeft(int level, float cost) const {
    const int above = Slot(level + 1);
    if (!m_left[above]) return true;
    if (m_costWhenLeft[above] <= 0 || m_costOnArrival[Slot(level)] <= 0) return false;
    // The level above cost this many times this one's when it was left.
    const float predicted = cost * m_costWhenLeft[above] / m_costOnArrival[Slot(level)];
    return predicted < kRoomToSpare * m_maxFrameTimeThreshold;
}

void QualityTuner::ChangeLevel(int oldLevel, int newLevel, float cost) {
    if (newLevel < oldLevel) {
        m_left[Slot(oldLevel)] = true;
        m_costWhenLeft[Slot(oldLevel)] = cost;
        m_arrived = true;
    } else {
        m_left[Slot(newLevel)] = false;
    }
    engine::QualitySettings::SetLevel(newLevel);
    engine::Prefs::SetInt(kQualityLevelKey, newLevel);
    m_fastStretch = 0;
    m_settle = kSettleSeconds;
    // A new install's measurements go on at once; later a change is followed by a pause.
    if (!m_firstMeasurement) m_startTime = engine::Time::realtimeSinceStartup() + m_remoteConfig.minDelayBetweenSwitches;
}

void QualityTuner::EndFrameRateCheckWindow() {
    const QualityTunerConfig& c = m_remoteConfig;
    const float windowSeconds = WindowSeconds();
    const int total = m_nbFramesTotalInWindow, fast = m_nbFramesOverUpperFps, slow = m_nbFramesUnderLowerFps;
    const float fastRatio = float(fast) / float(total), slowRatio = float(slow) / float(total);
    const float cost = Median(m_costs);
    const int oldLevel = engine::QualitySettings::level();
    if (m_arrived) {
        m_costOnArrival[Slot(oldLevel)] = cost;
        m_arrived = false;
    }
    int newLevel = oldLevel;
    // Slow frames are judged first: a device that cannot keep up steps down whatever else.
    if (slowRatio > c.maxFrameRatioUnderLowerThreshold) {
        m_fastStretch = 0;
        if (oldLevel > c.minQualityLevel) {
            newLevel = oldLevel - 1;
            engine::Log::Info("QualityTuner: " + std::to_string(slow) + "frames/" + std::to_string(total) + " below " +
                              General(c.lowerFpsThreshold) + "FPS (more than " +
                              engine::FormatF1(c.maxFrameRatioUnderLowerThreshold * 100.f) +
                              "%) -> Decreasing quality level to " + std::to_string(newLevel));
        }
    } else if (fastRatio > c.maxFrameRatioOverUpperThreshold) {
        // A new install's first measurements only step down; the climb starts after them.
        if (!m_firstMeasurement) m_fastStretch += windowSeconds;
        if (oldLevel < c.maxQualityLevel && m_fastStretch >= c.stepUpAfterSeconds && !m_firstMeasurement &&
            SceneLighterThanWhenLeft(oldLevel, cost)) {
            newLevel = oldLevel + 1;
            engine::Log::Info("QualityTuner: " + std::to_string(fast) + "frames/" + std::to_string(total) + " over " +
                              General(c.upperFpsThreshold) + "FPS (more than " +
                              engine::FormatF1(c.maxFrameRatioOverUpperThreshold * 100.f) +
                              "%) -> Increasing quality level to " + std::to_string(newLevel));
        }
    } else {
        m_fastStretch = 0;
    }
    if (newLevel != oldLevel) ChangeLevel(oldLevel, newLevel, cost);
    if (m_firstMeasurement && (newLevel == oldLevel || newLevel == c.minQualityLevel)) {
        // The first measurements are over: the level that kept up (or the lowest) is kept.
        m_firstMeasurement = false;
        engine::Prefs::SetInt(kQualityLevelKey, newLevel);
        engine::Log::Info("QualityTuner: first measurements done, quality level " + std::to_string(newLevel));
    }
    const float avgFps = float(total) / windowSeconds;
    // Every window's summary is routine: a debug line; a change of level is news.
    engine::Log::Debug("QualityTuner check:\n  nbFramesTotalInWindow=" + std::to_string(total) + "\n  avgFPS=" + General(avgFps) +
                       "\n  nbFramesUnderLowerFPS=" + std::to_string(slow) + " (" + General(slowRatio * 100.f) +
                       "% ratio [thshold: " + General(c.maxFrameRatioUnderLowerThreshold * 100.f) +
                       "%])\n  nbFramesOverUpperFPS=" + std::to_string(fast) + " (" + General(fastRatio * 100.f) +
                       "% ratio [thshold: " + General(c.maxFrameRatioOverUpperThreshold * 100.f) +
                       "%])\n  currentQualityLevel=" + std::to_string(engine::QualitySettings::level()) + "\n");
    if (newLevel != oldLevel)
        AnalyticsWrapper::SendQualityTuner({{"nbFramesTotalInWindow", total},
                                            {"avgFPS", avgFps},
                                            {"nbFramesUnderLowerFPS", slow},
                                            {"ratioFramesUnderLowerFPS", slowRatio},
                                            {"thsholdRatioFramesUnderLowerFPS", c.maxFrameRatioUnderLowerThreshold},
                                            {"nbFramesOverUpperFPS", fast},
                                            {"ratioFramesOverUpperFPS", fastRatio},
                                            {"thsholdRatioFramesOverUpperFPS", c.maxFrameRatioOverUpperThreshold},
                                            {"currentQualityLevel", newLevel},
                                            {"qualityLevelChange", newLevel - oldLevel}});
    m_nbFramesUnderLowerFps = 0;
    m_nbFramesOverUpperFps = 0;
    m_nbFramesTotalInWindow = 0;
    m_costs.clear();
    m_nextCheckCountDown = WindowSeconds();
}

}  // namespace game
