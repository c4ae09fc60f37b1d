#pragma once
// Keeps the rendering quality level where the device shows 60 frames a second. Frames are counted
// only while a level is being played (menus and result screens are light and would read as fast),
// in fixed windows of play: a window with too many frames slower than the display's rate lowers
// the level one step at once; the level goes up only after a long stretch of windows whose frames
// kept the machine well inside the budget, and never back to a level it left this session unless
// the scene has since become light enough for it. A new install (no saved level) starts from a
// short first measurement: one-second windows step the level down until it keeps up. The level
// is kept in the preferences store and put in force when the tuner is created, before the first
// frame is drawn. Unless the remote record switches it on, the tuner removes itself once the
// services layer is ready. Survives scene loads.
//
// The program tells the tuner about its frames (SetFrameSource); a run with no window (headless,
// on the simulated clock) gives it none, and then it measures and changes nothing.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/singleton.h"
#include "game/core/saved_state.h"
#include "game/config/remote_records.h"
#include "game/services/brinekit.h"

namespace game {

class QualityTuner : public engine::SingletonMB<QualityTuner> {
public:
    static constexpr const char* kQualityLevelKey = pref_keys::kQualityLevel;

    // What the window knows of the frames it shows.
    struct FrameSource {
        std::function<bool()> inPlay;         // a level is being played now
        std::function<double()> frameSeconds;  // the last frame, from buffer swap to buffer swap
        // What the last frame kept the machine busy, before it waited to be shown; < 0 where the
        // platform cannot tell (then its frame time stands for it).
        std::function<double()> costSeconds;
    };
    static void SetFrameSource(std::optional<FrameSource> source);

    QualityTuner() { persistent = true; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The services layer is ready: take the record again and leave unless it keeps the tuner on.
    void OnInitFinished(const InitResult& result);

    const QualityTunerConfig& config() const { return m_remoteConfig; }
    float nextCheckCountDown() const { return m_nextCheckCountDown; }
    // Still taking a new install's first measurements.
    bool firstMeasurement() const { return m_firstMeasurement; }

private:
    void UpdateRemoteConfig();
    void EndFrameRateCheckWindow();
    float WindowSeconds() const;
    // The level above `level` was left this session; true once the scene has become light enough
    // that it would now keep up with room to spare.
    bool SceneLighterThanWhenLeft(int level, float cost) const;
    void ChangeLevel(int oldLevel, int newLevel, float cost);

    QualityTunerConfig m_remoteConfig;
    float m_minFrameTimeThreshold = 0;  // a fast frame's cost stays under this
    float m_maxFrameTimeThreshold = 0;  // a slow frame takes longer than this
    float m_nextCheckCountDown = -1;    // nothing is measured before the first configuration
    float m_startTime = 0;              // real time before which nothing is measured
    int m_nbFramesUnderLowerFps = 0;
    int m_nbFramesOverUpperFps = 0;
    int m_nbFramesTotalInWindow = 0;
    std::vector<float> m_costs;         // of the window's frames, for its median
    float m_settle = 0;                 // seconds of play still left out (a level starting, a change)
    float m_fastStretch = 0;            // seconds of fast windows in a row at this level
    bool m_firstMeasurement = false;
    bool m_arrived = false;             // the next window is the first at a level stepped down to
    // Per level: left for the one below this session, the median cost there when it was left, and
    // the median cost at a level in its first window after arriving from above.
    std::array<bool, 3> m_left{};
    std::array<float, 3> m_costWhenLeft{};
    std::array<float, 3> m_costOnArrival{};
    std::optional<SubscriptionId> m_subscription;
};

}  // namespace game
