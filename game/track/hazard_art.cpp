/*
 * Builds scenery at run time out of coloured boxes, cylinders and spheres, hung as children under
 * an object the caller passes in. Sizes come from the arguments, while colours are mostly fixed
 * here and reach the shapes as materials requested by name through Shared. Ground level is y = 0,
 * and flat markings are stacked a few millimetres apart in height so that each shows above the
 * surface under it. Functions that return an object hand back the part a caller may want to move
 * or show; the others leave their shapes on the parent.
 */
#include "game/track/hazard_art.h"

#include <cmath>
#include <string>

#include "engine/graphics.h"
#include "engine/physics.h"
#include "game/services/translator.h"
#include "game/track/track_art.h"

namespace game::hazard_art {

using namespace track_art;
using engine::GameObject;

namespace {

// A flat triangle pointing along +x, facing -z: the play symbol.
engine::MeshPtr PlayTriangle() {
    // Built on the first call and handed out again afterwards, so all play symbols share one mesh.
    static engine::MeshPtr mesh = [] {
        auto m = std::make_shared<engine::Mesh>("PlayTriangle");
        m->SetPositions({{-0.35f, -0.4f, 0.f}, {-0.35f, 0.4f, 0.f}, {0.45f, 0.f, 0.f}});
        m->SetNormals({{0.f, 0.f, -1.f}, {0.f, 0.f, -1.f}, {0.f, 0.f, -1.f}});
        // The same three corners in both winding orders, so the triangle shows from either side
        // even with back faces culled.
        m->SetIndices({0, 1, 2, 0, 2, 1});
        return m;
    }();
    return mesh;
}

// The frame is 0.16 wider and 0.14 taller than the board and sits slightly behind it, leaving a
// white border. The board's front face lies at z = -0.03, so symbols must be placed at a lower z
// to be seen.
GameObject* Board(GameObject& parent, const std::string& name, glm::vec3 at, glm::vec4 color) {
    GameObject* icon = Child(parent, name, at);
    Box(*icon, "Frame", {0.f, 0.f, 0.02f}, {1.16f, 0.8f, 0.06f}, Shared("IconFrame", Rgb(255, 255, 255)));
    // The red component goes into the material name, which keeps the violet advert board and the
    // red out-of-order board apart.
    Box(*icon, "Board", {0.f, 0.f, -0.01f}, {1.f, 0.66f, 0.04f}, Shared("IconBoard" + std::to_string(int(color.x * 255)), color));
    return icon;
}

}  // namespace

glm::vec4 Paint(engine::Color32 c) { return Rgb(c.r, c.g, c.b, c.a); }

void RoadAcross(GameObject& road, float width, float reach) {
    auto asphalt = Shared("Asphalt", Rgb(52, 54, 62));
    auto white = Shared("RoadPaint", Rgb(245, 245, 240));
    auto yellow = Shared("RoadPaintYellow", Rgb(250, 205, 40));
    Box(road, "Asphalt", {0.f, 0.03f, 0.f}, {width, 0.06f, 2.f * reach}, asphalt);
    // Lines are centred 0.12 inside each edge: a width of 3.8 puts them at x = ±1.78.
    for (float x : {-0.5f * width + 0.12f, 0.5f * width - 0.12f})
        Box(road, "Kerb", {x, 0.065f, 0.f}, {0.08f, 0.012f, 2.f * reach}, white);
    // Dashes along the middle beside the track, stripes of the zebra crossing over it.
    for (float z = 3.2f; z + 0.6f <= reach; z += 1.3f)
        for (float sign : {-1.f, 1.f}) Box(road, "Dash", {0.f, 0.065f, sign * (z + 0.3f)}, {0.09f, 0.012f, 0.6f}, yellow);
    // Ten stripes from -2.25 to 2.25; the limit of 2.26 keeps the last one in. They end at 2.38,
    // clear of the first dash at 3.2.
    for (float z = -2.25f; z <= 2.26f; z += 0.5f) Box(road, "Zebra", {0.f, 0.066f, z}, {width - 0.5f, 0.012f, 0.26f}, white);
    // Tunnel mouths: the cars come out of one and drive into the other.
    auto concrete = Shared("TunnelConcrete", Rgb(170, 165, 155));
    auto dark = Shared("TunnelDark", Rgb(18, 18, 24), engine::ShaderKind::Unlit);
    auto stripe = Shared("TunnelStripe", Rgb(250, 190, 30));
    for (float sign : {-1.f, 1.f}) {
        // The wall is 2 deep, so a centre at reach + 1 puts its inner face exactly where the
        // asphalt ends.
        GameObject* tunnel = Child(road, sign > 0 ? "TunnelRight" : "TunnelLeft", {0.f, 0.f, sign * (reach + 1.f)});
        Box(*tunnel, "Wall", {0.f, 1.4f, 0.f}, {width + 1.6f, 2.8f, 2.f}, concrete);
        // The wall is a solid box; the opening is only a dark unlit panel standing 0.03 proud of
        // the face that looks towards the track, hence -sign.
        Box(*tunnel, "Mouth", {0.f, 0.85f, -sign * 1.01f}, {width - 0.1f, 1.7f, 0.04f}, dark);
        Box(*tunnel, "Lintel", {0.f, 1.85f, -sign * 1.02f}, {width + 0.1f, 0.22f, 0.05f}, stripe);
        Box(*tunnel, "Grass", {0.f, 2.86f, 0.f}, {width + 1.8f, 0.14f, 2.2f}, Shared("TunnelGrass", Rgb(90, 170, 80)));
    }
}

void Channel(GameObject& parent, float length, float trackWidth) {
    GameObject* channel = Child(parent, "Channel");
    channel->layer = 0;
    Box(*channel, "Water", {0.f, -1.3f, length * 0.5f}, {trackWidth, 0.1f, length},
        Shared("ChannelWater", Rgb(40, 140, 215), engine::ShaderKind::Water));
    auto wall = Shared("ChannelWall", Rgb(140, 140, 152));
    // Inner faces stand exactly at the track's edges. The extra 0.4 of length covers the two
    // cliffs, each 0.2 thick, which lie just outside the gap.
    for (float sign : {-1.f, 1.f})
        Box(*channel, "Wall", {sign * (trackWidth * 0.5f + 0.15f), -0.7f, length * 0.5f}, {0.3f, 1.5f, length + 0.4f}, wall);
    auto cliff = Shared("ChannelCliff", Rgb(110, 108, 118));
    Box(*channel, "CliffNear", {0.f, -0.7f, -0.1f}, {trackWidth, 1.4f, 0.2f}, cliff);
    Box(*channel, "CliffFar", {0.f, -0.7f, length + 0.1f}, {trackWidth, 1.4f, 0.2f}, cliff);
}

void BridgeRails(GameObject& parent, float length, float trackWidth) {
    auto post = Shared("BridgePost", Rgb(110, 70, 40));
    auto rope = Shared("BridgeRope", Rgb(215, 185, 130));
    const float x = trackWidth * 0.5f + 0.05f;
    for (float sign : {-1.f, 1.f}) {
        // Posts reach from -0.1 to 1.4, so their feet are sunk into the ground and their tops
        // stand above the upper rope at 1.25.
        for (float z : {0.f, length}) Cylinder(parent, "Post", {sign * x, 0.65f, z}, {0.24f, 1.5f, 0.24f}, post);
        for (float y : {0.7f, 1.25f}) Box(parent, "Rope", {sign * x, y, length * 0.5f}, {0.06f, 0.06f, length}, rope);
    }
}

GameObject* PushButton(GameObject& parent, glm::vec3 at, const char* tag) {
    GameObject* base = Child(parent, "ButtonBase", at);
    Cylinder(*base, "Plate", {0.f, 0.04f, 0.f}, {1.5f, 0.08f, 1.5f}, Shared("ButtonPlate", Rgb(60, 62, 70)));
    Cylinder(*base, "Ring", {0.f, 0.07f, 0.f}, {1.2f, 0.04f, 1.2f}, Shared("ButtonRing", Rgb(250, 200, 30)));
    // The button is a sibling of the base, not its child, so moving it down leaves plate and ring
    // in place. The trigger volume and the cap belong to the button and move with it.
    GameObject* button = Child(parent, "Button", at);
    TriggerVolume(*button, tag, {1.5f, 1.2f, 1.4f}, {0.f, 0.6f, 0.f});
    Cylinder(*button, "Cap", {0.f, 0.28f, 0.f}, {0.9f, 0.5f, 0.9f}, Shared("ButtonCap", Rgb(230, 40, 45)));
    Cylinder(*button, "Shine", {0.f, 0.535f, 0.f}, {0.6f, 0.02f, 0.6f}, Shared("ButtonShine", Rgb(255, 120, 120)));
    return button;
}

void Plank(GameObject& plank, glm::vec3 size) {
    auto wood = Shared("PlankWood", Rgb(176, 120, 70));
    // A texture already set on this material is left alone.
    if (wood->texture().empty()) wood->SetTexture("wood");
    // Lowered by half its thickness so that the top face lies at y = 0.
    Box(plank, "Wood", {0.f, -size.y * 0.5f, 0.f}, size, wood);
    auto nail = Shared("PlankNail", Rgb(70, 60, 55));
    for (float sign : {-1.f, 1.f}) Box(plank, "Nail", {sign * (size.x * 0.5f - 0.15f), 0.002f, 0.f}, {0.08f, 0.01f, 0.08f}, nail);
}

void RedZoneRoad(GameObject& zone, float length, float width, float fastSide, glm::vec4 slowColor, glm::vec4 fastColor) {
    // For every width the lanes start 0.15 from the middle, right at the side of the 0.3 wide
    // divider, and end 0.05 inside the outer edge. A width of 5 gives lanes 2.3 wide centred at
    // ±1.3, covering 0.15 to 2.45.
    const float laneWidth = width * 0.5f - 0.2f, laneX = width * 0.25f + 0.05f;
    Box(zone, "SlowRoad", {-fastSide * laneX, 0.035f, length * 0.5f}, {laneWidth, 0.07f, length}, Shared("RedZoneSlow", slowColor));
    Box(zone, "FastRoad", {fastSide * laneX, 0.035f, length * 0.5f}, {laneWidth, 0.07f, length}, Shared("RedZoneFast", fastColor));
    // The divider: red and white blocks.
    auto red = Shared("DividerRed", Rgb(220, 30, 35)), white = Shared("DividerWhite", Rgb(245, 245, 245));
    int i = 0;
    // The 0.01 margin avoids a sliver of a block at the end. A length of 10 gives ten blocks, red
    // first and white last.
    for (float z = 0.f; z < length - 0.01f; z += 1.f, ++i)
        Box(zone, "Divider", {0.f, 0.35f, z + 0.5f}, {0.3f, 0.7f, std::min(1.f, length - z)}, i % 2 ? white : red);
    // Posts at the entrance and a line across it (nothing overhead: the camera passes there).
    for (float sign : {-1.f, 1.f}) {
        Cylinder(zone, "Post", {sign * (width * 0.5f + 0.2f), 1.2f, 0.f}, {0.2f, 2.4f, 0.2f}, red);
        Sphere(zone, "PostLight", {sign * (width * 0.5f + 0.2f), 2.5f, 0.f}, glm::vec3(0.32f),
               Shared("ZoneLight", Rgb(255, 80, 70), engine::ShaderKind::Unlit));
    }
    Box(zone, "StartLine", {0.f, 0.075f, 0.15f}, {width, 0.012f, 0.3f}, white);
    // Clocks on the slow lane: time runs there.
    auto face = Shared("ZoneClockFace", Rgb(250, 248, 240)), ink = Shared("ZoneClockInk", Rgb(30, 30, 36));
    // Stopping 1 before the end keeps the 0.75 radius rim on the lane: a length of 10 gives clocks
    // at 2.5 and 6.5.
    for (float z = 2.5f; z < length - 1.f; z += 4.f) {
        GameObject* clock = Child(zone, "Clock", {-fastSide * laneX, 0.075f, z});
        Cylinder(*clock, "Rim", {0.f, 0.f, 0.f}, {1.5f, 0.02f, 1.5f}, ink);
        // Smaller than the rim and raised by 0.006, so the ink shows as a ring 0.1 wide around it.
        Cylinder(*clock, "Face", {0.f, 0.006f, 0.f}, {1.3f, 0.02f, 1.3f}, face);
        Box(*clock, "Hour", {0.f, 0.02f, 0.2f}, {0.1f, 0.01f, 0.42f}, ink);
        Box(*clock, "Minute", {0.22f, 0.02f, 0.f}, {0.48f, 0.01f, 0.08f}, ink);
    }
    // Arrows on the fast lane.
    auto arrow = Shared("ZoneArrow", Rgb(255, 255, 255));
    for (float z = 1.5f; z < length - 0.5f; z += 2.f)
        for (float sign : {-1.f, 1.f}) {
            GameObject* stroke = Box(zone, "Arrow", {fastSide * laneX + sign * 0.28f, 0.075f, z}, {0.8f, 0.01f, 0.2f}, arrow)->gameObject();
            // Opposite yaws bring the inner ends of the two strokes together at the front, making
            // a chevron that points along +z, the way the zone extends. A length of 10 gets four,
            // at 1.5, 3.5, 5.5 and 7.5.
            stroke->transform()->SetLocalEulerAngles({0.f, sign * 40.f, 0.f});
        }
}

GameObject* AdvertIcon(GameObject& parent, glm::vec3 at) {
    GameObject* icon = Board(parent, "AdIcon", at, Rgb(120, 60, 230));
    // In front of the board's face at -0.03; at a scale of 0.55 the symbol is 0.44 tall and fits
    // the 0.66 high board.
    GameObject* play = Child(*icon, "Play", {0.02f, 0.f, -0.04f});
    play->transform()->SetLocalScale(glm::vec3(0.55f));
    play->AddComponent<engine::MeshRenderer>(PlayTriangle(), Shared("IconPlay", Rgb(255, 255, 255), engine::ShaderKind::Unlit));
    Label(*icon, "AD", {0.36f, -0.22f, -0.05f}, 0.2f, Rgb(255, 230, 60), "AD")->gameObject()->AddComponent<Translator>()->key =
        "Advert.Badge";
    return icon;
}

GameObject* OutOfOrderIcon(GameObject& parent, glm::vec3 at) {
    GameObject* icon = Board(parent, "OutOfOrderIcon", at, Rgb(200, 30, 35));
    auto white = Shared("IconCross", Rgb(255, 255, 255), engine::ShaderKind::Unlit);
    // One bar turned both ways makes the cross; its back touches the board's front face.
    for (float angle : {45.f, -45.f})
        Box(*icon, "Cross", {0.f, 0.f, -0.04f}, {0.5f, 0.1f, 0.02f}, white)->transform()->SetLocalEulerAngles({0.f, 0.f, angle});
    return icon;
}

}  // namespace game::hazard_art
