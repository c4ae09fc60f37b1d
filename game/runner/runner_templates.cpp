/*
 * Assembles a complete runner on an empty root object and registers one such builder per
 * configured character. Components that act on the whole runner sit on the root, while the trigger
 * volume, models, label and streaks hang under a "rotateY" node. The Character is created early
 * because the later steps store pointers to their nodes and components in it. Parts registered by
 * other units are added last, when those pointers are in place.
 */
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
#include "game/core/character.h"
#include "game/runner/character_sensor.h"
#include "game/runner/runner_figure.h"
#include "game/services/recipes.h"

namespace game {

namespace {

using engine::GameObject;

// Turns 0 to 255 channels into the 0 to 1 range, so 51 becomes 0.2.
glm::vec4 Rgba(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

// Materials are cached by name alone, so every runner shares them. Colour and shader count only on
// the first call for a name; a later call with other values gets the first material back, so a
// different look needs a different name.
engine::MaterialPtr Shared(const std::string& name, glm::vec4 color, engine::ShaderKind shader = engine::ShaderKind::Lit) {
    static std::map<std::string, engine::MaterialPtr> cache;
    auto& m = cache[name];
    if (!m) m = engine::Material::Create(name, color, shader);
    return m;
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
    // The mesh runs from 0 to 3.2 in x. At scale 0.5 it covers -0.8 to 0.8, the full bar; at 0.25
    // it covers -0.8 to 0, with the left end fixed.
    GameObject* fill = FigureShape(*panel, "Fill", fillMesh, {-0.8f, 0.f, -0.02f}, {0.5f, 1.f, 1.f},
                             Shared("RunnerLabelFill", glm::vec4(1.f), engine::ShaderKind::Unlit));
    // Slightly larger than the 1.6 by 0.16 bar and further forward than the fill, so it covers the
    // bar when enabled.
    GameObject* flash = FigureShape(*panel, "Flash", engine::mesh_builder::Box({1.64f, 0.18f, 0.02f}), {0.f, 0.f, -0.04f},
                                    glm::vec3(1.f), Shared("RunnerLabelFlash", Rgba(255, 60, 50, 230), engine::ShaderKind::Unlit));
    GameObject* text = FigureNode(*panel, "Text", {0.f, 0.36f, 0.f});
    auto* t = text->AddComponent<engine::TextLabel>("Baby", s.labelFontSize, glm::vec4(1.f));
    t->bold = true;
    t->outlineWidth = 0.12f;
    t->depthTest = false;
    // Raised by one line height so that it clears the age text: with a font size of 0.5 it sits at
    // 0.86.
    GameObject* count = FigureNode(*panel, "Gained", {0.f, 0.36f + s.labelFontSize, 0.f});
    auto* gained = count->AddComponent<engine::TextLabel>("", s.labelFontSize * 0.8f, Rgba(255, 180, 70));
    gained->bold = true;
    gained->outlineWidth = 0.12f;
    gained->depthTest = false;
    // The label starts hidden, whatever stage the runner begins in.
    label->SetActive(false);
    c.labelObject = label;
    c.labelText = t;
    c.labelFill = fill->GetComponent<engine::MeshRenderer>();

    // The view goes on the runner's own object rather than on the label, so deactivating the label
    // does not deactivate the view's object too.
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
    // The half turn about y points the effect back towards the runner, since its node sits 1.2
    // units ahead.
    g->transform()->SetLocalEulerAngles({0.f, 180.f, 0.f});
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    fx->SetRecipe(ParticleRecipes::Get().speedStreaks);
    c.speedStreaks = fx;
}

// The values are copied, so a runner already built keeps them after the settings are reloaded.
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
    // The six colours map in order to age1 to age6. There are fewer than the stages because the
    // sperm and the baby share the first one.
    c.age1 = s.ageColors[0];
    c.age2 = s.ageColors[1];
    c.age3 = s.ageColors[2];
    c.age4 = s.ageColors[3];
    c.age5 = s.ageColors[4];
    c.age6 = s.ageColors[5];
    c.deathsound = engine::AudioClips::Register(s.deathsound, 1.2f);
    c.fallsound = engine::AudioClips::Register(s.fallsound, 1.5f);
}

}  // namespace

void BuildRunner(GameObject& root, const RunnerLook& look) {
    const RunnerSettings& s = RunnerSettings::Get();
    root.tag = "Player";
    // Kinematic, so the body is placed by code and not pushed about by forces or gravity.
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
    // Half the height of 1.8 puts the box's bottom at the node's origin, so it spans 0 to 1.8
    // upwards.
    box->center = {0.f, 0.9f, 0.f};
    // The sensor sits on the volume, apart from the Character on the root, so it needs this
    // pointer to reach its runner.
    volume->AddComponent<CharacterSensor>()->characterScript = c;
    GameObject* models = FigureNode(*rotateY, "Models");
    for (int stage = 0; stage < kStageCount; ++stage) {
        // Declared afresh for each stage, so the pointer stored below can never be the previous
        // stage's phone.
        GameObject* phone = nullptr;
        // Models and phones share the stage index, so entry n of both arrays belongs to the same
        // life stage.
        c->characterStack[size_t(stage)] = BuildStageModel(*models, stage, look, &phone);
        c->phones[size_t(stage)] = phone;
    }
    BuildLabel(*rotateY, *c, s);
    BuildStreaks(*rotateY, *c);
    RunnerParts::Get().BuildInto(root, *c);
}

// The one list that BuildRunner reads. A part added later reaches only runners built after that.
RunnerParts& RunnerParts::Get() {
    static RunnerParts parts;
    return parts;
}

void RegisterRunnerElements() {
    for (const RunnerLook& look : RunnerSettings::Get().characters) {
        ElementSpec element;
        element.name = look.name;
        element.kind = ElementKind::Runner;
        // The look is captured by value because the builder can outlive the settings it came from,
        // for example after a Reload. The look is therefore fixed at registration, while
        // BuildRunner fetches the other settings each time it runs.
        element.build = [look](GameObject& root) { BuildRunner(root, look); };
        ElementRegistry::Register(std::move(element));
    }
}

}  // namespace game
