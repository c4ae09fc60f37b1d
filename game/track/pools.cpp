/*
 * Makes pools that age or rejuvenate the runners while they wade, and builds the pools and their
 * water effects. A touch calls EnterPool, which sets flags on the PoolWade of the runner and its
 * followers; PoolAgeing reads those flags at each physics step, and ExitPool clears them. The
 * flags also keep the repeated stay contacts from entering again. The pool names tie the parts
 * together, serving as element name, object tag and contact key.
 */
#include "game/track/pools.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/graphics.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/element_registry.h"
#include "game/core/game_manager.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_figure.h"
#include "game/services/vibration_manager.h"
#include "game/track/track_art.h"

namespace game {

using engine::GameObject;

namespace {

// Pool ageing comes first of the runner's physics-step work after moving.
constexpr int kAgeingOrder = 10;

void Splash(Character& runner) {
    GameManager* gm = GameManager::Instance();
    PoolWade* pool = runner.FindState<PoolWade>();
    engine::GameObject* ripple = pool ? pool->rippleTemplate.Get() : nullptr;
    if (ripple && runner.rotateY)
        engine::Instantiate(ripple, runner.rotateY->position(), ripple->transform()->rotation(), gm ? gm->transform() : nullptr);
    if (gm) Character::PlayOneShot(gm->soundPoolSplash, 0.4f);
}

void PoolAgeing(Character& runner) {
    const PoolWade* pool = runner.FindState<PoolWade>();
    if (runner.isDead || !pool) return;
    // Runs once per physics step, so ten steps in a walking heal pool take off 30 months and ten
    // in a running one 50, never going below 0.
    if (pool->inHealPool) runner.ageMonths = std::max(0, runner.ageMonths - (pool->inRunPool ? 5 : 3));
    if (pool->inDeathPool) runner.ageMonths += pool->inRunPool ? 5 : 3;
}

}  // namespace

void PoolWade::EnterPool(Character& runner, bool isDeath, bool keepRunning) {
    PoolWade& pool = runner.State<PoolWade>();
    // Called again on each step in the pool, so the flags double as the "already in" test. Until
    // ExitPool clears them, a second pool is ignored as well.
    if (runner.isDead || pool.inHealPool || pool.inDeathPool) return;
    (isDeath ? pool.inDeathPool : pool.inHealPool) = true;
    // Must come before the speed is set, or a tween still under way could write over the 2.5.
    engine::TweenManager::Get().KillById(Character::kSpeedTweenId);
    if (keepRunning) {
        pool.inRunPool = true;
    } else {
        runner.speedForward = 2.5f;
        runner.SetAnimState(AnimState::Walk);
    }
    GameManager* gm = GameManager::Instance();
    if (gm)
        for (Character* c : gm->runnerStack) {
            // The stack can hold empty slots, and it may hold the runner itself, which has been
            // dealt with above.
            if (!c || c == &runner) continue;
            c->SetAnimState(AnimState::Walk);
            // Each follower has a PoolWade of its own, and PoolAgeing looks only at that, so the
            // kind of pool has to be copied to it.
            PoolWade& follower = c->State<PoolWade>();
            (isDeath ? follower.inDeathPool : follower.inHealPool) = true;
        }
    // The splash appears one unit ahead of the runner, where it breaks the water; without a
    // template only the sound plays.
    if (GameObject* splash = pool.splashTemplate; splash && runner.rotateY)
        engine::Instantiate(splash, runner.rotateY->position() + runner.transform()->forward(), splash->transform()->rotation(),
                            gm ? gm->transform() : nullptr);
    if (gm) Character::PlayOneShot(gm->soundPoolSplash, 0.4f);
    // Splashes at 0.75, 1.25, 1.75 seconds and so on, until ExitPool cancels it by the same name.
    runner.InvokeRepeating("Splash", 0.75f, 0.5f, [self = &runner] { Splash(*self); });
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
}

// The flags, the tween and the repeating splash are cleared for a dead runner too; only a living
// one gets its speed and running pose back.
void PoolWade::ExitPool(Character& runner) {
    PoolWade& pool = runner.State<PoolWade>();
    pool.inHealPool = false;
    pool.inDeathPool = false;
    pool.inRunPool = false;
    // Done before RecoverSpeed, so that it cannot end the recovery that call begins.
    engine::TweenManager::Get().KillById(Character::kSpeedTweenId);
    runner.CancelInvoke("Splash");
    if (runner.isDead) return;
    runner.RecoverSpeed(0.6f);
    runner.AnimStateAll(AnimState::Run);
    if (GameManager* gm = GameManager::Instance())
        for (Character* c : gm->runnerStack)
            if (c && c != &runner) {
                PoolWade& follower = c->State<PoolWade>();
                follower.inHealPool = follower.inDeathPool = false;
            }
}

// ---- templates ----

namespace {

struct PoolKind {
    const char* name;
    bool death, running;
};
// RegisterPoolBehaviours reads the kind back out of the tag: a name starting with "Death" is a
// death pool, one ending in "Run" keeps the runners running. A new entry's name must therefore
// agree with its two flags.
constexpr PoolKind kPools[] = {{"HealPool", false, false}, {"DeathPool", true, false}, {"HealPoolRun", false, true},
                               {"DeathPoolRun", true, true}};

void BuildPool(GameObject& root, const PoolKind& kind) {
    root.tag = kind.name;
    auto* box = root.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    const glm::vec4 water = kind.death ? track_art::Rgb(120, 60, 150) : track_art::Rgb(60, 190, 235);
    // The water and rims are made at unit scale; SizePool finds them by these names and stretches
    // them, so a name changed here must change there too.
    FigureShape(root, "Water", engine::mesh_builder::UnitPlane(), glm::vec3(0.f), glm::vec3(1.f),
                track_art::Shared(std::string("Pool") + (kind.death ? "Death" : "Heal"), water, engine::ShaderKind::Water));
    const glm::vec4 rim = kind.running ? track_art::Rgb(250, 250, 250) : track_art::Rgb(200, 200, 210);
    for (const char* side : {"RimL", "RimR"})
        FigureShape(root, side, engine::mesh_builder::UnitBox(), glm::vec3(0.f), glm::vec3(1.f),
                    track_art::Shared("PoolRim" + std::to_string(kind.running), rim));
}

// Sizes the volume, the water and the rims to a pool of `length` along the path and `width` across.
void SizePool(GameObject& root, float length, float width) {
    if (auto* box = root.GetComponent<engine::BoxCollider>()) {
        box->size = {width, 2.f, length};
        // The root sits at the near end of the pool: a length of 6 reaches from 0 to 6 along the
        // path.
        box->center = {0.f, 1.f, length * 0.5f};
    }
    engine::Transform* t = root.transform();
    if (auto* water = t->Find("Water")) {
        water->SetLocalPosition({0.f, 0.04f, length * 0.5f});
        // The division by 10 fits a plane mesh ten units wide, so a width of 5 becomes a scale of
        // 0.5.
        water->SetLocalScale({width / 10.f, 1.f, length / 10.f});
    }
    for (float side : {-1.f, 1.f})
        if (auto* rim = t->Find(side < 0 ? "RimL" : "RimR")) {
            // For a width of 5 the rim's centre lies at 2.6. Being 0.2 wide it covers 2.5 to 2.7,
            // right beside the water.
            rim->SetLocalPosition({side * (width * 0.5f + 0.1f), 0.1f, length * 0.5f});
            rim->SetLocalScale({0.2f, 0.2f, length});
        }
}

// Keeps the two measurements until the pool is placed, so the fields can be set in either order or
// left out.
struct PoolSize : engine::ComponentT<PoolSize> {
    float length = 6.f;
    float width = 5.f;
};

void RegisterPool(const PoolKind& kind) {
    ElementSpec element;
    element.name = kind.name;
    element.build = [kind](GameObject& root) {
        BuildPool(root, kind);
        root.AddComponent<PoolSize>();
        // The same numbers as PoolSize's defaults, so a pool has a proper shape even before it is
        // placed.
        SizePool(root, 6.f, 5.f);
    };
    element.fields = {
        FloatField("length", [](GameObject& g, float v) { g.GetComponent<PoolSize>()->length = v; }),
        FloatField("width", [](GameObject& g, float v) { g.GetComponent<PoolSize>()->width = v; }),
    };
    // The field setters only store their values; this is the step that brings them to the volume,
    // water and rims.
    element.place = [](GameObject& g, const PlaceContext&) {
        if (auto* size = g.GetComponent<PoolSize>()) SizePool(g, size->length, size->width);
    };
    ElementRegistry::Register(std::move(element));
}

// Removes a spawned one-shot effect once it has played out.
struct TimedDestroy : engine::ComponentT<TimedDestroy> {
    float seconds = 2.f;
    // The countdown starts with the spawned object's own Start, not when the effect is built.
    void Start() override { engine::Destroy(gameObject(), seconds); }
};

void RegisterEffect(const std::string& name, std::function<void(GameObject&)> build) {
    ElementSpec element;
    element.name = name;
    element.kind = ElementKind::Effect;
    element.build = [build](GameObject& root) {
        build(root);
        root.AddComponent<TimedDestroy>()->seconds = 2.f;
    };
    ElementRegistry::Register(std::move(element));
}

}  // namespace

void RegisterPoolTemplates() {
    RegisterEffect("PoolSplash", [](GameObject& root) {
        engine::ParticleEffect* fx = track_art::Puff(root, "Splash", glm::vec3(0.f), track_art::Rgb(170, 225, 255, 220), 40, 4.5f, 0.16f);
        fx->gravity = 1.2f;
    });
    RegisterEffect("PoolRipple", [](GameObject& root) {
        engine::ParticleEffect* fx = track_art::Puff(root, "Ripple", {0.f, 0.05f, 0.f}, track_art::Rgb(230, 245, 255, 160), 16, 1.2f, 0.1f);
        // Without gravity the ripple keeps near the surface. Its life of 0.6 seconds outlasts the
        // 0.5 between splashes, so the next one starts before the last has faded.
        fx->gravity = 0.f;
        fx->startLifetime = 0.6f;
    });
    for (const PoolKind& kind : kPools) RegisterPool(kind);
}

// ---- behaviour ----

void RegisterPoolBehaviours(Behaviours& b) {
    // The first touch wades in, and so does every step in the pool (ignored once in it).
    auto wadeIn = [](const Contact& c) { PoolWade::EnterPool(*c.front, c.tag.starts_with("Death"), c.tag.ends_with("Run")); };
    for (const PoolKind& kind : kPools)
        b.contacts.Register(kind.name, {.enter = wadeIn, .stay = wadeIn, .exit = [](const Contact& c) { PoolWade::ExitPool(*c.front); }});
    // Each runner gets its own PoolWade when its parts are added, and the effects are looked up
    // then, so RegisterPoolTemplates has to have run before.
    b.parts.Add([](GameObject& root, Character&) {
        auto* pool = root.AddComponent<PoolWade>();
        pool->splashTemplate = engine::Templates::Get("PoolSplash");
        pool->rippleTemplate = engine::Templates::Get("PoolRipple");
    });
    b.runner.Add(RunnerPoint::Step, kAgeingOrder, PoolAgeing);
}

}  // namespace game
