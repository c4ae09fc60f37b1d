#include "game/ui/tap_sounds.h"

#include "engine/ui.h"
#include "game/core/game_manager.h"
#include "game/runner/footsteps.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {
const engine::AudioPlay* LastPlay() {
    const auto& plays = engine::Audio::RecentPlays();
    return plays.empty() ? nullptr : &plays.back();
}
}  // namespace

void TapSounds::Awake() {
    m_listener = engine::Selectable::onAnyTap.AddListener(this, [this](engine::Selectable*) {
        if (m_pending) return;
        m_pending = true;
        m_lastPlayAtTap = LastPlay();
    });
}

void TapSounds::OnDestroy() { engine::Selectable::onAnyTap.RemoveListener(m_listener); }

void TapSounds::LateUpdate() {
    if (!m_pending) return;
    m_pending = false;
    // The tap made its own sound when a one-off other than a footstep started since (the music
    // coming back with the sound switch does not count).
    const auto& plays = engine::Audio::RecentPlays();
    for (auto it = plays.rbegin(); it != plays.rend() && &*it != m_lastPlayAtTap; ++it)
        if (!it->loop && it->clip != Footsteps::kClip) return;
    GameManager* gm = GameManager::Instance();
    if (SoundManager* sound = SoundManager::Instance(); sound && gm) sound->PlaySoundOneShot(gm->soundButton, false, m_volume, 1.f);
}

}  // namespace game
