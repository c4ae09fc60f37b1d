/*
 * Gates haptic pulses behind a saved off flag, counts those played and forwards each one to an
 * optional sink.
 */
#include "game/services/vibration_manager.h"

#include "engine/log.h"
#include "engine/store.h"

namespace game {

namespace {
std::function<void(HapticTypes)>& Sink() {
    static std::function<void(HapticTypes)> sink;
    return sink;
}
}  // namespace

void VibrationManager::Initialize() { m_vibrateOff = engine::SaveStore::Load(kSaveKey, false); }

void VibrationManager::Vibrate(HapticTypes) {
    if (m_vibrateOff) return;
    ++s_pulses;
    engine::Log::Debug("Haptic: light impact");
    // Calling an empty std::function throws, so a missing sink is tested for first.
    if (Sink()) Sink()(HapticTypes::LightImpact);
}

void VibrationManager::OnVibrationChange(bool selected) {
    m_vibrateOff = !selected;
    engine::SaveStore::Save(kSaveKey, m_vibrateOff);
}

void VibrationManager::SetHapticSink(std::function<void(HapticTypes)> sink) { Sink() = std::move(sink); }

// Resets the state in memory; the saved switch stays as it was.
void VibrationManager::ResetForTests() {
    m_vibrateOff = false;
    s_pulses = 0;
    Sink() = nullptr;
}

}  // namespace game
