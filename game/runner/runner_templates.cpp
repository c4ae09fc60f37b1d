#include "game/runner/runner_templates.h"

#include <map>

#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/maths.h"
#include "game/core/element_registry.h"
#include "game/runner/age_label.h"
#include "game/runner/autoplay.h"
#include "game/runner/character.h"
#include "game/runner/character_sensor.h"
#include "game/runner/contact_table.h"
#include "game/runner/death_skull.h"
#include "game/runner/followers.h"
#include "game/runner/runner_figure.h"
#include "game/services/recipes.h"

namespace game {

namespace {

using engine::GameObject;

glm::vec4 Rgba(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

engine::MaterialPtr Shared(const std::string& name, glm::vec4 color, engine::ShaderKind shader = engine::ShaderKind::Lit) {
    static std::map<std::string, engine::MaterialPtr> cache;
    auto& m = cache[name];
    if (!m) m = engine::Material::Create(name, color, shader);
    return m;
}


// Removes a spawned one-shot effect once it has played out.
struct TimedDestroy : engine::ComponentT<TimedDestroy> {
    float seconds = 2.f;
    void Start() override { engine::Destroy(gameObject(), seconds); }
};

engine::ParticleEffect* Burst(GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec4 color, int count, float speed,
                              float size) {
    GameObject* g = FigureNode(parent, name, pos);
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    fx->SetRecipe(ParticleRecipes::Get().runnerBurst);
    fx->bursts.push_back({0.f, count});
    fx->startSpeed = speed;
    fx->startSize = size;
    fx->startColor = color;
    return fx;
}

engine::ParticleEffect* Dust(GameObject& parent, const std::string& name, glm::vec3 pos) {
    GameObject* g = FigureNode(parent, name, pos);
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    fx->SetRecipe(ParticleRecipes::Get().runnerDust);
    return fx;
}

void BuildLabel(GameObject& rotateY, Character& c, const RunnerSettings& s) {
    GameObject* label = FigureNode(rotateY, "Label", {0.f, 1.75f, 0.f});
    // What is drawn sits on a panel the label's view moves on the label's face (age_label.h).
    GameObject* panel = FigureNode(*label, "Panel");
    GameObject* back = FigureShape(*panel, "Back", engine::mesh_builder::Box({kPlateWidth, kPlateHeight, 0.02f}), glm::vec3(0.f),
                                   glm::vec3(1.f), Shared("RunnerLabelBack", Rgba(25, 25, 35, 200), engine::ShaderKind::Unlit));
    c.labelBack = back->GetComponent<engine::MeshRenderer>();
    // The fill is left-anchored and twice the bar's width, so its x scale of 0 .. 0.5 empties it
    // from the right as the runner nears its death age.
    static const engine::MeshPtr fillMesh = engine::mesh_builder::Box({3.2f, 0.16f, 0.02f}, {1.6f, 0.f, 0.f});
    GameObject* fill = FigureShape(*panel, "Fill", fillMesh, {-0.8f, 0.f, -0.02f}, {0.5f, 1.f, 1.f},
                             Shared("RunnerLabelFill", glm::vec4(1.f), engine::ShaderKind::Unlit));
    GameObject* flash = FigureShape(*panel, "Flash", engine::mesh_builder::Box({1.64f, 0.18f, 0.02f}), {0.f, 0.f, -0.04f},
                                    glm::vec3(1.f), Shared("RunnerLabelFlash", Rgba(255, 60, 50, 230), engine::ShaderKind::Unlit));
    GameObject* text = FigureNode(*panel, "Text", {0.f, 0.36f, 0.f});
    auto* t = text->AddComponent<engine::TextLabel>("Baby", s.labelFontSize, glm::vec4(1.f));
    t->bold = true;
    t->outlineWidth = 0.12f;
    t->depthTest = false;
    GameObject* count = FigureNode(*panel, "Gained", {0.f, 0.36f + s.labelFontSize, 0.f});
    auto* gained = count->AddComponent<engine::TextLabel>("", s.labelFontSize * 0.8f, Rgba(255, 180, 70));
    gained->bold = true;
    gained->outlineWidth = 0.12f;
    gained->depthTest = false;
    label->SetActive(false);
    c.labelObject = label;
    c.labelText = t;
    c.labelFill = fill->GetComponent<engine::MeshRenderer>();

    auto* view = c.gameObject()->AddComponent<AgeLabel>();
    view->runner = &c;
    view->panel = panel->transform();
    view->gained = gained;
    view->flash = flash->GetComponent<engine::MeshRenderer>();
    view->flash->SetEnabled(false);
    view->heartbeat = engine::AudioClips::Register(AgeLabel::kHeartbeatClip, 0.5f);
}

void BuildStreaks(GameObject& rotateY, Character& c) {
    GameObject* g = FigureNode(rotateY, "SpeedStreaks", {0.f, 1.1f, 1.2f});
    g->transform()->SetLocalEulerAngles({0.f, 180.f, 0.f});
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    fx->SetRecipe(ParticleRecipes::Get().speedStreaks);
    c.speedStreaks = fx;
}

void CopyDesignerSettings(Character& c, const RunnerSettings& s, const RunnerLook& look) {
    c.female = look.female;
    c.m_maxAge = s.maxAge;
    c.edgeValueMin = s.edgeValueMin;
    c.edgeValueMax = s.edgeValueMax;
    c.end = s.end;
    c.m_blendTime = s.blendTime;
    c.m_blendNoiseFreq = s.blendNoiseFreq;
    c.m_noiseScaleMax = s.noiseScaleMax;
    c.useMatHandler = s.useMatHandler;
    c.m_substituteTexture = s.substitudeTexture;
    c.m_substituteNormalMap = s.substitudeNormalMap;
    c.age1 = s.ageColors[0];
    c.age2 = s.ageColors[1];
    c.age3 = s.ageColors[2];
    c.age4 = s.ageColors[3];
    c.age5 = s.ageColors[4];
    c.age6 = s.ageColors[5];
    c.isFevered = s.isFevered;
    c.deathsound = engine::AudioClips::Register(s.deathsound, 1.2f);
    c.fallsound = engine::AudioClips::Register(s.fallsound, 1.5f);
    c.splashTemplate = engine::Templates::Get("PoolSplash");
    c.rippleTemplate = engine::Templates::Get("PoolRipple");
}

// ---- pools ----

struct PoolKind {
    const char* name;
    bool death, running;
};
constexpr PoolKind kPools[] = {{"HealPool", false, false}, {"DeathPool", true, false}, {"HealPoolRun", false, true},
                               {"DeathPoolRun", true, true}};

void BuildPool(GameObject& root, const PoolKind& kind) {
    root.tag = kind.name;
    auto* box = root.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    const glm::vec4 water = kind.death ? Rgba(120, 60, 150) : Rgba(60, 190, 235);
    GameObject* surface = FigureShape(root, "Water", engine::mesh_builder::UnitPlane(), glm::vec3(0.f), glm::vec3(1.f),
                                Shared(std::string("Pool") + (kind.death ? "Death" : "Heal"), water, engine::ShaderKind::Water));
    const glm::vec4 rim = kind.running ? Rgba(250, 250, 250) : Rgba(200, 200, 210);
    for (const char* side : {"RimL", "RimR"})
        FigureShape(root, side, engine::mesh_builder::UnitBox(), glm::vec3(0.f), glm::vec3(1.f), Shared("PoolRim" + std::to_string(kind.running), rim));
    (void)surface;
}

// Sizes the volume, the water and the rims to a pool of `length` along the path and `width` across.
void SizePool(GameObject& root, float length, float width) {
    if (auto* box = root.GetComponent<engine::BoxCollider>()) {
        box->size = {width, 2.f, length};
        box->center = {0.f, 1.f, length * 0.5f};
    }
    engine::Transform* t = root.transform();
    if (auto* water = t->Find("Water")) {
        water->SetLocalPosition({0.f, 0.04f, length * 0.5f});
        water->SetLocalScale({width / 10.f, 1.f, length / 10.f});
    }
    for (float side : {-1.f, 1.f})
        if (auto* rim = t->Find(side < 0 ? "RimL" : "RimR")) {
            rim->SetLocalPosition({side * (width * 0.5f + 0.1f), 0.1f, length * 0.5f});
            rim->SetLocalScale({0.2f, 0.2f, length});
        }
}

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
        SizePool(root, 6.f, 5.f);
    };
    element.fields = {
        FloatField("length", [](GameObject& g, float v) { g.GetComponent<PoolSize>()->length = v; }),
        FloatField("width", [](GameObject& g, float v) { g.GetComponent<PoolSize>()->width = v; }),
    };
    element.place = [](GameObject& g, const PlaceContext&) {
        if (auto* size = g.GetComponent<PoolSize>()) SizePool(g, size->length, size->width);
    };
    ElementRegistry::Register(std::move(element));
}

// ---- the skull ----

void BuildSkull(GameObject& root) {
    auto* skull = root.AddComponent<DeathSkull>();
    GameObject* head = FigureNode(root, "Skull", {0.f, 1.f, 0.f});
    head->tag = DeathSkull::kTag;
    auto* box = head->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {0.9f, 1.6f, 0.9f};
    box->center = {0.f, -0.2f, 0.f};
    auto bone = Shared("SkullBone", Rgba(245, 245, 235));
    auto dark = Shared("SkullDark", Rgba(25, 20, 30), engine::ShaderKind::Unlit);
    FigureShape(*head, "Cranium", engine::mesh_builder::UnitSphere(), glm::vec3(0.f), {0.8f, 0.75f, 0.75f}, bone);
    FigureShape(*head, "Jaw", engine::mesh_builder::UnitBox(), {0.f, -0.35f, 0.08f}, {0.5f, 0.22f, 0.5f}, bone);
    for (float side : {-1.f, 1.f})
        FigureShape(*head, side < 0 ? "EyeL" : "EyeR", engine::mesh_builder::UnitSphere(), {0.16f * side, 0.02f, -0.3f}, {0.22f, 0.24f, 0.12f}, dark);
    FigureShape(*head, "Nose", engine::mesh_builder::UnitBox(), {0.f, -0.15f, -0.36f}, {0.08f, 0.1f, 0.04f}, dark);
    GameObject* aura = FigureNode(root, "Aura", {0.f, 0.05f, 0.f});
    FigureShape(*aura, "Ring", engine::mesh_builder::UnitCylinder(), glm::vec3(0.f), {1.7f, 0.02f, 1.7f},
          Shared("SkullAura", Rgba(230, 30, 40, 110), engine::ShaderKind::Transparent));
    for (int i = 0; i < 6; ++i) {
        const float a = glm::radians(60.f * float(i));
        FigureShape(*aura, "Spark" + std::to_string(i), engine::mesh_builder::UnitSphere(), {0.8f * engine::maths::Sin(a), 0.1f, 0.8f * engine::maths::Cos(a)},
              glm::vec3(0.16f), Shared("SkullSpark", Rgba(255, 60, 60), engine::ShaderKind::Unlit));
    }
    engine::ParticleEffect* pickup = Burst(*head, "Pickup", glm::vec3(0.f), Rgba(40, 40, 50), 40, 4.f, 0.25f);
    pickup->gameObject()->SetActive(false);
    skull->skull = head;
    skull->auraParticles = aura;
    skull->pickupParticles = pickup->gameObject();
}

void RegisterSkull() {
    ElementSpec element;
    element.name = "DeathSkull";
    element.build = BuildSkull;
    element.fields = {BoolField("movingSkull", [](GameObject& g, bool v) { g.GetComponent<DeathSkull>()->movingSkull = v; })};
    ElementRegistry::Register(std::move(element));
}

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

void BuildRunner(GameObject& root, const RunnerLook& look) {
    const RunnerSettings& s = RunnerSettings::Get();
    root.tag = "Player";
    root.AddComponent<engine::Rigidbody>()->isKinematic = true;
    auto* audio = root.AddComponent<engine::AudioSource>();
    audio->playOnAwake = false;
    auto* c = root.AddComponent<Character>();
    root.AddComponent<AutoplayBot>()->runner = c;
    CopyDesignerSettings(*c, s, look);
    c->audioSource = audio;

    GameObject* rotateY = FigureNode(root, "rotateY");
    c->rotateY = rotateY->transform();
    // The trigger volume rides with the body, so a sideways slide changes what the runner meets.
    GameObject* volume = FigureNode(*rotateY, "Sensor");
    volume->tag = "Player";
    auto* box = volume->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {0.8f, 1.8f, 0.8f};
    box->center = {0.f, 0.9f, 0.f};
    volume->AddComponent<CharacterSensor>()->characterScript = c;
    GameObject* models = FigureNode(*rotateY, "Models");
    for (int stage = 0; stage < kStageCount; ++stage) {
        GameObject* phone = nullptr;
        c->characterStack[size_t(stage)] = BuildStageModel(*models, stage, look, &phone);
        c->phones[size_t(stage)] = phone;
    }
    BuildLabel(*rotateY, *c, s);
    BuildStreaks(*rotateY, *c);
    c->stepsParticles = Dust(*rotateY, "StepsParticles", {0.f, 0.1f, 0.4f});
    c->stairsParticles = Dust(*rotateY, "StairsParticles", {0.f, 0.1f, 0.4f});
    c->raycastPos = FigureNode(*rotateY, "RaycastPos", {0.f, 0.3f, 0.2f})->transform();
}

void RegisterPoolContacts(ContactTable& table) {
    auto wadeIn = [](const Contact& c) { c.front->EnterPool(c.tag.starts_with("Death"), c.tag.ends_with("Run")); };
    for (const PoolKind& kind : kPools)
        table.Register(kind.name, {.enter = wadeIn, .stay = wadeIn, .exit = [](const Contact& c) { c.front->ExitPool(); }});
}

void RegisterRunnerElements() {
    RegisterEffect("PoolSplash", [](GameObject& root) {
        engine::ParticleEffect* fx = Burst(root, "Splash", glm::vec3(0.f), Rgba(170, 225, 255, 220), 40, 4.5f, 0.16f);
        fx->gravity = 1.2f;
    });
    RegisterEffect("PoolRipple", [](GameObject& root) {
        engine::ParticleEffect* fx = Burst(root, "Ripple", {0.f, 0.05f, 0.f}, Rgba(230, 245, 255, 160), 16, 1.2f, 0.1f);
        fx->gravity = 0.f;
        fx->startLifetime = 0.6f;
    });
    for (const PoolKind& kind : kPools) RegisterPool(kind);
    RegisterSkull();
    RegisterFollowerElements();
    for (const RunnerLook& look : RunnerSettings::Get().characters) {
        ElementSpec element;
        element.name = look.name;
        element.kind = ElementKind::Runner;
        element.build = [look](GameObject& root) { BuildRunner(root, look); };
        ElementRegistry::Register(std::move(element));
    }
}

}  // namespace game
