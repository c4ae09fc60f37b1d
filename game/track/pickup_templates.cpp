// Templates of the pickups, the checkpoint flag, the trigger relay and the small decorations.
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/track/collider_caller.h"
#include "game/track/pickups.h"
#include "game/track/track_art.h"
#include "game/track/track_settings.h"
#include "game/track/death_skull.h"
#include "game/track/escalator.h"
#include "game/track/followers.h"
#include "game/track/path_switcher.h"
#include "game/track/pools.h"
#include "game/track/track_templates.h"

namespace game {

using namespace track_art;
using engine::GameObject;

namespace {

engine::GameObject* Aura(GameObject& g, glm::vec4 color) {
    // The material name carries the red channel, which keeps the heart's aura (red 255) and the
    // pill's (red 120) apart. Two aura colours with equal red would get the same name.
    GameObject* aura = Sphere(g, "Aura", {0.f, 0.75f, 0.f}, glm::vec3(0.85f),
                              Shared("PickupAura" + std::to_string(int(color.x * 255)), color, engine::ShaderKind::Transparent))
                           ->gameObject();
    // Stays hidden until HealthPickup::Start decides to show it.
    aura->SetActive(false);
    return aura;
}

void BuildCash(GameObject& root) {
    TriggerVolume(root, Cash::kTag, {0.9f, 1.2f, 0.9f}, {0.f, 0.6f, 0.f});
    auto* cash = root.AddComponent<Cash>();
    // The visible parts sit under a child of their own, so Cash::Pickup can hide them while the
    // root lives on for its particles.
    GameObject* model = Child(root, "Model", {0.f, 0.7f, 0.f});
    Box(*model, "Note", {0.f, 0.f, 0.f}, {0.7f, 0.36f, 0.04f}, Shared("CashNote", Rgb(70, 180, 80)));
    Box(*model, "Band", {0.f, 0.f, 0.f}, {0.16f, 0.37f, 0.05f}, Shared("CashBand", Rgb(240, 240, 230)));
    // The cylinder's thin side is its height, so a quarter turn about x makes the coin's round
    // face look along the track.
    Cylinder(*model, "Coin", {0.f, 0.f, -0.05f}, {0.22f, 0.03f, 0.22f}, Shared("Gold", Rgb(255, 200, 40)))
        ->transform()
        ->SetLocalEulerAngles({90.f, 0.f, 0.f});
    cash->cash = model;
    // Hangs on the root, not the model, or hiding the model would hide the burst too.
    cash->pickupParticles = Burst(root, "Pickup", {0.f, 0.7f, 0.f}, Rgb(255, 210, 60), 25, 3.f, 0.2f)->gameObject();
}

GameObject* HeartModel(GameObject& parent) {
    // The model's pivot stays on the ground so its bob is a plain local height.
    GameObject* heart = Child(parent, "Heart");
    auto red = Shared("Heart", Rgb(235, 40, 70));
    Sphere(*heart, "LobeL", {-0.17f, 0.8f, 0.f}, {0.42f, 0.42f, 0.3f}, red);
    Sphere(*heart, "LobeR", {0.17f, 0.8f, 0.f}, {0.42f, 0.42f, 0.3f}, red);
    // Turned by 45 degrees, the box stands on a corner and forms the heart's point: half its
    // diagonal is about 0.3, so it reaches from 0.6 down to about 0.3.
    Box(*heart, "Tip", {0.f, 0.6f, 0.f}, {0.42f, 0.42f, 0.28f}, red)->transform()->SetLocalEulerAngles({0.f, 0.f, 45.f});
    return heart;
}

// One builder serves pills and hearts. These are starting values: HealthPickup::Start replaces a
// heart's amount with kFullHealthAmount, and on a level with constant ageing it uses
// amountConstantAgeing for both kinds.
void BuildHealth(GameObject& root, bool fullHealth) {
    const PickupSettings& s = TrackSettings::Get().pickups;
    TriggerVolume(root, HealthPickup::kTag, {0.9f, 1.4f, 0.9f}, {0.f, 0.7f, 0.f});
    auto* pickup = root.AddComponent<HealthPickup>();
    pickup->fullHealth = fullHealth;
    pickup->amount = s.pillAmount;
    pickup->amountConstantAgeing = fullHealth ? s.heartAmountConstantAgeing : s.pillAmountConstantAgeing;
    pickup->aura = Aura(root, fullHealth ? Rgb(255, 120, 150, 70) : Rgb(120, 255, 200, 70));
    // Pills get the heart model as well, hidden, so that the "fullHealth" field can turn a placed
    // pill into a heart. A pill's own model is added in HealthPickup::Start.
    pickup->heart = HeartModel(root);
    pickup->heart->SetActive(fullHealth);
    pickup->pickupParticles = Burst(root, "Pickup", {0.f, 0.7f, 0.f}, fullHealth ? Rgb(255, 90, 120) : Rgb(90, 255, 170), 30, 3.f, 0.22f)->gameObject();
}

// A pill model: a capsule of two halves, tilted so its colours read from behind.
void BuildPillModel(GameObject& root, glm::vec4 color) {
    GameObject* pill = Child(root, "Capsule", {0.f, 0.7f, 0.f});
    pill->transform()->SetLocalEulerAngles({0.f, 0.f, 60.f});
    // The name carries the green channel, 200 for the younger pill and 90 for the older, so each
    // keeps its own colour. The white half has a fixed name, the same for both.
    Sphere(*pill, "Top", {0.f, 0.15f, 0.f}, {0.3f, 0.6f, 0.3f}, Shared("Pill" + std::to_string(int(color.y * 255)), color));
    Sphere(*pill, "Bottom", {0.f, -0.15f, 0.f}, {0.3f, 0.6f, 0.3f}, Shared("PillWhite", Rgb(250, 250, 250)));
}

void BuildCheckpoint(GameObject& root) {
    const float width = TrackSettings::Get().gate.trackWidth;
    // As wide as the track, so a runner on the track cannot pass beside it.
    TriggerVolume(root, FlagCheckpoint::kTag, {width, 3.f, 0.5f}, {0.f, 1.5f, 0.f});
    auto* checkpoint = root.AddComponent<FlagCheckpoint>();
    // Puts the pole just outside the track: a width of 5 gives 2.5 + 0.3 = 2.8.
    const float x = width * 0.5f + 0.3f;
    Cylinder(root, "Pole", {x, 1.6f, 0.f}, {0.1f, 3.2f, 0.1f}, Shared("FlagPole", Rgb(220, 220, 225)));
    // The cloth hangs from a pivot on the pole, so a quarter turn swings it across the track.
    GameObject* flag = Child(root, "Flag", {x, 2.8f, 0.f});
    // Shifted by half its width of 1.1, so the cloth's edge lies on the pivot and it turns like a
    // door when ActivateCheckpoint swings the flag.
    Box(*flag, "Cloth", {-0.55f, 0.f, 0.f}, {1.1f, 0.7f, 0.03f}, Shared("FlagCloth", Rgb(255, 70, 90)));
    // The stripe's front lies at -0.025 and the cloth's at -0.015, so the stripe is not buried in
    // the cloth.
    Box(*flag, "Stripe", {-0.55f, 0.f, -0.02f}, {1.1f, 0.16f, 0.01f}, Shared("FlagStripe", Rgb(255, 255, 255)));
    checkpoint->flag = flag;
    GameObject* confetti = Child(root, "Confetti", {0.f, 3.f, 0.f});
    const glm::vec4 colors[] = {Rgb(255, 70, 90), Rgb(255, 210, 40), Rgb(60, 200, 255), Rgb(120, 230, 90)};
    for (int i = 0; i < 4; ++i) {
        auto* burst = Burst(*confetti, "Confetti" + std::to_string(i), glm::vec3(0.f), colors[i], 30, 6.f, 0.16f);
        burst->gravity = 0.35f;
        burst->startLifetime = 1.6f;
        // The bursts are active themselves while their parent is not, so showing the parent once
        // sets off all four.
        burst->gameObject()->SetActive(true);
    }
    confetti->SetActive(false);
    checkpoint->confetti = confetti;
}

void BuildRelay(GameObject& root) {
    auto* box = root.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // The same shape as the checkpoint's volume: with the centre at 1.5 and a height of 3 it
    // stands on the ground.
    box->size = {TrackSettings::Get().gate.trackWidth, 3.f, 0.5f};
    box->center = {0.f, 1.5f, 0.f};
    // The caller is left at its defaults here; the tag and the two trigger flags come from the
    // element's fields in RegisterPickupTemplates.
    root.AddComponent<ColliderCaller>();
}

void BuildCoinIcon(GameObject& root) {
    // This component is what removes the coin again, so whoever spawns one need not clean it up.
    root.AddComponent<CollectableIcon>();
    Cylinder(root, "Coin", glm::vec3(0.f), {0.5f, 0.08f, 0.5f}, Shared("Gold", Rgb(255, 200, 40)))
        ->transform()
        ->SetLocalEulerAngles({90.f, 0.f, 0.f});
}

void BuildScrollingStripes(GameObject& root) {
    // Made with Create rather than Shared because ScrollTexture shifts the texture offset on the
    // material itself, which would show on everything else drawn with it.
    auto material = engine::Material::Create("ScrollingStripes", Rgb(255, 255, 255), engine::ShaderKind::Unlit);
    material->SetTexture("stripes");
    root.AddComponent<engine::MeshRenderer>(engine::mesh_builder::UnitQuad(), material);
    // The renderer need not be handed over: ScrollTexture::Start takes the one on the same object.
    root.AddComponent<ScrollTexture>()->scrollSpeed = TrackSettings::Get().pickups.scrollSpeed;
}

// Null when the object has no HealthPickup. The setters below use the result untested, so these
// fields belong only on elements made by BuildHealth.
HealthPickup* Health(GameObject& g) { return g.GetComponent<HealthPickup>(); }

std::vector<ElementField> HealthFields() {
    return {
        IntField("amount", [](GameObject& g, int v) { Health(g)->amount = v; }),
        IntField("amountConstantAgeing", [](GameObject& g, int v) { Health(g)->amountConstantAgeing = v; }),
        BoolField("fullHealth",
                  [](GameObject& g, bool v) {
                      // HealthPickup::Start reads this flag to choose the model and amount, so it
                      // has to be set before Start runs to have its full effect.
                      Health(g)->fullHealth = v;
                      if (Health(g)->heart) Health(g)->heart->SetActive(v);
                  }),
    };
}

}  // namespace

void RegisterPickupTemplates() {
    RegisterPlacedElement("Cash", BuildCash);
    RegisterPlacedElement("Pill", [](GameObject& g) { BuildHealth(g, false); }, HealthFields());
    RegisterPlacedElement("Heart", [](GameObject& g) { BuildHealth(g, true); }, HealthFields());
    RegisterPlacedElement("Checkpoint", BuildCheckpoint);
    // The field keys are plain strings and differ in capitals from the members they fill, as
    // "m_TriggerEXit" does from m_triggerExit. The setters rely on BuildRelay having added the
    // ColliderCaller.
    RegisterPlacedElement("TriggerRelay", BuildRelay,
             {StringField("m_tag", [](GameObject& g, const std::string& v) { g.GetComponent<ColliderCaller>()->m_tag = v; }),
              BoolField("m_Trigger", [](GameObject& g, bool v) { g.GetComponent<ColliderCaller>()->m_trigger = v; }),
              BoolField("m_TriggerEXit", [](GameObject& g, bool v) { g.GetComponent<ColliderCaller>()->m_triggerExit = v; })});
    RegisterPlacedElement("ScrollingStripes", BuildScrollingStripes,
             {FloatField("scrollSpeed", [](GameObject& g, float v) { g.GetComponent<ScrollTexture>()->scrollSpeed = v; })});
    // HealthPickup::Start fetches pill models by the name drawn from the pills config. A name that
    // is not registered leaves the pickup without a model.
    engine::Templates::Register("PillYounger", [](GameObject& g) { BuildPillModel(g, Rgb(60, 200, 120)); });
    engine::Templates::Register("PillOlder", [](GameObject& g) { BuildPillModel(g, Rgb(240, 90, 60)); });
    engine::Templates::Register("CoinIcon", BuildCoinIcon);
}

// A new group of track elements has to be added here to be registered along with the rest.
void RegisterTrackElements() {
    RegisterGateTemplates();
    RegisterPickupTemplates();
    RegisterHazardTemplates();
    RegisterMachineTemplates();
    RegisterSwitchTemplates();
    RegisterClimbTemplates();
    RegisterPoolTemplates();
    RegisterSkullTemplate();
    RegisterFollowerElements();
}

// The groups all write into the same Behaviours, so their contact tags share one table. What a
// touch or a bot's sight does is set here, apart from the templates that build the objects.
void RegisterTrackBehaviours(Behaviours& b) {
    RegisterRowBehaviours(b);
    RegisterGateBehaviours(b);
    RegisterPortalBehaviours(b);
    RegisterPickupBehaviours(b);
    RegisterSkullBehaviours(b);
    RegisterHazardBehaviours(b);
    RegisterMachineBehaviours(b);
    RegisterSwitchBehaviours(b);
    RegisterFollowerBehaviours(b);
    RegisterEscalatorBehaviours(b);
    RegisterPoolBehaviours(b);
}

}  // namespace game
