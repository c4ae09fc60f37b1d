#pragma once
// A level as the map draws it: every element of the layout at its place in road coordinates, the
// main path straightened — "d" metres along the main path from its start, "x" metres to the
// right of it (what a runner facing the finish has on its right). Places come from the parsed
// layout and the paths its template builds (game/core/level_format.h); the sizes of what the
// templates add from the same settings files the templates read.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/levelmap/canvas.h"

namespace engine {
class GameObject;
}
namespace game {
struct Layout;
}

namespace levelmap {

// What the map tells apart, each with its colour and legend entry.
// clang-format off
enum class Kind {
    Road, Gate, Portal, HealPool, AgeingPool, Pill, Heart, Cash, Skull, Cars, Jump, Bridge, RedZone, Atm,
    Dispenser, Fork, Join, SideTrack, Escalator, Checkpoint, Baby, Partner, EndPlatform, Other
};
// clang-format on
inline constexpr int kKindCount = int(Kind::Other) + 1;

struct Style {
    const char* legend;
    Rgba color;
};
const Style& StyleOf(Kind kind);
// The kind a layout template draws as; Other for a template the map does not know.
Kind KindOf(const std::string& templateName);

struct MapItem {
    Kind kind = Kind::Other;
    std::string templateName;
    int element = -1;             // index in the layout's elements; -1 for what the level adds
    float d = 0, x = 0;           // its place
    float length = 0, width = 0;  // its extent along and across, where it has one
    bool flag = false;            // moving skull or pads, reversed escalator, fast lane on the right, pool run through
    std::vector<int> numbers;     // gate numbers by lane, the portal's months, bridge plank layouts
    std::vector<bool> closed;     // gate lanes with a gate in them
    glm::vec2 range{0.f};         // moving pads: the sideways span they slide over
    std::vector<glm::vec2> line;  // (d, x) points: a branch's road, the side track, pad and plank middles
    float lineWidth = 0;
    std::string text;  // a fork's sign keys, an unknown template's name
};

struct LevelPlan {
    std::string name;  // layout name
    std::string file;  // as messages name it
    int startAge = 0;
    bool constantAgeing = false;
    int pathCount = 0;
    float roadWidth = 5.f;
    float finish = 0;            // where the end platform starts
    float length = 0;            // where the map ends: past the platform's top
    std::vector<MapItem> items;  // in drawing order: roads first, then the layout's order
    // The paths seen from above in the level's own x (right) and z (forward), for the outline.
    std::vector<std::vector<glm::vec2>> outline;

    // How far the level reaches to either side between two distances (the road at least), with
    // half a metre to spare.
    glm::vec2 LateralSpan(float d0, float d1) const;
    // The kinds present, in legend order.
    std::vector<Kind> Kinds() const;
    int Count(Kind kind) const;
};

// `root` is the template LevelFormat::BuildTemplate made of `layout`.
LevelPlan PlanLevel(const game::Layout& layout, const engine::GameObject& root, const std::string& name);

}  // namespace levelmap
