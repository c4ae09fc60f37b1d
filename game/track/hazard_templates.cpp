// Templates of the road's hazards, with their procedural art: "CarsObstacle" (a road across the
// track between two tunnel mouths, with a zebra crossing and two little cars), "JumpObstacle" (a
// water channel crossed on springy pads), "Bridge" (a channel with rope rails, a push button
// before it and plank layouts that drop in) and "RedZone" (a red slow lane and a golden fast lane
// behind a striped divider). Tuning comes from data/settings/hazards.json.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/services/vibration_manager.h"
#include "game/services/recipes.h"
#include "game/track/bridge.h"
#include "game/track/cars_obstacle.h"
#include "game/track/hazard_art.h"
#include "game/track/hazard_settings.h"
#include "game/track/jump_pads.h"
#include "game/track/red_zone.h"
#include "game/track/track_art.h"
#include "game/track/track_settings.h"
#include "game/track/track_templates.h"

namespace game {

using namespace track_art;
using engine::GameObject;

namespace {

float TrackWidth() { return TrackSettings::Get().gate.trackWidth; }

// ---- cars ----

// A little car whose front points along -z of its parent, with its collision box on its root.
GameObject* BuildCar(GameObject& road, const std::string& name, glm::vec3 at, glm::vec4 paint) {
    // The road is the parent, so `at` is given in the road's turned frame and the car moves along
    // its own lane by changing z alone.
    GameObject* car = Child(road, name, at);
    car->tag = CarsObstacle::kCarTag;
    auto* box = car->AddComponent<engine::BoxCollider>();
    // The centre sits at half the height, so the box spans y 0 to 1.2 and clears the roof, whose
    // top is at 1.04 + 0.03 = 1.07.
    box->size = glm::vec3(1.f, 1.2f, 1.7f);
    box->center = glm::vec3(0.f, 0.6f, 0.f);
    const std::string id = std::to_string(int(paint.x * 255)) + "_" + std::to_string(int(paint.z * 255));
    auto body = Shared("CarPaint" + id, paint);
    auto glass = Shared("CarGlass", Rgb(60, 80, 110));
    auto tyre = Shared("CarTyre", Rgb(25, 25, 28));
    auto chrome = Shared("CarTrim", Rgb(200, 205, 210));
    Box(*car, "Body", {0.f, 0.42f, 0.f}, {1.f, 0.42f, 1.7f}, body);
    Box(*car, "Cabin", {0.f, 0.82f, 0.1f}, {0.86f, 0.4f, 0.96f}, glass);
    Box(*car, "Roof", {0.f, 1.04f, 0.1f}, {0.9f, 0.06f, 0.88f}, body);
    Box(*car, "Pillar", {0.f, 0.82f, -0.36f}, {0.9f, 0.38f, 0.05f}, body);
    Box(*car, "BumperFront", {0.f, 0.28f, -0.87f}, {1.02f, 0.14f, 0.08f}, chrome);
    Box(*car, "BumperBack", {0.f, 0.28f, 0.87f}, {1.02f, 0.14f, 0.08f}, chrome);
    for (float x : {-0.34f, 0.34f}) {
        Box(*car, "Headlight", {x, 0.5f, -0.86f}, {0.2f, 0.1f, 0.04f}, Shared("CarHeadlight", Rgb(255, 250, 200), engine::ShaderKind::Unlit));
        Box(*car, "Taillight", {x, 0.5f, 0.86f}, {0.2f, 0.1f, 0.04f}, Shared("CarTaillight", Rgb(230, 20, 30), engine::ShaderKind::Unlit));
    }
    // Each wheel is an upright cylinder turned 90 degrees about z, so its 0.16 height becomes the
    // tyre's width. Its centre at 0.22 is half of the 0.44 diameter, which rests the tyre on y 0.
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.55f, 0.55f})
            Cylinder(*car, "Wheel", {x, 0.22f, z}, {0.44f, 0.16f, 0.44f}, tyre)->transform()->SetLocalEulerAngles({0.f, 0.f, 90.f});
    return car;
}

// The smoke starts at z 0.95, just behind the back bumper, which ends at 0.87 + 0.04 = 0.91. The
// car faces -z, so +z is its rear.
engine::ParticleEffect* Exhaust(GameObject& car) {
    GameObject* g = Child(car, "Smoke", {0.3f, 0.22f, 0.95f});
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    fx->SetRecipe(ParticleRecipes::Get().carExhaust);
    return fx;
}

