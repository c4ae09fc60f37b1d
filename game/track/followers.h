#pragma once
// What adds followers to the runner stack on the track: a baby waiting by the road in its glow,
// who joins when the front runner touches it (BabySpawner), and the partner on the side track,
// who makes the runner a parent so a newborn joins (LOLPickup, tag "LoveOfLife"). Following
// itself, and the lead passing on, are the runner's (character_move.cpp, character_death.cpp).
#include "engine/graphics.h"
#include "engine/object.h"

namespace game {

class Character;
struct Behaviours;

class BabySpawner : public engine::ComponentT<BabySpawner> {
public:
    engine::Ptr<engine::GameObject> m_auraParticles;  // handed to the baby; gone when it runs

    static constexpr int kWaitingAge = 76;  // months: a baby

    void Start() override;

    // The baby this spawner put on the road while it still waits there, or null.
    Character* WaitingBaby() const;

private:
    engine::Ref<Character> m_baby;
};

class LOLPickup : public engine::ComponentT<LOLPickup> {
public:
    bool pickedUp = false;
    engine::Ptr<engine::GameObject> m_particleEffect;
    engine::Ptr<engine::GameObject> m_messageParent;
    engine::Ptr<engine::TextLabel> m_messageText;

    static constexpr const char* kTag = "LoveOfLife";

    // The message naming the newborn, and the effects.
    void ShowEffects();
};

// The partner's contact row (once per pickup: the effects, the sound and the newborn), and what
// the bot sees of a waiting baby: where it stands, and that it is worth having down a branch.
void RegisterFollowerBehaviours(Behaviours& b);
// "BabySpawner" and "LOLPickup" as layout elements.
void RegisterFollowerElements();
// The partner pickup's hierarchy (its volume, heart sign, effects and message), for templates
// that carry one, as the side track does.
void BuildPartnerPickup(engine::GameObject& root);

}  // namespace game
