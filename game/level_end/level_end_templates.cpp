/*
 * Builds the staircase ending, with its approach, numbered steps, gates and heaven, as well as the
 * single floor section that the grave ending repeats. RegisterLevelEndElements is the way in and
 * also registers the wheel and the grave ending. BuildEndPlatform adds the platform component
 * first, and the helpers then add visible parts and store in it the ones that move or change
 * later. The invisible tagged volumes come last, set at the same step fronts as the blocks, so the
 * visible stairs and the triggers both follow the one settings struct.
 */
#include "game/level_end/level_end_templates.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/level_end/end_platform.h"
#include "game/level_end/grave_templates.h"
#include "game/level_end/wheel_templates.h"
#include "game/services/field_table.h"
#include "game/services/settings_cache.h"
#include "game/track/track_art.h"

namespace game {

using engine::GameObject;
using namespace track_art;

namespace {

const char* kResource = "settings/end_platform";

// Tall enough to meet the runner's volume at the foot of the stairs and at the top of its climb.
constexpr float kVolumeHeight = 16.f;
constexpr float kVolumeDepth = 0.4f;

glm::vec4 Col(engine::Color32 c) {
    engine::Color f = engine::ToColor(c);
    return {f.r, f.g, f.b, f.a};
}

// A material shared by every copy, recoloured on each build so an edited settings file shows.
engine::MaterialPtr Paint(const std::string& name, engine::Color32 c, engine::ShaderKind shader = engine::ShaderKind::Lit) {
    // The name alone picks the material. "HeavenGate" is asked for by the gates, the carpet's
    // edges and the approach's trims, each time with gateColor; another colour in one place would
    // repaint them all.
    engine::MaterialPtr m = Shared(name, Col(c), shader);
    m->SetColor(Col(c));
    return m;
}

// An invisible trigger across the track. Its middle is at 16 / 2 - 1 = 7, so it reaches from -1 to
// 15 in height, and it sticks out a metre past each side of the platform.
void Volume(GameObject& root, const std::string& tag, float z, float width) {
    GameObject* g = Child(root, tag + "Volume", {0.f, kVolumeHeight * 0.5f - 1.f, z});
    // The tag tells one volume from another; the name only adds a suffix to it.
    g->tag = tag;
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {width + 2.f, kVolumeHeight, kVolumeDepth};
}

// Three bursts of paper in party colours, hidden until shown.
GameObject* Confetti(GameObject& parent, const std::string& name, glm::vec3 pos) {
    GameObject* g = Child(parent, name, pos);
    // One burst for each of these four colours, all from the same point, so the papers mix as they
    // fly.
    const glm::vec4 colors[] = {Rgb(255, 60, 90), Rgb(255, 220, 40), Rgb(60, 170, 255), Rgb(120, 230, 90)};
    int i = 0;
    for (const glm::vec4& c : colors) {
        engine::ParticleEffect* fx = Burst(*g, "Paper" + std::to_string(i++), glm::vec3(0.f), c, 18, 5.5f, 0.16f);
        fx->startLifetime = 1.6f;
        fx->gravity = 0.35f;
        fx->radius = 0.3f;
        fx->gameObject()->SetActive(true);  // the group is what is shown and hidden
    }
    g->SetActive(false);
    return g;
}

// With faceCamera off the text keeps the direction of its parent: on a riser it stays upright, on
// a flap it tips with the board.
engine::TextLabel* FlatLabel(GameObject& parent, const std::string& name, glm::vec3 pos, float size, glm::vec4 color) {
    engine::TextLabel* label = Label(parent, name, pos, size, color);
    label->faceCamera = false;
    label->keepClear = true;  // the multipliers and numbers of the level's end
    return label;
}

// A flap lies forward on the tread, face up, and stands up when its step is reached.
GameObject* Flap(GameObject& parent, const std::string& name, glm::vec3 hinge, const EndPlatformSettings& s,
                 engine::Color32 stepColor, EndPlatform::StepMiscellaneous& step) {
    GameObject* pivot = Child(parent, name, hinge);
    // The turn is on the pivot at the hinge while the board, pole and label are built upright
    // under it. Bringing this angle back to zero is therefore all it takes to stand the flap up.
    pivot->transform()->SetLocalEulerAngles({90.f, 0.f, 0.f});
    Box(*pivot, "Board", {0.f, 0.5f, -0.04f}, {1.3f, 0.95f, 0.06f}, Paint("EndFlapBoard", {255, 255, 255, 255}));
    Box(*pivot, "Pole", {0.f, 0.5f, 0.f}, {0.06f, 1.f, 0.06f}, Paint("EndFlapPole", {90, 90, 100, 255}));
    // Joins the riser's label in the step's list, so one pass over the list rewrites all three.
    // The text takes the step's colour to show on the white board.
    step.labels.push_back(FlatLabel(*pivot, "Label", {0.f, 0.5f, -0.08f}, s.flapLabelSize, Col(stepColor)));
    return pivot;
}

// Each step is its own object at its front edge, with z counted from there and heights from the
// platform's ground. The steps are stored in climbing order, and the labelling at the end relies
// on index i being step i.
void Steps(GameObject& root, EndPlatform& platform, const EndPlatformSettings& s) {
    const int n = EndPlatformSettings::kStepCount;
    for (int i = 0; i < n; ++i) {
        const bool top = i == n - 1;
        const float front = s.StepFront(i), height = s.StepTop(i);
        // The last step is the long landing that carries the gates and the finish.
        const float depth = top ? s.topLength : s.stepDepth;
        // The height already hidden behind the step before; the first step has only the ground
        // there.
        const float below = i == 0 ? 0.f : s.StepTop(i - 1);
        const engine::Color32 color = s.stepColors[size_t(i)];
        GameObject* step = Child(root, "Step" + std::to_string(i), {0.f, 0.f, front});
        // Every block stands on the ground and not on its neighbour, so no gap can open under the
        // stairs whatever the rise.
        Box(*step, "Block", {0.f, height * 0.5f, depth * 0.5f}, {s.width, height, depth},
            Paint("EndStep" + std::to_string(i), color));
        // A light trim along the tread's front edge marks each step from above.
        Box(*step, "Edge", {0.f, height + 0.02f, 0.08f}, {s.width, 0.05f, 0.16f}, Paint("EndStepEdge", {255, 255, 255, 255}));

        EndPlatform::StepMiscellaneous misc;
        // The part of the front face that shows. With the step before at 2 and this one at 3 the
        // rise is 1: the label sits at 2.5 and is at most 0.7 high, so a low step shrinks its text
        // instead of cutting it off.
        const float rise = height - below;
        engine::TextLabel* riser = FlatLabel(*step, "Label", {0.f, below + rise * 0.5f, -0.03f},
                                             std::min(s.labelSize, rise * 0.7f), Col(top ? s.topLabelColor : s.labelColor));
        misc.labels.push_back(riser);
        // Leaves room for the flap's board, which is 1.3 wide: with a width of 6 the hinge is at
        // 2.15 and the board ends at 2.8, inside the edge at 3.
        const float side = s.width * 0.5f - 0.85f;
        misc.leftObject = Flap(*step, "FlapLeft", {-side, height, 0.2f}, s, color, misc);
        misc.rightObject = Flap(*step, "FlapRight", {side, height, 0.2f}, s, color, misc);
        // Capped at an ordinary step's depth, so on the long top step the confetti stays near the
        // front and doesn't move to the middle of the landing.
        const float mid = std::min(depth, s.stepDepth) * 0.5f;
        misc.leftConfetti = Confetti(*step, "ConfettiLeft", {-side, height + 0.6f, mid});
        misc.rightConfetti = Confetti(*step, "ConfettiRight", {side, height + 0.6f, mid});
        // The step's record is moved away here, so both flaps must have added their labels before
        // this.
        platform.m_stepsMiscellaneous.push_back(std::move(misc));
    }
    // Starting texts, worked out with a base multiplier of 1. The riser and both flaps of a step
    // read the same.
    for (int i = 0; i < n; ++i)
        for (engine::TextLabel* label : platform.m_stepsMiscellaneous[size_t(i)].labels)
            label->text = EndPlatform::StepLabel(i, n, 1.f);
}

void HeavenGates(GameObject& root, EndPlatform& platform, const EndPlatformSettings& s) {
    const float y = s.StepTop(EndPlatformSettings::kStepCount - 1);
    GameObject* gates = Child(root, "HeavenGates", {0.f, y, s.TopFront() + s.gatesDistance});
    // For a width of 6 the pillars stand at 2.7 and each door is 2.45 wide. The hinges sit at that
    // same 2.45, which is why the closed doors meet exactly in the middle.
    const float half = s.width * 0.5f, pillarX = half - 0.3f, doorWidth = half - 0.55f;
    auto pillar = Paint("HeavenPillar", s.pillarColor);
    auto gold = Paint("HeavenGate", s.gateColor);
    for (float side : {-1.f, 1.f}) {
        Cylinder(*gates, side < 0 ? "PillarLeft" : "PillarRight", {side * pillarX, 2.9f, 0.f}, {0.55f, 5.8f, 0.55f}, pillar);
        Sphere(*gates, side < 0 ? "KnobLeft" : "KnobRight", {side * pillarX, 6.0f, 0.f}, glm::vec3(0.8f), gold);
    }
    Box(*gates, "Arch", {0.f, 5.6f, 0.f}, {s.width, 0.45f, 0.5f}, gold);

    // Both doors come from this one function; side is -1 for the left and 1 for the right, and the
    // returned object is the hinge.
    auto door = [&](const char* name, float side) {
        // Pearly gates: a frame of bars hinged at the pillar, reaching to the middle and swinging
        // away from the runner; the heaven beyond shows through.
        GameObject* hinge = Child(*gates, name, {side * (half - 0.55f), 0.f, 0.f});
        // Parts lie from the hinge towards the middle, so against the side: the left door's go to
        // positive x. Centred on the hinge instead, the door would spin about its own middle.
        const float mid = -side * doorWidth * 0.5f;
        for (float y : {0.25f, 2.4f, 4.5f}) Box(*hinge, "Rail", {mid, y, 0.f}, {doorWidth, 0.18f, 0.14f}, gold);
        for (int b = 0; b < 5; ++b) {
            // Keeps the outer bars 0.12 from either end and spreads the rest evenly: a door 2.45
            // wide has them at 0.12, 0.67, 1.23, 1.78 and 2.33. The third is at the door's middle,
            // behind the jewel.
            const float x = -side * (0.12f + (doorWidth - 0.24f) * float(b) / 4.f);
            Cylinder(*hinge, "Bar" + std::to_string(b), {x, 2.4f, 0.f}, {0.12f, 4.4f, 0.12f}, pillar);
        }
        Sphere(*hinge, "Jewel", {mid, 2.4f, -0.05f}, {0.45f, 0.45f, 0.2f}, Paint("HeavenJewel", {255, 90, 140, 255}));
        return hinge;
    };
    // Turning these objects swings the doors, as everything on a door hangs under its hinge.
    platform.m_heavenGates.leftObject = door("DoorLeft", -1.f);
    platform.m_heavenGates.rightObject = door("DoorRight", 1.f);
    platform.m_heavenGates.leftConfetti = Confetti(*gates, "ConfettiLeft", {-pillarX, 6.3f, 0.f});
    platform.m_heavenGates.rightConfetti = Confetti(*gates, "ConfettiRight", {pillarX, 6.3f, 0.f});
}

// Clouds round the top, a carpet to the finish and a glow behind it: what the seated runners are
// framed against.
void Heaven(GameObject& root, const EndPlatformSettings& s) {
    // The parent is raised to the landing but not moved forward, so heights here count from the
    // top step and depths still from the platform's origin.
    const float y = s.StepTop(EndPlatformSettings::kStepCount - 1), end = s.TotalLength();
    GameObject* sky = Child(root, "Heaven", {0.f, y, 0.f});
    // Starts a little behind the landing's front edge and stops a metre before the end. The box
    // then needs the middle of the two and their difference: from 20 to 30 gives a middle of 25
    // and a length of 10.
    const float carpetFrom = s.TopFront() + 0.6f, carpetTo = end - 1.f;
    Box(*sky, "Carpet", {0.f, 0.03f, (carpetFrom + carpetTo) * 0.5f}, {2.2f, 0.04f, carpetTo - carpetFrom},
        Paint("HeavenCarpet", {215, 35, 60, 255}));
    // Each edge strip straddles the carpet's border at 1.1 and is 0.01 higher, so it covers the
    // seam.
    for (float side : {-1.f, 1.f})
        Box(*sky, side < 0 ? "CarpetEdgeLeft" : "CarpetEdgeRight", {side * 1.15f, 0.035f, (carpetFrom + carpetTo) * 0.5f},
            {0.14f, 0.05f, carpetTo - carpetFrom}, Paint("HeavenGate", s.gateColor));
    // Flat white puffs read as clouds from every side (a lit sphere shows a grey belly).
    auto cloud = Paint("HeavenCloud", s.cloudColor, engine::ShaderKind::Unlit);
    // x, y and z are the place and w the size, stretched to 1.6 wide and 0.7 high: a puff of 2.4
    // is 3.84 by 1.68 by 2.4. The depths hang on the end, so the clouds follow when the stairs get
    // longer or shorter.
    const glm::vec4 puffs[] = {{-4.4f, -0.8f, end - 11.f, 2.4f}, {4.5f, -0.6f, end - 8.f, 2.6f}, {-4.8f, -0.3f, end - 4.f, 3.f},
                               {4.9f, -0.4f, end - 1.5f, 2.8f},  {-2.4f, -1.f, end + 1.5f, 3.2f}, {2.6f, -0.9f, end + 2.f, 3.f},
                               {0.f, -0.6f, end + 3.5f, 3.4f},   {-6.5f, 0.4f, end + 5.f, 3.6f},  {6.8f, 0.2f, end + 4.5f, 3.8f}};
    int i = 0;
    for (const glm::vec4& p : puffs)
        Sphere(*sky, "Cloud" + std::to_string(i++), {p.x, p.y, p.z}, {p.w * 1.6f, p.w * 0.7f, p.w}, cloud);
    // Squashed to a disc and unlit, so it keeps one even colour however the scene is lit.
    Sphere(*sky, "Glow", {0.f, 3.5f, end + 20.f}, {8.f, 8.f, 0.5f}, Paint("HeavenGlow", {255, 244, 190, 255}, engine::ShaderKind::Unlit));
}

void Approach(GameObject& root, EndPlatform& platform, const EndPlatformSettings& s) {
    // The approach's top is at -0.22 + 0.25 = 0.03, and the box is centred at half its length to
    // begin at the platform's origin.
    Box(root, "Approach", {0.f, -0.22f, s.approachLength * 0.5f}, {s.width, 0.5f, s.approachLength},
        Paint("EndApproach", s.approachColor));
    for (float side : {-1.f, 1.f})
        Box(root, side < 0 ? "TrimLeft" : "TrimRight", {side * (s.width * 0.5f - 0.1f), 0.06f, s.approachLength * 0.5f},
            {0.2f, 0.12f, s.approachLength}, Paint("HeavenGate", s.gateColor));
    // Without a cash template the approach is simply bare and the platform's list stays empty.
    if (GameObject* tmpl = engine::Templates::Get("Cash")) {
        int i = 0;
        // A place is a pair on the ground: x is sideways and y is the distance along the track,
        // which goes into z.
        for (const glm::vec2& p : s.cash) {
            GameObject* c = root.scene()->Instantiate(tmpl, root.transform());
            c->name = "Cash" + std::to_string(i++);
            c->transform()->SetLocalPosition({p.x, 0.f, p.y});
            platform.cash.push_back(c);
        }
    }
    platform.wof = PlaceWheelOfFortune(root, s.wheelPlace, s.width);
}

}  // namespace

const FieldTable<EndPlatformSettings>& EndPlatformSettings::Fields() {
    using S = EndPlatformSettings;
    static const FieldTable<S> fields(
        {
            {"width", &S::width, Positive()},
            {"approachLength", &S::approachLength, Positive()},
            {"stepRise", &S::stepRise, Positive()},
            {"stepDepth", &S::stepDepth, Positive()},
            {"firstStepHeight", &S::firstStepHeight, Positive()},
            {"topLength", &S::topLength, Positive()},
            {"gatesDistance", &S::gatesDistance, Positive()},
            {"finishDistance", &S::finishDistance, Positive()},
            {"labelSize", &S::labelSize, Positive()},
            {"flapLabelSize", &S::flapLabelSize, Positive()},
            {"stepColors", &S::stepColors},
            {"labelColor", &S::labelColor},
            {"topLabelColor", &S::topLabelColor},
            {"approachColor", &S::approachColor},
            {"gateColor", &S::gateColor},
            {"pillarColor", &S::pillarColor},
            {"cloudColor", &S::cloudColor},
            {"cash", &S::cash},
            {"wheelPlace", &S::wheelPlace},
        },
        [](const FieldReader& r, const S& s) {
            // Both bounds are excluded. With the gates at 4 and a landing of 12 the finish may lie
            // anywhere between, but not at 4 or 12, so the runner passes the gates first and is
            // still on the step when it finishes.
            if (s.finishDistance <= s.gatesDistance || s.finishDistance >= s.topLength)
                r.Fail("finishDistance", "expected a distance past the gates and before the end of the top step");
            // Unlike the finish, cash may lie right on the border: at distance 0, at the
            // approach's full length or at half the width.
            for (size_t i = 0; i < s.cash.size(); ++i)
                if (s.cash[i].y < 0 || s.cash[i].y > s.approachLength || std::abs(s.cash[i].x) > s.width * 0.5f)
                    r.Fail("cash[" + std::to_string(i) + "]", "expected a place [x, z] on the approach");
        });
    return fields;
}

EndPlatformSettings EndPlatformSettings::FromJson(const engine::JsonReader& r) { return Fields().Read(r); }

const EndPlatformSettings& EndPlatformSettings::Get() {
    return SettingsCache<EndPlatformSettings>::Get(kResource, "end platform settings");
}

void EndPlatformSettings::Reload() { SettingsCache<EndPlatformSettings>::Reload(); }

// The component has to exist before the helpers run. Heaven gets no platform because nothing it
// makes is kept for later.
void BuildEndPlatform(GameObject& root, const EndPlatformSettings& s) {
    auto* platform = root.AddComponent<EndPlatform>();
    Approach(root, *platform, s);
    Steps(root, *platform, s);
    HeavenGates(root, *platform, s);
    Heaven(root, s);
    // Half a metre in, so it is the first volume a runner meets, well before the stairs.
    Volume(root, "FinishLine", 0.5f, s.width);
    // Volumes x1, x2 and so on stand at the fronts of steps 0, 1 and so on: the tag is the index
    // plus one. The loop leaves out the top step, whose front gets the cash volume instead.
    for (int i = 0; i < EndPlatformSettings::kStepCount - 1; ++i) {
        std::string tag = "x";
        tag += std::to_string(i + 1);
        Volume(root, tag, s.StepFront(i), s.width);
    }
    Volume(root, "CashGrab", s.TopFront(), s.width);
    // Measured from the landing's front like the gates, which is what lets the settings check
    // compare the two distances directly.
    Volume(root, "Finish", s.TopFront() + s.finishDistance, s.width);
}

// Unlike the stairs, a section is its own trigger: the tag and the box are on the root, beside the
// component.
void BuildEndSection(GameObject& root, const EndPlatformSettings& s) {
    auto* section = root.AddComponent<EndSection>();
    // The tile's top is at the root's own height and its length is 2. SectionsEnd in the grave
    // settings counts on half of that length, so change them together.
    section->m_meshRenderer = Box(root, "Tile", {0.f, -0.1f, 0.f}, {s.width, 0.2f, 2.f}, Paint("EndSectionTile", s.stepColors[0]));
    section->m_label = FlatLabel(root, "Label", {0.f, 0.02f, 0.f}, 0.9f, Col(s.labelColor));
    // Lays the text flat on the tile, 0.02 over it so that the two don't flicker.
    section->m_label->transform()->SetLocalEulerAngles({90.f, 0.f, 0.f});
    root.tag = EndSection::kTag;
    section->m_boxCollider = root.AddComponent<engine::BoxCollider>();
    section->m_boxCollider->isTrigger = true;
    section->m_boxCollider->center = {0.f, 1.5f, 0.f};
    // As deep as the tile. At the grave ending's default spacing of 2 the volumes of neighbouring
    // sections touch without overlapping.
    section->m_boxCollider->size = {s.width + 2.f, 3.f, 2.f};
    section->m_confetti1 = Confetti(root, "Confetti1", {-s.width * 0.5f + 0.4f, 0.6f, 0.f});
    section->m_confetti2 = Confetti(root, "Confetti2", {s.width * 0.5f - 0.4f, 0.6f, 0.f});
    // Comes last, when the label, renderer, collider and confetti are all in place.
    section->SetMultiplier(1.f);
}

// Run this before any platform is built: the grave ending looks up "EndSection" while building,
// and that template is registered only on the last line here.
void RegisterLevelEndElements() {
    RegisterWheelOfFortune();
    RegisterGraveEnd();
    ElementSpec element;
    element.name = "EndPlatform";
    element.kind = ElementKind::EndPlatform;
    element.build = [](GameObject& root) { BuildEndPlatform(root, EndPlatformSettings::Get()); };
    ElementRegistry::Register(std::move(element));
    engine::Templates::Register("EndSection", [](GameObject& root) { BuildEndSection(root, EndPlatformSettings::Get()); });
}

}  // namespace game
