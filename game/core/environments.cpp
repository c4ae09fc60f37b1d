// The environment templates a layout may name: the city, the park and the canyon. Each is a sky
// of clouds, a water group shown over open water and a scenery group (its ground and the props
// that line the road) shown on land; FitTo (environment.cpp) sets them round the level's roads.
// The park's and the canyon's props are low-poly meshes coloured per vertex and share one
// material per environment, so each look is one batched draw however many copies stand.
#include <map>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics.h"
#include "engine/maths.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/core/level_definer.h"

namespace game {

namespace {

using engine::mesh_builder::Part;

engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
    return parent.scene()->CreateObject(name, parent.transform());
}

engine::GameObject* AddMesh(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                            const engine::MeshPtr& mesh, const engine::MaterialPtr& material) {
    engine::GameObject* g = Child(parent, name);
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalScale(size);
    g->AddComponent<engine::MeshRenderer>(mesh, material);
    return g;
}

// One shared material per name, so every copy of an environment is coloured together.
engine::MaterialPtr SharedMaterial(const std::string& name, glm::vec4 color,
                                   engine::ShaderKind shader = engine::ShaderKind::Lit) {
    static std::map<std::string, engine::MaterialPtr> materials;
    auto& m = materials[name];
    if (!m) m = engine::Material::Create(name, color, shader);
    return m;
}

glm::vec4 Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, 1.f};
}

glm::mat4 At(glm::vec3 pos, glm::vec3 size, float yawDegrees = 0.f) {
    glm::mat4 m = glm::translate(glm::mat4(1.f), pos);
    m = engine::maths::Rotate(m, glm::radians(yawDegrees), glm::vec3(0.f, 1.f, 0.f));
    return glm::scale(m, size);
}

// The low-poly look: every triangle gets its own corners and its face's normal, so each facet
// shades flat in the sun.
engine::MeshPtr Faceted(const std::vector<Part>& parts, const std::string& name) {
    engine::MeshPtr smooth = engine::mesh_builder::Combine(parts, name);
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec4> col;
    std::vector<uint32_t> idx;
    const auto& positions = smooth->positions();
    const auto& colors = smooth->colors();
    const auto& indices = smooth->indices();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (len < 1e-9f) continue;
        for (int k = 0; k < 3; ++k) {
            idx.push_back(uint32_t(pos.size()));
            pos.push_back(positions[indices[t + size_t(k)]]);
            nrm.push_back(n / len);
            col.push_back(colors.empty() ? glm::vec4(1.f) : colors[indices[t + size_t(k)]]);
        }
    }
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->SetPositions(std::move(pos));
    mesh->SetNormals(std::move(nrm));
    mesh->SetColors(std::move(col));
    mesh->SetIndices(std::move(idx));
    return mesh;
}

// Coarse primitives for the faceted props, made once.
const engine::Mesh& Cone() {
    static engine::MeshPtr m = engine::mesh_builder::Cone(0.5f, 1.f, 7);
    return *m;
}
const engine::Mesh& Ball() {
    static engine::MeshPtr m = engine::mesh_builder::Sphere(0.5f, 7, 5);
    return *m;
}
const engine::Mesh& Post() {
    static engine::MeshPtr m = engine::mesh_builder::Cylinder(0.5f, 2.f, 6);
    return *m;
}
const engine::Mesh& Block() {
    static engine::MeshPtr m = engine::mesh_builder::Box();
    return *m;
}

// A cylinder standing on its foot at `foot`.
Part Stem(glm::vec3 foot, float radius, float height, uint32_t rgb) {
    return {&Post(), At(foot + glm::vec3(0.f, height * 0.5f, 0.f), {radius * 2.f, height * 0.5f, radius * 2.f}), Hex(rgb)};
}
// A box standing on its foot at `foot`.
Part Slab(glm::vec3 foot, glm::vec3 size, uint32_t rgb, float yaw = 0.f) {
    return {&Block(), At(foot + glm::vec3(0.f, size.y * 0.5f, 0.f), size, yaw), Hex(rgb)};
}
// A cylinder lying along x, centred at `centre`.
Part Arm(glm::vec3 centre, float halfLength, float radius, uint32_t rgb) {
    return {&Post(), At(centre, glm::vec3(1.f)) * engine::maths::Rotate(glm::mat4(1.f), glm::radians(90.f), {0.f, 0.f, 1.f}) *
                         glm::scale(glm::mat4(1.f), {radius * 2.f, halfLength, radius * 2.f}),
            Hex(rgb)};
}
Part Blob(glm::vec3 centre, glm::vec3 size, uint32_t rgb, float yaw = 0.f) {
    return {&Ball(), At(centre, size, yaw), Hex(rgb)};
}

