/*
 * Moves the engine's quality level up or down one step at a time by measuring frame times. Awake
 * restores the saved level and limits it to the configured range; Update then sorts frames into
 * fast, slow and neither over a window, and the end of the window compares their shares with the
 * limits, switches, saves and reports. The configuration is read in Awake and again when
 * initialisation finishes, which is also when a disabled tuner destroys its object.
 */
#include "game/services/quality_tuner.h"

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
    // The saved level is applied before the configuration is read, because _UpdateRemoteConfig
    // limits whatever level is then in force. With nothing saved, the engine's present level is
    // set again.
    engine::QualitySettings::SetLevel(engine::Prefs::GetInt(QUALITY_LEVEL_KEY, engine::QualitySettings::level()));
    _UpdateRemoteConfig();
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
    _UpdateRemoteConfig();
    // Update does not look at enabled, so until this point the tuner measures with what Awake
    // read.
    if (!_remoteConfig.enabled) engine::Destroy(gameObject());
}

void QualityTuner::_UpdateRemoteConfig() {
    _remoteConfig = Brinekit::GetItemOrDefault<QualityTunerConfig>();
    // A high frame rate means a short frame, so the upper FPS limit gives the lower time limit: 60
    // FPS becomes about 0.0167 s and 30 FPS about 0.0333 s.
    _minFrameTimeThreshold = 1.f / _remoteConfig.upperFPSThreshold;
    _maxFrameTimeThreshold = 1.f / _remoteConfig.lowerFPSThreshold;
    const int level = engine::QualitySettings::level();
    if (level > _remoteConfig.maxQualityLevel) engine::QualitySettings::SetLevel(_remoteConfig.maxQualityLevel);
    else if (level < _remoteConfig.minQualityLevel) engine::QualitySettings::SetLevel(_remoteConfig.minQualityLevel);
    _startTime = engine::Time::realtimeSinceStartup() + _remoteConfig.delayAfterInit;
    _nextCheckCountDown = _remoteConfig.framerateCheckWindowSeconds;
}

void QualityTuner::Update() {
    // Nothing is counted during the start delay, during the wait after a switch, or while the game
    // stands still at time scale 0. A configured window of zero or less also turns measuring off.
    if (engine::Time::realtimeSinceStartup() <= _startTime || _nextCheckCountDown <= 0 || engine::Time::timeScale() == 0)
        return;
    const float dt = engine::Time::unscaledDeltaTime();
    ++_nbFramesTotalInWindow;
    // With limits of 60 and 30 FPS, a 10 ms frame is fast, a 40 ms frame is slow, and a 20 ms
    // frame counts in the total alone.
    if (dt < _minFrameTimeThreshold) ++_nbFramesOverUpperFPS;
    else if (dt > _maxFrameTimeThreshold) ++_nbFramesUnderLowerFPS;
    _nextCheckCountDown -= dt;
    if (_nextCheckCountDown < 0) _EndFrameRateCheckWindow();
}

void QualityTuner::_EndFrameRateCheckWindow() {
    const QualityTunerConfig& c = _remoteConfig;
    const int total = _nbFramesTotalInWindow, fast = _nbFramesOverUpperFPS, slow = _nbFramesUnderLowerFPS;
    // Update counts the current frame before it calls this, so total is at least 1 and the
    // division is defined.
    const float fastRatio = float(fast) / float(total), slowRatio = float(slow) / float(total);
    const int oldLevel = engine::QualitySettings::level();
    int newLevel = oldLevel;
    if (fastRatio > c.maxFrameRatioOverUpperThreshold) {
        // A fast window at the top level changes nothing, and then the slow test is not made.
        if (oldLevel < c.maxQualityLevel) {
            newLevel = oldLevel + 1;
            engine::Log::Info("QualityTuner: " + std::to_string(fast) + "frames/" + std::to_string(total) + " over " +
                              General(c.upperFPSThreshold) + "FPS (more than " +
                              engine::FormatF1(c.maxFrameRatioOverUpperThreshold * 100.f) +
                              "%) -> Increasing quality level to " + std::to_string(newLevel));
        }
    } else if (slowRatio > c.maxFrameRatioUnderLowerThreshold && oldLevel > c.minQualityLevel) {
        // For example, 40 slow frames of 100 against a limit of 0.3 take level 2 to 1, provided
        // the minimum is below 2.
        newLevel = oldLevel - 1;
        engine::Log::Info("QualityTuner: " + std::to_string(slow) + "frames/" + std::to_string(total) + " below " +
                          General(c.lowerFPSThreshold) + "FPS (more than " +
                          engine::FormatF1(c.maxFrameRatioUnderLowerThreshold * 100.f) +
                          "%) -> Decreasing quality level to " + std::to_string(newLevel));
    }
    if (newLevel != oldLevel) {
        engine::QualitySettings::SetLevel(newLevel);
        engine::Prefs::SetInt(QUALITY_LEVEL_KEY, newLevel);
        // Update waits this out, so the next window leaves out the frames right after the switch.
        _startTime = engine::Time::realtimeSinceStartup() + c.minDelayBetweenSwitches;
    }
    // The divisor is the configured length, not the time actually measured: 300 frames in a 5 s
    // window read as 60.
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
    _nbFramesUnderLowerFPS = 0;
    _nbFramesOverUpperFPS = 0;
    _nbFramesTotalInWindow = 0;
    // Without a fresh countdown, Update would return early on every later frame.
    _nextCheckCountDown = c.framerateCheckWindowSeconds;
}

}  // namespace game