// Lays out the template from the settings. The field setters in RegisterHazardTemplates later
// change moveZ and the cars' depths on a placed copy, so everything they touch must exist when
// this returns.
void BuildCars(GameObject& root) {
    const CarSettings& s = HazardSettings::Get().cars;
    auto* cars = root.AddComponent<CarsObstacle>();
    cars->moveZ = s.moveZ;
    // The runner reaches this volume once it is past the road.
    TriggerVolume(root, CarsObstacle::kRoadEndTag, {TrackWidth() + 1.f, 3.f, 0.4f}, {0.f, 1.5f, s.roadWidth * 0.5f + 1.5f});
    // The road's own frame: z along the road (towards the track's right), x along the track.
    GameObject* road = Child(root, "Road");
    road->transform()->SetLocalEulerAngles({0.f, 90.f, 0.f});
    // The road is handed the farther of its two ends from the middle: a start of 12 and an end of
    // -14 give max(12, 14) = 14. This counts on startZ being positive and endZ negative.
    hazard_art::RoadAcross(*road, s.roadWidth, std::max(s.startZ, -s.endZ));
    // The ends are empty markers under the road, in the same frame as the cars, so their local z
    // values compare directly with a car's.
    GameObject* start = Child(*road, "StartZ", {0.f, 0.f, s.startZ});
    GameObject* end = Child(*road, "EndZ", {0.f, 0.f, s.endZ});
    cars->startZ = start->transform();
    cars->endZ = end->transform();
    // The lanes lie at equal distances either side of the road's middle line. The road's x runs
    // along the track, so a runner crosses one lane after the other.
    cars->car1 = BuildCar(*road, "Car1", {CarsObstacle::kLaneX, 0.f, s.car1Depth}, hazard_art::Paint(s.car1Color));
    cars->car2 = BuildCar(*road, "Car2", {-CarsObstacle::kLaneX, 0.f, s.car2Depth}, hazard_art::Paint(s.car2Color));
    cars->car1Smoke = Exhaust(*cars->car1)->gameObject();
    cars->car2Smoke = Exhaust(*cars->car2)->gameObject();
}

// The setters use the result without a check: they rely on BuildCars having put the component on
// the root.
CarsObstacle* Cars(GameObject& g) { return g.GetComponent<CarsObstacle>(); }

// ---- jump pads ----

GameObject* BuildPad(GameObject& parent, int index, const JumpSettings& s) {
    // Half a depth is added so that pad 0 begins exactly at the channel's edge. With a spacing of
    // 4 and a depth of 2 the centres lie at 1, 5 and 9.
    GameObject* pad = Child(parent, "Pad" + std::to_string(index), {0.f, 0.f, float(index) * s.padSpacing + s.padDepth * 0.5f});
    // LookDown in jump_pads.cpp finds pads by this layer, so the pad's collider has to stay on it.
    pad->layer = JumpObstacle::kPadLayer;
    auto* box = pad->AddComponent<engine::BoxCollider>();
    // As a trigger the box holds nobody up; the runner's downward cast asks for triggers
    // explicitly.
    box->isTrigger = true;
    box->size = glm::vec3(s.padWidth, 0.6f, s.padDepth);
    // Half the height below the origin, so the box's top is level with the pad's origin.
    box->center = glm::vec3(0.f, -0.3f, 0.f);
    auto* jp = pad->AddComponent<JumpPad>();
    jp->m_boxCollider = box;
    GameObject* look = Child(*pad, "Look");
    // The art goes on layer 0 because the pad layer is what the runner's cast searches, and the
    // box on the pad's root is the one to answer it.
    look->layer = 0;
    // The discs' tops rise in small steps so that no two faces coincide: the rim ends at -0.12 +
    // 0.07 = -0.05, the spring at 0.01 and the dot at 0.015.
    Cylinder(*look, "Rim", {0.f, -0.12f, 0.f}, {s.padWidth + 0.2f, 0.14f, s.padDepth + 0.2f}, Shared("PadRim", Rgb(40, 45, 60)));
    Cylinder(*look, "Spring", {0.f, -0.03f, 0.f}, {s.padWidth, 0.08f, s.padDepth}, Shared("PadTop", Rgb(120, 235, 60)));
    Cylinder(*look, "Dot", {0.f, 0.f, 0.f}, {s.padWidth * 0.45f, 0.03f, s.padDepth * 0.45f}, Shared("PadDot", Rgb(255, 240, 70)));
    Cylinder(*look, "Post", {0.f, -1.4f, 0.f}, {0.3f, 2.6f, 0.3f}, Shared("PadPost", Rgb(150, 155, 165)));
    // The splash hangs on the pad itself, so it follows a sweeping pad. JumpPad::Activate shows it
    // through the pointer stored below.
    auto* splash = Burst(*pad, "Splash", {0.f, 0.1f, 0.f}, Rgb(170, 240, 255), 30, 4.f, 0.18f);
    splash->gameObject()->layer = 0;
    jp->m_splashParticles = splash->gameObject();
    return pad;
}

