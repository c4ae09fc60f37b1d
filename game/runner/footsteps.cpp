/*
 * Plays a footstep clip on a countdown that is set from the front runner's forward speed. Awake
 * prepares the clip and its source, and Update reads the runner stack afresh each frame.
 */
#include "game/runner/footsteps.h"

#include <algorithm>

#include "engine/scene.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/services/sound_manager.h"

namespace game {

void Footsteps::Awake() {
    m_clip = engine::AudioClips::Register(kClip, 0.f);
    m_source = gameObject()->AddComponent<engine::AudioSource>();
    m_source->playOnAwake = false;
}

void Footsteps::Update() {
    const GameManager* gm = GameManager::Instance();
    const Character* leader = gm && gm->gameStarted && !gm->runnerStack.empty() ? gm->runnerStack.front() : nullptr;
    const bool moving = leader && leader->speedForward > 0.1f &&
                        (leader->currentAnimation == AnimState::Run || leader->currentAnimation == AnimState::Walk);
    if (!moving) {
        m_untilNext = 0.f;  // the first step lands as the runner sets off
        return;
    }
    m_untilNext -= engine::Time::deltaTime();
    if (m_untilNext > 0.f) return;
    // Speed 8 gives 2.4 / 8 = 0.3 s; speed 20 gives 0.12, raised to 0.22; speed 3 gives 0.8, cut
    // to 0.5. The moving test keeps the divisor above 0.1.
    m_untilNext = std::clamp(kStride / leader->speedForward, kShortest, kLongest);
    const SoundManager* sound = SoundManager::Instance();
    // The countdown has already restarted, so the rhythm carries on while the sound is off.
    if (!sound || sound->SoundOff() || !m_source) return;
    // The two feet differ a little, so the steps do not drone.
    m_leftFoot = !m_leftFoot;
    m_source->pitch = m_leftFoot ? 1.f : 0.93f;
    m_source->PlayOneShot(m_clip, m_volume);
    ++m_steps;
}

}  // namespace game
