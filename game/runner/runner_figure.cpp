/*
 * Builds a runner's figure for each life stage out of simple meshes and poses it in code.
 * BuildStageModel makes a model node, gives it an animator whose states are just names, lengths
 * and transitions, and hangs a tree of joint nodes below it. The build functions hand those joints
 * to FigurePose, which on each LateUpdate turns the animator's state into angles through PoseFor
 * and writes them to the joints. State names must therefore match between SetUpRunnerController
 * and PoseFor, or the figure just gets the default pose values.
 */
#include "game/runner/runner_figure.h"

#include <cmath>
#include <map>

#include "engine/animator.h"
#include "engine/graphics.h"
#include "engine/mathf.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/maths.h"
#include "game/core/character.h"

namespace game {

namespace {

using engine::GameObject;
constexpr float kTau = 6.2831853f;

glm::vec4 Rgba(engine::Color32 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

// One material per name and colour, so every runner of a look batches together.
engine::MaterialPtr Mat(const std::string& name, engine::Color32 color, engine::ShaderKind shader = engine::ShaderKind::Lit) {
    // The shader is not part of the key, so a name and colour must always be asked for with the
    // same shader: the first call decides it. The map holds its materials until the program ends.
    static std::map<std::string, engine::MaterialPtr> cache;
    const std::string key = name + "#" + engine::ToHtmlColor(color);
    // The first request for a key inserts a null pointer here, which the next line fills.
    auto& m = cache[key];
    if (!m) m = engine::Material::Create("Runner" + name, Rgba(color), shader);
    return m;
}

// Capsules are 1 across and 2 tall at unit scale.
glm::vec3 CapsuleScale(float thickness, float length) { return {thickness, length * 0.5f, thickness}; }

// Lengths and thicknesses in the figure's own units; head is a diameter and limb a thickness. An
// adult's top is at leg 0.92 + torso 0.8 + 0.45 of the head 0.41 + its radius 0.205, about 2.11.
struct Proportions {
    float leg, torso, torsoWidth, head, arm, limb;
    bool diaper = false, tie = false, grey = false, cane = false, stoop = false;
};

Proportions ProportionsFor(int stage) {
    switch (stage) {
        case kStageBaby: { Proportions p{0.24f, 0.3f, 0.34f, 0.36f, 0.22f, 0.12f}; p.diaper = true; return p; }
        case kStageKid: return {0.27f, 0.24f, 0.22f, 0.22f, 0.22f, 0.075f};
        case kStageTeen: return {0.6f, 0.48f, 0.36f, 0.28f, 0.46f, 0.11f};
        case kStageYoungAdult: return {0.95f, 0.78f, 0.56f, 0.4f, 0.74f, 0.17f};
        case kStageAdult: { Proportions p{0.92f, 0.8f, 0.64f, 0.41f, 0.74f, 0.18f}; p.tie = true; return p; }
        case kStageSenior: {
            Proportions p{0.84f, 0.74f, 0.6f, 0.4f, 0.7f, 0.17f};
            p.grey = p.cane = p.stoop = true;
            return p;
        }
        // Any other stage is left with just a head, since zero sizes collapse the torso and limbs.
        default: return {0.f, 0.f, 0.f, 0.5f, 0.f, 0.f};
    }
}

// Something on the head: the plain look's teen wears a cap in the shirt colour.
void BuildHeadwear(GameObject& head, const RunnerLook& look, int stage) {
    auto accent = Mat("Accent", look.accent);
    auto dark = Mat("HatDark", {30, 30, 38, 255});
    auto sphere = engine::mesh_builder::UnitSphere();
    auto cylinder = engine::mesh_builder::UnitCylinder();
    auto box = engine::mesh_builder::UnitBox();
    // The head passed in is a scaled shape, so these numbers are multiples of its diameter. At
    // 1.08 across, the cap lies just outside the 1.06 of the hair.
    auto peakedCap = [&](const engine::MaterialPtr& m) {
        FigureShape(head, "Cap", sphere, {0.f, 0.22f, 0.f}, {1.08f, 0.7f, 1.08f}, m);
        FigureShape(head, "Peak", box, {0.f, 0.2f, 0.5f}, {0.8f, 0.06f, 0.5f}, m);
    };
    switch (look.headwear) {
        case Headwear::TeenCap:
            if (stage == kStageTeen) peakedCap(Mat("Cap", look.shirt));
            break;
        case Headwear::None: break;
        case Headwear::Cap: peakedCap(accent); break;
        case Headwear::Crown: {
            auto gold = Mat("Crown", {255, 200, 30, 255});
            FigureShape(head, "CrownBand", cylinder, {0.f, 0.5f, 0.f}, {0.66f, 0.1f, 0.66f}, gold);
            // The points stand 72 degrees apart on a circle of radius 0.28, with the first at the
            // front, where the sine is 0 and the cosine 1.
            for (int i = 0; i < 5; ++i) {
                const float a = 6.2831853f * float(i) / 5.f;
                FigureShape(head, "CrownPoint" + std::to_string(i), engine::mesh_builder::UnitCone(),
                            {0.28f * engine::maths::Sin(a), 0.66f, 0.28f * engine::maths::Cos(a)}, {0.16f, 0.24f, 0.16f}, gold);
            }
            FigureShape(head, "Jewel", sphere, {0.f, 0.52f, 0.33f}, glm::vec3(0.12f), Mat("Jewel", {230, 40, 80, 255}));
            break;
        }
        case Headwear::Headphones: {
            // Cups outside big hair rather than lost in it (the band then hides in the hair).
            const bool afro = look.EffectiveHair() == HairStyle::Afro;
            // The afro is 1.45 across, so it reaches 0.725 to each side and cups centred at 0.76
            // stay visible.
            const float x = afro ? 0.76f : 0.52f;
            if (!afro) FigureShape(head, "Band", box, {0.f, 0.56f, 0.f}, {2.f * x, 0.09f, 0.16f}, dark);
            for (float side : {-1.f, 1.f})
                FigureShape(head, side < 0 ? "CupL" : "CupR", sphere, {x * side, afro ? 0.2f : 0.05f, afro ? -0.1f : 0.f}, {0.26f, 0.4f, 0.4f}, accent);
            break;
        }
        case Headwear::Headband: FigureShape(head, "Headband", cylinder, {0.f, 0.24f, 0.f}, {1.08f, 0.12f, 1.08f}, accent); break;
        case Headwear::Beanie:
            FigureShape(head, "Beanie", sphere, {0.f, 0.24f, -0.02f}, {1.12f, 0.8f, 1.12f}, accent);
            FigureShape(head, "Pompom", sphere, {0.f, 0.66f, -0.02f}, glm::vec3(0.28f), Mat("Pompom", {250, 250, 250, 255}));
            break;
        case Headwear::TopHat:
            FigureShape(head, "Brim", cylinder, {0.f, 0.42f, 0.f}, {1.15f, 0.04f, 1.15f}, dark);
            FigureShape(head, "Crown", cylinder, {0.f, 0.78f, 0.f}, {0.72f, 0.7f, 0.72f}, dark);
            FigureShape(head, "HatBand", cylinder, {0.f, 0.5f, 0.f}, {0.74f, 0.1f, 0.74f}, accent);
            break;
    }
}

// Something worn on the body, in the body's units (torso from 0 up to p.torso).
void BuildExtra(GameObject& body, const Proportions& p, const RunnerLook& look) {
    auto accent = Mat("Accent", look.accent);
    auto box = engine::mesh_builder::UnitBox();
    const float tw = p.torsoWidth;
    switch (look.extra) {
        case BodyExtra::None: break;
        case BodyExtra::Backpack:
            // The figure faces +z, so worn on the back means negative z. The pack spans -0.21 to
            // -0.63 of the torso width and the torso's back is at -0.31, so the two overlap and
            // leave no gap.
            FigureShape(body, "Backpack", box, {0.f, p.torso * 0.55f, -tw * 0.42f}, {tw * 0.78f, p.torso * 0.7f, tw * 0.42f}, accent);
            break;
        case BodyExtra::Cape:
            // Centre and height together put the top at 0.95 of the torso and the lower edge about
            // half a leg below the hips, for any stage's proportions.
            FigureShape(body, "Cape", box, {0.f, p.torso * 0.45f - p.leg * 0.25f, -tw * 0.36f},
                        {tw * 1.15f, p.torso + p.leg * 0.5f, 0.04f}, accent)
                ->transform()
                ->SetLocalEulerAngles({-8.f, 0.f, 0.f});
            break;
        case BodyExtra::BowTie:
            for (float side : {-1.f, 1.f})
                FigureShape(body, side < 0 ? "BowTieL" : "BowTieR", box, {tw * 0.1f * side, p.torso * 0.9f, tw * 0.32f},
                            {tw * 0.2f, p.torso * 0.14f, 0.03f}, accent);
            break;
        case BodyExtra::Sunglasses: break;  // worn on the face
    }
}

// Hair and headwear, in the head's own units (a sphere of radius 0.5 facing +z).
void BuildHair(GameObject& head, const Proportions& p, const RunnerLook& look, int stage) {
    // Grey wins over the look's own hair colour, so a senior's hair is the same whatever look is
    // chosen.
    const engine::Color32 hairColor = p.grey ? engine::Color32{215, 215, 220, 255} : look.hair;
    auto hair = Mat("Hair", hairColor);
    if (stage == kStageBaby) {
        FigureShape(head, "Tuft", engine::mesh_builder::UnitSphere(), {0.f, 0.48f, 0.05f}, glm::vec3(0.22f), hair);
        // Leaving here also skips the headwear at the end, so a baby wears no hat whatever the
        // look says.
        return;
    }
    auto sphere = engine::mesh_builder::UnitSphere();
    // Set back by 0.05 with a depth of 1.04, the cap reaches z 0.47 at the front, short of the
    // face's 0.5, so the eyes stay uncovered.
    auto cap = [&] { FigureShape(head, "Hair", sphere, {0.f, 0.14f, -0.05f}, {1.06f, 0.86f, 1.04f}, hair); };
    switch (look.EffectiveHair()) {
        case HairStyle::Default:
        case HairStyle::Short: cap(); break;
        case HairStyle::Ponytail:
            cap();
            // A grey figure keeps just the cap here; a female one gets a bun instead after the
            // switch.
            if (!p.grey) FigureShape(head, "Ponytail", engine::mesh_builder::UnitCapsule(), {0.f, -0.25f, -0.5f}, CapsuleScale(0.3f, 0.8f), hair);
            break;
        case HairStyle::Long:
            cap();
            FigureShape(head, "LongHair", engine::mesh_builder::UnitBox(), {0.f, -0.32f, -0.22f}, {1.f, 0.95f, 0.5f}, hair);
            break;
        case HairStyle::Mohawk:
            FigureShape(head, "Crest", engine::mesh_builder::UnitBox(), {0.f, 0.5f, -0.05f}, {0.2f, 0.42f, 0.95f}, hair);
            break;
        case HairStyle::Afro:  // big, but behind the face
            FigureShape(head, "Afro", sphere, {0.f, 0.3f, -0.26f}, {1.45f, 1.25f, 1.2f}, hair);
            break;
        case HairStyle::Spiky:
            cap();
            for (int i = 0; i < 5; ++i) {
                // Spikes run from -0.32 to 0.32 in steps of 0.16. The tilt grows with the distance
                // from the middle: the outer ones lean outwards by 0.32 * 60 = 19.2 degrees and
                // the middle one stands upright.
                const float x = -0.32f + 0.16f * float(i);
                FigureShape(head, "Spike" + std::to_string(i), engine::mesh_builder::UnitCone(), {x, 0.5f, -0.05f}, {0.22f, 0.42f, 0.22f}, hair)
                    ->transform()
                    ->SetLocalEulerAngles({0.f, 0.f, -x * 60.f});
            }
            break;
        case HairStyle::Bun:
            cap();
            FigureShape(head, "TopBun", sphere, {0.f, 0.58f, -0.12f}, glm::vec3(0.42f), hair);
            break;
    }
    if (look.female && p.grey && look.EffectiveHair() == HairStyle::Ponytail)
        FigureShape(head, "Bun", sphere, {0.f, 0.45f, -0.35f}, glm::vec3(0.4f), hair);
    // Comes after the hair because it is added to it, not swapped for it: a hat is sized to fit
    // over the hair cap.
    BuildHeadwear(head, look, stage);
}

void BuildFace(GameObject& head, int stage, BodyExtra extra = BodyExtra::None) {
    auto dark = Mat("Eyes", {35, 35, 45, 255}, engine::ShaderKind::Unlit);
    for (float side : {-1.f, 1.f})
        FigureShape(head, side < 0 ? "EyeL" : "EyeR", engine::mesh_builder::UnitSphere(), {0.18f * side, 0.05f, 0.45f}, glm::vec3(0.13f), dark);
    // Tested before the senior's own glasses, so a senior in sunglasses does not wear both pairs.
    // The baby is left out here, as it is for the other body extras.
    if (extra == BodyExtra::Sunglasses && stage != kStageBaby && stage != kStageSperm) {
        for (float side : {-1.f, 1.f})
            FigureShape(head, side < 0 ? "ShadeL" : "ShadeR", engine::mesh_builder::UnitBox(), {0.19f * side, 0.06f, 0.47f},
                        {0.3f, 0.18f, 0.06f}, dark);
        FigureShape(head, "Nosepiece", engine::mesh_builder::UnitBox(), {0.f, 0.09f, 0.48f}, {0.2f, 0.04f, 0.04f}, dark);
    } else if (stage == kStageSenior) {
        FigureShape(head, "Glasses", engine::mesh_builder::UnitBox(), {0.f, 0.06f, 0.5f}, {0.62f, 0.05f, 0.04f}, dark);
    }
}

// A figure standing on the model's origin, facing +z.
void BuildPerson(GameObject& figure, FigurePose& pose, int stage, const RunnerLook& look, GameObject** phone) {
    // The sizes below are derived from these proportions, so a stage is reshaped in ProportionsFor
    // and the joints and clothes follow.
    const Proportions p = ProportionsFor(stage);
    auto skin = Mat("Skin", look.skin);
    auto shirt = Mat("Shirt", look.shirt);
    auto trousers = Mat(stage == kStageBaby ? "Diaper" : "Trousers", stage == kStageBaby ? engine::Color32{250, 250, 250, 255} : look.trousers);
    auto shoes = Mat("Shoes", look.shoes);

    // The body's origin is at the hips, one leg length above the ground. Pitching this node bends
    // the torso, head and arms about the hips.
    GameObject* body = FigureNode(figure, "Body", {0.f, p.leg, 0.f});
    pose.body = body->transform();
    pose.bodyHeight = p.leg;
    pose.stoop = p.stoop ? 14.f : 0.f;
    // The capsule is 2 tall at unit scale, hence half the torso as its height scale. Depth is 0.62
    // of the width, which puts the chest at 0.31 of the width, where the tie sits.
    FigureShape(*body, "Torso", engine::mesh_builder::UnitCapsule(), {0.f, p.torso * 0.5f, 0.f},
          {p.torsoWidth, p.torso * 0.5f, p.torsoWidth * 0.62f}, stage == kStageBaby ? trousers : shirt);
    // A baby's torso takes the diaper material, so the shirt colour shows on this sphere over the
    // upper part.
    if (stage == kStageBaby) FigureShape(*body, "Vest", engine::mesh_builder::UnitSphere(), {0.f, p.torso * 0.72f, 0.f}, glm::vec3(p.torsoWidth * 0.95f), shirt);
    if (p.tie)
        FigureShape(*body, "Tie", engine::mesh_builder::UnitBox(), {0.f, p.torso * 0.62f, p.torsoWidth * 0.31f}, {0.08f, p.torso * 0.55f, 0.03f},
              Mat("Tie", {200, 40, 50, 255}));
    // The range test relies on the stage constants rising in order from teen to senior.
    if (look.female && stage >= kStageTeen && stage <= kStageSenior)
        FigureShape(*body, "Skirt", engine::mesh_builder::UnitCone(), {0.f, -0.02f, 0.f}, {p.torsoWidth * 1.35f, p.leg * 0.42f, p.torsoWidth * 1.1f},
              Mat("Skirt", look.trousers))->transform()->SetLocalEulerAngles({180.f, 0.f, 0.f});

    // The centre is 0.45 of a head above the torso while the radius is 0.5, so the head sinks in
    // slightly and no gap shows at the neck.
    GameObject* head = FigureNode(*body, "Head", {0.f, p.torso + p.head * 0.45f, 0.f});
    pose.head = head->transform();
    // The joint above stays unscaled for the pose to turn, and the scale sits on this shape. Hair,
    // hat and face are its children, so they grow with the head.
    GameObject* skull = FigureShape(*head, "Face", engine::mesh_builder::UnitSphere(), glm::vec3(0.f), glm::vec3(p.head), skin);
    BuildHair(*skull, p, look, stage);
    BuildFace(*skull, stage, look.extra);
    if (stage != kStageBaby) BuildExtra(*body, p, look);

    for (float side : {-1.f, 1.f}) {
        // The node is the shoulder's pivot and the arm hangs below it, so turning the node swings
        // sleeve, hand and whatever is held. For an adult it is 0.64 * 0.5 + 0.18 * 0.45 = 0.401
        // from the middle.
        GameObject* shoulder = FigureNode(*body, side < 0 ? "ArmL" : "ArmR", {side * (p.torsoWidth * 0.5f + p.limb * 0.45f), p.torso * 0.9f, 0.f});
        (side < 0 ? pose.armL : pose.armR) = shoulder->transform();
        FigureShape(*shoulder, "Sleeve", engine::mesh_builder::UnitCapsule(), {0.f, -p.arm * 0.5f, 0.f}, CapsuleScale(p.limb, p.arm), stage == kStageBaby ? skin : shirt);
        FigureShape(*shoulder, "Hand", engine::mesh_builder::UnitSphere(), {0.f, -p.arm, 0.f}, glm::vec3(p.limb * 1.15f), skin);
        if (side > 0) {
            // The phone shows while the runner waits at a station.
            GameObject* ph = FigureShape(*shoulder, "Phone", engine::mesh_builder::UnitBox(), {0.f, -p.arm - p.limb * 0.4f, p.limb * 0.5f},
                                   {p.limb * 1.1f, p.limb * 0.25f, p.limb * 1.9f}, Mat("Phone", {30, 30, 40, 255}));
            // A child of the scaled phone, so its sizes are fractions of the phone: a height of
            // 0.6 puts it just above the upper face at 0.5.
            FigureShape(*ph, "Screen", engine::mesh_builder::UnitBox(), {0.f, 0.6f, 0.f}, {0.85f, 0.2f, 0.85f}, Mat("PhoneScreen", {120, 200, 255, 255}, engine::ShaderKind::Unlit));
            // Starts hidden; the caller receives the pointer so that it can show the phone later.
            ph->SetActive(false);
            *phone = ph;
        }
        // Hung from the right shoulder like the hand, so the cane swings with that arm.
        if (side > 0 && p.cane)
            FigureShape(*shoulder, "Cane", engine::mesh_builder::UnitCylinder(), {0.f, -p.arm - p.leg * 0.45f, p.limb}, {0.06f, p.leg * 0.5f, 0.06f},
                  Mat("Cane", {120, 80, 50, 255}));
        // Legs hang from the figure, not from the body, so leaning or lifting the body leaves the
        // hips where they are.
        GameObject* hip = FigureNode(figure, side < 0 ? "LegL" : "LegR", {side * p.torsoWidth * 0.24f, p.leg, 0.f});
        (side < 0 ? pose.legL : pose.legR) = hip->transform();
        FigureShape(*hip, "Leg", engine::mesh_builder::UnitCapsule(), {0.f, -p.leg * 0.5f, 0.f}, CapsuleScale(p.limb * 1.1f, p.leg), trousers);
        // The shoe is 0.6 limbs high and centred 0.3 limbs above the end of the leg, so its sole
        // lies exactly on the figure's origin.
        FigureShape(*hip, "Shoe", engine::mesh_builder::UnitBox(), {0.f, -p.leg + p.limb * 0.3f, p.limb * 0.35f}, {p.limb * 1.2f, p.limb * 0.6f, p.limb * 2.f},
              stage == kStageBaby ? skin : shoes);
    }
}

// Fills in the body, head and tail joints but no arms or legs; Apply tests each joint before
// turning it. With no hand to hold a phone, the caller gets null for it.
void BuildSperm(GameObject& figure, FigurePose& pose, GameObject** phone) {
    auto white = Mat("Sperm", {250, 250, 255, 255});
    GameObject* body = FigureNode(figure, "Body", {0.f, 0.55f, 0.f});
    pose.body = body->transform();
    pose.bodyHeight = 0.55f;
    GameObject* head = FigureShape(*body, "Head", engine::mesh_builder::UnitSphere(), glm::vec3(0.f), {0.5f, 0.42f, 0.62f}, white);
    pose.head = head->transform();
    BuildFace(*head, kStageSperm);
    GameObject* tail = FigureNode(*body, "Tail", {0.f, 0.f, -0.28f});
    pose.tail = tail->transform();
    GameObject* link = tail;
    // Each segment starts at the joint that ends the one before. Lengths of 0.26, 0.23, 0.20 and
    // 0.17 make a tail of 0.86, thinning from 0.09 to 0.045. Only the first node is given to the
    // pose, so the tail turns as one piece.
    for (int i = 0; i < 4; ++i) {
        const float len = 0.26f - 0.03f * float(i);
        // Capsules stand along y, so a quarter turn about x lays the segment along the tail's z
        // axis.
        FigureShape(*link, "Segment", engine::mesh_builder::UnitCapsule(), {0.f, 0.f, -len * 0.5f}, CapsuleScale(0.09f - 0.015f * float(i), len), white)
            ->transform()
            ->SetLocalEulerAngles({90.f, 0.f, 0.f});
        link = FigureNode(*link, "Joint", {0.f, 0.f, -len});
    }
    *phone = nullptr;
}

// Time is counted in whole cycles: t = 0 gives 0, t = 0.25 the full amplitude and t = 0.75 its
// negative. The phase is in radians.
float Swing(float t, float amplitude, float phase = 0.f) { return amplitude * engine::maths::Sin(t * kTau + phase); }

}  // namespace

// ---- poses ----

FigurePoseValues PoseFor(const std::string& state, float t) {
    FigurePoseValues p;
    // For poses that play through once: time past 1 stays at 1, so the last pose is held.
    const float once = engine::mathf::Clamp01(t);
    if (state == "Run") {
        // Negative angles bring a limb forward. The legs mirror each other and each arm opposes
        // the leg on its side: at t = 0.25 the left leg is at 38, the left arm at -42.
        p.legL = Swing(t, 38.f);
        p.legR = -p.legL;
        p.armL = -Swing(t, 42.f);
        p.armR = -p.armL;
        p.bodyPitch = 8.f;
        // The absolute value gives two rises a cycle, one for each step, where a plain sine would
        // sink the body on every second step.
        p.bodyLift = 0.04f * std::fabs(engine::maths::Sin(t * kTau));
        p.tail = Swing(t * 2.f, 35.f);
    } else if (state == "Walk") {
        p.legL = Swing(t, 22.f);
        p.legR = -p.legL;
        p.armL = -Swing(t, 18.f);
        p.armR = -p.armL;
        p.tail = Swing(t, 20.f);
    } else if (state == "Crawl") {
        // Both legs swing around -25, between -55 and 5, so they stay mostly drawn forward under
        // the leaning body.
        p.legL = Swing(t, 30.f) - 25.f;
        p.legR = -Swing(t, 30.f) - 25.f;
        p.armL = -110.f + Swing(t, 25.f);
        p.armR = -110.f - Swing(t, 25.f);
        p.bodyPitch = 18.f;
        p.tail = Swing(t * 2.f, 30.f);
    } else if (state == "Wait") {
        p.armR = -75.f;  // phone up
        p.armSpreadR = -15.f;
        p.headPitch = 18.f;
        // Half speed, so one sway from side to side takes two cycles of the state.
        p.bodyRoll = Swing(t * 0.5f, 2.f);
        p.tail = Swing(t, 12.f);
    } else if (state == "Idle") {
        p.armSpreadL = 6.f + Swing(t, 2.f);
        p.armSpreadR = -p.armSpreadL;
        p.tail = Swing(t, 8.f);
    } else if (state == "Fall" || state == "Fly") {
        p.armSpreadL = 150.f + Swing(t * 3.f, 12.f);
        p.armSpreadR = -p.armSpreadL;
        p.legL = Swing(t * 3.f, 25.f);
        p.legR = -p.legL;
        p.tail = Swing(t * 3.f, 40.f);
    } else if (state == "Jump" || state == "RunJump") {
        p.legL = -70.f;
        p.legR = -40.f;
        p.armSpreadL = 60.f;
        p.armSpreadR = -60.f;
        p.bodyPitch = 10.f;
    } else if (state == "Die" || state == "Die3" || state == "DieGrave") {
        // The factor 2.5 ends the fall at t = 0.4, which is 1 second of Die's 2.5, and the body
        // then lies still. The minus sign tips it onto its back.
        p.bodyPitch = -90.f * engine::mathf::Clamp01(t * 2.5f);
        p.bodyLift = 0.15f * engine::mathf::Clamp01(t * 2.5f);
        p.armSpreadL = 70.f * once;
        p.armSpreadR = -p.armSpreadL;
    } else if (state == "Die2") {
        // Faster than the other deaths: the body is down at t = 0.25, half a second into a state
        // of 2 seconds.
        p.bodyPitch = -90.f * engine::mathf::Clamp01(t * 4.f);
        p.bodyRoll = 25.f * once;
        p.armSpreadL = 110.f;
        p.armSpreadR = -80.f;
    } else if (state == "Sit") {
        p.legL = p.legR = -85.f * engine::mathf::Clamp01(t * 3.f);
        p.bodyLift = -0.5f * engine::mathf::Clamp01(t * 3.f);
        p.armL = p.armR = -30.f;
    } else if (state == "Hack1") {
        // Half a sine wave raises the arm to -160 at mid-state and returns it to 0 at the end,
        // where the controller goes back to Run.
        p.armR = -160.f * engine::maths::Sin(once * 3.1415927f);
        p.armL = -60.f;
        p.bodyPitch = 12.f;
    }
    return p;
}

void FigurePose::Apply(const FigurePoseValues& p) {
    if (body) {
        // The stoop is added to whatever the pose asks for, so a senior stays bent in every state:
        // running gives 8 + 14 = 22 degrees.
        body->SetLocalEulerAngles({p.bodyPitch + stoop, 0.f, p.bodyRoll});
        // The lift is an offset from the rest height, so it does not build up from frame to frame.
        body->SetLocalPositionY(bodyHeight + p.bodyLift);
    }
    if (head) head->SetLocalEulerAngles({p.headPitch, 0.f, 0.f});
    // With the sign turned here, a positive spread moves the left arm outwards and a negative one
    // the right arm. That is why poses give the two sides opposite signs.
    if (armL) armL->SetLocalEulerAngles({p.armL, 0.f, -p.armSpreadL});
    if (armR) armR->SetLocalEulerAngles({p.armR, 0.f, -p.armSpreadR});
    if (legL) legL->SetLocalEulerAngles({p.legL, 0.f, 0.f});
    if (legR) legR->SetLocalEulerAngles({p.legR, 0.f, 0.f});
    if (tail) tail->SetLocalEulerAngles({0.f, p.tail, 0.f});
}

void FigurePose::LateUpdate() {
    auto* anim = GetComponent<engine::Animator>();
    // Without an animator the joints keep the angles they have.
    if (!anim) return;
    const engine::AnimatorStateInfo cur = anim->GetCurrentState(0);
    FigurePoseValues p = PoseFor(cur.name, cur.normalizedTime);
    // During a transition both states are posed at their own times and then blended, so the figure
    // does not snap from one to the other.
    if (anim->IsInTransition(0)) {
        const engine::AnimatorStateInfo next = anim->GetNextState(0);
        const FigurePoseValues q = PoseFor(next.name, next.normalizedTime);
        const float k = anim->TransitionProgress(0);
        auto mix = [k](float a, float b) { return a + (b - a) * k; };
        // The values are listed in the order the struct declares its fields, so a field added
        // there needs its place here too. Halfway from Idle to Run, the body pitch is 0 + (8 - 0)
        // * 0.5 = 4, if the default is 0.
        p = {mix(p.bodyPitch, q.bodyPitch), mix(p.bodyLift, q.bodyLift), mix(p.bodyRoll, q.bodyRoll), mix(p.armL, q.armL),
             mix(p.armR, q.armR), mix(p.armSpreadL, q.armSpreadL), mix(p.armSpreadR, q.armSpreadR), mix(p.legL, q.legL),
             mix(p.legR, q.legR), mix(p.headPitch, q.headPitch), mix(p.tail, q.tail)};
    }
    Apply(p);
}

// ---- controller ----

void SetUpRunnerController(engine::Animator& anim) {
    using engine::AnimatorCondition;
    using M = engine::AnimatorConditionMode;
    // Each state has a length in seconds and a loop flag. The length sets how fast PoseFor's cycle
    // runs: Run completes a stride in 0.6 s.
    anim.AddState("Idle", 2.f, true);
    anim.AddState("Run", 0.6f, true);
    anim.AddState("Wait", 2.f, true);
    anim.AddState("Crawl", 0.8f, true);
    anim.AddState("Walk", 1.f, true);
    anim.AddState("Jump", 0.6f, false);
    anim.AddState("Fall", 0.6f, true);
    anim.AddState("Fly", 1.f, true);
    anim.AddState("RunJump", 0.98f, false);
    anim.AddState("Die", 2.5f, false);
    anim.AddState("Die2", 2.f, false);
    anim.AddState("Die3", 2.f, false);
    anim.AddState("DieGrave", 2.f, false);
    anim.AddState("Sit", 1.5f, false);
    anim.AddState("Hack1", 0.9f, false);
    // Added to the other any-state transitions below, so that once a death flag is set, a leftover
    // flag such as Walk cannot pull the figure out of its death.
    const std::vector<AnimatorCondition> alive = {{"Die", M::IfNot}, {"Die2", M::IfNot}, {"Die3", M::IfNot}};
    auto with = [&](std::vector<AnimatorCondition> c) {
        c.insert(c.end(), alive.begin(), alive.end());
        return c;
    };
    anim.AddTransition("*", "Die", {{"Die", M::If}}, 0.15f, false);
    anim.AddTransition("*", "Die2", {{"Die2", M::If}}, 0.1f, false);
    anim.AddTransition("*", "Die3", {{"Die3", M::If}}, 0.15f, false);
    anim.AddTransition("*", "Sit", with({{"Sit", M::If}}), 0.25f, false);
    anim.AddTransition("*", "Hack1", with({{"Hack1", M::If}}), 0.1f, false);
    anim.AddTransition("*", "Fall", with({{"Fall", M::If}}), 0.1f, false);
    anim.AddTransition("*", "Crawl", with({{"Crawl", M::If}}), 0.15f, false);
    anim.AddTransition("*", "Walk", with({{"Walk", M::If}}), 0.2f, false);
    anim.AddTransition("*", "Wait", with({{"Wait", M::If}}), 0.2f, false);
    // Run may be set along with the flags for waiting, crawling, walking or falling. Each of those
    // must be off, or the any-state transitions above would take the figure straight back.
    const std::vector<AnimatorCondition> justRun = {{"Run", M::If}, {"Wait", M::IfNot}, {"Crawl", M::IfNot}, {"Walk", M::IfNot}, {"Fall", M::IfNot}};
    for (const char* from : {"Idle", "Wait", "Crawl", "Walk", "Fall"}) anim.AddTransition(from, "Run", justRun, 0.15f, false);
    for (const char* from : {"Run", "Wait", "Crawl", "Walk", "Fall"}) anim.AddTransition(from, "Idle", {{"Run", M::IfNot}}, 0.2f, false);
    // There is no condition, just an exit time of 1: these states play to their end and then blend
    // into Run over 0.1 s.
    for (const char* from : {"Jump", "RunJump", "Hack1"}) anim.AddTransition(from, "Run", {}, 0.1f, true, 1.f);
}

// ---- models ----

engine::GameObject* BuildStageModel(engine::GameObject& parent, int stageIndex, const RunnerLook& look, engine::GameObject** phone) {
    GameObject* model = FigureNode(parent, std::string("Stage") + LifeStageName(stageIndex));
    // The animator must sit on the same object as the FigurePose below, because LateUpdate looks
    // for it there.
    SetUpRunnerController(*model->AddComponent<engine::Animator>());
    auto* pose = model->AddComponent<FigurePose>();
    GameObject* figure = FigureNode(*model, "Figure");
    if (stageIndex == kStageSperm) BuildSperm(*figure, *pose, phone);
    else BuildPerson(*figure, *pose, stageIndex, look, phone);
    // Only the baby's model starts out active; the other stages are built hidden.
    model->SetActive(stageIndex == kStageBaby);
    return model;
}

GameObject* FigureNode(GameObject& parent, const std::string& name, glm::vec3 pos) {
    GameObject* g = parent.scene()->CreateObject(name, parent.transform());
    // The position is local, so under a scaled shape it is multiplied by that shape's scale, which
    // the head and phone parts rely on.
    g->transform()->SetLocalPosition(pos);
    return g;
}

GameObject* FigureShape(GameObject& parent, const std::string& name, const engine::MeshPtr& mesh, glm::vec3 pos,
                        glm::vec3 scale, const engine::MaterialPtr& mat) {
    GameObject* g = FigureNode(parent, name, pos);
    g->transform()->SetLocalScale(scale);
    g->AddComponent<engine::MeshRenderer>(mesh, mat);
    return g;
}

void RagDoll::Start() { time = engine::Random::Range(1.f, 4.f); }

// The animator is switched off once the counter passes the delay drawn in Start, between 1 and 4
// seconds. The counter keeps growing, and the enabled test stops the switch from being repeated
// each frame.
void RagDoll::Update() {
    counter += engine::Time::deltaTime();
    if (counter > time)
        if (auto* anim = GetComponent<engine::Animator>(); anim && anim->enabled()) anim->SetEnabled(false);
}

}  // namespace game
