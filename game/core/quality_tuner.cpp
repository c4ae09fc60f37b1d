#include "game/core/quality_tuner.h"

#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/services/analytics_wrapper.h"

namespace game {

namespace {
std::string General(float v) { return engine::FormatGeneral(v); }
}  // namespace

void QualityTuner::Awake() {
    SingletonMB::Awake();  // marks the object to survive scene loads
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
    m_nextCheckCountDown = m_remoteConfig.framerateCheckWindowSeconds;
}

void QualityTuner::Update() {
    if (engine::Time::realtimeSinceStartup() <= m_startTime || m_nextCheckCountDown <= 0 || engine::Time::timeScale() == 0)
        return;
    const float dt = engine::Time::unscaledDeltaTime();
    ++m_nbFramesTotalInWindow;
    if (dt < m_minFrameTimeThreshold) ++m_nbFramesOverUpperFps;
    else if (dt > m_maxFrameTimeThreshold) ++m_nbFramesUnderLowerFps;
    m_nextCheckCountDown -= dt;
    if (m_nextCheckCountDown < 0) EndFrameRateCheckWindow();
}

void QualityTuner::EndFrameRateCheckWindow() {
    const QualityTunerConfig& c = m_remoteConfig;
    const int total = m_nbFramesTotalInWindow, fast = m_nbFramesOverUpperFps, slow = m_nbFramesUnderLowerFps;
    const float fastRatio = float(fast) / float(total), slowRatio = float(slow) / float(total);
    const int oldLevel = engine::QualitySettings::level();
    int newLevel = oldLevel;
    if (fastRatio > c.maxFrameRatioOverUpperThreshold) {
        // A fast window at the top level changes nothing, and then the slow test is not made.
        if (oldLevel < c.maxQualityLevel) {
            newLevel = oldLevel + 1;
            engine::Log::Info("QualityTuner: " + std::to_string(fast) + "frames/" + std::to_string(total) + " over " +
                              General(c.upperFpsThreshold) + "FPS (more than " +
                              engine::FormatF1(c.maxFrameRatioOverUpperThreshold * 100.f) +
                              "%) -> Increasing quality level to " + std::to_string(newLevel));
        }
    } else if (slowRatio > c.maxFrameRatioUnderLowerThreshold && oldLevel > c.minQualityLevel) {
        newLevel = oldLevel - 1;
        engine::Log::Info("QualityTuner: " + std::to_string(slow) + "frames/" + std::to_string(total) + " below " +
                          General(c.lowerFpsThreshold) + "FPS (more than " +
                          engine::FormatF1(c.maxFrameRatioUnderLowerThreshold * 100.f) +
                          "%) -> Decreasing quality level to " + std::to_string(newLevel));
    }
    if (newLevel != oldLevel) {
        engine::QualitySettings::SetLevel(newLevel);
        engine::Prefs::SetInt(kQualityLevelKey, newLevel);
        m_startTime = engine::Time::realtimeSinceStartup() + c.minDelayBetweenSwitches;
    }
    const float avgFps = float(total) / c.framerateCheckWindowSeconds;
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
    m_nextCheckCountDown = c.framerateCheckWindowSeconds;
}

}  // namespace game
