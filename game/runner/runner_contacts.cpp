// The runner's own contact row: a waiting runner joining the stack when the front runner touches it.
#include <algorithm>

#include "game/core/game_manager.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/services/vibration_manager.h"

namespace game {

namespace {

void Join(const Contact& c) {
    Character* joining = c.InParents<Character>();
    GameManager* gm = c.gm;
    // A dead runner, one that already runs, or a stack without a front runner to copy from makes
    // the touch do nothing.
    if (!joining || joining->isDead || joining->startedRunning || !gm || gm->runnerStack.empty() || !gm->runnerStack.front()) return;
    // A second entry for the same runner would make loops over the stack handle it twice.
    if (std::find(gm->runnerStack.begin(), gm->runnerStack.end(), joining) != gm->runnerStack.end()) return;
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    Contact::Sound(gm->soundBabyPickup, 0.5f);
    // Taken before the push, so it matches the new position: with two runners stacked, the joiner
    // gets index 2.
    joining->runnerStackIndex = int(gm->runnerStack.size());
    gm->runnerStack.push_back(joining);
    const Character* first = gm->runnerStack.front();
    // Speeds, path and ageing are copied before StartRunning, so the joiner already has the front
    // runner's values when it sets off.
    joining->speedOg = first->speedOg;
    joining->speedEnd = first->speedEnd;
    joining->myPath = first->myPath;
    joining->m_maxAge = first->m_maxAge;
    joining->constantAgeing = first->constantAgeing;
    joining->StartRunning();
}

}  // namespace

void RegisterRunnerBehaviours(Behaviours& b) { b.contacts.Register("Player", {.enter = Join}); }

}  // namespace game
