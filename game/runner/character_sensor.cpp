#include "game/runner/character_sensor.h"

#include <algorithm>
#include <string>

#include "engine/tween.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/level_end/end_platform.h"
#include "game/runner/character.h"
#include "game/runner/death_skull.h"
#include "game/runner/runner_settings.h"
#include "game/runner/station_ports.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/track/obstacle_portal.h"
#include "game/track/obstacle_row.h"
#include "game/track/pickups.h"

namespace game {

namespace {

void Sound(const engine::AudioClipPtr& clip, float volume) {
    if (!clip) return;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySoundOneShot(clip, false, volume, 1.f);
}

template <class T>
T* InParents(engine::Collider* other) {
    return other ? other->GetComponentInParent<T>() : nullptr;
}

std::vector<Character*> EveryRunner() {
    std::vector<Character*> out;
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c) out.push_back(c);
    return out;
}

bool EndPlatformStairs(const GameManager& gm) {
    return gm.spawnedLevel && gm.spawnedLevel->endPlatform1 && gm.spawnedLevel->endPlatform1->activeSelf();
}

}  // namespace

LaneLimits NarrowForLaneBarrier(LaneLimits current, float r, float b, float w) {
    if (r >= b) current.min = b >= 0 ? b + w * 2.5f : b + w * 1.5f;
    else current.max = b < 0 ? b - w * 2.5f : b - w * 1.5f;
    return current;
}

float CharacterSensor::MultiplierBase() {
    GameManager* gm = GameManager::Instance();
    if (const RunnerUpgradesPort* upgrades = FindPort<RunnerUpgradesPort>(); upgrades && gm)
        return upgrades->MultiplierBase(gm->Upgrades_MultiplierLevel);
    return RunnerSettings::Get().multiplierBase;
}

void CharacterSensor::Start() {
    if (!characterScript) characterScript = GetComponentInParent<Character>();
}

bool CharacterSensor::Ready() {
    if (!characterScript) characterScript = GetComponentInParent<Character>();
    return characterScript && characterScript->startedRunning;
}

Character* CharacterSensor::Front() const {
    GameManager* gm = GameManager::Instance();
    if (gm && !gm->runnerStack.empty() && gm->runnerStack.front()) return gm->runnerStack.front();
    return characterScript;
}

// ---- first touch ----

