#pragma once
// Follows the device's real frame rate with the rendering quality level: frames are counted in
// fixed windows of real time, and a window where most frames were fast raises the level one step,
// one with too many slow frames lowers it one step, then the tuner pauses before judging again.
// The level is kept in the preferences store and put in force when the tuner is created, before
// the first frame is drawn. Unless the remote record switches it on, the tuner removes itself once
// the services layer is ready. Survives scene loads.
#include <optional>

#include "engine/singleton.h"
#include "game/core/saved_state.h"
#include "game/config/remote_records.h"
#include "game/services/brinekit.h"

namespace game {

class QualityTuner : public engine::SingletonMB<QualityTuner> {
public:
    static constexpr const char* kQualityLevelKey = pref_keys::kQualityLevel;

    QualityTuner() { persistent = true; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The services layer is ready: take the record again and leave unless it keeps the tuner on.
    void OnInitFinished(const InitResult& result);

    const QualityTunerConfig& config() const { return m_remoteConfig; }
    float nextCheckCountDown() const { return m_nextCheckCountDown; }

private:
    void UpdateRemoteConfig();
    void EndFrameRateCheckWindow();

    QualityTunerConfig m_remoteConfig;
    float m_minFrameTimeThreshold = 0;
    float m_maxFrameTimeThreshold = 0;
    float m_nextCheckCountDown = -1;  // nothing is measured before the first configuration
    float m_startTime = 0;            // real time before which nothing is measured
    int m_nbFramesUnderLowerFps = 0;
    int m_nbFramesOverUpperFps = 0;
    int m_nbFramesTotalInWindow = 0;
    std::optional<SubscriptionId> m_subscription;
};

}  // namespace game
