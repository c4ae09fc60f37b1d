/*
 * Puts a baby on the road when a spawner starts, and adds a newborn to the stack when the partner
 * is touched. The spawner holds a checked reference to its baby, because the baby lives under the
 * game manager and can run off or die independently; the bot asks through WaitingBaby. The partner
 * works through a contact row found by tag, with pickedUp as its once-only guard. The builders at
 * the end make both templates and fill the fields those behaviours read.
 */
#include "game/track/followers.h"

#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/core/game_manager.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/services/recipes.h"
#include "game/track/track_art.h"
#include "game/track/track_fx.h"

namespace game {

using engine::GameObject;
using namespace track_art;

// ---- the waiting baby ----

void BabySpawner::Start() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->characterTemplates.empty()) return;
    // The upper end is left out, so the pick is a valid index; the empty list has already returned
    // above.
    const size_t pick = size_t(engine::Random::Range(0, int(gm->characterTemplates.size())));
    const GameObject* tmpl = gm->characterTemplates[pick];
    if (!tmpl) return;
    GameObject* obj = engine::Instantiate(tmpl, transform()->position(), transform()->rotation(), transform());
    // The local pose is zeroed while the baby is still the spawner's child, which puts it exactly
    // on the spot. The move to the game manager afterwards keeps that world pose.
    obj->transform()->SetLocalPosition(glm::vec3(0.f));
    obj->transform()->SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    // Under the game manager, so it goes with the level's runners and outlives nothing.
    obj->transform()->SetParent(gm->transform(), true);
    Character* baby = obj->GetComponent<Character>();
    if (!baby) return;
    baby->m_auraParticles = m_auraParticles;
    baby->ageMonths = kWaitingAge;
    if (baby->speedStreaks) baby->speedStreaks->gameObject()->SetActive(false);
    // Set last, so a template without a Character leaves the reference empty and WaitingBaby
    // answers null.
    m_baby = baby;
}

Character* BabySpawner::WaitingBaby() const {
    Character* baby = m_baby.Get();
    // A baby that has joined the stack, died or been destroyed no longer counts, and the bot stops
    // being offered it.
    return baby && !baby->startedRunning && !baby->isDead ? baby : nullptr;
}

// ---- the partner ----

void LOLPickup::ShowEffects() {
    GameManager* gm = GameManager::Instance();
    // The text is written before its parent is shown. Without a game manager it reads "Boy!".
    if (m_messageText) m_messageText->text = std::string("Congrats it's a ") + (gm && gm->IsGirl() ? "Girl!" : "Boy!");
    track_fx::Show(m_particleEffect, true);
    track_fx::Show(m_messageParent, true);
}

void RegisterFollowerBehaviours(Behaviours& b) {
    b.contacts.Register(LOLPickup::kTag, {.enter = [](const Contact& c) {
        auto* partner = c.other->gameObject()->GetComponent<LOLPickup>();
        GameManager* gm = c.gm;
        if (!partner || partner->pickedUp || !gm) return;
        // Marked before anything else happens, so followers touching the same volume after the
        // leader do not bring more newborns.
        partner->pickedUp = true;
        partner->ShowEffects();
        Contact::Sound(gm->soundBabyPickup, 0.5f);
        // The limit itself is not enough: at 125 months the call passes 0, from 126 on it passes
        // 125, and without a front character 0.
        gm->AddBaby(gm->character && gm->character->ageMonths > 125 ? 125 : 0);
    }});

    // The bot weighs a waiting baby after the pickups and routes at the same distance.
    TrackSight sight = TrackSight::Of<BabySpawner>("Baby");
    sight.priority = 70;
    sight.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        if (const Character* baby = static_cast<const BabySpawner&>(c).WaitingBaby())
            consider(v.Relative(baby->transform()->position()), v.Relative(baby->transform()->position()).x);
    };
    sight.worth = [](engine::Component&) { return 8.f; };
    b.sights.Register(std::move(sight));
}

// ---- templates ----