// The section between its volumes: safe ground, the pads over a channel, safe ground again.
void LayJumpSection(GameObject& root, int pads) {
    // Runs once for the template and again for a copy whose padCount is set, so it must replace
    // whatever an earlier call built.
    const JumpSettings& s = HazardSettings::Get().jump;
    auto* jump = root.GetComponent<JumpObstacle>();
    // The old section goes at once, before its successor is added under the same name; otherwise
    // both would stand there and a later Find could return the wrong one.
    if (engine::Transform* old = root.transform()->Find("Section")) engine::Scene::TemplateScene().DestroyImmediate(old->gameObject());
    GameObject* section = Child(root, "Section");
    const float gap = JumpObstacle::GapLength(pads, s.padSpacing), width = TrackWidth() + 1.f;
    // Jumping mode starts here, a runway's length before the channel, while there is still safe
    // ground below.
    GameObject* enter = Child(*section, "Enter", {0.f, 0.f, -s.runway});
    TriggerVolume(*enter, JumpObstacle::kEnterTag, {width, 3.f, 0.4f}, {0.f, 1.5f, 0.f});
    // Both grounds reach one unit beyond the enter and exit volumes, so a runner has ground under
    // it when the mode switches. With a runway of 3, a gap of 20 and a landing of 4 they span -4
    // to 0 and 20 to 25, around volumes at -3 and 24.
    for (auto [name, from, to] : {std::tuple{"SafeBefore", -s.runway - 1.f, 0.f}, std::tuple{"SafeAfter", gap, gap + s.landing + 1.f}}) {
        GameObject* ground = Child(*section, name);
        // LookDown casts against this layer as well as the pads': a hit here means run on, no hit
        // at all means fall.
        ground->layer = JumpObstacle::kSafeGroundLayer;
        auto* box = ground->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = glm::vec3(width, 1.f, to - from);
        box->center = glm::vec3(0.f, -0.5f, (from + to) * 0.5f);
    }
    GameObject* exit = Child(*section, "Exit", {0.f, 0.f, gap + s.landing});
    TriggerVolume(*exit, JumpObstacle::kExitTag, {width, 3.f, 0.4f}, {0.f, 1.5f, 0.f});
    hazard_art::Channel(*section, gap, TrackWidth());
    // The pointers from an earlier call went with the old section, so the list is emptied before
    // it is refilled.
    jump->m_jumpPads.clear();
    // Pads are stored from nearest to farthest. JumpObstacle::Start treats the first one
    // differently, and the autoplay takes the first live one as the next.
    for (int i = 0; i < pads; ++i) jump->m_jumpPads.push_back(BuildPad(*section, i, s));
}

void BuildJump(GameObject& root) {
    const JumpSettings& s = HazardSettings::Get().jump;
    // The component comes before the section, since LayJumpSection fetches it from the root to
    // fill its pad list.
    auto* jump = root.AddComponent<JumpObstacle>();
    jump->m_minX = s.minX;
    jump->m_maxX = s.maxX;
    jump->m_moveTimeMin = s.moveTimeMin;
    jump->m_moveTimeMax = s.moveTimeMax;
    jump->m_pitch = s.pitch;
    LayJumpSection(root, s.padCount);
}

// Like Cars, this is used without a check and needs a root built by BuildJump.
JumpObstacle* Jump(GameObject& g) { return g.GetComponent<JumpObstacle>(); }

// ---- bridge ----

