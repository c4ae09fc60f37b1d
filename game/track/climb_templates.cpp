// Templates of the climbing geometry: the block a runner lays on a wall ("Steps"), and the
// escalators, one beside a free lane ("Escalator") or two side by side ("EscalatorDouble").
#include <cmath>

#include "engine/audio.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/runner/runner_settings.h"
#include "game/track/collider_caller.h"
#include "game/track/escalator.h"
#include "game/track/obstacle.h"
#include "game/track/route_settings.h"
#include "game/track/track_art.h"
#include "game/track/track_settings.h"
#include "game/track/track_templates.h"

namespace game {

using namespace track_art;
using engine::GameObject;

namespace {

// ---- the climbing block ----

void BuildSteps(GameObject& root) {
    const StepsSettings& s = RouteSettings::Get().steps;
    auto* steps = root.AddComponent<Steps>();
    // It grows from nothing; the block hangs below its pivot, which is at the runner's feet.
    root.transform()->SetLocalScale(glm::vec3(0.f));
    steps->mr = Box(root, "Block", {0.f, -0.5f, 0.f}, glm::vec3(1.f), Shared("ClimbBlock", ToVec4(s.color)));
    auto* pop = Burst(root, "Pop", {0.f, -0.5f, 0.f}, ToVec4(s.popColor), 18, 2.5f, 0.12f);
    steps->popParticles = pop->gameObject();
}

// ---- escalators ----

constexpr float kDeckStart = Escalator::kRun + 1.f;  // the belt's flat top ends here
constexpr float kFootRelay = 0.3f;                    // a runner touching it stands at the slope's foot
constexpr float kBesideSensor = 0.9f;                 // past the foot: a rider is in its lane by then

float SlopeDegrees() { return glm::degrees(engine::maths::Atan2(Escalator::kRise, Escalator::kRun)); }
float SlopeLength() { return std::sqrt(Escalator::kRise * Escalator::kRise + Escalator::kRun * Escalator::kRun); }

GameObject* Relay(GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size, float bottom) {
    GameObject* g = Child(parent, name, pos);
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    box->center = {0.f, bottom + size.y * 0.5f, 0.f};
    g->AddComponent<ColliderCaller>();
    return g;
}

void Bind(GameObject* relay, Escalator* escalator, void (Escalator::*op)()) {
    relay->GetComponent<ColliderCaller>()->m_callback.AddListener(escalator, op);
}

// The belt's way points: along the floor into the slope, up it, along the top, and back underneath.
std::array<glm::vec3, EscalatorPro::kDestinations> BeltPoints() {
    const float r = Escalator::kRise, z = Escalator::kRun, under = 0.3f;
    return {{{0.f, 0.f, 0.f},                // ToSlopeStartPoint
             {0.f, r, z},                    // ToSlopeEndPoint
             {0.f, r, kDeckStart},           // ToEndPoint
             {0.f, r - under, kDeckStart},   // ToEndPointDown
             {0.f, r - under, z},            // ToSlopeEndPointReturn
             {0.f, -under, 0.f},             // ToSlopeStartPointReturn
             {0.f, -under, -1.f},            // ToStartPointDown
             {0.f, 0.f, -1.f}}};             // ToSartPoint
}

// Lays the belt's steps evenly round its loop, each heading for the way point ahead of it.
void LayBelt(GameObject& belt, EscalatorPro& pro, const EscalatorSettings& e) {
    pro.destPoints = BeltPoints();
    pro.stairSpacing = e.stairSpacing;
    // The steps climb at the speed a rider rises: a belt speed × 3 along a slope that a rider at
    // m_speed crosses in kRun / m_speed seconds.
    pro.speed = e.m_speed * SlopeLength() / Escalator::kRun / 3.f;
    pro.disableMesh = true;
    // Loop order from the entry point: 7, 0, 1, ..., 6.
    std::vector<int> order = {EscalatorPro::ToSartPoint};
    for (int d = 0; d < EscalatorPro::ToSartPoint; ++d) order.push_back(d);
    float loop = 0;
    for (size_t i = 0; i < order.size(); ++i)
        loop += glm::distance(pro.destPoints[size_t(order[i])], pro.destPoints[size_t(order[(i + 1) % order.size()])]);
    const int count = std::max(8, int(loop / e.stairSpacing));
    const auto metal = Shared("EscalatorStep", ToVec4(e.stepColor));
    const auto lip = Shared("EscalatorStepLip", Rgb(255, 210, 40));
    const float w = e.width - 0.12f;
    for (int k = 0; k < count; ++k) {
        float a = loop * float(k) / float(count);
        size_t seg = 0;
        for (; seg < order.size(); ++seg) {
            const float len = glm::distance(pro.destPoints[size_t(order[seg])], pro.destPoints[size_t(order[(seg + 1) % order.size()])]);
            if (a < len || seg + 1 == order.size()) break;
            a -= len;
        }
        const glm::vec3 from = pro.destPoints[size_t(order[seg])];
        const int32_t to = order[(seg + 1) % order.size()];
        const glm::vec3 dir = glm::normalize(pro.destPoints[size_t(to)] - from);
        GameObject* g = Child(belt, "Stair" + std::to_string(k), from + dir * a);
        auto* stair = g->AddComponent<Stair>();
        stair->nextDestination = to;
        // The step's tread is at its pivot and reaches forward, so steps on the slope read as stairs.
        stair->mesh = Box(*g, "Tread", {0.f, -0.15f, 0.17f}, {w, 0.3f, 0.34f}, metal);
        Box(*g, "Lip", {0.f, 0.005f, 0.33f}, {w, 0.02f, 0.04f}, lip);
    }
}

void BuildFrame(GameObject& unit, const EscalatorSettings& e) {
    const auto frame = Shared("EscalatorFrame", ToVec4(e.frameColor));
    const auto rail = Shared("EscalatorRail", ToVec4(e.railColor));
    const auto glass = Shared("EscalatorGlass", Rgb(170, 220, 255, 90), engine::ShaderKind::Transparent);
    const float half = e.width * 0.5f, slope = SlopeDegrees(), len = SlopeLength();
    const glm::vec3 mid(0.f, Escalator::kRise * 0.5f, Escalator::kRun * 0.5f);
    for (float side : {-1.f, 1.f}) {
        const std::string s = side < 0 ? "L" : "R";
        const float x = side * (half + 0.06f);
        Box(unit, "Panel" + s, mid + glm::vec3(x, 0.6f, 0.f), {0.06f, 1.f, len}, glass)->transform()->SetLocalEulerAngles({-slope, 0.f, 0.f});
        Box(unit, "Skirt" + s, mid + glm::vec3(x, -0.2f, 0.f), {0.12f, 0.6f, len + 0.4f}, frame)->transform()->SetLocalEulerAngles({-slope, 0.f, 0.f});
        Box(unit, "Rail" + s, mid + glm::vec3(x, 1.15f, 0.f), {0.12f, 0.1f, len + 0.3f}, rail)->transform()->SetLocalEulerAngles({-slope, 0.f, 0.f});
        // Railings along the upper track.
        Box(unit, "DeckRail" + s, {x, Escalator::kRise + 0.95f, kDeckStart + e.deckLength * 0.5f - 0.5f}, {0.1f, 0.08f, e.deckLength + 1.f}, rail);
        Box(unit, "DeckPanel" + s, {x, Escalator::kRise + 0.45f, kDeckStart + e.deckLength * 0.5f - 0.5f}, {0.05f, 0.9f, e.deckLength + 1.f}, glass);
        Cylinder(unit, "Pillar" + s, {side * (half - 0.25f), (Escalator::kRise - 0.4f) * 0.5f, kDeckStart + e.deckLength - 0.8f},
                 {0.35f, Escalator::kRise - 0.4f, 0.35f}, frame);
    }
    Box(unit, "Truss", mid + glm::vec3(0.f, -0.75f, 0.f), {e.width + 0.1f, 0.9f, len + 0.6f}, frame)->transform()->SetLocalEulerAngles({-slope, 0.f, 0.f});
    Box(unit, "Landing", {0.f, -0.04f, -0.7f}, {e.width + 0.2f, 0.1f, 1.5f}, frame);
    Box(unit, "Deck", {0.f, Escalator::kRise - 0.35f, kDeckStart + e.deckLength * 0.5f - 0.5f}, {e.width + 0.25f, 0.6f, e.deckLength + 1.f}, frame);
}

// One escalator with its belt, frame and relays, its lane centred on the unit.
GameObject* BuildEscalatorUnit(GameObject& parent, const std::string& name, float x, const EscalatorSettings& e) {
    GameObject* unit = Child(parent, name, {x, 0.f, 0.f});
    auto* escalator = unit->AddComponent<Escalator>();
    auto* audio = unit->AddComponent<engine::AudioSource>();
    audio->playOnAwake = false;
    escalator->audioSource = audio;
    escalator->soundEscalator = engine::AudioClips::Register(e.soundEscalator, 0.f);
    escalator->m_speed = e.m_speed;
    escalator->m_speedReversed = e.m_speedReversed;
    GameObject* belt = Child(*unit, "Belt");
    LayBelt(*belt, *belt->AddComponent<EscalatorPro>(), e);
    BuildFrame(*unit, e);

    const float w = e.width, top = Escalator::kRise - 1.f;
    Bind(Relay(*unit, "Foot", {0.f, 0.f, kFootRelay}, {w, 3.f, 0.5f}, 0.f), escalator, &Escalator::UpEscalator);
    Bind(Relay(*unit, "Top", {0.f, 0.f, kDeckStart - 0.2f}, {w, 3.f, 0.5f}, top), escalator, &Escalator::FinishEscalator);
    Bind(Relay(*unit, "DeckEnd", {0.f, 0.f, kDeckStart + e.deckLength}, {w, 3.f, 0.5f}, top), escalator, &Escalator::FallToGroundLevel);
    // Beside and past it, in the lane a runner takes instead; placed when the lanes are known.
    GameObject* beside = Relay(*unit, "Beside", {0.f, 0.f, kBesideSensor}, {1.f, Escalator::kRise, 0.5f}, 0.f);
    Bind(beside, escalator, &Escalator::DeactivateEscalator);
    escalator->m_deactivateSensor = beside;
    Bind(Relay(*unit, "Past", {0.f, 0.f, kDeckStart + e.deckLength + 1.5f}, {1.f, 3.f, 0.5f}, 0.f), escalator,
         &Escalator::ExitDeactivateEscalator);
    return unit;
}

struct Lane {
    float lo, hi;
    float centre() const { return (lo + hi) * 0.5f; }
    float width() const { return hi - lo; }
};

// Sets an escalator's lane limits (in offsets from the path) and puts its sensors in `pass`.
void FitLanes(GameObject& unit, float unitOffset, const Lane& ride, const Lane& pass) {
    auto* escalator = unit.GetComponent<Escalator>();
    escalator->m_edgeMin = escalator->m_edgeMinTopTrack = ride.lo;
    escalator->m_edgeMax = escalator->m_edgeMaxTopTrack = ride.hi;
    escalator->m_edgeMinPass = pass.lo;
    escalator->m_edgeMaxPass = pass.hi;
    const float margin = RouteSettings::Get().escalator.edgeMargin;
    for (const char* name : {"Beside", "Past"}) {
        engine::Transform* t = unit.transform()->Find(name);
        glm::vec3 p = t->localPosition();
        p.x = pass.centre() - unitOffset;
        t->SetLocalPosition(p);
        auto* box = t->gameObject()->GetComponent<engine::BoxCollider>();
        glm::vec3 size = box->size;
        size.x = pass.width() + 2.f * margin;  // the runner's whole lane
        box->size = size;
    }
}

Lane RideLane(float centre, const EscalatorSettings& e) {
    const float inner = e.width * 0.5f - e.edgeMargin;
    return {centre - inner, centre + inner};
}

void BuildSingle(GameObject& root) { BuildEscalatorUnit(root, "Escalator", 0.f, RouteSettings::Get().escalator); }

void PlaceSingle(GameObject& g, const PlaceContext& where) {
    const EscalatorSettings& e = RouteSettings::Get().escalator;
    const RunnerSettings& r = RunnerSettings::Get();
    const float half = TrackSettings::Get().gate.trackWidth * 0.5f, c = where.offset;
    // The free lane is on the wider side of the road.
    const float leftRoom = (c - e.width * 0.5f) + half, rightRoom = half - (c + e.width * 0.5f);
    const Lane pass = rightRoom >= leftRoom ? Lane{c + e.width * 0.5f + e.edgeMargin, r.edgeValueMax}
                                            : Lane{r.edgeValueMin, c - e.width * 0.5f - e.edgeMargin};
    FitLanes(*g.transform()->Find("Escalator")->gameObject(), c, RideLane(c, e), pass);
}

void BuildDouble(GameObject& root) {
    const EscalatorSettings& e = RouteSettings::Get().escalator;
    auto* pair = root.AddComponent<EscalatorDouble>();
    const float x = e.width * 0.5f + 0.1f;
    pair->stairsLeft = BuildEscalatorUnit(root, "StairsLeft", -x, e);
    pair->stairsRight = BuildEscalatorUnit(root, "StairsRight", x, e);
}

void PlaceDouble(GameObject& g, const PlaceContext& where) {
    const EscalatorSettings& e = RouteSettings::Get().escalator;
    auto* pair = g.GetComponent<EscalatorDouble>();
    const float x = e.width * 0.5f + 0.1f;
    const Lane left = RideLane(where.offset - x, e), right = RideLane(where.offset + x, e);
    FitLanes(*pair->stairsLeft, where.offset - x, left, right);
    FitLanes(*pair->stairsRight, where.offset + x, right, left);
}

EscalatorPro* BeltOf(GameObject& g) { return g.GetComponentInChildren<EscalatorPro>(true); }

}  // namespace

void RegisterClimbTemplates() {
    engine::Templates::Register("Steps", BuildSteps);
    RegisterPlacedElement("Escalator", BuildSingle, {BoolField("reversed", [](GameObject& g, bool v) { BeltOf(g)->reversed = v; })},
                          PlaceSingle);
    RegisterPlacedElement("EscalatorDouble", BuildDouble, {}, PlaceDouble);
}

}  // namespace game
