#pragma once
// Element templates by name: what a level layout may place along its paths (track pieces, gates,
// pools, end platforms, environments, runners, ...). Each entry builds its template hierarchy once
// (through engine::Templates), lists the designer settings a layout may set with their types, and may
// adapt a placed copy to its path (a track piece follows the curve). Later subsystems add their
// elements with ElementRegistry::Register from their own registration functions; the game's whole
// list is RegisterGameElements (game/assembly/game_elements.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/graphics.h"
#include "engine/object.h"
#include "game/services/field_table.h"

namespace game {

class LevelDefiner;
class LevelPath;

// A field a layout may set on a placed element: read and checked by the element's field table
// when the layout is, applied to the placed copy when the level's template is built.
using ElementField = Field<engine::GameObject>;
using ElementFields = FieldTable<engine::GameObject>;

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
    // The table of `fields`, made when the element is registered.
    const ElementFields& Fields() const;
    // After the fields: fit the copy to its path (optional).
    std::function<void(engine::GameObject& placed, const PlaceContext& where)> place;
    // The player reads this element's numbers or captions to choose a lane (gate and portal
    // rows): its place is noted on its path, so runners keep their labels out of the way there.
    bool readToChoose = false;

private:
    friend class ElementRegistry;
    std::shared_ptr<const ElementFields> m_table;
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

// Typed field helpers, so an element lists its fields in one line each; the options are a field
// table row's (Rules such as Positive(), AtLeast(...)).
template <class V, class... Options>
ElementField TypedField(std::string name, std::function<void(engine::GameObject&, V)> set, const Options&... options) {
    return ElementField::Set<V>(
        std::move(name), [set = std::move(set)](engine::GameObject& g, const V& v) { set(g, v); }, options...);
}
template <class... Options>
ElementField BoolField(std::string name, std::function<void(engine::GameObject&, bool)> set, const Options&... options) {
    return TypedField<bool>(std::move(name), std::move(set), options...);
}
template <class... Options>
ElementField IntField(std::string name, std::function<void(engine::GameObject&, int)> set, const Options&... options) {
    return TypedField<int>(std::move(name), std::move(set), options...);
}
template <class... Options>
ElementField FloatField(std::string name, std::function<void(engine::GameObject&, float)> set, const Options&... options) {
    return TypedField<float>(std::move(name), std::move(set), options...);
}
template <class... Options>
ElementField StringField(std::string name, std::function<void(engine::GameObject&, const std::string&)> set,
                         const Options&... options) {
    return ElementField::Set<std::string>(std::move(name), std::move(set), options...);
}
template <class... Options>
ElementField IntListField(std::string name, std::function<void(engine::GameObject&, const std::vector<int>&)> set,
                          const Options&... options) {
    return ElementField::Set<std::vector<int>>(std::move(name), std::move(set), options...);
}
// An index into the layout's path list, refused when the layout has no such path.
inline ElementField PathIndexField(std::string name, std::function<void(engine::GameObject&, int)> set) {
    return IntField(std::move(name), std::move(set), IndexInto{"paths"});
}

// The road between two distances of a path, in the level's space: surface, kerbs, side walls and a
// dashed centre line, one sub-mesh per track material slot (0 walls, 1 kerbs, 2 surface, 3 line).
engine::MeshPtr RoadMesh(const LevelPath& path, float from, float to, float width);

}  // namespace game