// What a placed bridge is made of; kept on the copy for its placement, read by nothing after.
struct BridgePlan : engine::ComponentT<BridgePlan> {
    std::vector<int> layouts;  // indices into the settings' layouts; empty: all
    // The button's x across the track, with 0 in the middle.
    float buttonOffset = 0.f;
};

// Gives the x of the layout's path at fraction t, with the path's points spread evenly over 0 to 1
// and straight lines between them. For the path {-1, 1, 0} and t 0.75, `at` is 1.5, so the result
// is halfway from 1 to 0, which is 0.5. The path needs at least one point.
float LayoutX(const BridgeLayoutSettings& layout, float t) {
    const std::vector<float>& p = layout.path;
    // A single point means a straight row of planks; it returns here because size() - 2 below
    // would wrap around.
    if (p.size() == 1) return p.front();
    const float at = std::clamp(t, 0.f, 1.f) * float(p.size() - 1);
    // At t = 1 `at` is the last index, so i is held one lower to keep p[i + 1] inside the path.
    const size_t i = std::min(size_t(at), p.size() - 2);
    return p[i] + (p[i + 1] - p[i]) * (at - float(i));
}

// Builds the whole span from the length on Bridge and the choices on BridgePlan. Both components
// must be on the root already, and a second call replaces the first span.
void LayBridge(GameObject& root) {
    const BridgeSettings& s = HazardSettings::Get().bridge;
    auto* bridge = root.GetComponent<Bridge>();
    auto* plan = root.GetComponent<BridgePlan>();
    if (engine::Transform* old = root.transform()->Find("Span")) engine::Scene::TemplateScene().DestroyImmediate(old->gameObject());
    GameObject* span = Child(root, "Span");
    const float length = bridge->m_length, width = TrackWidth() + 1.f;
    hazard_art::Channel(*span, length, TrackWidth());
    hazard_art::BridgeRails(*span, length, TrackWidth());
    // The runner looks down from its middle: it is over the first plank by the time its front
    // meets the entry, and still over the last when it meets the exit.
    GameObject* enter = Child(*span, "Enter", {0.f, 0.f, 1.f});
    TriggerVolume(*enter, Bridge::kEnterTag, {width, 3.f, 0.3f}, {0.f, 1.5f, 0.f});
    GameObject* exit = Child(*span, "Exit", {0.f, 0.f, length - 1.f});
    TriggerVolume(*exit, Bridge::kExitTag, {width, 3.f, 0.3f}, {0.f, 1.5f, 0.f});

    // Every call makes a new button, so the pointer has to be renewed along with the span. The
    // negative z puts it before the channel.
    bridge->m_button = hazard_art::PushButton(*span, {plan->buttonOffset, 0.f, -s.buttonDistance}, Bridge::kButtonTag);

    // The number of rows is rounded to a whole one and the pitch then stretched to fill the
    // length. For a length of 20, planks of 1.2 and gaps of 0.3, 20 / 1.5 rounds to 13 rows with a
    // pitch of about 1.54. At least one row is kept, so the division below never meets zero.
    const int rows = std::max(1, int(std::lround(length / (s.plankDepth + s.plankGap))));
    bridge->m_plankPitch = length / float(rows);
    // The gap keeps its set size and the plank takes up the difference, here about 1.24 instead of
    // 1.2. The floor of 0.1 stops a very short bridge from getting planks of no depth.
    const float depth = std::max(0.1f, bridge->m_plankPitch - s.plankGap);
    bridge->m_bridgeSections.clear();
    GameObject* sections = Child(*span, "Sections");
    // A copy, so filling in all layouts for an empty choice leaves the plan itself empty.
    std::vector<int> chosen = plan->layouts;
    if (chosen.empty())
        for (size_t i = 0; i < s.layouts.size(); ++i) chosen.push_back(int(i));
    // The indices are not checked here; PlankLayouts guards those that come from a placement. A
    // layout listed twice is built twice.
    for (int index : chosen) {
        const BridgeLayoutSettings& layout = s.layouts[size_t(index)];
        // Planks wait a unit above their places and drop in as the bridge builds.
        GameObject* planks = Child(*sections, layout.name, {0.f, 1.f, 0.f});
        for (int i = 0; i < rows; ++i) {
            // Path and z are both sampled at the middle of the row. With 4 rows the fractions are
            // 0.125, 0.375, 0.625 and 0.875, so the path's very ends fall outside the plank
            // centres.
            const float x = LayoutX(layout, (float(i) + 0.5f) / float(rows));
            GameObject* plank = Child(*planks, "Plank" + std::to_string(i), {x, 0.f, (float(i) + 0.5f) * bridge->m_plankPitch});
            plank->layer = Bridge::kPlankLayer;
            auto* box = plank->AddComponent<engine::BoxCollider>();
            box->size = glm::vec3(layout.plankWidth, 0.16f, depth);
            // Half the thickness down, so the walking surface is level with the plank's origin.
            box->center = glm::vec3(0.f, -0.08f, 0.f);
            hazard_art::Plank(*plank, {layout.plankWidth, 0.16f, depth});
            // Plank and group are switched off separately, so a plank appears only once both are
            // active. That lets a group be chosen first and its planks shown one at a time.
            plank->SetActive(false);
        }
        planks->SetActive(false);
        bridge->m_bridgeSections.push_back(planks);
    }
}

