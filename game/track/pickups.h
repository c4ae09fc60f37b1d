#pragma once
// The small things the runner collects or passes: cash, pills and hearts, checkpoint flags, the
// coin icons of the success screen and a scrolling-texture decoration. The runner's contact
// handling applies what they give (score, age); these keep their own look and once-only state.
#include <cstdint>

#include "engine/graphics.h"
#include "engine/object.h"

namespace game {

class Cash : public engine::ComponentT<Cash> {
public:
    engine::Ptr<engine::GameObject> cash;
    engine::Ptr<engine::GameObject> pickupParticles;
    bool pickedUp = false;

    static constexpr const char* kTag = "Cash";

    void Start() override;
    void Pickup();
};

class HealthPickup : public engine::ComponentT<HealthPickup> {
public:
    engine::Ptr<engine::GameObject> aura;
    int32_t amount = 60;
    int32_t amountConstantAgeing = 120;
    engine::Ptr<engine::GameObject> pickupParticles;
    bool pickedUp = false;
    bool fullHealth = false;
    engine::Ptr<engine::GameObject> heart;
    engine::Ptr<engine::GameObject> m_currentPill;

    static constexpr const char* kTag = "Pill";
    static constexpr int32_t kFullHealthAmount = 2000;

    void Start() override;
    void Pickup();
};

class FlagCheckpoint : public engine::ComponentT<FlagCheckpoint> {
public:
    engine::Ptr<engine::GameObject> flag;
    engine::Ptr<engine::GameObject> confetti;
    engine::Ptr<engine::GameObject> atm;
    engine::Ptr<engine::GameObject> loveOfLife;
    bool activated = false;

    static constexpr const char* kTag = "Checkpoint";

    void Start() override;
    void ActivateCheckpoint();
};

// The success screen's flying coins remove themselves after a while.
class CollectableIcon : public engine::ComponentT<CollectableIcon> {
public:
    static constexpr float kLifetime = 4.f;
    void Awake() override;
};

class ScrollTexture : public engine::ComponentT<ScrollTexture> {
public:
    float scrollSpeed = 0.5f;  // texture widths per second
    engine::Ptr<engine::MeshRenderer> rend;

    void Start() override;
    void Update() override;
};

}  // namespace game
