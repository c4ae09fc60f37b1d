/*
 * Turns trigger callbacks into calls on the contact table: each callback passes its own phase to
 * Dispatch, which finds the row for the other volume's tag and calls that phase's handler, if
 * there is one. Contacts made before the owner has started running are dropped.
 */
#include "game/runner/character_sensor.h"

#include "game/core/game_manager.h"
#include "game/core/character.h"

namespace game {

void CharacterSensor::Start() {
    if (!characterScript) characterScript = GetComponentInParent<Character>();
}

bool CharacterSensor::Ready() {
    // Repeats the lookup from Start, so a contact still works if the owner was not found then.
    if (!characterScript) characterScript = GetComponentInParent<Character>();
    return characterScript && characterScript->startedRunning;
}

Character* CharacterSensor::Front() const {
    GameManager* gm = GameManager::Instance();
    if (gm && !gm->runnerStack.empty() && gm->runnerStack.front()) return gm->runnerStack.front();
    // With no manager or no living front entry, the sensor's own runner stands in.
    return characterScript;
}

void CharacterSensor::Dispatch(engine::Collider* other, ContactHandler ContactHandlers::*phase) {
    if (!other || !Ready()) return;
    const ContactHandlers* row = ContactTable::Get().Find(other->tag());
    if (!row || !(row->*phase)) return;
    (row->*phase)(Contact{other, characterScript, Front(), GameManager::Instance(), other->tag(), GetComponent<engine::Collider>()});
}

void CharacterSensor::OnTriggerEnter(engine::Collider* other) { Dispatch(other, &ContactHandlers::enter); }
void CharacterSensor::OnTriggerStay(engine::Collider* other) { Dispatch(other, &ContactHandlers::stay); }
void CharacterSensor::OnTriggerExit(engine::Collider* other) { Dispatch(other, &ContactHandlers::exit); }

}  // namespace game
