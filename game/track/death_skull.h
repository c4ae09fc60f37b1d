#pragma once
// The instant-death skull on the track (spinning aura, optionally sweeping from side to side):
// touching it picks it up and kills the front runner; the bot keeps off it.
#include "engine/object.h"

namespace game {

struct Behaviours;

class DeathSkull : public engine::ComponentT<DeathSkull> {
public:
    engine::Ptr<engine::GameObject> skull;
    engine::Ptr<engine::GameObject> auraParticles;
    engine::Ptr<engine::GameObject> pickupParticles;
    bool movingSkull = false;
    bool pickedUp = false;

    static constexpr const char* kTag = "InstantDeath";

    void Start() override;
    void Pickup();

    // Seconds of one sweep of a moving skull (chosen once), 0 for a still one.
    float sweepSeconds() const { return m_sweepSeconds; }

private:
    float m_sweepSeconds = 0;
};

// "DeathSkull" (field `movingSkull`).
void RegisterSkullTemplate();
// Touching the skull picks it up and kills the front runner; the bot keeps off it, and counts it
// against a fork's branch.
void RegisterSkullBehaviours(Behaviours& b);

}  // namespace game
