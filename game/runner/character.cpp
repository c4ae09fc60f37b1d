#include "game/runner/character.h"

#include <algorithm>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_path.h"
#include "game/services/ads_wrapper.h"

namespace game {

int LifeStageIndex(int ageMonths, int maxAge, bool spermStage) {
    if (spermStage && ageMonths >= 0 && ageMonths <= 75) return 6;
    if (ageMonths <= 150) return 0;
    if (ageMonths <= 300) return 1;
    if (ageMonths <= 450) return 2;
    if (ageMonths <= 600) return 3;
    if (ageMonths <= 750) return 4;
    if (ageMonths <= maxAge) return 5;
    return -1;
}

const char* LifeStageName(int stageIndex) {
    switch (stageIndex) {
        case 0: return "Baby";
        case 1: return "Kid";
        case 2: return "Teen";
        case 3: return "YoungAdult";
        case 4: return "Adult";
        case 5: return "Senior";
        case 6: return "Sperm";
        default: return "Dead";
    }
}

int Character::StageIndex() const {
    return LifeStageIndex(ageMonths, m_MaxAge, ABTestingManager::CurrentConfig.RvsConfig.UseRVIncrementalUpgrades);
}

void Character::Awake() { locked = true; }

void Character::StartRunning() {
    SetAnimState(AnimState::Run);
    locked = false;
    speedForward = speedOG;
    startedRunning = true;
    if (constantAgeing) InvokeRepeating("AgeingTick", 0.02f, 0.02f, [this] { AgeingTick(); });
}

void Character::StopRunning(bool sit) {
    m_StopFollowing = true;
    locked = true;
    speedForward = 0;
    if (!sit) SetAnimState(AnimState::Idle);
}

void Character::SetPathPosition(float distance, LevelPath* path) {
    myPath = path;
    distanceTravelled = distance;
    if (!myPath) return;
    transform()->SetPositionAndRotation(myPath->PointAtDistance(distanceTravelled, end),
                                        myPath->RotationAtDistance(distanceTravelled, end));
}

void Character::SetAnimState(AnimState state) { currentAnimation = state; }

void Character::AgeingTick() {
    GameManager* gm = GameManager::Instance();
    if (ageMonths <= m_MaxAge && gm && gm->gameStarted) ageMonths += 2;
}

void Character::WOFTweenAge(int ageTo, float time) {
    engine::Ref<Character> self(this);
    engine::DOTo([self] { return self ? self->ageMonths : 0; }, [self](int v) { if (self) self->ageMonths = v; }, ageTo, time)
        .SetEase(engine::Ease::Linear)
        .SetLink(AliveFlag());
}

void Character::Die(bool cardeath) {
    if (isDead) return;
    isDead = true;
    CancelInvoke();
    engine::TweenManager::Get().KillById(1000);
    engine::TweenManager::Get().KillById(2013);
    GameManager* gm = GameManager::Instance();
    int ageAtDeath = gm && !gm->runnerStack.empty() && gm->runnerStack.front() ? gm->runnerStack.front()->ageMonths : ageMonths;
    speedForward = 0;
    locked = true;
    if (!gm) return;
    // Followers take over in the runner's own work; here the last runner ends the run.
    std::string cause = cardeath ? "car" : "killed_by_obstacle";
    engine::Ref<GameManager> manager(gm);
    auto fail = [manager, ageAtDeath, cause] {
        if (GameManager* m = manager.Get()) m->LevelFail(2.f, ageAtDeath, cause);
    };
    if (AdsWrapper* ads = AdsWrapper::Instance()) ads->OnLevelFailed(fail);
    else fail();
}

void Character::Update() {
    if (isDead || !startedRunning) return;
    GameManager* gm = GameManager::Instance();
    if (ageMonths > m_MaxAge && frontRunner) {
        if (!inEnd) Die(false);
        else if (gm && gm->gameStarted) {
            gm->OnLevelComplete(0.5f);
            StopRunning(false);
        }
    }
}

void Character::FixedUpdate() {
    if (!frontRunner || !startedRunning || isDead || !myPath) return;
    distanceTravelled += speedForward * engine::Time::fixedDeltaTime();
    PlaceOnPath();
}

void Character::PlaceOnPath() {
    transform()->SetPosition(myPath->PointAtDistance(distanceTravelled, end));
    glm::quat target = myPath->RotationAtDistance(distanceTravelled, end);
    float t = std::clamp(5.f * engine::Time::fixedDeltaTime(), 0.f, 1.f);
    transform()->SetRotation(glm::slerp(transform()->rotation(), target, t));
}

void Character::OnTriggerEnter(engine::Collider* other) {
    if (!frontRunner || isDead || !other) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (other->CompareTag("Finish")) {
        for (Character* c : gm->runnerStack)
            if (c) c->StopRunning(true);
        gm->SwitchToSitCam();
        gm->OnLevelComplete(3.5f);
    }
}

}  // namespace game
