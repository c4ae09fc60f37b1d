#pragma once
// All haptic feedback goes through here, behind the one saved on/off switch of the settings panel.
// Whatever kind a caller asks for, the device plays one light impact (no plain-vibration
// fallback). On desktop a pulse is a log line plus whatever the sink shows (the window nudges).
#include <functional>

namespace game {

// Haptic kinds of the haptics library, as callers name them.
enum class HapticTypes { Selection = 0, Success = 1, Warning = 2, Failure = 3, LightImpact = 4, MediumImpact = 5, HeavyImpact = 6, None = 7 };

class VibrationManager {
public:
    static constexpr const char* kSaveKey = "VibrateOff";

    // Loads the switch; the game manager calls it when it is created.
    static void Initialize();
    static void Vibrate(HapticTypes vibrationType);
    // `selected` is true when the switch shows haptics on.
    static void OnVibrationChange(bool selected);
    static bool VibrateOff() { return m_vibrateOff; }

    // Receives every pulse played (always the light impact); the window uses it for a nudge.
    static void SetHapticSink(std::function<void(HapticTypes)> sink);
    static int pulseCount() { return s_pulses; }
    static void ResetForTests();

private:
    static inline bool m_vibrateOff = false;
    static inline int s_pulses = 0;
};

}  // namespace game
