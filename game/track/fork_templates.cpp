// Templates of the path switchers: a lone switcher, a fork and the join where its branches meet the
// road again, and the partner side track behind an advert. Roads and paths that follow the level's
// curves are built when a copy is placed, in the level's own space.
#include <algorithm>
#include <cmath>

#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/core/character.h"
#include "game/track/followers.h"
#include "game/runner/runner_figure.h"
#include "game/services/translator.h"
#include "game/track/collider_caller.h"
#include "game/track/obstacle.h"
#include "game/track/path_switcher.h"
#include "game/track/route_settings.h"
#include "game/track/side_track.h"
#include "game/track/track_art.h"
#include "game/track/track_settings.h"
#include "game/track/track_templates.h"

namespace game {

using namespace track_art;
using engine::GameObject;

namespace {

// Taken from the gate settings, so switchers, signs and decks all follow one road width.
float HalfRoad() { return TrackSettings::Get().gate.trackWidth * 0.5f; }

GameObject* SwitcherVolume(GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size) {
    GameObject* g = Child(parent, name, pos);
    g->tag = PathSwitcher::kTag;
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    // The box is lifted by half its height to stand on pos: a height of 3 gives a centre at 1.5
    // and a span from 0 to 3.
    box->center = {0.f, size.y * 0.5f, 0.f};
    g->AddComponent<PathSwitcher>();
    return g;
}

// Passes a null object through as a null switcher.
PathSwitcher* SwitcherOf(GameObject* g) { return g ? g->GetComponent<PathSwitcher>() : nullptr; }

// Meshes and paths computed in level space draw where they were computed from an object at the
// level's origin.
void AtLevelOrigin(GameObject& g) { g.transform()->SetPositionAndRotation(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f)); }

// Turns the local +x axis by the path's rotation at s, so offsets stay square to the road in a
// curve.
glm::vec3 RightOf(const LevelPath& path, float s) { return path.RotationAtDistance(s) * glm::vec3(1.f, 0.f, 0.f); }

// How far right of `base` at distance s the point of `branch` nearest to it lies.
float Across(const LevelPath& base, float s, const LevelPath& branch) {
    const glm::vec3 p = base.PointAtDistance(s);
    // The dot product keeps just the sideways part of the gap and drops any difference along the
    // road or in height. A branch 2 units to the left gives -2, so the sign tells the side.
    return glm::dot(branch.PointAtDistance(branch.ClosestDistance(p)) - p, RightOf(base, s));
}

// A plate a hair above the kerbs over [from, to] of `base`, spanning `span(s)` = (left, right)
// offsets across it: where roads part or meet it hides the kerbs that would cross the lanes.
engine::MeshPtr JunctionDeck(const LevelPath& base, float from, float to, const std::function<glm::vec2(float)>& span) {
    std::vector<glm::vec3> pos, nrm;
    std::vector<uint32_t> idx;
    const glm::vec3 up(0.f, 1.f, 0.f), lift(0.f, 0.06f, 0.f);
    // Rows stand one unit apart. The 1e-3 keeps a last row that should land on the end but was
    // pushed past it by rounding, and the min pulls that row back onto it.
    for (float s = from; s <= to + 1e-3f; s += 1.f) {
        const float d = std::min(s, to);
        const glm::vec2 lr = span(d);
        const glm::vec3 p = base.PointAtDistance(d), x = RightOf(base, d);
        pos.push_back(p + x * lr.x + lift);
        pos.push_back(p + x * lr.y + lift);
        nrm.insert(nrm.end(), {up, up});
        // From the second row on, the last four vertices form a quad: b and b + 1 are the previous
        // left and right, b + 2 and b + 3 the new ones. Both triangles wind the same way, so the
        // plate faces one side throughout. A single row gives no triangles.
        if (pos.size() >= 4) {
            const uint32_t b = uint32_t(pos.size()) - 4;
            idx.insert(idx.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>("JunctionDeck");
    mesh->SetPositions(std::move(pos));
    mesh->SetNormals(std::move(nrm));
    mesh->SetIndices(std::move(idx));
    return mesh;
}

// The road's materials of the level (surface alone for a deck), or stand-ins outside a level.
std::vector<engine::MaterialPtr> RoadMaterials(const PlaceContext& where) {
    if (where.level && where.level->track)
        if (auto* track = where.level->track->GetComponent<engine::MeshRenderer>()) return track->materials;
    const auto grey = Shared("RoadStandIn", Rgb(150, 150, 160));
    // The list has four entries because callers index it as they would the level's own: the decks
    // take entry 2, so a level's track needs at least three materials.
    return {grey, grey, grey, grey};
}

const LevelPath* PathAt(const PlaceContext& where, int index) {
    // The sign is tested before the cast, since -1 as a size_t would become a huge number. A path
    // index equal to the count also gives null.
    if (!where.level || index < 0 || size_t(index) >= where.level->path.size()) return nullptr;
    return where.level->path[size_t(index)];
}

// The two branches of a fork (or the two that meet at its join), as level path indices.
struct BranchPair : engine::ComponentT<BranchPair> {
    // The defaults apply when a layout sets no fields: paths 1 and 2.
    int32_t left = 1;
    int32_t right = 2;
};

BranchPair* Branches(GameObject& g) { return g.GetComponent<BranchPair>(); }

// The plate over the flare where the two branches leave (or rejoin) the road, from the fork (or
// to the join) as far as the branches' roads still overlap.
void PlaceDeck(GameObject& g, const PlaceContext& where, bool atJoin) {
    const BranchPair* b = Branches(g);
    const LevelPath *left = b ? PathAt(where, b->left) : nullptr, *right = b ? PathAt(where, b->right) : nullptr;
    engine::Transform* deckT = g.transform()->Find("Deck");
    // All four are needed. Placed outside a level, or with an index that names no path, the
    // element works without a plate.
    if (!where.path || !left || !right || !deckT) return;
    const float half = HalfRoad();
    const LevelPath& base = *where.path;
    // The roads stop overlapping once the branches' centre lines are a full road width apart: with
    // a half width of 2.5, that is 5 units.
    auto apart = [&](float s) { return Across(base, s, *right) - Across(base, s, *left) >= 2.f * half; };
    const float reach = RouteSettings::Get().fork.splitLength, step = atJoin ? -0.5f : 0.5f;
    // The end walks in half units away from the element, forward from a fork and backward from a
    // join: a join at 100 tries 99.5, then 99. It stops before the first spot where the branches
    // are apart, at splitLength, or at either end of the road.
    float end = where.distance;
    while (std::fabs(end - where.distance) < reach && end + step >= 0.f && end + step <= base.length() && !apart(end + step)) end += step;
    GameObject* deck = deckT->gameObject();
    // The vertices are level positions, so the object must sit at the origin or its own placement
    // would be added on top.
    AtLevelOrigin(*deck);
    auto* renderer = deck->GetComponent<engine::MeshRenderer>();
    // At a join the walk ended before the element, so the bounds are sorted; JunctionDeck builds
    // rows only from the smaller distance upward. The extra half unit lets the plate run slightly
    // past the overlap.
    renderer->mesh = JunctionDeck(base, std::min(where.distance, end), std::max(where.distance, end) + 0.5f, [&](float s) {
        // The plate is never narrower than the road and widens to each branch's outer edge. With a
        // half width of 2.5 and the left branch at -1, the left edge is min(-2.5, -3.5) = -3.5.
        return glm::vec2(std::min(-half, Across(base, s, *left) - half), std::max(half, Across(base, s, *right) + half));
    });
    renderer->materials = {RoadMaterials(where)[2]};
}

// ---- a lone switcher ----

void BuildLoneSwitcher(GameObject& root) {
    // Tag, volume and switcher sit on the root itself, unlike SwitcherVolume, which makes a child;
    // the field setters below look for them there.
    root.tag = PathSwitcher::kTag;
    auto* box = root.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {HalfRoad() * 2.f, 3.f, 0.5f};
    box->center = {0.f, 1.5f, 0.f};
    root.AddComponent<PathSwitcher>();
}

std::vector<ElementField> LoneSwitcherFields() {
    // The setters use the result unchecked, relying on BuildLoneSwitcher having put a PathSwitcher
    // on the root.
    auto sw = [](GameObject& g) { return g.GetComponent<PathSwitcher>(); };
    return {
        PathIndexField("m_PathIndex", [sw](GameObject& g, int v) { sw(g)->m_pathIndex = v; }),
        BoolField("m_SwitchToMainPath", [sw](GameObject& g, bool v) { sw(g)->m_switchToMainPath = v; }),
        BoolField("m_LockOnSwitch", [sw](GameObject& g, bool v) { sw(g)->m_lockOnSwitch = v; }),
        BoolField("m_ChangeSpeed", [sw](GameObject& g, bool v) { sw(g)->m_changeSpeed = v; }),
        FloatField("m_NewSpeed", [sw](GameObject& g, float v) { sw(g)->m_newSpeed = v; }),
        BoolField("m_ShowFS", [sw](GameObject& g, bool v) { sw(g)->m_showFs = v; }),
        StringField("m_MonetTag", [sw](GameObject& g, const std::string& v) { sw(g)->m_monetTag = v; }),
        FloatField("width", [](GameObject& g, float v) {
            // Just the width changes; height and depth repeat the values from the template, and
            // the centre still fits them.
            auto* box = g.GetComponent<engine::BoxCollider>();
            box->size = {v, 3.f, 0.5f};
        }),
    };
}

// ---- the fork ----

// An arrow on a sign board, pointing out to its side and forward.
void SignArrow(GameObject& board, float side) {
    // The offset of -0.09 lies in front of the board's face, which is 0.12 thick and so ends at
    // -0.06.
    GameObject* arrow = Child(board, "Arrow", {side * 0.85f, 0.f, -0.09f});
    // The arrow is modelled pointing up; -90° about z turns it to the right and +90° to the left.
    arrow->transform()->SetLocalEulerAngles({0.f, 0.f, side > 0 ? -90.f : 90.f});
    Box(*arrow, "Shaft", {0.f, -0.12f, 0.f}, {0.14f, 0.3f, 0.02f}, Shared("ForkArrow", Rgb(255, 255, 255), engine::ShaderKind::Unlit));
    auto* head = Child(*arrow, "Head", {0.f, 0.1f, 0.f});
    head->transform()->SetLocalScale({0.34f, 0.25f, 0.04f});
    head->AddComponent<engine::MeshRenderer>(engine::mesh_builder::UnitCone(), Shared("ForkArrow", Rgb(255, 255, 255), engine::ShaderKind::Unlit));
}

void BuildFork(GameObject& root) {
    const ForkSettings& f = RouteSettings::Get().fork;
    // The gap between the switchers is split evenly around the middle. With a half width of 2.5
    // and a switcherGap of 1, gap is 0.5 and w is 2, so the right volume is centred at 1.5 and
    // covers 0.5 to 2.5. A runner in the middle touches neither volume's area.
    const float half = HalfRoad(), gap = f.switcherGap * 0.5f, w = half - gap;
    auto* splitter = root.AddComponent<PathSplitter>();
    root.AddComponent<BranchPair>();
    GameObject* left = SwitcherVolume(root, "SwitcherL", {-(gap + w * 0.5f), 0.f, 1.f}, {w, 3.f, 0.5f});
    GameObject* right = SwitcherVolume(root, "SwitcherR", {gap + w * 0.5f, 0.f, 1.f}, {w, 3.f, 0.5f});
    // PlaceFork reaches the switchers through these two fields, so they must be set in the
    // template.
    splitter->m_pathSwitcherL = left;
    splitter->m_pathSwitcherR = right;

    // An overhead gantry before the split, one board over each half of the road.
    GameObject* gantry = Child(root, "Sign", {0.f, 0.f, -5.f});
    const auto metal = Shared("ForkGantry", Rgb(70, 75, 90));
    // The posts stand on the ground: with a sign height of 5 they are 5.6 long and centred at 2.5
    // + 0.3 = 2.8, running from 0 to 5.6, with the beam at 5.55 near their tops.
    for (float side : {-1.f, 1.f})
        Cylinder(*gantry, side < 0 ? "PostL" : "PostR", {side * (half + 0.35f), f.signHeight * 0.5f + 0.3f, 0.f},
                 {0.22f, f.signHeight + 0.6f, 0.22f}, metal);
    Box(*gantry, "Beam", {0.f, f.signHeight + 0.55f, 0.f}, {half * 2.f + 1.f, 0.18f, 0.18f}, metal);
    const glm::vec4 colors[2] = {Rgb(40, 150, 90), Rgb(40, 110, 200)};
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.f : 1.f;
        GameObject* board = Child(*gantry, i == 0 ? "BoardL" : "BoardR", {side * (half * 0.5f + 0.05f), f.signHeight, 0.f});
        Box(*board, "Face", glm::vec3(0.f), {half - 0.2f, 0.95f, 0.12f}, Shared(i == 0 ? "ForkBoardL" : "ForkBoardR", colors[i]));
        SignArrow(*board, side);
        // The text shifts toward the middle of the road to leave room for the arrow, which sits on
        // the outer side of the board.
        engine::TextLabel* text = Label(*board, "Text", {-side * 0.25f, 0.f, -0.1f}, 0.42f, Rgb(255, 255, 255));
        // The label stays flat on its board instead of turning to the camera.
        text->faceCamera = false;
        text->gameObject()->AddComponent<Translator>();
        (i == 0 ? splitter->m_signTextL : splitter->m_signTextR) = text;
    }
    // Left without a mesh here, since its shape depends on the level's curves; PlaceDeck finds the
    // child by this name and fills it.
    Child(root, "Deck")->AddComponent<engine::MeshRenderer>();
}

void SetSignKey(engine::TextLabel* label, const std::string& key) {
    // The label gets the words at once and the translator gets them as its key, so both must exist
    // on the label; BuildFork adds them together.
    label->text = key;
    label->GetComponent<Translator>()->key = key;
}

// The path fields are merely recorded in BranchPair, so they have to be set before PlaceFork
// copies them to the switchers. The sign texts go straight to their labels.
std::vector<ElementField> ForkFields() {
    auto splitter = [](GameObject& g) { return g.GetComponent<PathSplitter>(); };
    return {
        PathIndexField("leftPath", [](GameObject& g, int v) { Branches(g)->left = v; }),
        PathIndexField("rightPath", [](GameObject& g, int v) { Branches(g)->right = v; }),
        // A locale key (or plain words, shown as they are).
        StringField("m_SignTextL", [splitter](GameObject& g, const std::string& v) { SetSignKey(splitter(g)->m_signTextL, v); }),
        StringField("m_SignTextR", [splitter](GameObject& g, const std::string& v) { SetSignKey(splitter(g)->m_signTextR, v); }),
    };
}

void PlaceFork(GameObject& g, const PlaceContext& where) {
    auto* splitter = g.GetComponent<PathSplitter>();
    // Each switcher is tested separately, so a fork missing one still sets up the other.
    if (BranchPair* b = Branches(g); b && splitter) {
        if (PathSwitcher* l = splitter->Left()) l->m_pathIndex = b->left;
        if (PathSwitcher* r = splitter->Right()) r->m_pathIndex = b->right;
    }
    PlaceDeck(g, where, false);
}

void BuildForkJoin(GameObject& root) {
    root.AddComponent<BranchPair>();
    // One volume takes runners from both branches, so it is a unit wider than the road: 6 units
    // for a half width of 2.5. The result needs no null test because SwitcherVolume always adds a
    // switcher.
    PathSwitcher* back = SwitcherOf(SwitcherVolume(root, "Switcher", glm::vec3(0.f), {HalfRoad() * 2.f + 1.f, 3.f, 0.5f}));
    back->m_switchToMainPath = true;
    Child(root, "Deck")->AddComponent<engine::MeshRenderer>();
}

// Here the pair serves the deck alone; the switcher sends runners to the main path whichever
// branch they come from.
std::vector<ElementField> ForkJoinFields() {
    return {
        PathIndexField("leftPath", [](GameObject& g, int v) { Branches(g)->left = v; }),
        PathIndexField("rightPath", [](GameObject& g, int v) { Branches(g)->right = v; }),
    };
}

// ---- the partner side track ----

struct SideTrackLayout : engine::ComponentT<SideTrackLayout> {
    int32_t side = 1;  // +1 branches off to the right, -1 to the left
};

// 0 on the road, 1 out beside it, with smooth bends between.
float SideBump(float s, const SideTrackSettings& t) {
    // The curve x²(3 - 2x) is flat at both ends, so the side track leaves and meets the road
    // without a kink.
    auto smooth = [](float x) {
        x = std::clamp(x, 0.f, 1.f);
        return x * x * (3.f - 2.f * x);
    };
    const float back = t.bendLength + t.straightLength;
    // With bends of 10 and a straight of 20, s = 5 gives 0.5, 10 to 30 give 1, 35 gives 0.5, and
    // from 40 on the clamp holds it at 0.
    return s < back ? smooth(s / t.bendLength) : 1.f - smooth((s - back) / t.bendLength);
}

GameObject* PushButton(GameObject& parent, const SideTrackSettings& t) {
    GameObject* button = Child(parent, "Button");
    Cylinder(*button, "Base", {0.f, 0.05f, 0.f}, {1.5f, 0.1f, 1.5f}, Shared("SideButtonBase", Rgb(60, 60, 70)));
    Cylinder(*button, "Cap", {0.f, 0.17f, 0.f}, {1.15f, 0.16f, 1.15f}, Shared("SideButtonCap", glm::vec4(ToVec4(t.buttonColor))));
    // A play symbol on the cap: the button starts a video.
    GameObject* play = Child(*button, "Play", {0.06f, 0.27f, 0.f});
    play->transform()->SetLocalEulerAngles({0.f, 0.f, 0.f});
    play->transform()->SetLocalScale({0.5f, 0.02f, 0.5f});
    // A cylinder with three sides, squashed to a height of 0.02, makes the flat triangle.
    // PlaceSideTrack turns it toward the side the track leaves on.
    play->AddComponent<engine::MeshRenderer>(engine::mesh_builder::Cylinder(0.5f, 2.f, 3), Shared("SideButtonPlay", Rgb(255, 255, 255), engine::ShaderKind::Unlit));
    auto* box = button->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // The trigger reaches 3 units up, far above the cap, so the runner sets it off by passing
    // through and need not touch the button's model.
    box->size = {1.6f, 3.f, 0.6f};
    box->center = {0.f, 1.5f, 0.f};
    // The caller gets its listener in BuildSideTrack, once the bend that handles the click is at
    // hand.
    button->AddComponent<ColliderCaller>();
    return button;
}

// A board framed in light bulbs: materials board, frame, bulbs (the third blinks).
GameObject* LightBulbSign(GameObject& parent, const SideTrackSettings& t) {
    GameObject* sign = Child(parent, "LightBulbSign");
    const engine::Mesh* box = engine::mesh_builder::UnitBox().get();
    const engine::Mesh* ball = engine::mesh_builder::UnitSphere().get();
    // The last number of a part is its material slot and must match the order of the materials
    // list below. The frame is larger than the board and sits 0.04 behind it, so it shows as a
    // border.
    std::vector<engine::mesh_builder::Part> parts = {{box, At({0.f, 0.f, 0.f}, {2.6f, 1.2f, 0.12f}), glm::vec4(-1.f), 0},
                                                    {box, At({0.f, 0.f, 0.04f}, {2.85f, 1.45f, 0.1f}), glm::vec4(-1.f), 1}};
    for (int i = 0; i < 12; ++i) {
        // The first six bulbs run along the top and the rest along the bottom, from -1.3 to 1.3.
        // Bulb 7 has u = 1 / 5 = 0.2, so x = -0.78 and y = -0.66.
        const float u = float(i % 6) / 5.f, x = -1.3f + 2.6f * u, y = i < 6 ? 0.66f : -0.66f;
        parts.push_back({ball, At({x, y, -0.08f}, glm::vec3(0.16f)), glm::vec4(-1.f), 2});
    }
    // Combined once, on the first call, and shared by later signs, so nothing in the shape may
    // depend on the settings passed in. Colours can, as they come from the materials.
    static const engine::MeshPtr mesh = engine::mesh_builder::Combine(parts, "LightBulbSign");
    auto* r = sign->AddComponent<engine::MeshRenderer>(mesh, Shared("BulbBoard", Rgb(250, 70, 120)));
    // Replaces the single material given on creation, because the combined mesh has three slots.
    r->materials = {Shared("BulbBoard", Rgb(250, 70, 120)), Shared("BulbFrame", Rgb(255, 215, 80)),
                    Shared("Bulbs", ToVec4(t.bulbColor), engine::ShaderKind::Unlit)};
    engine::TextLabel* text = Label(*sign, "Text", {0.f, 0.f, -0.1f}, 0.6f, Rgb(255, 255, 255), "SideTrack.Love");
    text->faceCamera = false;
    text->gameObject()->AddComponent<Translator>()->key = "SideTrack.Love";
    return sign;
}

// Stands a partner figure of the look's build, facing back down the side track.
GameObject* Lover(GameObject& parent, const std::string& name, bool female) {
    GameObject* holder = Child(parent, name);
    const auto& looks = RunnerSettings::Get().characters;
    // If the settings hold no character of the wanted sex, this default look with the flag set is
    // what gets built; otherwise the first match is taken.
    RunnerLook look;
    look.female = female;
    for (const RunnerLook& l : looks)
        if (l.female == female) {
            look = l;
            break;
        }
    GameObject* phone = nullptr;
    GameObject* model = BuildStageModel(*holder, kStageYoungAdult, look, &phone);
    model->SetActive(true);
    return holder;
}

void BuildSideTrack(GameObject& root) {
    // Most children are created at the root's origin and put in place by PlaceSideTrack, which
    // finds them by name. Renaming one here means renaming it there.
    const SideTrackSettings& t = RouteSettings::Get().sideTrack;
    root.AddComponent<SideTrackLayout>();
    auto* bend = root.AddComponent<SideTrackBend>();
    bend->bulbColorEnd = t.bulbColorEnd;
    auto* reward = root.AddComponent<SideTrackRewardSwitcher>();

    GameObject* entry = SwitcherVolume(root, "Entry", glm::vec3(0.f), {1.6f, 3.f, 0.5f});
    PathSwitcher* in = SwitcherOf(entry);
    in->m_showFs = true;
    in->m_lockOnSwitch = true;
    in->m_trackSwitcher = reward;
    GameObject* exit = SwitcherVolume(root, "Exit", glm::vec3(0.f), {HalfRoad() * 2.f, 3.f, 0.5f});
    PathSwitcher* out = SwitcherOf(exit);
    out->m_switchToMainPath = true;
    // The exit lies across the main road, so a runner who never took the side track would run into
    // it. It starts switched off, and entering the side track arms it.
    out->volume()->SetEnabled(false);
    in->m_callback.AddListener(out, &PathSwitcher::Arm);
    // The path object exists from the template on, so the switcher can point to it; its course is
    // filled in when a copy is placed.
    in->m_customPath = Child(root, "SidePath")->AddComponent<LevelPath>();
    bend->pathSwitcherEnter = entry;
    reward->m_pathSwitcher = in;

    GameObject* button = PushButton(root, t);
    button->GetComponent<ColliderCaller>()->m_callback.AddListener(bend, &SideTrackBend::ButtonClicked);
    bend->button = button;
    // The arrow hovers over the button and nudges toward the side track.
    GameObject* arrow = Child(root, "ArrowHolder");
    GameObject* cone = Child(*arrow, "Arrow", {0.f, 2.4f, 0.f});
    cone->transform()->SetLocalScale({0.6f, 0.9f, 0.6f});
    // Half a turn about x points the cone's tip down at the button.
    cone->transform()->SetLocalEulerAngles({180.f, 0.f, 0.f});
    cone->AddComponent<engine::MeshRenderer>(engine::mesh_builder::UnitCone(), Shared("SideArrow", Rgb(255, 220, 0), engine::ShaderKind::Unlit));
    bend->arrow = cone;

    GameObject* signPost = Child(root, "SignPost");
    Cylinder(*signPost, "Pole", {0.f, 1.4f, 0.f}, {0.14f, 2.8f, 0.14f}, Shared("SidePole", Rgb(90, 90, 100)));
    GameObject* sign = Child(*signPost, "Sign", {0.f, 2.6f, 0.f});
    // The heart lies on the board's +z face, and half a turn about y brings that face round to the
    // approaching runner. The 3° are a slight lean.
    sign->transform()->SetLocalEulerAngles({0.f, 180.f, 3.f});
    Box(*sign, "Board", {0.f, 0.f, 0.f}, {1.3f, 1.1f, 0.08f}, Shared("SideSign", Rgb(255, 250, 245)));
    GameObject* heart = Child(*sign, "Heart", {0.f, 0.05f, 0.06f});
    const auto red = Shared("LoveHeart", Rgb(245, 60, 110));
    Sphere(*heart, "LobeL", {-0.14f, 0.08f, 0.f}, {0.36f, 0.36f, 0.06f}, red);
    Sphere(*heart, "LobeR", {0.14f, 0.08f, 0.f}, {0.36f, 0.36f, 0.06f}, red);
    Box(*heart, "Tip", {0.f, -0.08f, 0.f}, {0.36f, 0.36f, 0.06f}, red)->transform()->SetLocalEulerAngles({0.f, 0.f, 45.f});
    bend->sign = sign;
    bend->lightBulbSign = LightBulbSign(*signPost, t);

    GameObject* road = Child(root, "SideRoad");
    road->AddComponent<engine::MeshRenderer>();
    bend->track = road;
    // Two plates, one for each bend, both without a mesh until the copy is placed.
    for (const char* name : {"DeckOut", "DeckBack"}) Child(root, name)->AddComponent<engine::MeshRenderer>();

    GameObject* spot = Child(root, "Partner");
    GameObject* pickup = Child(*spot, "LOLPickup");
    // Makes the tag, trigger and effects on this child, so the partner answers to the same contact
    // row as a pickup placed on its own.
    BuildPartnerPickup(*pickup);
    bend->pickup = pickup;
    // A flowered arch over the side track where the partner waits.
    GameObject* arch = Child(*spot, "Arch");
    const auto white = Shared("ArchWhite", Rgb(250, 248, 240)), pink = Shared("ArchFlowers", Rgb(255, 130, 170));
    for (float side : {-1.f, 1.f}) Box(*arch, side < 0 ? "PillarL" : "PillarR", {side * 2.f, 1.6f, 1.5f}, {0.22f, 3.2f, 0.22f}, white);
    Box(*arch, "Top", {0.f, 3.3f, 1.5f}, {4.3f, 0.25f, 0.3f}, white);
    // Seven flowers from -1.8 to 1.8 in steps of 0.6, along the top beam.
    for (int i = 0; i < 7; ++i) Sphere(*arch, "Flower" + std::to_string(i), {-1.8f + 0.6f * float(i), 3.5f, 1.5f}, glm::vec3(0.35f), pink);
    bend->building = arch;
    reward->m_femaleLover = Lover(*spot, "FemaleLover", true);
    reward->m_maleLover = Lover(*spot, "MaleLover", false);
    // The arch and the pickup are handed over together, so the reward can treat them as one group.
    reward->m_loveOfLifeObject = {arch, pickup};
}

void PlaceSideTrack(GameObject& g, const PlaceContext& where) {
    const SideTrackSettings& t = RouteSettings::Get().sideTrack;
    const SideTrackLayout* layout = g.GetComponent<SideTrackLayout>();
    // Any value that is not negative, and a missing layout too, means the right-hand side; the
    // offsets below multiply by this sign to mirror the scene.
    const float side = layout && layout->side < 0 ? -1.f : 1.f;
    engine::Transform* root = g.transform();
    auto local = [root](const char* name) { return root->Find(name); };
    // The side road is narrower than the main one: a half width of 2.5 gives 1.8, so it is 3.6
    // wide.
    const float half = HalfRoad(), sideHalf = half * 0.72f;

    // The entry sits 0.3 beyond the button. Their depths of 0.5 and 0.6 put the near faces at 0.05
    // and -0.3, so a runner coming forward meets the button's volume first.
    local("Entry")->SetLocalPosition({side * t.laneOffset, 0.f, 0.3f});
    local("Button")->SetLocalPosition({side * t.laneOffset, 0.f, 0.f});
    local("Button")->Find("Play")->SetLocalEulerAngles({0.f, side > 0 ? 0.f : 180.f, 0.f});  // points the way off
    local("ArrowHolder")->SetLocalPosition({side * t.laneOffset, 0.f, 0.f});
    local("ArrowHolder")->SetLocalEulerAngles({0.f, 0.f, side > 0 ? 0.f : 180.f});
    local("SignPost")->SetLocalPosition({side * (half + 1.1f), 0.f, -1.5f});
    local("SignPost")->Find("LightBulbSign")->SetLocalPosition({0.f, 4.1f, 0.f});
    // Without a road to follow, the props are arranged but the side path, its road and the partner
    // stay as the template left them.
    if (!where.path) return;

    // The side track follows the road's own curves at its offset and comes back onto it.
    const LevelPath& main = *where.path;
    const float total = t.bendLength * 2.f + t.straightLength;
    // The path runs 6 units past the second bend, where the bump is 0 and it lies on the road
    // itself; this leaves room for the exit. Near the end of the level it is cut to the road's
    // length.
    const float d0 = where.distance, end = std::min(main.length(), d0 + total + 6.f);
    std::vector<glm::vec3> points;
    // One point per unit, with the same slack for rounding as in JunctionDeck. Each point is the
    // road's own, pushed sideways by the bump.
    for (float s = 0.f; d0 + s <= end + 1e-3f; s += 1.f)
        points.push_back(main.PointAtDistance(d0 + s) + RightOf(main, d0 + s) * (side * t.offset * SideBump(s, t)));
    auto* sidePath = local("SidePath")->gameObject()->GetComponent<LevelPath>();
    AtLevelOrigin(*sidePath->gameObject());
    if (points.size() >= 2) sidePath->path = engine::Path::FromPolyline(points);

    const std::vector<engine::MaterialPtr> materials = RoadMaterials(where);
    GameObject* road = local("SideRoad")->gameObject();
    AtLevelOrigin(*road);
    auto* roadRenderer = road->GetComponent<engine::MeshRenderer>();
    // The mesh starts 2 units in and ends 8 before the path does, leaving out the tail that would
    // lie on top of the main road. The inner max keeps the end from falling before the start on a
    // very short path.
    roadRenderer->mesh = RoadMesh(*sidePath, 2.f, std::max(2.f, sidePath->length() - 8.f), sideHalf * 2.f);
    roadRenderer->materials = materials;
    // Plates over both bends: the kerb opens where the side track leaves and rejoins the road.
    auto span = [&](float s) {
        // JunctionDeck passes distances along the main road, while the bump counts from the start
        // of the side track, hence the subtraction.
        const float o = side * t.offset * SideBump(s - d0, t);
        return glm::vec2(std::min(-half, o - sideHalf), std::max(half, o + sideHalf));
    };
    // Each plate reaches as far as the two roads overlap.
    float out = 0.f, back = total;
    while (out < t.bendLength && t.offset * SideBump(out, t) - sideHalf < half) out += 0.5f;
    while (back > total - t.bendLength && t.offset * SideBump(back, t) - sideHalf < half) back -= 0.5f;
    // The overlap ends where the side road's inner edge passes the main road's outer one: for half
    // widths of 1.8 and 2.5, at an offset of 4.3. Each plate runs half a unit past the spot found.
    const float bends[2][2] = {{d0, d0 + out + 0.5f}, {d0 + back - 0.5f, d0 + total}};
    const char* decks[2] = {"DeckOut", "DeckBack"};
    for (int i = 0; i < 2; ++i) {
        GameObject* deck = local(decks[i])->gameObject();
        AtLevelOrigin(*deck);
        auto* r = deck->GetComponent<engine::MeshRenderer>();
        // The far end is cut to the road's length, as a side track late in the level could reach
        // beyond it.
        r->mesh = JunctionDeck(main, bends[i][0], std::min(bends[i][1], main.length()), span);
        r->materials = {materials[2]};
    }

    // The way back, where the side track is on the road again.
    const float rejoin = std::min(total + 1.f, sidePath->length());
    // One unit past the second bend the bump is 0 again, so the exit stands on the main road. The
    // pose comes from the side path, and a path cut short puts it at its end.
    local("Exit")->SetPositionAndRotation(sidePath->PointAtDistance(rejoin), sidePath->RotationAtDistance(rejoin));
    // The partner waits halfway along the run beside the road, facing the runner.
    const float mid = t.bendLength + t.straightLength * 0.5f;
    engine::Transform* spot = local("Partner");
    // For bends of 10 and a straight of 20 this is at 20, the middle of the 40 units, where the
    // offset is full.
    spot->SetPositionAndRotation(sidePath->PointAtDistance(mid), sidePath->RotationAtDistance(mid));
    spot->Find("LOLPickup")->SetLocalPosition(glm::vec3(0.f));
    for (const char* name : {"FemaleLover", "MaleLover"}) {
        engine::Transform* lover = spot->Find(name);
        lover->SetLocalPosition({side * 1.3f, 0.f, 0.9f});
        // Half a turn faces the figures back along the track, and the 25° turn them in toward its
        // middle from whichever side they stand on: 205° at x = 1.3, 155° at x = -1.3.
        lover->SetLocalEulerAngles({0.f, 180.f + side * 25.f, 0.f});
    }
}

}  // namespace

void RegisterSwitchTemplates() {
    RegisterPlacedElement("PathSwitcher", BuildLoneSwitcher, LoneSwitcherFields());
    RegisterPlacedElement("Fork", BuildFork, ForkFields(), PlaceFork);
    // The join shares PlaceDeck with the fork; passing true makes the plate run backward from the
    // element, over the stretch where the branches close in.
    RegisterPlacedElement("ForkJoin", BuildForkJoin, ForkJoinFields(), [](GameObject& g, const PlaceContext& where) { PlaceDeck(g, where, true); });
    RegisterPlacedElement("SideTrackLoveOfLife", BuildSideTrack,
                          {IntField("side", [](GameObject& g, int v) { g.GetComponent<SideTrackLayout>()->side = v; })}, PlaceSideTrack);
}

}  // namespace game