// The length is copied onto the component because a placement may override it; an untouched
// BridgePlan stands for a centred button and all layouts.
void BuildBridge(GameObject& root) {
    auto* bridge = root.AddComponent<Bridge>();
    bridge->m_length = HazardSettings::Get().bridge.length;
    root.AddComponent<BridgePlan>();
    LayBridge(root);
}

// ---- red zone ----

struct RedZonePlan : engine::ComponentT<RedZonePlan> {
    // A fallback only: BuildRedZone overwrites it with the length from the settings.
    float length = 10.f;
    bool fastLaneRight = true;
};

void LayRedZone(GameObject& root) {
    const RedZoneSettings& s = HazardSettings::Get().redZone;
    auto* plan = root.GetComponent<RedZonePlan>();
    if (engine::Transform* old = root.transform()->Find("Zone")) engine::Scene::TemplateScene().DestroyImmediate(old->gameObject());
    GameObject* zone = Child(root, "Zone");
    // All that differs between the two arrangements is this sign: the fast lane is at side * x and
    // the slow lane at -side * x.
    const float length = plan->length, width = TrackWidth(), side = plan->fastLaneRight ? 1.f : -1.f;
    // Each lane's volume keeps clear of the middle, where the divider pushes runners off.
    const float laneWidth = width * 0.5f - 0.1f, laneX = 0.1f + laneWidth * 0.5f;
    // The divider keeps each runner on its side: a volume over the whole road, whose width
    // (its x scale) sets how far each lane keeps from the middle.
    GameObject* divider = Child(*zone, "LaneBarrier", {0.f, 0.f, length * 0.5f - 0.5f});
    divider->transform()->SetLocalScale({s.barrierScale, 1.f, 1.f});
    // The width is divided by the scale that will multiply it again, so the volume stays two units
    // wider than the road. With a road of 6 and a scale of 0.5 it is 16 locally and 8 in the
    // world. Along z it runs from -1 to the zone's length, so it starts before the lanes do.
    TriggerVolume(*divider, "LaneBarrier", {(width + 2.f) / s.barrierScale, 3.f, length + 1.f}, {0.f, 1.5f, 0.f});
    hazard_art::RedZoneRoad(*zone, length, width, side, hazard_art::Paint(s.slowColor), hazard_art::Paint(s.fastColor));

    GameObject* slow = Child(*zone, "SlowLane");
    // On a road 6 wide a lane's volume is 2.9 wide around x 1.55, covering 0.1 to 3. Along z it
    // runs from 0.5 to the zone's end: for a length of 10 it is 9.5 long around 5.25.
    TriggerVolume(*slow, RedZoneSlowPathCollider::kTag, {laneWidth, 3.f, length - 0.5f}, {-side * laneX, 1.5f, length * 0.5f + 0.25f});
    slow->AddComponent<RedZoneSlowPathCollider>();
    GameObject* fast = Child(*zone, "FastLane");
    TriggerVolume(*fast, RedZoneFastPathCollider::kTag, {laneWidth, 3.f, length - 0.5f}, {side * laneX, 1.5f, length * 0.5f + 0.25f});
    auto* lane = fast->AddComponent<RedZoneFastPathCollider>();
    lane->adIcon = hazard_art::AdvertIcon(*fast, {side * laneX, 2.6f, 0.6f});
}