void CharacterSensor::OnTriggerEnter(engine::Collider* other) {
    if (!other || !Ready()) return;
    GameManager* gm = GameManager::Instance();
    Character* front = Front();
    const std::string& tag = other->tag();
    if (tag == "Obstacle") return GateContact(other);
    if (tag == "ObstaclePortal") {
        if (auto* portal = InParents<ObstaclePortal>(other)) front->EnterPortal(portal);
        return;
    }
    if (tag == "ObstacleTransparent") {
        if (auto* row = InParents<ObstacleRow>(other)) row->DeactivateBarriers();
        return;
    }
    if (tag == "LaneBarrier") return LaneBarrier(other, false);
    if (tag == "InstantDeath") {
        if (auto* skull = InParents<DeathSkull>(other)) skull->Pickup();
        VibrationManager::Vibrate(HapticTypes::Failure);
        if (gm) Sound(gm->sound_deathskull, 0.5f);
        front->Die(false);
        return;
    }
    if (tag == "Car") {
        if (auto* car = FindInParents<CarObstaclePort>(other->gameObject())) car->StopCar(other->gameObject());
        VibrationManager::Vibrate(HapticTypes::HeavyImpact);
        front->Die(true);
        return;
    }
    if (tag == "RoadEnd") {
        if (auto* car = FindOn<CarObstaclePort>(other->gameObject())) car->StopAll();
        return;
    }
    if (tag == "Pill") return Pill(other);
    if (tag == "Cash") {
        if (auto* cash = InParents<Cash>(other)) cash->Pickup();
        if (gm) Sound(gm->sound_cashpickup, 0.25f);
        VibrationManager::Vibrate(HapticTypes::LightImpact);
        if (gm) {
            gm->AddScore(10);
            gm->AddFever(4);
        }
        return;
    }
    if (tag == "HealPool" || tag == "DeathPool" || tag == "HealPoolRun" || tag == "DeathPoolRun") return Pool(tag);
    if (tag == "Checkpoint") return Checkpoint(other);
    if (tag == "x1") return FirstEndStep();
    if (tag.size() == 2 && tag[0] == 'x' && tag[1] >= '2' && tag[1] <= '6') return EndStep(tag[1] - '0');
    if (tag == "CashGrab") return CashGrab();
    if (tag == "Finish") {
        for (Character* c : EveryRunner()) c->StopRunning(true);
        if (gm) {
            gm->SwitchToSitCam();
            gm->OnLevelComplete(3.5f);
        }
        return;
    }
    if (tag == "FinishLine") {
        if (gm)
            if (UiManagerPort* ui = gm->uiManager.Get()) ui->SetFeverBarVisibility(false);
        return;
    }
    if (tag == "Wheel") return Wheel(other);
    if (tag == "LoveOfLife") return Partner(other);
    if (tag == "Player") return Join(other);
    if (tag == "ATM") {
        if (auto* atm = FindInParents<AtmPort>(other->gameObject())) atm->StartATM();
        front->EnterATM();
        return;
    }
    if (tag == "ItemDispenser") {
        if (auto* d = FindInParents<ItemDispenserPort>(other->gameObject())) d->StartItemDispenser();
        front->EnterItemDispenser();
        return;
    }
    if (tag == "ATMDestroy") {
        if (auto* atm = FindInParents<AtmPort>(other->gameObject())) atm->DestroyATM();
        return;
    }
    if (tag == "ItemDispenserDestroy") {
        if (auto* d = FindInParents<ItemDispenserPort>(other->gameObject())) d->DestroyItemDispenser();
        return;
    }
    if (tag == "EndSection") return EndSection(other);
    if (tag == "BridgeButton") {
        if (auto* bridge = FindInParents<BridgePort>(other->gameObject())) bridge->ActivateBridge();
        return;
    }
    if (tag == "BridgeEnter" || tag == "BridgeExit") {
        for (Character* c : EveryRunner()) c->isOnBridge = tag == "BridgeEnter";
        return;
    }
    if (tag == "Pothole") {
        VibrationManager::Vibrate(HapticTypes::Failure);
        front->DieFall(false);
        return;
    }
    if (tag == "JumpEnter") {
        for (Character* c : EveryRunner()) {
            c->jumpingMode = true;
            c->jumpingModeCheckGround = true;
        }
        return;
    }
    if (tag == "JumpExit") {
        for (Character* c : EveryRunner()) {
            c->jumpingMode = false;
            c->SetAnimStateRun();
        }
    }
}

void CharacterSensor::GateContact(engine::Collider* other) {
    auto* gate = InParents<game::Obstacle>(other);
    auto* row = InParents<ObstacleRow>(other);
    if (!gate) return;
    const auto& cfg = ABTestingManager::CurrentConfig.ObstaclesConfig;
    if (cfg.UseVertical) {
        if (!(gate->barrier && gate->barrier->activeSelf()) && row) row->DeactivateBarriers();
    } else if (cfg.UseFixedStairs) {
        if (!(gate->stairs && gate->stairs->activeSelf()) && row) row->DeactivateBarriers();
    } else {
        Character* front = Front();
        if (gate->barrier && gate->barrier->activeSelf()) {
            front->EnterObstacle(gate);
        } else {
            front->ExitObstacle(gate);
            if (!front->feverOn && row) row->DeactivateBarriers();
        }
    }
}

