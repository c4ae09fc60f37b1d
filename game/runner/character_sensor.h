#pragma once
// The runner's contact handling: it sits on each runner's trigger volume and hands every contact
// with a tagged volume to that tag's row of the contact table (game/runner/contact_table.h), on
// first touch, on every physics step of continued touch, and on separation. Actions go to the
// front runner of the stack (whichever runner's volume fired) unless they name every runner.
#include "engine/physics.h"
#include "game/runner/contact_table.h"

namespace game {

class Character;
class GameManager;

class CharacterSensor : public engine::ComponentT<CharacterSensor> {
public:
    engine::Ptr<Character> characterScript;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    bool Ready();
    Character* Front() const;
    void Dispatch(engine::Collider* other, ContactHandler ContactHandlers::*phase);
};

}  // namespace game