// ---- sky, water and ground, the same in every environment ----

engine::GameObject* BuildSky(engine::GameObject& root) {
    engine::GameObject* sky = Child(root, "Sky");
    engine::GameObject* cloudLayer = Child(*sky, "CloudLayer");
    engine::MaterialPtr cloudMat = SharedMaterial("Cloud", glm::vec4(1.f), engine::ShaderKind::Unlit);
    engine::GameObject* cloud = nullptr;
    for (int i = 0; i < 6; ++i) {
        float x = (i % 2 ? 1.f : -1.f) * (18.f + 4.f * float(i)), z = 30.f + 45.f * float(i);
        engine::GameObject* c = AddMesh(*cloudLayer, "Cloud" + std::to_string(i), {x, 22.f + float(i % 3) * 3.f, z},
                                        {9.f, 2.f, 5.f}, engine::mesh_builder::UnitBox(), cloudMat);
        if (!cloud) cloud = c;
    }
    return cloud;
}

// A plane level with the road's foot, fitted under the whole level later.
engine::GameObject* BuildPlane(engine::GameObject& parent, const std::string& name, const engine::MaterialPtr& material) {
    return AddMesh(parent, name, {0.f, -2.f, 150.f}, {60.f, 1.f, 60.f}, engine::mesh_builder::UnitPlane(), material);
}

// The parts every environment has: its script, the sky, and (after its water, so the city keeps
// its order) the scenery group with its ground.
struct Frame {
    EnvironmentScript* env;
    engine::GameObject* scenery;
};
EnvironmentScript* BuildSkyFirst(engine::GameObject& root) {
    auto* env = root.AddComponent<EnvironmentScript>();
    env->cloud = BuildSky(root);
    return env;
}
Frame BuildScenery(engine::GameObject& root, EnvironmentScript& env, const engine::MaterialPtr& groundMat) {
    Frame f{&env, Child(root, "Buildings")};
    env.buildings = f.scenery;
    env.ground = BuildPlane(*f.scenery, "Ground", groundMat);
    return f;
}

// A water group: its surface first (the one the level's scheme colours), then what floats on it.
engine::GameObject* BuildWaterGroup(engine::GameObject& root, EnvironmentScript& env, const std::string& name,
                                    uint32_t rgb) {
    engine::GameObject* water = Child(root, "Water");
    env.waterSurface = BuildPlane(*water, name, SharedMaterial(name, Hex(rgb), engine::ShaderKind::Water));
    env.water = water;
    return water;
}

// One look of a row: a prop of `mesh`, hidden until FitTo sets it down.
engine::GameObject* Look(engine::GameObject& parent, const std::string& name, const engine::MeshPtr& mesh,
                         const engine::MaterialPtr& material) {
    engine::GameObject* g = AddMesh(parent, name, {0.f, -2.f, 0.f}, glm::vec3(1.f), mesh, material);
    g->SetActive(false);
    return g;
}

// The start of the park and the canyon: sky, a ground of its own colour, and the one material all
// their props share (white: the props' own colours are in their vertices).
struct Natural {
    Frame f;
    engine::MaterialPtr props;
};
Natural BuildNatural(engine::GameObject& root, const std::string& name, uint32_t groundRgb) {
    EnvironmentScript* env = BuildSkyFirst(root);
    Frame f = BuildScenery(root, *env, SharedMaterial(name + "Ground", Hex(groundRgb)));
    env->ownColors = true;
    const glm::vec4 g = Hex(groundRgb);
    env->groundColor = engine::ToColor32({g.x, g.y, g.z, 1.f});
    return {f, SharedMaterial(name + "Scenery", glm::vec4(1.f))};
}

// ---- the city ----

