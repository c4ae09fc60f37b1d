#pragma once
// The instant-death skull on the track (spinning aura, optionally sweeping from side to side) and
// the little freeze-after-a-while helper for figures knocked over by animation events.
#include "engine/object.h"

namespace game {

class ContactTable;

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

// Touching the skull picks it up and kills the front runner.
void RegisterSkullContacts(ContactTable& table);

class RagDoll : public engine::ComponentT<RagDoll> {
public:
    float time = 0;
    float counter = 0;

    void Start() override;
    void Update() override;
};

}  // namespace game
