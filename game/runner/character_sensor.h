#pragma once
// The runner's contact handling: it sits on each runner's trigger volume and turns every contact
// with a tagged volume into the game action for that tag, on first touch, on every physics step of
// continued touch, and on separation. Actions go to the front runner of the stack (whichever
// runner's volume fired) unless they name every runner.
#include <string_view>

#include "engine/physics.h"

namespace game {

class Character;
class GameManager;

// Steering limits that keep a runner off a lane barrier: r is the runner body's sideways offset,
// b the barrier's and w its sideways scale. Only the limit on the runner's side moves.
struct LaneLimits {
    float min, max;
};
LaneLimits NarrowForLaneBarrier(LaneLimits current, float r, float b, float w);

class CharacterSensor : public engine::ComponentT<CharacterSensor> {
public:
    engine::Ptr<Character> characterScript;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // The end-step multiplier base at the game manager's MULTIPLIER level.
    static float MultiplierBase();

private:
    bool Ready();
    Character* Front() const;
    void GateContact(engine::Collider* other);
    void LaneBarrier(engine::Collider* other, bool restoreOther);
    void Pill(engine::Collider* other);
    void Checkpoint(engine::Collider* other);
    void EndStep(int step);
    void FirstEndStep();
    void CashGrab();
    void Wheel(engine::Collider* other);
    void Partner(engine::Collider* other);
    void Join(engine::Collider* other);
    void EndSection(engine::Collider* other);
    void Pool(std::string_view tag);
};

}  // namespace game
