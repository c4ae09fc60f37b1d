/*
 * Fills a scene with fixed props, labels, particles and a UI canvas, and hands back pointers to
 * the few objects a caller may want to inspect or press. BuildDemoScene runs once from top to
 * bottom: global fog and camera first, then the world from near props to far buildings, then the
 * canvas. Most solid objects go through Prop, which sets up one mesh with one material. After
 * that, the code here acts again just through Spinner's per-frame turn and the Play button's
 * listener, which shares its click counter with the returned struct.
 */
#include "render/demo_scene.h"

#include <cmath>
#include <string>

#include "engine/graphics.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace render {

namespace {

// Turns its object slowly so the demo is visibly alive.
class Spinner : public engine::ComponentT<Spinner> {
public:
    float degreesPerSecond = 30;
    // Scaling by deltaTime keeps the speed independent of the frame rate: at 20 degrees per second
    // a full turn takes 18 seconds.
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

// Creates one object with a single material and returns it so the caller can add more components.
// Position, scale and rotation are local values on a fresh object with no parent set here, so they
// act as world values.
engine::GameObject* Prop(engine::Scene& scene, const std::string& name, engine::MeshPtr mesh, engine::MaterialPtr mat,
                         glm::vec3 pos, glm::vec3 scale, glm::vec3 euler = glm::vec3(0.f)) {
    engine::GameObject* g = scene.CreateObject(name);
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalScale(scale);
    g->transform()->SetLocalEulerAngles(euler);
    g->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(mat));
    return g;
}

}  // namespace

