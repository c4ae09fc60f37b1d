/*
 * Keeps the catalogue of level elements by name and registers the built-in ones: two particle
 * bursts, the road piece and the environments. Registering stores a spec and hands its build
 * function to engine::Templates, so Find gives the description and Template the object built from
 * it. For a road piece, build adds the components, the field setters fill in its settings, and
 * place then turns those settings and the level's path into a mesh through RoadMesh.
 */
#include "game/core/element_registry.h"

#include <cmath>
#include <limits>
#include <map>

#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/services/recipes.h"

namespace game {

namespace {
// A function-local static, so the map exists by the first registration, whenever that comes.
// std::map keeps its entries in place, so a pointer from Find outlives later registrations.
std::map<std::string, ElementSpec>& Specs() {
    static std::map<std::string, ElementSpec> specs;
    return specs;
}
}  // namespace

// A spec that has not been through Register has no table yet and answers with a shared empty one.
const ElementFields& ElementSpec::Fields() const {
    static const ElementFields none(std::vector<ElementField>{});
    return m_table ? *m_table : none;
}

// The field table is made before the spec is stored, so what Find returns already has it. A name
// registered again replaces the earlier spec in the same map entry.
void ElementRegistry::Register(ElementSpec element) {
    engine::Templates::Register(element.name, element.build);
    element.m_table = std::make_shared<const ElementFields>(element.fields);
    std::string name = element.name;
    Specs()[name] = std::move(element);
}

void RegisterPlacedElement(std::string name, std::function<void(engine::GameObject&)> build, std::vector<ElementField> fields,
                           std::function<void(engine::GameObject&, const PlaceContext&)> place) {
    ElementSpec element;
    element.name = std::move(name);
    element.build = std::move(build);
    element.fields = std::move(fields);
    element.place = std::move(place);
    ElementRegistry::Register(std::move(element));
}

const ElementSpec* ElementRegistry::Find(const std::string& name) {
    auto it = Specs().find(name);
    return it == Specs().end() ? nullptr : &it->second;
}

// Names come out in alphabetical order, the order of the map, not in order of registration.
std::vector<std::string> ElementRegistry::Names(ElementKind kind) {
    std::vector<std::string> out;
    for (const auto& [name, element] : Specs())
        if (element.kind == kind) out.push_back(name);
    return out;
}

// Looks in the registry first: a template that was registered with the engine alone, not as an
// element, gives null here.
engine::GameObject* ElementRegistry::Template(const std::string& name) {
    return Find(name) ? engine::Templates::Get(name) : nullptr;
}

// Builds the road from `from` to `to` in slices across the path. All parts share one vertex list
// but have an index list each: 0 side walls, 1 kerbs, 2 surface, 3 centre dashes. That order
// becomes the submesh order, so the materials must follow it. When `to` is not beyond `from`, the
// mesh is empty.
engine::MeshPtr RoadMesh(const LevelPath& path, float from, float to, float width) {
    std::vector<glm::vec3> pos, nrm;
    std::vector<uint32_t> idx[4];
    const glm::mat4 toLocal = glm::mat4(1.f);
    // Each quad gets four vertices of its own, so neighbouring faces keep separate normals and the
    // edges stay sharp.
    auto quad = [&](int slot, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        uint32_t base = uint32_t(pos.size());
        pos.insert(pos.end(), {a, b, c, d});
        nrm.insert(nrm.end(), {n, n, n, n});
        idx[slot].insert(idx[slot].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // The side walls reach down to the ground and water, which lie 2 m below the road.
    const float step = 1.f, half = width * 0.5f, kerb = 0.25f, depth = 2.f;
    // Before the path's start (negative distances) the road runs on straight.
    const glm::vec3 startDir = path.DirectionAtDistance(0.f);
    // With d negative, startDir * d points backwards: -40 lies 40 units behind the start.
    auto pointAt = [&](float d) { return d < 0 ? path.PointAtDistance(0.f) + startDir * d : path.PointAtDistance(d); };
    auto rotationAt = [&](float d) { return path.RotationAtDistance(std::max(d, 0.f)); };
    // The small tolerance keeps rounding in d from adding a sliver of a slice at the end.
    for (float d = from; d < to - 1e-4f; d += step) {
        // The last slice may be shorter: a road from 0 to 20.5 ends with one from 20 to 20.5.
        float e = std::min(d + step, to);
        glm::vec3 p0 = pointAt(d), p1 = pointAt(e);
        glm::quat r0 = rotationAt(d), r1 = rotationAt(e);
        glm::vec3 x0 = r0 * glm::vec3(1, 0, 0), x1 = r1 * glm::vec3(1, 0, 0);
        glm::vec3 up(0, 1, 0);
        auto at = [&](glm::vec3 p, glm::vec3 x, float side, float h) { return glm::vec3(toLocal * glm::vec4(p + x * side + up * h, 1)); };
        quad(2, at(p0, x0, -half + kerb, 0), at(p1, x1, -half + kerb, 0), at(p1, x1, half - kerb, 0), at(p0, x0, half - kerb, 0), up);
        quad(1, at(p0, x0, -half, 0.05f), at(p1, x1, -half, 0.05f), at(p1, x1, -half + kerb, 0.05f), at(p0, x0, -half + kerb, 0.05f), up);
        quad(1, at(p0, x0, half - kerb, 0.05f), at(p1, x1, half - kerb, 0.05f), at(p1, x1, half, 0.05f), at(p0, x0, half, 0.05f), up);
        quad(0, at(p0, x0, -half, -depth), at(p1, x1, -half, -depth), at(p1, x1, -half, 0.05f), at(p0, x0, -half, 0.05f), -x0);
        quad(0, at(p0, x0, half, 0.05f), at(p1, x1, half, 0.05f), at(p1, x1, half, -depth), at(p0, x0, half, -depth), x0);
        // Two slices with a dash, two without: d = 0 and 1 draw, 2 and 3 do not. floor keeps that
        // rhythm behind the start, where truncation would turn -1 into 0 and lengthen the dash.
        // The dash lies 0.01 above the surface so the two do not flicker.
        if (int(std::floor(d / 2.f)) % 2 == 0)
            quad(3, at(p0, x0, -0.08f, 0.01f), at(p1, x1, -0.08f, 0.01f), at(p1, x1, 0.08f, 0.01f), at(p0, x0, 0.08f, 0.01f), up);
    }
    auto mesh = std::make_shared<engine::Mesh>("Track");
    std::vector<uint32_t> all;
    std::vector<engine::SubMesh> subs;
    for (auto& s : idx) {
        // Recorded before the append, while the size of `all` is still this part's first index. A
        // part without indices still gets its submesh, so later ones keep their slots.
        subs.push_back({uint32_t(all.size()), uint32_t(s.size())});
        all.insert(all.end(), s.begin(), s.end());
    }
    mesh->SetPositions(std::move(pos));
    mesh->SetNormals(std::move(nrm));
    mesh->SetIndices(std::move(all));
    mesh->SetSubMeshes(std::move(subs));
    return mesh;
}

namespace {

constexpr float kRoadRunUp = 40.f;

// Holds the field values on the object until place reads them; setting a field afterwards does not
// rebuild the mesh.
struct TrackPieceSettings : engine::ComponentT<TrackPieceSettings> {
    float length = 20.f;
    float width = 5.f;
};

void RegisterTrackPiece() {
    ElementSpec element;
    element.name = "TrackPiece";
    element.build = [](engine::GameObject& root) {
        root.AddComponent<TrackPieceSettings>();
        root.AddComponent<engine::MeshRenderer>();
    };
    element.fields = {
        FloatField("length", [](engine::GameObject& g, float v) { g.GetComponent<TrackPieceSettings>()->length = v; }),
        FloatField("width", [](engine::GameObject& g, float v) { g.GetComponent<TrackPieceSettings>()->width = v; }),
    };
    element.place = [](engine::GameObject& g, const PlaceContext& where) {
        // The road is built in level space along the curve, so it sits under the track at rest.
        if (where.level && where.level->track) g.transform()->SetParent(where.level->track->transform(), false);
        // The vertices are already in level space, so an offset or turn left on the object would
        // be applied on top of them.
        g.transform()->SetLocalPosition(glm::vec3(0.f));
        g.transform()->SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        auto* settings = g.GetComponent<TrackPieceSettings>();
        auto* renderer = g.GetComponent<engine::MeshRenderer>();
        if (!where.path || !settings || !renderer) return;
        // Stops at the path's end: a 20-long piece at distance 90 of a 100-long path covers only
        // 10.
        float to = std::min(where.distance + settings->length, where.path->length());
        // A road that begins where the run does runs on behind it, out of the camera's view:
        // the menu and the first metres never show the road's cut end.
        float from = where.distance <= 0.f ? -kRoadRunUp : where.distance;
        renderer->mesh = RoadMesh(*where.path, from, to, settings->width);
        if (where.level && where.level->track)
            if (auto* track = where.level->track->GetComponent<engine::MeshRenderer>()) renderer->materials = track->materials;
    };
    ElementRegistry::Register(std::move(element));
}

// Removes a spawned one-shot effect once it has played out.
struct DestroyAfter : engine::ComponentT<DestroyAfter> {
    float seconds = 2.f;
    void Start() override { engine::Destroy(gameObject(), seconds); }
};

void RegisterBurst(const std::string& name, glm::vec4 color) {
    ElementSpec element;
    element.name = name;
    element.kind = ElementKind::Effect;
    // The colour is captured by value because the engine keeps this function beyond the call that
    // registers it.
    element.build = [color](engine::GameObject& root) {
        auto* fx = root.AddComponent<engine::ParticleEffect>();
        // The bursts share this recipe and differ by colour, which is set after it so that the
        // recipe cannot override it.
        fx->SetRecipe(ParticleRecipes::Get().elementBurst);
        fx->startColor = color;
        root.AddComponent<DestroyAfter>()->seconds = 2.f;
    };
    ElementRegistry::Register(std::move(element));
}

}  // namespace

void ElementRegistry::RegisterStarterElements() {
    RegisterBurst("HealParticles", glm::vec4(0.4f, 1.f, 0.6f, 1.f));
    RegisterBurst("AgeParticles", glm::vec4(0.7f, 0.6f, 0.5f, 1.f));
    RegisterTrackPiece();
    RegisterEnvironments();
}

}  // namespace game
