/*
 * Runs a deadly track element from its template to the contact that ends it. The builder hangs a
 * tagged trigger head, an aura and a dormant burst under one root and stores them in the
 * component, and Start sets looping tweens on them. A runner's contact calls Pickup, which stops
 * the tweens, swaps the visible parts for the burst and schedules destruction, before the front
 * runner dies. The pickedUp flag is shared by both sides: it lets Pickup act once and takes the
 * skull out of the bot's hazards.
 */
#include "game/track/death_skull.h"

#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "engine/maths.h"
#include "game/core/element_registry.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_figure.h"
#include "game/track/track_art.h"
#include "game/services/vibration_manager.h"

namespace game {

void DeathSkull::Start() {
    if (auraParticles) {
        engine::Transform* aura = auraParticles->transform();
        // The target is the starting angle plus a whole turn, so FastBeyond360 is needed: a
        // shortest-path rotation would see equal orientations and not move. Each restart then
        // lands on the same pose without a visible jump.
        engine::TweenManager::Get()
            .ToEuler([aura] { return aura->localEulerAngles(); }, [aura](glm::vec3 e) { aura->SetLocalEulerAngles(e); },
                     aura->localEulerAngles() + glm::vec3(0.f, 360.f, 0.f), 2.f, engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::Linear)
            .SetTarget(aura)
            .SetLink(auraParticles->AliveFlag())
            .SetLoops(-1, engine::LoopType::Restart)
            .SetDecorative(aura);
    }
    if (movingSkull && skull) {
        engine::Transform* t = skull->transform();
        t->SetLocalPositionX(-1.f);
        // This is the time for one crossing from -1 to 1, not for the round trip: at 2 seconds the
        // head moves one unit per second and is back after 4.
        m_sweepSeconds = engine::Random::Range(1.5f, 2.5f);
        engine::DoTo([t] { return t->localPosition().x; }, [t](float x) { t->SetLocalPositionX(x); }, 1.f, m_sweepSeconds)
            .SetEase(engine::Ease::Linear)
            .SetTarget(t)
            .SetLink(skull->AliveFlag())
            .SetLoops(-1, engine::LoopType::Yoyo)
            // Far from the camera a sweep rests; near it the skull is exactly where it would be.
            .SetDecorative(t);
    }
}

void DeathSkull::Pickup() {
    // Later contacts stop here, so the burst and the delayed destruction are started once.
    if (pickedUp) return;
    pickedUp = true;
    if (skull)
        if (auto* box = skull->GetComponentInChildren<engine::BoxCollider>(true)) box->SetEnabled(false);
    // The template builds the burst under the head, which is switched off below; it has to move to
    // the root first or it would be hidden too.
    if (pickupParticles) pickupParticles->transform()->SetParent(transform(), true);
    // Start gave its tweens these transforms as targets, which is how they are found here. The
    // objects are only deactivated and exist for three more seconds.
    if (auraParticles) engine::TweenManager::Get().KillByTarget(auraParticles->transform());
    if (skull) engine::TweenManager::Get().KillByTarget(skull->transform());
    if (skull) skull->SetActive(false);
    if (auraParticles) auraParticles->SetActive(false);
    if (pickupParticles) pickupParticles->SetActive(true);
    engine::Destroy(gameObject(), 3.f);
}

// ---- the template ----

namespace {

void BuildSkull(engine::GameObject& root) {
    auto* skull = root.AddComponent<DeathSkull>();
    engine::GameObject* head = FigureNode(root, "Skull", {0.f, 1.f, 0.f});
    // The tag goes on the head because the collider is there; the contact handler then climbs to
    // the component on the root.
    head->tag = DeathSkull::kTag;
    auto* box = head->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {0.9f, 1.6f, 0.9f};
    // With the head one unit up, the box spans 1 - 0.2 ± 0.8, from the ground to 1.6 above the
    // root.
    box->center = {0.f, -0.2f, 0.f};
    auto bone = track_art::Shared("SkullBone", track_art::Rgb(245, 245, 235));
    auto dark = track_art::Shared("SkullDark", track_art::Rgb(25, 20, 30), engine::ShaderKind::Unlit);
    FigureShape(*head, "Cranium", engine::mesh_builder::UnitSphere(), glm::vec3(0.f), {0.8f, 0.75f, 0.75f}, bone);
    FigureShape(*head, "Jaw", engine::mesh_builder::UnitBox(), {0.f, -0.35f, 0.08f}, {0.5f, 0.22f, 0.5f}, bone);
    for (float side : {-1.f, 1.f})
        FigureShape(*head, side < 0 ? "EyeL" : "EyeR", engine::mesh_builder::UnitSphere(), {0.16f * side, 0.02f, -0.3f}, {0.22f, 0.24f, 0.12f}, dark);
    FigureShape(*head, "Nose", engine::mesh_builder::UnitBox(), {0.f, -0.15f, -0.36f}, {0.08f, 0.1f, 0.04f}, dark);
    engine::GameObject* aura = FigureNode(root, "Aura", {0.f, 0.05f, 0.f});
    FigureShape(*aura, "Ring", engine::mesh_builder::UnitCylinder(), glm::vec3(0.f), {1.7f, 0.02f, 1.7f},
          track_art::Shared("SkullAura", track_art::Rgb(230, 30, 40, 110), engine::ShaderKind::Transparent));
    for (int i = 0; i < 6; ++i) {
        const float a = glm::radians(60.f * float(i));
        FigureShape(*aura, "Spark" + std::to_string(i), engine::mesh_builder::UnitSphere(), {0.8f * engine::maths::Sin(a), 0.1f, 0.8f * engine::maths::Cos(a)},
              glm::vec3(0.16f), track_art::Shared("SkullSpark", track_art::Rgb(255, 60, 60), engine::ShaderKind::Unlit));
    }
    engine::ParticleEffect* pickup = track_art::Puff(*head, "Pickup", glm::vec3(0.f), track_art::Rgb(40, 40, 50), 40, 4.f, 0.25f);
    pickup->gameObject()->SetActive(false);
    skull->skull = head;
    skull->auraParticles = aura;
    skull->pickupParticles = pickup->gameObject();
}

}  // namespace

void RegisterSkullTemplate() {
    ElementSpec element;
    element.name = "DeathSkull";
    element.build = BuildSkull;
    // Start reads movingSkull once, so the field must be set before then; a later change starts no
    // sweep.
    element.fields = {BoolField("movingSkull", [](engine::GameObject& g, bool v) { g.GetComponent<DeathSkull>()->movingSkull = v; })};
    ElementRegistry::Register(std::move(element));
}

// ---- the runner's contact, and the bot's view ----

void RegisterSkullBehaviours(Behaviours& b) {
    b.contacts.Register(DeathSkull::kTag, {.enter = [](const Contact& c) {
        if (auto* skull = c.InParents<DeathSkull>()) skull->Pickup();
        VibrationManager::Vibrate(HapticTypes::Failure);
        if (c.gm) Contact::Sound(c.gm->soundDeathSkull, 0.5f);
        c.front->Die();
    }});

    TrackSight sight = TrackSight::Of<DeathSkull>("Skull");
    sight.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (DeathSkull* skull : scene.FindObjectsOfType<DeathSkull>(true)) {
            bins.Add(*skull, skull->transform()->position());
            // The skull itself sweeps up to a unit either side of where it started.
            if (skull->skull) {
                // Scaling by the largest absolute axis keeps the margin wide enough for uneven or
                // mirrored roots. A head at its built height of 1 gives (1 + 2) × 1 = 3 at unit
                // scale, and the 2 covers a full crossing from one end of the sweep.
                const glm::vec3 s = skull->transform()->lossyScale();
                bins.Margin((glm::length(skull->skull->transform()->localPosition()) + 2.f) *
                            std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}));
            }
        }
    };
    // Where it is now, while it can still kill.
    sight.hazard = [](engine::Component& c) -> std::optional<glm::vec3> {
        const auto& skull = static_cast<const DeathSkull&>(c);
        // A touched skull stays in the scene until its delayed destruction, so the flag is what
        // ends the hazard at once.
        if (skull.pickedUp || !skull.skull) return std::nullopt;
        return skull.skull->transform()->position();
    };
    sight.worth = [](engine::Component&) { return -3.f; };
    b.sights.Register(std::move(sight));
}

}  // namespace game
