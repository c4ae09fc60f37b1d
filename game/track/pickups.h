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
    engine::GameObject* cash = nullptr;
    engine::GameObject* pickupParticles = nullptr;
    bool pickedUp = false;

    static constexpr const char* kTag = "Cash";

    void RemapReferences(const engine::CloneMap& map) override;
    void Start() override;
    void Pickup();
};

class HealthPickup : public engine::ComponentT<HealthPickup> {
public:
    engine::GameObject* aura = nullptr;
    int32_t amount = 60;
    int32_t amountConstantAgeing = 120;
    engine::GameObject* pickupParticles = nullptr;
    bool pickedUp = false;
    bool fullHealth = false;
    engine::GameObject* heart = nullptr;
    engine::GameObject* m_CurrentPill = nullptr;

    static constexpr const char* kTag = "Pill";
    static constexpr int32_t kFullHealthAmount = 2000;

    void RemapReferences(const engine::CloneMap& map) override;
    void Start() override;
    void Pickup();
};

class FlagCheckpoint : public engine::ComponentT<FlagCheckpoint> {
public:
    engine::GameObject* flag = nullptr;
    engine::GameObject* confetti = nullptr;
    engine::GameObject* ATM = nullptr;
    engine::GameObject* LoveOfLife = nullptr;
    bool activated = false;

    static constexpr const char* kTag = "Checkpoint";

    void RemapReferences(const engine::CloneMap& map) override;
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
    engine::MeshRenderer* rend = nullptr;

    void RemapReferences(const engine::CloneMap& map) override { map.Fix(rend); }
    void Start() override;
    void Update() override;
};

}  // namespace game