void CharacterSensor::LaneBarrier(engine::Collider* other, bool restoreOther) {
    Character* front = Front();
    if (front->locked || !front->rotateY) return;
    const engine::Transform* barrier = other->transform();
    const float r = front->rotateY->localPosition().x, b = barrier->localPosition().x, w = barrier->localScale().x;
    LaneLimits limits = NarrowForLaneBarrier({front->edgeValueMin, front->edgeValueMax}, r, b, w);
    if (restoreOther) {
        if (r >= b) limits.max = front->edgeValueMaxOG;
        else limits.min = front->edgeValueMinOG;
    }
    front->edgeValueMin = limits.min;
    front->edgeValueMax = limits.max;
}

void CharacterSensor::Pill(engine::Collider* other) {
    GameManager* gm = GameManager::Instance();
    auto* pill = InParents<HealthPickup>(other);
    if (pill) pill->Pickup();
    if (gm) Sound(ABTestingManager::CurrentConfig.PillsConfig.m_UseAura ? gm->sound_healthpickupglass : gm->sound_healthpickup, 1.f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    if (pill)
        for (Character* c : EveryRunner()) {
            if (pill->fullHealth) c->WOFTweenAge(0, 1.25f);
            else c->ageMonths = std::max(0, c->ageMonths - pill->amount);
        }
    if (gm) gm->AddFever(5);
}

void CharacterSensor::Checkpoint(engine::Collider* other) {
    GameManager* gm = GameManager::Instance();
    auto* flag = InParents<FlagCheckpoint>(other);
    if (!flag || flag->activated || !gm) return;
    gm->NotifyCheckpoint(characterScript->distanceTravelled, characterScript->ageMonths, gm->currentCoins);
    flag->ActivateCheckpoint();
    Sound(gm->sound_confettiflag, 0.25f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
}

void CharacterSensor::FirstEndStep() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Character* first = Front();
    const bool stairs = EndPlatformStairs(*gm);
    for (Character* c : EveryRunner()) {
        c->inEnd = true;
        c->StartInEndTick();
        c->SetAnimState(stairs ? AnimState::Stairs : AnimState::Walk);
        c->speedForward = stairs ? 1.55f : first->speedEnd;
    }
    if (stairs) first->endStairs = true;
    gm->currentMultiplier = MultiplierBase() + 0.f;
    gm->SetEndStepIndex(0);
    gm->SetProgressBarVisibilty(false);
}

void CharacterSensor::EndStep(int step) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    static constexpr float kAdd[] = {0.f, 0.f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    gm->currentMultiplier = MultiplierBase() + kAdd[step];
    gm->SetEndStepIndex(step - 1);
}

void CharacterSensor::CashGrab() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->currentMultiplier = MultiplierBase() + 0.5f + 0.5f;
    if (EndPlatformStairs(*gm)) gm->OpenHeavenGates();
    else gm->SetEndStepIndex(6);
    const float speed = Front()->speedOG;
    for (Character* c : EveryRunner()) {
        c->StopInEndTick();
        c->SetAnimState(AnimState::Run);
        c->locked = false;
        c->speedForward = speed;
    }
}

void CharacterSensor::Wheel(engine::Collider* other) {
    other->SetEnabled(false);
    for (Character* c : EveryRunner()) c->SetAnimState(AnimState::Idle);
    engine::TweenManager::Get().KillById(Character::kSpeedTweenId);
    engine::TweenManager::Get().KillById(Character::kOutsideSpeedTweenId);
    Character* front = Front();
    front->speedForward = 0;
    front->locked = true;
    front->inEnd = true;
    if (GameManager* gm = GameManager::Instance()) gm->MoveToWheelCam();
}

void CharacterSensor::Partner(engine::Collider* other) {
    auto* partner = FindOn<PartnerPickupPort>(other->gameObject());
    GameManager* gm = GameManager::Instance();
    if (!partner || partner->PickedUp() || !gm) return;
    partner->MarkPickedUp();
    partner->ShowEffects();
    Sound(gm->sound_babypickup, 0.5f);
    gm->AddBaby(gm->character && gm->character->ageMonths > 125 ? 125 : 0);
}

