// The runner's own contact rows (a waiting runner joining the stack, lane barriers), and the rows
// of elements that live in other folders and are reached through the station ports: cars,
// roadside machines, bridges, jump sections, potholes and the wheel of fortune.
#include <algorithm>

#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/runner/character_sensor.h"
#include "game/runner/death_skull.h"
#include "game/runner/followers.h"
#include "game/runner/runner_templates.h"
#include "game/runner/station_ports.h"
#include "game/services/vibration_manager.h"

namespace game {

LaneLimits NarrowForLaneBarrier(LaneLimits current, float r, float b, float w) {
    if (r >= b) current.min = b >= 0 ? b + w * 2.5f : b + w * 1.5f;
    else current.max = b < 0 ? b - w * 2.5f : b - w * 1.5f;
    return current;
}

namespace {

void LaneBarrier(const Contact& c, bool restoreOther) {
    Character* front = c.front;
    if (front->locked || !front->rotateY) return;
    const engine::Transform* barrier = c.other->transform();
    const float r = front->rotateY->localPosition().x, b = barrier->localPosition().x, w = barrier->localScale().x;
    LaneLimits limits = NarrowForLaneBarrier({front->edgeValueMin, front->edgeValueMax}, r, b, w);
    if (restoreOther) {
        if (r >= b) limits.max = front->edgeValueMaxOG;
        else limits.min = front->edgeValueMinOG;
    }
    front->edgeValueMin = limits.min;
    front->edgeValueMax = limits.max;
}

void Join(const Contact& c) {
    Character* joining = c.InParents<Character>();
    GameManager* gm = c.gm;
    if (!joining || joining->isDead || joining->startedRunning || !gm || gm->runnerStack.empty()) return;
    if (std::find(gm->runnerStack.begin(), gm->runnerStack.end(), joining) != gm->runnerStack.end()) return;
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    Contact::Sound(gm->sound_babypickup, 0.5f);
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

void Wheel(const Contact& c) {
    c.other->SetEnabled(false);
    for (Character* r : c.EveryRunner()) r->SetAnimState(AnimState::Idle);
    engine::TweenManager::Get().KillById(Character::kSpeedTweenId);
    engine::TweenManager::Get().KillById(Character::kOutsideSpeedTweenId);
    c.front->speedForward = 0;
    c.front->locked = true;
    c.front->inEnd = true;
    if (c.gm) c.gm->MoveToWheelCam();
}

void StartAtm(const Contact& c) {
    if (auto* atm = FindInParents<AtmPort>(c.other->gameObject())) atm->StartATM();
    c.front->EnterATM();
}

void StartItemDispenser(const Contact& c) {
    if (auto* d = FindInParents<ItemDispenserPort>(c.other->gameObject())) d->StartItemDispenser();
    c.front->EnterItemDispenser();
}

void RegisterStationContacts(ContactTable& table) {
    table.Register("Car", {.enter = [](const Contact& c) {
        if (auto* car = FindInParents<CarObstaclePort>(c.other->gameObject())) car->StopCar(c.other->gameObject());
        VibrationManager::Vibrate(HapticTypes::HeavyImpact);
        c.front->Die(true);
    }});
    table.Register("RoadEnd", {.enter = [](const Contact& c) {
        if (auto* car = FindOn<CarObstaclePort>(c.other->gameObject())) car->StopAll();
    }});
    table.Register("Wheel", {.enter = Wheel});
    table.Register("ATM", {.enter = StartAtm, .stay = StartAtm, .exit = [](const Contact& c) {
        if (auto* atm = FindInParents<AtmPort>(c.other->gameObject())) atm->StopATM();
        c.front->ExitATM();
    }});
    table.Register("ItemDispenser", {.enter = StartItemDispenser, .stay = StartItemDispenser, .exit = [](const Contact& c) {
        if (auto* d = FindInParents<ItemDispenserPort>(c.other->gameObject())) d->StopItemDispenser();
        c.front->ExitItemDispenser();
    }});
    table.Register("ATMDestroy", {.enter = [](const Contact& c) {
        if (auto* atm = FindInParents<AtmPort>(c.other->gameObject())) atm->DestroyATM();
    }});
    table.Register("ItemDispenserDestroy", {.enter = [](const Contact& c) {
        if (auto* d = FindInParents<ItemDispenserPort>(c.other->gameObject())) d->DestroyItemDispenser();
    }});
    table.Register("BridgeButton", {.enter = [](const Contact& c) {
        if (auto* bridge = FindInParents<BridgePort>(c.other->gameObject())) bridge->ActivateBridge();
    }});
    auto bridge = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) r->isOnBridge = c.tag == "BridgeEnter";
    };
    table.Register("BridgeEnter", {.enter = bridge});
    table.Register("BridgeExit", {.enter = bridge});
    table.Register("Pothole", {.enter = [](const Contact& c) {
        VibrationManager::Vibrate(HapticTypes::Failure);
        c.front->DieFall(false);
    }});
    table.Register("JumpEnter", {.enter = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) {
            r->jumpingMode = true;
            r->jumpingModeCheckGround = true;
        }
    }});
    table.Register("JumpExit", {.enter = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) {
            r->jumpingMode = false;
            r->SetAnimStateRun();
        }
    }});
}

}  // namespace

void RegisterRunnerContacts(ContactTable& table) {
    table.Register("Player", {.enter = Join});
    table.Register("LaneBarrier", {.enter = [](const Contact& c) { LaneBarrier(c, false); },
                                   .stay = [](const Contact& c) { LaneBarrier(c, true); },
                                   .exit = [](const Contact& c) {
                                       for (Character* r : c.EveryRunner()) {
                                           r->edgeValueMin = r->edgeValueMinOG;
                                           r->edgeValueMax = r->edgeValueMaxOG;
                                       }
                                   }});
    RegisterSkullContacts(table);
    RegisterPoolContacts(table);
    RegisterFollowerContacts(table);
    RegisterStationContacts(table);
}

}  // namespace game