void BuildCity(engine::GameObject& root) {
    EnvironmentScript* env = BuildSkyFirst(root);
    env->water = BuildPlane(root, "Water", SharedMaterial("Water", glm::vec4(0.2f, 0.5f, 0.85f, 1.f), engine::ShaderKind::Water));
    // The ground the buildings stand on, level with the water's surface and the road's foot.
    Frame f = BuildScenery(root, *env, SharedMaterial("CityGround", glm::vec4(0.3f, 0.32f, 0.36f, 1.f)));
    engine::MaterialPtr buildingMat = SharedMaterial("Building", glm::vec4(0.6f, 0.6f, 0.7f, 1.f));
    buildingMat->SetTexture("windows");
    SceneryRow row;
    for (int i = 0; i < 16; ++i) {
        float side = i % 2 ? 1.f : -1.f;
        float h = 8.f + float((i * 7) % 5) * 4.f;
        engine::GameObject* b = AddMesh(*f.scenery, "Building" + std::to_string(i),
                                        {side * (16.f + float(i % 3) * 3.f), h * 0.5f - 2.f, float(i / 2) * 22.f},
                                        {8.f, h, 8.f}, engine::mesh_builder::UnitBox(), buildingMat);
        (row.looks.empty() ? row.looks : row.spares).push_back(b);
    }
    f.env->building = row.looks.front();
    f.env->rows = {row};
}

// ---- the park ----

engine::MeshPtr ParkTree(int kind) {
    const uint32_t bark = 0x7A5232;
    switch (kind) {
        case 0:  // a round broadleaf
            return Faceted({Stem({0, 0, 0}, 0.3f, 2.4f, bark), Blob({0, 3.4f, 0}, glm::vec3(3.2f, 2.8f, 3.2f), 0x5DB946),
                            Blob({0.9f, 4.3f, 0.3f}, glm::vec3(2.2f), 0x6CC850), Blob({-0.8f, 4.0f, -0.5f}, glm::vec3(2.f), 0x55AE40)},
                           "ParkTreeRound");
        case 1:  // a pine
            return Faceted({Stem({0, 0, 0}, 0.25f, 1.4f, bark), {&Cone(), At({0, 1.f, 0}, {3.2f, 2.4f, 3.2f}), Hex(0x2F7D3A)},
                            {&Cone(), At({0, 2.2f, 0}, {2.5f, 2.1f, 2.5f}, 25.f), Hex(0x3A8F45)},
                            {&Cone(), At({0, 3.4f, 0}, {1.7f, 1.9f, 1.7f}, 50.f), Hex(0x46A050)}},
                           "ParkTreePine");
        case 2:  // autumn
            return Faceted({Stem({0, 0, 0}, 0.28f, 2.2f, bark), Blob({0, 3.2f, 0}, glm::vec3(3.f, 2.6f, 3.f), 0xF08C2E),
                            Blob({0.4f, 4.4f, -0.2f}, glm::vec3(2.1f), 0xF7BE3E)},
                           "ParkTreeAutumn");
        default:  // in blossom
            return Faceted({Stem({0, 0, 0}, 0.26f, 2.f, bark), Blob({0, 3.f, 0}, glm::vec3(2.8f, 2.4f, 2.8f), 0xF29BB8),
                            Blob({-0.5f, 4.f, 0.3f}, glm::vec3(1.9f), 0xF7B8CC)},
                           "ParkTreeBlossom");
    }
}