void CharacterSensor::Join(engine::Collider* other) {
    Character* joining = InParents<Character>(other);
    GameManager* gm = GameManager::Instance();
    if (!joining || joining->isDead || joining->startedRunning || !gm || gm->runnerStack.empty()) return;
    if (std::find(gm->runnerStack.begin(), gm->runnerStack.end(), joining) != gm->runnerStack.end()) return;
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    Sound(gm->sound_babypickup, 0.5f);
    joining->runnerStackIndex = int(gm->runnerStack.size());
    gm->runnerStack.push_back(joining);
    const Character* first = gm->runnerStack.front();
    joining->speedOG = first->speedOG;
    joining->speedEnd = first->speedEnd;
    joining->myPath = first->myPath;
    joining->m_MaxAge = first->m_MaxAge;
    joining->constantAgeing = first->constantAgeing;
    joining->StartRunning();
}

void CharacterSensor::EndSection(engine::Collider* other) {
    auto* section = InParents<game::EndSection>(other);
    GameManager* gm = GameManager::Instance();
    if (!section || !gm) return;
    if (section->isFirst)
        for (Character* c : EveryRunner()) {
            c->inEnd = true;
            c->StartInEndTick();
        }
    gm->currentMultiplier = section->m_MultiplierValue;
    section->ActivateConfetti();
}

void CharacterSensor::Pool(std::string_view tag) {
    const bool death = tag.starts_with("Death");
    const bool running = tag.ends_with("Run");
    Front()->EnterPool(death, running);
}

// ---- continued touch ----

void CharacterSensor::OnTriggerStay(engine::Collider* other) {
    if (!other || !Ready()) return;
    const std::string& tag = other->tag();
    if (tag == "Obstacle") return GateContact(other);
    if (tag == "LaneBarrier") return LaneBarrier(other, true);
    if (tag == "HealPool" || tag == "DeathPool" || tag == "HealPoolRun" || tag == "DeathPoolRun") return Pool(tag);
    if (tag == "ATM") {
        if (auto* atm = FindInParents<AtmPort>(other->gameObject())) atm->StartATM();
        Front()->EnterATM();
        return;
    }
    if (tag == "ItemDispenser") {
        if (auto* d = FindInParents<ItemDispenserPort>(other->gameObject())) d->StartItemDispenser();
        Front()->EnterItemDispenser();
        return;
    }
    if (tag == "Checkpoint") Checkpoint(other);
}

// ---- separation ----

void CharacterSensor::OnTriggerExit(engine::Collider* other) {
    if (!other || !Ready()) return;
    const std::string& tag = other->tag();
    Character* front = Front();
    if (tag == "Obstacle") {
        const auto& cfg = ABTestingManager::CurrentConfig.ObstaclesConfig;
        if (!cfg.UseVertical && !cfg.UseFixedStairs) front->ExitObstacle(InParents<game::Obstacle>(other));
        return;
    }
    if (tag == "LaneBarrier") {
        for (Character* c : EveryRunner()) {
            c->edgeValueMin = c->edgeValueMinOG;
            c->edgeValueMax = c->edgeValueMaxOG;
        }
        return;
    }
    if (tag == "HealPool" || tag == "DeathPool" || tag == "HealPoolRun" || tag == "DeathPoolRun") return front->ExitPool();
    if (tag == "ATM") {
        if (auto* atm = FindInParents<AtmPort>(other->gameObject())) atm->StopATM();
        front->ExitATM();
        return;
    }
    if (tag == "ItemDispenser") {
        if (auto* d = FindInParents<ItemDispenserPort>(other->gameObject())) d->StopItemDispenser();
        front->ExitItemDispenser();
    }
}

}  // namespace game
