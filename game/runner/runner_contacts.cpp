// The runner's own contact rows: a waiting runner joining the stack, lane barriers and potholes.
#include <algorithm>

#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/runner/character_sensor.h"
#include "game/runner/death_skull.h"
#include "game/runner/followers.h"
#include "game/runner/runner_templates.h"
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
        if (r >= b) limits.max = front->edgeValueMaxOg;
        else limits.min = front->edgeValueMinOg;
    }
    front->edgeValueMin = limits.min;
    front->edgeValueMax = limits.max;
}

void Join(const Contact& c) {
    Character* joining = c.InParents<Character>();
    GameManager* gm = c.gm;
    if (!joining || joining->isDead || joining->startedRunning || !gm || gm->runnerStack.empty() || !gm->runnerStack.front()) return;
    if (std::find(gm->runnerStack.begin(), gm->runnerStack.end(), joining) != gm->runnerStack.end()) return;
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    Contact::Sound(gm->soundBabyPickup, 0.5f);
    joining->runnerStackIndex = int(gm->runnerStack.size());
    gm->runnerStack.push_back(joining);
    const Character* first = gm->runnerStack.front();
    joining->speedOg = first->speedOg;
    joining->speedEnd = first->speedEnd;
    joining->myPath = first->myPath;
    joining->m_maxAge = first->m_maxAge;
    joining->constantAgeing = first->constantAgeing;
    joining->StartRunning();
}

}  // namespace

void RegisterRunnerContacts(ContactTable& table) {
    table.Register("Player", {.enter = Join});
    table.Register("LaneBarrier", {.enter = [](const Contact& c) { LaneBarrier(c, false); },
                                   .stay = [](const Contact& c) { LaneBarrier(c, true); },
                                   .exit = [](const Contact& c) {
                                       for (Character* r : c.EveryRunner()) {
                                           r->edgeValueMin = r->edgeValueMinOg;
                                           r->edgeValueMax = r->edgeValueMaxOg;
                                       }
                                   }});
    table.Register("Pothole", {.enter = [](const Contact& c) {
        VibrationManager::Vibrate(HapticTypes::Failure);
        c.front->DieFall(false);
    }});
    RegisterSkullContacts(table);
    RegisterPoolContacts(table);
    RegisterFollowerContacts(table);
}

}  // namespace game