void BuildPark(engine::GameObject& root) {
    const auto [f, mat] = BuildNatural(root, "Park", 0x74C052);
    static const engine::MeshPtr trees[4] = {ParkTree(0), ParkTree(1), ParkTree(2), ParkTree(3)};
    // A clipped hedge, long along the road, with a lighter top.
    static const engine::MeshPtr hedge =
        Faceted({Slab({0, 0, 0}, {5.f, 1.1f, 1.3f}, 0x3F9A44), Slab({0, 1.1f, 0}, {4.8f, 0.25f, 1.1f}, 0x5BBE5C)}, "ParkHedge");
    static const engine::MeshPtr pad = Faceted({{&Post(), At({0, 0.03f, 0}, {1.4f, 0.03f, 1.4f}), Hex(0x4E9F3D)}}, "LilyPad");
    static const engine::MeshPtr flower =
        Faceted({{&Post(), At({0, 0.03f, 0}, {1.5f, 0.03f, 1.5f}, 20.f), Hex(0x58A845)}, Blob({0.2f, 0.15f, 0.1f}, glm::vec3(0.45f), 0xF7A8C8)},
                "LilyFlower");
    static const engine::MeshPtr reeds =
        Faceted({Stem({0, 0, 0}, 0.09f, 1.6f, 0x6E8B3D), Stem({0.3f, 0, 0.2f}, 0.09f, 1.2f, 0x7D9A45),
                 Stem({-0.25f, 0, 0.15f}, 0.09f, 1.4f, 0x6E8B3D), Stem({0.05f, 1.5f, 0}, 0.14f, 0.4f, 0x7A5232)},
                "Reeds");

    SceneryRow hedges;
    hedges.looks = {Look(*f.scenery, "Hedge", hedge, mat)};
    hedges.spacing = 16.f, hedges.start = 8.f, hedges.offsets = {6.8f}, hedges.clearance = 6.3f, hedges.share = 0.7f;
    hedges.size = glm::vec3(1.f), hedges.grow = {0.05f, 0.04f, 0.f}, hedges.lift = 0.f;

    SceneryRow near, far;
    for (int k = 0; k < 4; ++k) near.looks.push_back(Look(*f.scenery, "Tree" + std::to_string(k), trees[k], mat));
    for (int k = 0; k < 4; ++k) far.looks.push_back(Look(*f.scenery, "FarTree" + std::to_string(k), trees[(k + 1) % 4], mat));
    near.spacing = 11.f, near.start = 3.f, near.offsets = {9.f, 11.f}, near.clearance = 8.f;
    near.size = glm::vec3(1.f), near.grow = {0.06f, 0.1f, 0.06f}, near.lift = 0.f, near.turn = 47.f;
    far.spacing = 13.f, far.start = 9.f, far.offsets = {16.f, 19.f, 22.f}, far.clearance = 13.f;
    far.size = glm::vec3(1.2f), far.grow = {0.08f, 0.14f, 0.08f}, far.lift = 0.f, far.turn = 61.f;

    // The pond: lily pads, flowers and reeds by the road.
    engine::GameObject* pond = BuildWaterGroup(root, *f.env, "Pond", 0x3A9BB8);
    SceneryRow lilies;
    lilies.looks = {Look(*pond, "LilyPad", pad, mat), Look(*pond, "LilyFlower", flower, mat), Look(*pond, "Reeds", reeds, mat)};
    lilies.spacing = 5.5f, lilies.offsets = {5.f, 7.5f, 10.f, 13.f, 16.f}, lilies.clearance = 4.3f, lilies.share = 0.7f;
    lilies.size = glm::vec3(1.f), lilies.grow = {0.15f, 0.05f, 0.15f}, lilies.lift = 0.f, lilies.turn = 53.f;

    f.env->building = near.looks.front();
    f.env->rows = {near, far, hedges, lilies};
}

// ---- the canyon ----