void BuildRedZone(GameObject& root) {
    root.AddComponent<RedZonePlan>()->length = HazardSettings::Get().redZone.length;
    LayRedZone(root);
}

// ---- registration ----

// Plank layouts are indices into the bridge settings' list.
auto PlankLayouts() {
    // The check and the limits written into the schema both read the layout count from the
    // settings when they run, so the two agree with the same list.
    return Rule{[](const std::vector<int>& v) -> std::string {
                    const size_t count = HazardSettings::Get().bridge.layouts.size();
                    // The sign is tested before the cast, since -1 as a size_t would be a huge
                    // number.
                    for (int i : v)
                        if (i < 0 || size_t(i) >= count) return "expected plank layout indices below " + std::to_string(count);
                    return "";
                },
                "", [](nlohmann::json& s) {
                    s["items"]["minimum"] = 0;
                    s["items"]["maximum"] = int(HazardSettings::Get().bridge.layouts.size()) - 1;
                }};
}

}  // namespace

void RegisterHazardTemplates() {
    // Where each car starts its pass along the road (a moveZ of 0 parks it there).
    RegisterPlacedElement("CarsObstacle", BuildCars,
             {FloatField("moveZ", [](GameObject& g, float v) { Cars(g)->moveZ = v; }),
              FloatField("car1Depth", [](GameObject& g, float v) { Cars(g)->car1->transform()->SetLocalPositionZ(v); }),
              FloatField("car2Depth", [](GameObject& g, float v) { Cars(g)->car2->transform()->SetLocalPositionZ(v); })});
    // padCount is the one field here that changes the section's shape, so its setter lays it again
    // at once. The others are plain values that JumpObstacle and its pads read while running.
    RegisterPlacedElement("JumpObstacle", BuildJump,
             {BoolField("m_MovingPads", [](GameObject& g, bool v) { Jump(g)->m_movingPads = v; }),
              FloatField("m_MinX", [](GameObject& g, float v) { Jump(g)->m_minX = v; }),
              FloatField("m_MaxX", [](GameObject& g, float v) { Jump(g)->m_maxX = v; }),
              FloatField("m_MoveTimeMin", [](GameObject& g, float v) { Jump(g)->m_moveTimeMin = v; }, Positive()),
              FloatField("m_MoveTimeMax", [](GameObject& g, float v) { Jump(g)->m_moveTimeMax = v; }, Positive()),
              FloatField("m_Pitch", [](GameObject& g, float v) { Jump(g)->m_pitch = v; }, Positive()),
              IntField("padCount", [](GameObject& g, int v) { LayJumpSection(g, v); }, AtLeast(1, "expected at least one pad"))});
    // All three fields shape the span, so their setters just store values and the last callback
    // lays it from them together.
    RegisterPlacedElement("Bridge", BuildBridge,
             {FloatField("length", [](GameObject& g, float v) { g.GetComponent<Bridge>()->m_length = v; }, Positive()),
              FloatField("buttonOffset", [](GameObject& g, float v) { g.GetComponent<BridgePlan>()->buttonOffset = v; }),
              IntListField("layouts", [](GameObject& g, const std::vector<int>& v) { g.GetComponent<BridgePlan>()->layouts = v; },
                           PlankLayouts())},
             [](GameObject& g, const PlaceContext&) { LayBridge(g); });
    // Length and side are stored first and laid together, as for the bridge.
    RegisterPlacedElement("RedZone", BuildRedZone,
             {FloatField("length", [](GameObject& g, float v) { g.GetComponent<RedZonePlan>()->length = v; }, Positive()),
              BoolField("fastLaneRight", [](GameObject& g, bool v) { g.GetComponent<RedZonePlan>()->fastLaneRight = v; })},
             [](GameObject& g, const PlaceContext&) { LayRedZone(g); });
}

void RegisterHazardBehaviours(Behaviours& b) {
    RegisterCarBehaviours(b);
    RegisterJumpBehaviours(b);
    RegisterBridgeBehaviours(b);
    RegisterRedZoneBehaviours(b);
    // A hole in the road: the front runner falls.
    b.contacts.Register("Pothole", {.enter = [](const Contact& c) {
        VibrationManager::Vibrate(HapticTypes::Failure);
        // Just the front runner is dropped here. LookDown passes true for a fall into a channel.
        c.front->DieFall(false);
    }});
}

}  // namespace game
