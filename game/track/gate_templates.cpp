// Templates of gate rows (two, three and four lanes) and portal rows, with their procedural art:
// big outlined numbers, walls in the band colour, a round clock whose hands visibly turn, and
// portals with a caption board and a spinning item.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/maths.h"
#include "game/core/element_registry.h"
#include "game/services/recipes.h"
#include "game/track/linear_stair.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_portal.h"
#include "game/track/obstacle_row.h"
#include "game/track/portal_items.h"
#include "game/track/track_art.h"
#include "game/track/track_settings.h"
#include "game/track/track_templates.h"

namespace game {

using namespace track_art;
using engine::GameObject;

namespace {

// The clock's body in three material slots: 0 the rim, 1 the face, 2 the hub and hour marks.
engine::MeshPtr ClockBodyMesh() {
    // Built on first use and shared by all clocks afterwards. The last value of each part is its
    // material slot, and the materials list in BuildObstacle must keep the same order.
    static engine::MeshPtr mesh = [] {
        const engine::Mesh* cyl = engine::mesh_builder::UnitCylinder().get();
        std::vector<engine::mesh_builder::Part> parts;
        // The cylinders are tipped by 90 degrees so that their flat ends face along z. Each
        // further part lies nearer to -z, the runner's side, which puts the face before the rim
        // and the hub before the face.
        parts.push_back({cyl, At({0, 0, 0.02f}, {1.1f, 0.06f, 1.1f}, {-90, 0, 0}), glm::vec4(-1.f), 0});
        parts.push_back({cyl, At({0, 0, -0.05f}, {0.94f, 0.02f, 0.94f}, {-90, 0, 0}), glm::vec4(-1.f), 1});
        parts.push_back({cyl, At({0, 0, -0.09f}, {0.1f, 0.02f, 0.1f}, {-90, 0, 0}), glm::vec4(-1.f), 2});
        return engine::mesh_builder::Combine(parts, "ClockBody");
    }();
    return mesh;
}

// Twelve hour marks around the face: the face picture.
engine::MeshPtr ClockMarksMesh() {
    static engine::MeshPtr mesh = [] {
        const engine::Mesh* box = engine::mesh_builder::UnitBox().get();
        std::vector<engine::mesh_builder::Part> parts;
        for (int i = 0; i < 12; ++i) {
            // Marks are 30 degrees apart, starting at the top: i = 3 gives 90 degrees and the
            // position (0.38, 0). Turning the bar by -a lays it along the radius, and every third
            // mark is longer.
            const float a = float(i) * 30.f;
            const float len = i % 3 == 0 ? 0.12f : 0.07f;
            const glm::vec3 pos(0.38f * engine::maths::Sin(glm::radians(a)), 0.38f * engine::maths::Cos(glm::radians(a)), -0.075f);
            parts.push_back({box, At(pos, {0.035f, len, 0.01f}, {0, 0, -a}), glm::vec4(-1.f), 0});
        }
        return engine::mesh_builder::Combine(parts, "ClockMarks");
    }();
    return mesh;
}

// The hands turn about the dial's vertical axis, which the dial points out of the face (towards
// the runner); a hand itself lies along its local z, up the face at angle 0.
GameObject* ClockHand(GameObject& dial, const std::string& name, float length, float width, float lift) {
    GameObject* hand = Child(dial, name, {0.f, lift, 0.f});
    // The box is shifted by 0.4 of its length, so the hand turns about a point near its tail: a
    // length of 0.4 reaches from -0.04 to 0.36.
    hand->AddComponent<engine::MeshRenderer>(engine::mesh_builder::Box({width, 0.015f, length}, {0, 0, length * 0.4f}),
                                             Shared("ClockHands", Rgb(40, 40, 50)));
    return hand;
}

// Lanes are drawn with a small gap between neighbours, but the gate's volume, wall and stairs are
// collided across the whole lane and a little into the next: a probe on a lane boundary must meet
// a gate, never slip between two.
constexpr float kLaneOverlap = 0.02f;

void BuildObstacle(GameObject& g, const GateSettings& s, float lane) {
    // With a lane of 2 the gate is drawn 1.88 wide but collides over 2.02, so neighbouring
    // colliders overlap by 0.02.
    const float width = lane * 0.94f, solidWidth = lane + kLaneOverlap;
    g.tag = Obstacle::kTag;
    g.layer = Obstacle::kGateLayer;
    auto* volume = g.AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    // The trigger stands on the ground in front of the wall, from z -1.0 to -0.4, so a runner
    // coming from -z enters it before touching the wall.
    volume->size = {solidWidth, 2.5f, 0.6f};
    volume->center = {0.f, 1.25f, -0.7f};
    auto* audio = g.AddComponent<engine::AudioSource>();
    audio->playOnAwake = false;

    auto* gate = g.AddComponent<Obstacle>();
    gate->tickTime = s.tickTime;
    gate->stairsDepth = s.stairsDepth;
    gate->minStepCount = s.minStepCount;
    gate->maxStepCount = s.maxStepCount;
    gate->stepsConvertMultiplier = s.stepsConvertMultiplier;
    // The settings must supply at least seven level colours, since indices 0 to 6 are read without
    // a check.
    gate->level1Color = s.levelColors[0];
    gate->level2Color = s.levelColors[1];
    gate->level3Color = s.levelColors[2];
    gate->level4Color = s.levelColors[3];
    gate->level5Color = s.levelColors[4];
    gate->level6Color = s.levelColors[5];
    gate->level7Color = s.levelColors[6];
    gate->clockFaceHighlight = s.clockFaceHighlight;
    gate->clockFaceNormal = s.clockFaceNormal;
    gate->clockBodyHighlight = s.clockBodyHighlight;
    gate->clockBodyNormal = s.clockBodyNormal;
    gate->clockHandsHighlight = s.clockHandsHighlight;
    gate->clockHandsNormal = s.clockHandsNormal;
    gate->audioSource = audio;
    // One tick a quarter second, looped while the clock runs.
    gate->soundTicking = engine::AudioClips::Register(s.soundTicking, 0.25f);
    gate->soundDestroy = engine::AudioClips::Register(s.soundDestroy, 0.f);
    gate->soundVerticalDestroy = engine::AudioClips::Register(s.soundVerticalDestroy, 0.f);

    // The wall: its local z is its height once stood up (z scale × 6 in runner units), so the
    // clock wall sinks as it counts and the climbing wall grows with its number.
    GameObject* barrier = Child(g, "Barrier");
    // On this layer the climbing rays can find the wall; they then reach the Obstacle on the root
    // through the parents.
    barrier->layer = Obstacle::kClimbLayer;
    // Tipping the wall by -90 degrees about x turns its local z upwards and its local y into the
    // depth.
    barrier->transform()->SetLocalEulerAngles({-90.f, 0.f, 0.f});
    barrier->transform()->SetLocalScale({1.f, 1.f, 0.35f});
    // The mesh runs from 0 to 6 along z, not from -3 to 3, so a change of z scale moves only the
    // top edge and the foot stays on the ground. The starting scale of 0.35 gives a height of 2.1.
    // ClimbWall counts on the same 6 when it works out the wall's height, so the two must change
    // together.
    const glm::vec3 wallSize(width, s.wallThickness, 6.f), wallCenter(0.f, 0.f, 3.f);
    barrier->AddComponent<engine::MeshRenderer>(engine::mesh_builder::Box(wallSize, wallCenter), Shared("GateWall", glm::vec4(1.f)));
    auto* wallBox = barrier->AddComponent<engine::BoxCollider>();
    wallBox->size = {solidWidth, wallSize.y, wallSize.z};
    wallBox->center = wallCenter;
    gate->barrier = barrier;

    GameObject* clock = Child(g, "Clock", {0.f, 2.75f, -0.1f});
    GameObject* body = Child(*clock, "ClockBody");
    auto* bodyRenderer = body->AddComponent<engine::MeshRenderer>();
    bodyRenderer->mesh = ClockBodyMesh();
    // One material per slot of ClockBodyMesh, in its order: rim, face, hub.
    bodyRenderer->materials = {Shared("ClockBody", glm::vec4(1.f)), Shared("ClockFaceColour", glm::vec4(1.f)),
                               Shared("ClockHub", Rgb(40, 40, 50))};
    GameObject* face = Child(*clock, "ClockFace");
    // clockFace holds the renderer of the hour marks; the coloured disc behind them is slot 1 of
    // the clock body.
    gate->clockFace = face->AddComponent<engine::MeshRenderer>(ClockMarksMesh(), Shared("ClockMarks", Rgb(30, 30, 40), engine::ShaderKind::Unlit));
    gate->clockObject = clock;
    gate->clockBody = body;
    GameObject* dial = Child(*clock, "Dial", {0.f, 0.f, -0.09f});
    dial->transform()->SetLocalEulerAngles({-90.f, 0.f, 0.f});
    // The lift runs along the dial's y axis, towards the runner, so the big hand at 0.01 passes in
    // front of the small one at 0.005.
    gate->clockHandBig = ClockHand(*dial, "HandBig", 0.4f, 0.045f, 0.01f);
    gate->clockHandSmall = ClockHand(*dial, "HandSmall", 0.27f, 0.07f, 0.005f);
    // 120 degrees is four hour marks of 30 degrees away from the top.
    gate->clockHandSmall->transform()->SetLocalEulerAngles({0.f, 120.f, 0.f});

    gate->textLabel = Label(g, "Number", {0.f, 1.55f, -0.55f}, s.labelSize, glm::vec4(1.f), "0");
    gate->textLabel->keepClear = true;

    // Fixed stairs: the stair's frame starts at its left edge, so the holder is shifted by half.
    GameObject* stairs = Child(g, "Stairs", {-solidWidth * 0.5f, 0.f, -0.45f});
    GameObject* stair = Child(*stairs, "Stair");
    stair->layer = Obstacle::kClimbLayer;
    auto* stairScript = stair->AddComponent<LinearStair>();
    stairScript->stepWidth = solidWidth;
    stairScript->stepHeight = s.stairStepHeight;
    // No mesh is given to the renderer or the collider here; the script only receives references
    // to both. The stair object is on the climb layer, like the wall, so the same ray mask finds
    // either.
    stairScript->mf = stair->AddComponent<engine::MeshRenderer>(nullptr, Shared("GateStairs", glm::vec4(1.f)));
    stairScript->mc = stair->AddComponent<engine::MeshCollider>();
    // A new gate shows its wall; the stairs stay off until they are switched on.
    stairs->SetActive(false);
    gate->stairs = stairs;

    gate->explodeParticles = Burst(g, "Explode", {0.f, 1.f, -0.2f}, glm::vec4(1.f), 60, 6.f, 0.35f)->gameObject();
    auto* vertical = Burst(g, "ExplodeVertical", {0.f, 1.f, 0.f}, glm::vec4(1.f), 80, 3.f, 0.3f);
    // This burst starts from a box instead of the shape that Burst sets up.
    vertical->shape = engine::ParticleShape::Box;
    gate->explodeVerticalParticles = vertical->gameObject();
    // Hung under the clock and not under the gate, so the burst goes off wherever the clock has
    // been moved.
    gate->clockExplodeParticles = Burst(*clock, "ClockExplode", glm::vec3(0.f), Rgb(255, 230, 120), 40, 4.f, 0.25f)->gameObject();
    gate->hitParticles = Burst(g, "Hit", {0.f, 1.2f, -0.3f}, Rgb(255, 255, 255), 25, 5.f, 0.2f)->gameObject();

    // The dust rides the sinking wall's top edge: the holder flips the gate's height axis.
    GameObject* dustHolder = Child(g, "CrumbleHolder", {0.f, 2.02f, -0.2f});
    // Under the flipped holder a larger local y means lower in the gate: a child at local y 0.5 is
    // at 2.02 - 0.5 = 1.52.
    dustHolder->transform()->SetLocalEulerAngles({0.f, 0.f, 180.f});
    GameObject* dust = Child(*dustHolder, "Crumble");
    auto* crumble = dust->AddComponent<engine::ParticleEffect>();
    crumble->SetRecipe(ParticleRecipes::Get().gateCrumble);
    crumble->boxSize = {width, 0.1f, s.wallThickness};
    gate->crumbleParticles = crumble;

    // The cone floats above its pivot, so the stairs row can set the pivot on the ground in front.
    GameObject* arrow = Child(g, "Arrow", {0.f, 3.f, 0.f});
    GameObject* cone = Child(*arrow, "Cone", {0.f, 1.4f, 0.f});
    // Turned over so that the tip points down. With the pivot at 3 and the offset of 1.4, the
    // cone's origin is 4.4 above the ground.
    cone->transform()->SetLocalEulerAngles({180.f, 0.f, 0.f});
    cone->transform()->SetLocalScale({0.55f, 0.8f, 0.55f});
    cone->AddComponent<engine::MeshRenderer>(engine::mesh_builder::UnitCone(), Shared("HelpArrow", Rgb(255, 220, 0), engine::ShaderKind::Unlit));
    arrow->SetActive(false);
    gate->arrow = arrow;
}

void BuildGateRow(GameObject& root, int lanes) {
    const GateSettings& s = TrackSettings::Get().gate;
    auto* row = root.AddComponent<ObstacleRow>();
    const float lane = s.trackWidth / float(lanes);
    for (int i = 0; i < lanes; ++i) {
        // Each gate is centred in its lane and the row is centred on the track: a track width of 8
        // with four lanes gives lanes of 2 and centres at -3, -1, 1 and 3.
        GameObject* g = Child(root, "Gate" + std::to_string(i), {(float(i) + 0.5f) * lane - s.trackWidth * 0.5f, 0.f, 0.f});
        BuildObstacle(*g, s, lane);
        // obstacles, activeObstacles and timeAmounts run in parallel, one entry per lane, and must
        // grow together because the element's fields address them by lane index. BuildObstacle has
        // to come first, or there is no Obstacle to fetch.
        row->obstacles.push_back(g->GetComponent<Obstacle>());
        row->activeObstacles.push_back(true);
        // Defaults until a field replaces them: 40, 70, 100 and 130 for four lanes.
        row->timeAmounts.push_back(40 + 30 * i);
    }
    // One trigger across the full track width, from z 0.3 to 0.7, so a runner meets it after the
    // line of gates, whichever lane it took.
    GameObject* pass = Child(root, "Transparent", {0.f, 0.f, 0.5f});
    pass->tag = ObstacleRow::kTransparentTag;
    auto* box = pass->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {s.trackWidth, 3.f, 0.4f};
    box->center = {0.f, 1.5f, 0.f};
    row->transparencyCollider = pass;
}

// Gives null for an object without an ObstacleRow. The field setters use the result without a
// test, so they may run only on a root that BuildGateRow has already built.
ObstacleRow* RowOf(GameObject& g) { return g.GetComponent<ObstacleRow>(); }

void RegisterGateRow(const std::string& name, int lanes) {
    ElementSpec element;
    element.name = name;
    // The lane count is captured by value, because the callback outlives this call.
    element.build = [lanes](GameObject& root) { BuildGateRow(root, lanes); };
    element.readToChoose = true;
    element.fields = {
        IntListField("timeAmounts",
                     [](GameObject& g, const std::vector<int>& v) {
                         auto* row = RowOf(g);
                         // The copy stops at the shorter list: surplus values are dropped and
                         // lanes without a value keep their default, so {10, 20} on four lanes
                         // gives 10, 20, 100, 130.
                         for (size_t i = 0; i < v.size() && i < row->timeAmounts.size(); ++i) row->timeAmounts[i] = v[i];
                     }),
        // One entry per lane: 1 (or any non-zero) closes the lane with a gate, 0 leaves it open.
        IntListField("activeObstacles",
                     [](GameObject& g, const std::vector<int>& v) {
                         auto* row = RowOf(g);
                         // Lanes missing from the list stay closed, since BuildGateRow starts each
                         // entry as true.
                         for (size_t i = 0; i < v.size() && i < row->activeObstacles.size(); ++i) row->activeObstacles[i] = v[i] != 0;
                     }),
        BoolField("invisibleOff", [](GameObject& g, bool v) { RowOf(g)->invisibleOff = v; }),
        BoolField("showHelpArrow", [](GameObject& g, bool v) { RowOf(g)->showHelpArrow = v; }),
        BoolField("dynamicHeight", [](GameObject& g, bool v) { RowOf(g)->dynamicHeight = v; }),
    };
    ElementRegistry::Register(std::move(element));
}

void BuildPortal(GameObject& g, const PortalSettings& s) {
    g.tag = ObstaclePortal::kTag;
    auto* portal = g.AddComponent<ObstaclePortal>();
    auto* volume = g.AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    volume->size = {2.2f, 2.8f, 0.5f};
    volume->center = {0.f, 1.4f, 0.f};
    portal->m_boxCollider = volume;

    const engine::Mesh* box = engine::mesh_builder::UnitBox().get();
    // The posts stand at 1.15 to either side and are 0.22 wide, which leaves an opening from -1.04
    // to 1.04. The lintel is 2.52 wide and ends flush with the posts' outer edges. The mesh is
    // combined once and shared by all portals.
    static engine::MeshPtr frameMesh = engine::mesh_builder::Combine(
        {{box, At({-1.15f, 1.5f, 0}, {0.22f, 3.f, 0.3f}), glm::vec4(-1.f), 0},
         {box, At({1.15f, 1.5f, 0}, {0.22f, 3.f, 0.3f}), glm::vec4(-1.f), 0},
         {box, At({0, 2.95f, 0}, {2.52f, 0.22f, 0.3f}), glm::vec4(-1.f), 0}},
        "PortalFrame");
    GameObject* frame = Child(g, "Frame");
    frame->AddComponent<engine::MeshRenderer>(frameMesh, Shared("PortalFrame", glm::vec4(1.f)));
    portal->m_frame = frame;
    // Slightly larger than the opening: it reaches 1.05 to either side and up to 2.85, so its
    // edges disappear into the posts and the lintel, whose underside is at 2.84.
    portal->m_portal = Box(g, "Surface", {0.f, 1.45f, 0.f}, {2.1f, 2.8f, 0.04f},
                           Shared("PortalSurface", Rgb(120, 200, 255, 150), engine::ShaderKind::Transparent))
                           ->gameObject();
    static engine::MeshPtr headerMesh = engine::mesh_builder::Box({2.5f, 0.75f, 0.12f});
    GameObject* header = Child(g, "Header", {0.f, 3.55f, 0.f});
    header->AddComponent<engine::MeshRenderer>(headerMesh, Shared("PortalHeader", Rgb(250, 250, 250)));
    portal->m_header = header;
    // The board is 0.12 thick, so its front is at z -0.06; the caption at -0.1 floats just before
    // it.
    portal->m_headerText = Label(*header, "Caption", {0.f, 0.f, -0.1f}, 0.42f, Rgb(30, 30, 40));
    portal->m_headerText->keepClear = true;
    portal->m_headerText->outlineWidth = 0.f;
    portal->m_headerText->faceCamera = false;

    GameObject* spin = Child(g, "ItemSpin", {0.f, 1.45f, -0.2f});
    // Each portal gets a model of every item, all switched off, so showing one later needs no
    // building. m_items keeps the order of the settings' list, and an index into one fits the
    // other.
    for (const PortalItemSettings& item : s.items) {
        GameObject* model = BuildPortalItem(*spin, item.model);
        model->SetActive(false);
        portal->m_items.push_back({model, item.text, item.noRotation, item.doBobbing});
    }
    portal->m_portalRightParticles = Burst(g, "RightBurst", {0.f, 1.5f, 0.f}, ToVec4(s.rightColor), 70, 5.f, 0.3f)->gameObject();
    portal->m_portalWrongParticles = Burst(g, "WrongBurst", {0.f, 1.5f, 0.f}, ToVec4(s.wrongColor), 70, 5.f, 0.3f)->gameObject();
    portal->m_rightColor = s.rightColor;
    portal->m_wrongColor = s.wrongColor;
    portal->m_guessColor = s.guessColor;
    portal->soundDestroy = engine::AudioClips::Register(s.soundDestroy, 0.f);
    portal->soundCorrect = engine::AudioClips::Register(s.soundCorrect, 0.f);
    portal->soundWrong = engine::AudioClips::Register(s.soundWrong, 0.f);
}

void BuildPortalRow(GameObject& root) {
    const TrackSettings& settings = TrackSettings::Get();
    auto* row = root.AddComponent<ObstaclePortalRow>();
    // A quarter of the track puts each portal in the middle of its half, and the extra 0.05 widens
    // the gap between them: a track width of 8 gives -2.05 and 2.05.
    const float x = settings.gate.trackWidth * 0.25f + 0.05f;
    GameObject* left = Child(root, "PortalLeft", {-x, 0.f, 0.f});
    GameObject* right = Child(root, "PortalRight", {x, 0.f, 0.f});
    for (GameObject* g : {left, right}) {
        BuildPortal(*g, settings.portal);
        // Scaling the root shrinks the whole portal evenly, its trigger's children and caption
        // included; the frame's width goes from 2.52 to about 2.39.
        g->transform()->SetLocalScale(glm::vec3(0.95f));
    }
    row->m_obstaclePortalLeft = left->GetComponent<ObstaclePortal>();
    row->m_obstaclePortalRight = right->GetComponent<ObstaclePortal>();
    // The settings' value is only the starting point; the m_AgeAmount field can replace it for a
    // single row.
    row->m_ageAmount = settings.portal.ageAmount;
    row->m_itemPairs = settings.portal.pairs;
}

void RegisterPortalRow() {
    ElementSpec element;
    element.name = "PortalRow";
    element.build = BuildPortalRow;
    element.readToChoose = true;
    // Like the gate row's setters, these use the component without a test and need a root made by
    // BuildPortalRow.
    element.fields = {
        IntField("m_AgeAmount", [](GameObject& g, int v) { g.GetComponent<ObstaclePortalRow>()->m_ageAmount = v; }),
        BoolField("showColors", [](GameObject& g, bool v) { g.GetComponent<ObstaclePortalRow>()->showColors = v; }),
    };
    ElementRegistry::Register(std::move(element));
}

}  // namespace

// The lane count is fixed by the element's name, with the plain name standing for four lanes.
// TrackSettings is read inside the build callbacks, not here, so changed settings reach the rows
// built after the change.
void RegisterGateTemplates() {
    RegisterGateRow("GateRow", 4);
    RegisterGateRow("GateRow3", 3);
    RegisterGateRow("GateRow2", 2);
    RegisterPortalRow();
}

}  // namespace game