void BuildCanyon(engine::GameObject& root) {
    const uint32_t sand = 0xE4B57C;
    const auto [f, mat] = BuildNatural(root, "Canyon", sand);
    // Flat-topped mesas in bands of red rock, a stepped butte, and narrow cliffs.
    static const engine::MeshPtr mesa =
        Faceted({Slab({0, 0, 0}, {1.f, 0.5f, 0.9f}, 0xB04A2C), Slab({0.02f, 0.5f, 0}, {0.9f, 0.3f, 0.82f}, 0xDB7A3E, 4.f),
                 Slab({0, 0.8f, 0.01f}, {0.84f, 0.2f, 0.76f}, 0xEDC38C, 2.f)},
                "Mesa");
    static const engine::MeshPtr butte =
        Faceted({Slab({0, 0, 0}, {1.f, 0.45f, 1.f}, 0xA3402A, 0.f), Slab({0.08f, 0.45f, -0.05f}, {0.62f, 0.4f, 0.58f}, 0xD86E38, 10.f),
                 Slab({0.1f, 0.85f, -0.04f}, {0.5f, 0.15f, 0.48f}, 0xF0C890, 10.f)},
                "Butte");
    static const engine::MeshPtr cliff =
        Faceted({Slab({0, 0, 0}, {1.f, 0.42f, 1.f}, 0xB8502F), Slab({0.06f, 0.42f, 0.04f}, {0.84f, 0.36f, 0.8f}, 0xE08A4C, 12.f),
                 Slab({-0.04f, 0.78f, 0}, {0.62f, 0.22f, 0.6f}, 0xC75A36, 25.f)},
                "Cliff");
    const uint32_t green = 0x4F8A3A;
    static const engine::MeshPtr saguaro =
        Faceted({Stem({0, 0, 0}, 0.3f, 3.2f, green), Blob({0, 3.2f, 0}, glm::vec3(0.6f, 0.4f, 0.6f), green),
                 Arm({0.36f, 1.5f, 0}, 0.36f, 0.16f, green), Stem({0.72f, 1.5f, 0}, 0.16f, 1.1f, 0x5A9842),
                 Arm({-0.3f, 2.f, 0}, 0.3f, 0.15f, green), Stem({-0.6f, 2.f, 0}, 0.15f, 0.8f, 0x5A9842)},
                "Saguaro");
    static const engine::MeshPtr barrel =
        Faceted({Blob({0, 0.45f, 0}, {1.f, 0.9f, 1.f}, 0x5A9842), Blob({0.8f, 0.3f, 0.3f}, glm::vec3(0.6f), 0x4F8A3A),
                 Blob({0.05f, 0.95f, 0}, glm::vec3(0.25f), 0xF26B5B)},
                "BarrelCactus");
    static const engine::MeshPtr boulder =
        Faceted({Blob({0, 0.3f, 0}, {1.8f, 1.1f, 1.5f}, 0xC0825A, 15.f), Blob({0.9f, 0.2f, 0.4f}, {0.9f, 0.7f, 0.8f}, 0xD49A6A, 40.f)},
                "Boulder");
    static const engine::MeshPtr sandbar = Faceted({Blob({0, 0, 0}, {9.f, 1.2f, 4.f}, sand)}, "Sandbar");

    SceneryRow mesas, cliffs, plants;
    mesas.looks = {Look(*f.scenery, "Mesa", mesa, mat), Look(*f.scenery, "Butte", butte, mat)};
    mesas.spacing = 26.f, mesas.offsets = {20.f, 24.f, 28.f}, mesas.clearance = 14.5f;
    mesas.size = {9.f, 6.f, 8.f}, mesas.grow = {1.5f, 3.5f, 1.5f}, mesas.lift = 0.f, mesas.turn = 23.f;
    cliffs.looks = {Look(*f.scenery, "Cliff", cliff, mat)};
    cliffs.spacing = 19.f, cliffs.start = 9.f, cliffs.offsets = {12.f, 14.5f}, cliffs.clearance = 8.f;
    cliffs.size = {4.f, 7.f, 4.f}, cliffs.grow = {0.6f, 3.f, 0.6f}, cliffs.lift = 0.f, cliffs.turn = 31.f;
    plants.looks = {Look(*f.scenery, "Saguaro", saguaro, mat), Look(*f.scenery, "BarrelCactus", barrel, mat),
                    Look(*f.scenery, "Boulder", boulder, mat)};
    plants.spacing = 9.f, plants.start = 4.f, plants.offsets = {5.5f, 7.f, 8.5f}, plants.clearance = 4.6f, plants.share = 0.35f;
    plants.size = glm::vec3(1.f), plants.grow = glm::vec3(0.1f), plants.lift = 0.f, plants.turn = 71.f;

    // The river: rocks break its surface by the road, sandbars further out.
    engine::GameObject* river = BuildWaterGroup(root, *f.env, "River", 0x3C8FC0);
    SceneryRow rocks, bars;
    rocks.looks = {Look(*river, "RiverRock", boulder, mat)};
    rocks.spacing = 12.f, rocks.offsets = {6.f, 9.f, 13.f}, rocks.clearance = 4.8f, rocks.share = 0.45f;
    rocks.size = glm::vec3(1.f), rocks.grow = glm::vec3(0.15f), rocks.lift = 0.f, rocks.turn = 67.f;
    bars.looks = {Look(*river, "Sandbar", sandbar, mat)};
    bars.spacing = 24.f, bars.start = 11.f, bars.offsets = {24.f, 31.f}, bars.clearance = 16.f, bars.share = 0.6f;
    bars.size = glm::vec3(1.f), bars.grow = {0.15f, 0.05f, 0.1f}, bars.lift = 0.f, bars.turn = 0.f;

    f.env->building = mesas.looks.front();
    f.env->rows = {mesas, cliffs, plants, rocks, bars};
}

void RegisterEnvironment(const std::string& name, std::function<void(engine::GameObject&)> build) {
    ElementSpec element;
    element.name = name;
    element.kind = ElementKind::Environment;
    element.build = std::move(build);
    ElementRegistry::Register(std::move(element));
}

}  // namespace

void RegisterEnvironments() {
    RegisterEnvironment("CityEnvironment", BuildCity);
    RegisterEnvironment("ParkEnvironment", BuildPark);
    RegisterEnvironment("CanyonEnvironment", BuildCanyon);
}

}  // namespace game