DemoScene BuildDemoScene(engine::Scene& scene) {
    using engine::Material;
    using engine::mesh_builder::UnitBox;
    DemoScene demo;

    // These settings are static, so they stay in force after this function returns and affect
    // whatever is drawn next. The fog has the same colour as the camera background, which makes
    // distant objects melt into the sky. It starts at 30, beyond the red box and the coloured
    // boxes, so their colours stay unfogged; at distance 70 it is (70 - 30) / 80, or half
    // strength.
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogMode = engine::FogMode::Linear;
    engine::RenderSettings::fogColor = DemoScene::kSky;
    engine::RenderSettings::fogStartDistance = 30;
    engine::RenderSettings::fogEndDistance = 110;

    engine::GameObject* camObj = scene.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->SetLocalPosition({0, 5, -8});
    // Looks down gently: the view drops 3.5 units over a distance of 20, about 10 degrees.
    camObj->transform()->LookAt({0, 1.5f, 12});
    demo.camera = camObj->AddComponent<engine::Camera>();
    demo.camera->backgroundColor = DemoScene::kSky;
    demo.camera->fieldOfView = 60;

    engine::GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetLocalEulerAngles({50, -35, 0});
    sun->AddComponent<engine::Light>()->intensity = 1.05f;

    auto ground = Material::Create("Ground", {0.55f, 0.80f, 0.42f, 1});
    ground->SetTexture("noise");
    ground->SetTextureScale("_MainTex", {12, 12});
    Prop(scene, "Ground", engine::mesh_builder::UnitPlane(), ground, {0, 0, 30}, {16, 1, 16});

    auto track = Material::Create("Track", {1.f, 0.98f, 0.94f, 1});
    track->SetTexture("checker");
    track->SetTextureScale("_MainTex", {12, 1});
    // The box is 0.2 thick and centred at -0.05, so its top lies at 0.05. That small step above
    // the ground plane at 0 keeps the two surfaces from flickering through each other.
    Prop(scene, "Track", UnitBox(), track, {0, -0.05f, 20}, {5, 0.2f, 60});

    auto red = Material::Create("Red", DemoScene::kRedBox);
    demo.redBox = Prop(scene, "Red Box", UnitBox(), red, {0, 0.75f, 4}, glm::vec3(1.5f), {0, 30, 0});
    demo.redBox->AddComponent<Spinner>()->degreesPerSecond = 20;

    struct Coloured {
        glm::vec4 color;
        glm::vec3 pos, scale;
    };
    // Each height is half the box's scale, such as 0.6 for 1.2, so the boxes rest on the ground.
    // Change both together.
    const Coloured boxes[] = {
        {{0.20f, 0.45f, 0.95f, 1}, {-3.2f, 0.6f, 7}, glm::vec3(1.2f)},
        {{1.00f, 0.62f, 0.10f, 1}, {3.4f, 0.5f, 6}, glm::vec3(1.0f)},
        {{0.62f, 0.30f, 0.90f, 1}, {2.2f, 0.9f, 12}, glm::vec3(1.8f)},
        {{0.15f, 0.75f, 0.65f, 1}, {-2.0f, 0.4f, 13}, glm::vec3(0.8f)},
    };
    for (const Coloured& b : boxes)
        Prop(scene, "Box", UnitBox(), Material::Create("Box", b.color), b.pos, b.scale, {0, 15, 0});

    // A gate of two posts and a translucent panel with its number.
    auto post = Material::Create("Post", {0.95f, 0.95f, 0.97f, 1});
    Prop(scene, "Post L", engine::mesh_builder::UnitCylinder(), post, {-2.3f, 1.2f, 18}, {0.3f, 1.2f, 0.3f});
    Prop(scene, "Post R", engine::mesh_builder::UnitCylinder(), post, {2.3f, 1.2f, 18}, {0.3f, 1.2f, 0.3f});
    auto panel = Material::Create("Panel", {0.2f, 0.85f, 0.4f, 0.55f}, engine::ShaderKind::Transparent);
    Prop(scene, "Panel", UnitBox(), panel, {0, 1.3f, 18}, {4.3f, 2.2f, 0.1f});
    engine::GameObject* gateNumber = scene.CreateObject("Gate Number");
    // The panel is 0.1 thick around z = 18, so its near face is at 17.95. The number sits 0.05 in
    // front of it, towards the camera, and does not turn to face the camera, so it stays flat
    // against the panel.
    gateNumber->transform()->SetLocalPosition({0, 1.3f, 17.9f});
    auto* gl = gateNumber->AddComponent<engine::TextLabel>("+12", 1.4f, glm::vec4(1.f));
    gl->bold = true;
    gl->faceCamera = false;
    gl->outlineWidth = 0.06f;
    gl->outlineColor = {0.05f, 0.35f, 0.12f, 1};

    // A little runner: capsule body and a head.
    auto skin = Material::Create("Skin", {1.f, 0.80f, 0.62f, 1});
    auto shirt = Material::Create("Shirt", {0.98f, 0.35f, 0.55f, 1});
    Prop(scene, "Runner Body", engine::mesh_builder::UnitCapsule(), shirt, {-1.4f, 0.7f, 2}, {0.5f, 0.45f, 0.5f});
    Prop(scene, "Runner Head", engine::mesh_builder::UnitSphere(), skin, {-1.4f, 1.45f, 2}, glm::vec3(0.45f));
    Prop(scene, "Cone", engine::mesh_builder::UnitCone(), Material::Create("Cone", {1.f, 0.45f, 0.1f, 1}), {1.8f, 0, 2.5f}, {0.6f, 0.9f, 0.6f});

    // Stairs as one combined mesh: five steps, the top one in its own colour slot.
    std::vector<engine::mesh_builder::Part> parts;
    for (int i = 0; i < 5; ++i) {
        engine::mesh_builder::Part p;
        p.mesh = UnitBox().get();
        p.transform = glm::mat4(1.f);
        // Column 3 holds the translation and columns 0 to 2 are scaled afterwards, so each step is
        // sized without its position being scaled too. Step i is 0.3 high and centred at 0.15 +
        // 0.3i: step 0 spans 0 to 0.3 and step 4 spans 1.2 to 1.5, with no gaps between.
        p.transform[3] = glm::vec4(0, 0.15f + 0.3f * i, 0.6f * i, 1);
        p.transform[0] *= 3.f;
        p.transform[1] *= 0.3f;
        p.transform[2] *= 0.6f;
        p.slot = i == 4 ? 1 : 0;
        parts.push_back(p);
    }
    engine::GameObject* stairs = scene.CreateObject("Stairs");
    stairs->transform()->SetLocalPosition({-6.5f, 0, 10});
    auto* sr = stairs->AddComponent<engine::MeshRenderer>(engine::mesh_builder::Combine(parts, "Stairs"), Material::Create("Step", {0.98f, 0.85f, 0.3f, 1}));
    // Part slots index this list: the material given at creation is slot 0 and this one becomes
    // slot 1, which the loop gave to the top step. Pushing in another order would swap the
    // colours.
    sr->materials.push_back(Material::Create("Top Step", {0.95f, 0.3f, 0.35f, 1}));

    // Water beside the track and buildings that fade into the sky.
    auto water = Material::Create("Water", {0.2f, 0.55f, 0.9f, 0.9f}, engine::ShaderKind::Water);
    water->SetFloat("_JustTexture", 1);
    water->SetTextureScale("_MainTex", {3, 12});
    // Raised to 0.02 so that it does not coincide with the ground plane at 0.
    Prop(scene, "Water", engine::mesh_builder::UnitPlane(), water, {7.5f, 0.02f, 22}, {0.6f, 1, 3});
    auto building = Material::Create("Building", {0.72f, 0.76f, 0.86f, 1});
    building->SetTexture("windows");
    building->SetColor("_FogColor", DemoScene::kSky);
    for (int i = 0; i < 6; ++i) {
        // Alternates sides while varying the distance: x runs -11, 13, -15, 11, -13, 15. Buildings
        // are 4 wide, so the nearest edges stay 9 units from the centre line, clear of the track.
        // The heights run 6, 15, 12, 9, 6, 15, and h / 2 puts each base on the ground.
        float x = (i % 2 ? 1.f : -1.f) * (11.f + 2.f * (i % 3));
        float h = 6.f + 3.f * ((i * 7) % 4);
        Prop(scene, "Building", UnitBox(), building, {x, h / 2, 30.f + 9.f * i}, {4, h, 4});
    }

    // The age label above the red box.
    engine::GameObject* labelObj = scene.CreateObject("Age Label");
    // Placed in the scene rather than under the red box, so the box's spin does not carry it
    // along. The box's top is at 1.5, well below the label.
    labelObj->transform()->SetLocalPosition({0, 2.45f, 4});
    demo.label = labelObj->AddComponent<engine::TextLabel>("AGE 25", 0.8f, DemoScene::kLabelColor);
    demo.label->bold = true;
    demo.label->outlineWidth = 0.07f;
    demo.label->outlineColor = {0.25f, 0.12f, 0.f, 1};

    // Confetti over the gate.
    const engine::ParticleRecipe confettiRecipe{.emissionRate = 14,
                                                .shape = engine::ParticleShape::Box,
                                                .boxSize = {1.5f, 1.5f, 0.2f},
                                                .randomDirection = 0.4f,
                                                .startLifetime = 1.6f,
                                                .startSpeed = 2.5f,
                                                .startSize = 0.16f,
                                                .variation = 0.3f,
                                                .gravity = 0.25f,
                                                .simulationSpace = engine::ParticleSpace::World};
    const glm::vec4 confetti[] = {{1.f, 0.3f, 0.4f, 1}, {0.3f, 0.8f, 1.f, 1}, {1.f, 0.9f, 0.2f, 1}};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* fxObj = scene.CreateObject("Confetti");
        fxObj->transform()->SetLocalPosition({-2.f + 2.f * i, 3.4f, 18});
        // Tips the emitter's local +Z axis to point straight up.
        fxObj->transform()->SetLocalEulerAngles({-90, 0, 0});
        auto* fx = fxObj->AddComponent<engine::ParticleEffect>();
        fx->SetRecipe(confettiRecipe);
        fx->startColor = confetti[i];
        fx->Play();
        fx->Simulate(1.0f);  // start mid-flow so the first frame already shows some
    }

    // The UI, laid out on the 1080×1920 reference.
    engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
    engine::Transform* root = canvas->transform();
    using engine::Anchors;
    engine::Ui::MakeText(root, "Level", Anchors::Top(), {0, -70}, {700, 110}, "LEVEL 7", 72, glm::vec4(1.f))->bold = true;
    auto* bar = engine::Ui::MakeImage(root, "Progress", Anchors::Top(), {0, -200}, {620, 40}, {0, 0, 0, 0.3f}, "pill");
    auto* fill = engine::Ui::MakeImage(bar->transform(), "Fill", Anchors::Stretch(), {0, 0}, {0, 0}, {0.35f, 0.9f, 0.45f, 1}, "pill");
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->fillAmount = 0.62f;

    auto* coins = engine::Ui::MakeImage(root, "Coins", Anchors::TopRight(), {-36, -40}, {330, 110}, {0, 0, 0, 0.35f}, "pill");
    engine::Ui::MakeImage(coins->transform(), "Coin", Anchors::Left(), {14, 0}, {86, 86}, glm::vec4(1.f), "icon_coin");
    engine::Ui::MakeText(coins->transform(), "Amount", Anchors::Stretch(), {45, 0}, {-110, 0}, "1 250", 60, glm::vec4(1.f))->bold = true;

    auto* timerBg = engine::Ui::MakeImage(root, "Timer", Anchors::TopLeft(), {40, -40}, {130, 130}, {0, 0, 0, 0.35f}, "circle");
    // The negative size is taken off the stretched parent, so the ring is 116 units across inside
    // the 130-unit disc.
    auto* ring = engine::Ui::MakeImage(timerBg->transform(), "Ring", Anchors::Stretch(), {0, 0}, {-14, -14}, {1.f, 0.85f, 0.1f, 1}, "ring");
    ring->type = engine::ImageType::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillAmount = 0.7f;
    engine::Ui::MakeImage(timerBg->transform(), "Clock", Anchors::Stretch(), {0, 0}, {-60, -60}, glm::vec4(1.f), "icon_clock");

    demo.button = engine::Ui::MakeButton(root, "Play", Anchors::Bottom(), {0, 230}, {620, 190}, {0.18f, 0.78f, 0.35f, 1}, "PLAY", 96);
    // The caption is found by its child name. If it is absent, buttonText stays null, which the
    // click listener below checks for.
    if (engine::Transform* t = demo.button->transform()->Find("Label"))
        if ((demo.buttonText = t->gameObject()->GetComponent<engine::Text>())) demo.buttonText->bold = true;
    auto* hint = engine::Ui::MakeImage(root, "Hint", Anchors::Bottom(), {0, 450}, {760, 96}, {0, 0, 0, 0.45f}, "pill");
    // The hint is decoration, so its plate is kept from catching taps.
    hint->raycastTarget = false;
    engine::Ui::MakeText(hint->transform(), "Text", Anchors::Stretch(), {0, 0}, {-40, 0}, "Tap to play, drag to steer", 46,
                         glm::vec4(1.f));
    // The listener copies the shared pointer because demo is a local returned by value: the
    // counter lives on with the button, and the caller sees the same count. After three taps the
    // caption reads "PLAY ×3".
    auto clicks = demo.clicks;
    engine::Text* label = demo.buttonText;
    demo.button->onClick.AddListener([clicks, label] {
        ++*clicks;
        if (label) label->text = "PLAY ×" + std::to_string(*clicks);
    });
    return demo;
}

}  // namespace render
