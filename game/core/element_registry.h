#pragma once
// Element templates by name: what a level layout may place along its paths (track pieces, gates,
// pools, end platforms, environments, runners, ...). Each entry builds its template hierarchy once
// (through engine::Templates), lists the designer settings a layout may set with their types, and may
// adapt a placed copy to its path (a track piece follows the curve). Later subsystems add their
// elements with ElementRegistry::Register from their own registration functions; the game's whole
// list is RegisterGameElements (game/assembly/game_elements.h).
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/graphics.h"
#include "engine/object.h"

namespace game {

class LevelDefiner;
class LevelPath;

enum class FieldType { Bool, Int, Float, String, Vec3, Color, IntList, FloatList, StringList };
// "a boolean", "an integer", "a number", ... for messages.
const char* FieldTypeDescription(FieldType type);
// Whether a JSON value has the field's type (integers must be whole numbers within int range;
// colours are [r,g,b,a] of 0..255 or "#RRGGBB[AA]").
bool JsonMatches(const nlohmann::json& value, FieldType type);

// What a field's check may know of the layout it is in.
struct LayoutFacts {
    size_t pathCount = 0;
};

struct ElementField {
    std::string name;
    FieldType type = FieldType::Float;
    // Applies an already type-checked value to the placed copy.
    std::function<void(engine::GameObject& placed, const nlohmann::json& value)> apply;
    // What is wrong with an already type-checked value in this layout ("expected at least one
    // pad", "no path 3 in this layout"), or empty when it is good (optional).
    std::function<std::string(const nlohmann::json& value, const LayoutFacts& layout)> check;
};

// Where a placed copy sits: on `path` at `distance`, `offset` to the right of the curve.
struct PlaceContext {
    const LevelPath* path = nullptr;
    int pathIndex = 0;
    float distance = 0;
    float offset = 0;
    LevelDefiner* level = nullptr;
};

enum class ElementKind { Placed, Environment, EndPlatform, Runner, Effect };

struct ElementSpec {
    std::string name;
    ElementKind kind = ElementKind::Placed;
    std::function<void(engine::GameObject& root)> build;
    std::vector<ElementField> fields;
    // After the fields: fit the copy to its path (optional).
    std::function<void(engine::GameObject& placed, const PlaceContext& where)> place;
    // The player reads this element's numbers or captions to choose a lane (gate and portal
    // rows): its place is noted on its path, so runners keep their labels out of the way there.
    bool readToChoose = false;
};

class ElementRegistry {
public:
    // Registers the element and its template builder; a second registration of a name replaces it.
    static void Register(ElementSpec element);
    static const ElementSpec* Find(const std::string& name);
    static std::vector<std::string> Names(ElementKind kind);
    // The template object of an element (built on first use), or null for an unknown name.
    static engine::GameObject* Template(const std::string& name);

    // What every layout needs besides its elements: a track piece, an environment, and the heal
    // and age particle bursts.
    static void RegisterStarterElements();
};

// A placed element in one call: its name, template builder, designer settings and (optionally) how a
// copy fits itself to its path.
void RegisterPlacedElement(std::string name, std::function<void(engine::GameObject& root)> build,
                           std::vector<ElementField> fields = {},
                           std::function<void(engine::GameObject& placed, const PlaceContext& where)> place = nullptr);

// The environment templates: "CityEnvironment", "ParkEnvironment" and "CanyonEnvironment".
void RegisterEnvironments();

// Typed field helpers, so an element lists its fields in one line each.
ElementField BoolField(std::string name, std::function<void(engine::GameObject&, bool)> set);
ElementField IntField(std::string name, std::function<void(engine::GameObject&, int)> set);
ElementField FloatField(std::string name, std::function<void(engine::GameObject&, float)> set);
ElementField StringField(std::string name, std::function<void(engine::GameObject&, const std::string&)> set);
// An index into the layout's path list, refused when the layout has no such path.
ElementField PathIndexField(std::string name, std::function<void(engine::GameObject&, int)> set);

// The road between two distances of a path, in the level's space: surface, kerbs, side walls and a
// dashed centre line, one sub-mesh per track material slot (0 walls, 1 kerbs, 2 surface, 3 line).
engine::MeshPtr RoadMesh(const LevelPath& path, float from, float to, float width);

}  // namespace game
