/*
 * Keeps one looping music track playing to suit the game phase and the level's environment, and
 * lowers it briefly when SoundManager raises a sound event. Awake creates the source and
 * subscribes; Duck only sets a deadline, and Update turns that into a gradual change of volume.
 */
#include "game/core/music_player.h"

#include <algorithm>

#include "engine/scene.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/services/sound_manager.h"

namespace game {

void MusicPlayer::Awake() {
    SingletonMB::Awake();
    m_source = gameObject()->AddComponent<engine::AudioSource>();
    m_source->playOnAwake = false;
    m_source->loop = true;
    SoundManager::onEventSound.AddListener(this, [this] { Duck(); });
}

std::string MusicPlayer::BedFor(GamePhase phase, const std::string& environmentTemplate) {
    const bool run = phase == GamePhase::GAME || phase == GamePhase::SUCCESS || phase == GamePhase::FAILURE;
    // Outside a run, or with no level spawned, the menu track plays.
    if (!run || environmentTemplate.empty()) return "music_menu";
    if (environmentTemplate == "ParkEnvironment") return "music_park";
    if (environmentTemplate == "CanyonEnvironment") return "music_canyon";
    return "music_city";
}

// Repeated sounds push the deadline back; they do not lower the music further.
void MusicPlayer::Duck() { m_duckUntil = engine::Time::unscaledTime() + kDuckHold; }

void MusicPlayer::Update() {
    SoundManager* sound = SoundManager::Instance();
    if (!m_source) return;
    if (!sound || sound->SoundOff()) {
        if (!m_playing.empty()) m_source->Stop();
        // Forgetting the track makes the comparison below start it again once sound is back on.
        m_playing.clear();
        return;
    }
    const FSMManager* fsm = FSMManager::Instance();
    const GameManager* gm = GameManager::Instance();
    const LevelDefiner* level = gm ? gm->spawnedLevel.Get() : nullptr;
    const std::string bed = BedFor(fsm ? fsm->currentPhase : GamePhase::MAIN_MENU, level ? level->environmentTemplate : "");
    if (bed != m_playing) {
        m_playing = bed;
        m_source->clip = engine::AudioClips::Register(bed, kLoopLength);
        m_source->loop = true;
        m_source->Play();
    }
    const float now = engine::Time::unscaledTime();
    const float target = now < m_duckUntil ? kDuckedShare : 1.f;
    const float dt = engine::Time::unscaledDeltaTime();
    // The clamps stop each step at the target, so a long frame cannot overshoot.
    m_duck = target < m_duck ? std::max(target, m_duck - kDuckDown * dt) : std::min(target, m_duck + kDuckUp * dt);
    m_source->volume = m_volume * m_duck;
}

}  // namespace game