namespace {

// A soft glow on the ground with sparkles rising from it.
GameObject* BuildAura(GameObject& parent) {
    GameObject* aura = Child(parent, "Aura");
    Cylinder(*aura, "Glow", {0.f, 0.03f, 0.f}, {1.5f, 0.02f, 1.5f}, Shared("BabyAura", Rgb(255, 240, 140, 110), engine::ShaderKind::Transparent));
    // The ring sits 0.02 above the glow, so the two flat transparent discs do not flicker against
    // each other.
    Cylinder(*aura, "Ring", {0.f, 0.05f, 0.f}, {1.1f, 0.02f, 1.1f}, Shared("BabyAuraRing", Rgb(255, 225, 90, 170), engine::ShaderKind::Transparent));
    GameObject* sparkles = Child(*aura, "Sparkles", {0.f, 0.1f, 0.f});
    sparkles->AddComponent<engine::ParticleEffect>()->SetRecipe(ParticleRecipes::Get().babySparkles);
    return aura;
}

// The pulse starts in Start, so each placed copy gets a tween on its own transform.
struct AuraPulse : engine::ComponentT<AuraPulse> {
    void Start() override { track_fx::PulseForever(transform(), 1.12f, 0.7f); }
};

void BuildBabySpawner(GameObject& root) {
    auto* spawner = root.AddComponent<BabySpawner>();
    GameObject* aura = BuildAura(root);
    aura->AddComponent<AuraPulse>();
    spawner->m_auraParticles = aura;
}

// A big heart standing over the spot, so the partner's place reads from afar.
GameObject* HeartSign(GameObject& parent, glm::vec3 pos, float size) {
    GameObject* heart = Child(parent, "HeartSign", pos);
    heart->transform()->SetLocalScale(glm::vec3(size));
    auto red = Shared("LoveHeart", Rgb(245, 60, 110));
    Sphere(*heart, "LobeL", {-0.2f, 0.1f, 0.f}, {0.5f, 0.5f, 0.3f}, red);
    Sphere(*heart, "LobeR", {0.2f, 0.1f, 0.f}, {0.5f, 0.5f, 0.3f}, red);
    // A square turned by 45° makes the point of the heart: its half diagonal is about 0.35, so the
    // tip reaches 0.12 + 0.35 = 0.47 below the centre.
    Box(*heart, "Tip", {0.f, -0.12f, 0.f}, {0.5f, 0.5f, 0.28f}, red)->transform()->SetLocalEulerAngles({0.f, 0.f, 45.f});
    return heart;
}

struct HeartBob : engine::ComponentT<HeartBob> {
    void Start() override {
        track_fx::BobForever(transform(), transform()->localPosition().y + 0.25f, 0.8f);
        // The bob moves the holder and the spin turns its first child, so the two tweens never
        // write the same transform. The heart must therefore be child 0 when this starts.
        track_fx::SpinForever(transform()->GetChild(0), 2.5f);
    }
};

}  // namespace

void BuildPartnerPickup(GameObject& root) {
    root.tag = LOLPickup::kTag;
    auto* box = root.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {2.4f, 2.f, 1.2f};
    // Centred at half its height of 2, the volume stands on the ground.
    box->center = {0.f, 1.f, 0.f};
    auto* pickup = root.AddComponent<LOLPickup>();
    // High enough to hang over a side track's arch and out of the camera's view of the runner.
    GameObject* holder = Child(root, "HeartHolder", {0.f, 4.2f, 1.5f});
    HeartSign(*holder, glm::vec3(0.f), 0.9f);
    holder->AddComponent<HeartBob>();
    GameObject* effect = Child(root, "Hearts", {0.f, 1.6f, 0.f});
    for (int i = 0; i < 2; ++i) {
        engine::ParticleEffect* burst = Burst(*effect, "Burst" + std::to_string(i), glm::vec3(0.f),
                                              i ? Rgb(255, 120, 170) : Rgb(255, 220, 90), 45, 4.5f, 0.22f);
        // The bursts are active themselves under an inactive parent, so ShowEffects has just the
        // parent to switch on.
        burst->gameObject()->SetActive(true);
    }
    effect->SetActive(false);
    pickup->m_particleEffect = effect;
    GameObject* message = Child(root, "Message", {0.f, 5.4f, 2.f});
    pickup->m_messageText = Label(*message, "Text", glm::vec3(0.f), 0.36f, Rgb(255, 240, 250));
    // Hidden until ShowEffects has written the newborn's text.
    message->SetActive(false);
    pickup->m_messageParent = message;
}

void RegisterFollowerElements() {
    // The names are those a layout uses to ask for these elements.
    RegisterPlacedElement("BabySpawner", BuildBabySpawner);
    RegisterPlacedElement("LOLPickup", BuildPartnerPickup);
}

}  // namespace game
