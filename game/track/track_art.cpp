/*
 * Creates the scene objects that track elements are made of. Child places an object under its
 * parent, and Prim adds a renderer whose unit mesh is sized by the transform's scale; Box, Sphere
 * and Cylinder choose the mesh. Shared supplies materials by name, and At gives the matrix for a
 * part of a combined mesh. The particle, trigger and label helpers return the component they add,
 * so the caller can go on adjusting it.
 */
#include "game/track/track_art.h"

#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/maths.h"
#include "engine/scene.h"
#include "game/services/recipes.h"

namespace game::track_art {

// The position is local to the parent. The layer is copied once, so moving the parent to another
// layer later leaves the child behind.
engine::GameObject* Child(engine::GameObject& parent, const std::string& name, glm::vec3 pos) {
    engine::GameObject* g = parent.scene()->CreateObject(name, parent.transform());
    g->layer = parent.layer;
    g->transform()->SetLocalPosition(pos);
    return g;
}

// The first call for a name fixes its colour and shader. Asking for the same name with another
// colour returns the first material unchanged, so each variant needs a name of its own.
engine::MaterialPtr Shared(const std::string& name, glm::vec4 color, engine::ShaderKind shader) {
    static std::map<std::string, engine::MaterialPtr> materials;
    // A new name inserts an empty pointer, and the reference lets the next line fill it in place.
    auto& m = materials[name];
    if (!m) m = engine::Material::Create(name, color, shader);
    return m;
}

glm::vec4 Rgb(int r, int g, int b, int a) { return glm::vec4(float(r), float(g), float(b), float(a)) / 255.f; }

glm::mat4 At(glm::vec3 pos, glm::vec3 scale, glm::vec3 eulerDegrees) {
    // Each call multiplies on the right, so the last one acts on a point first. With scale 2, a
    // 180 degree turn about y and position x = 5, a point at x = 0.5 goes to 1, then -1, then 4.
    glm::mat4 m = glm::translate(glm::mat4(1.f), pos);
    m = engine::maths::Rotate(m, glm::radians(eulerDegrees.y), {0, 1, 0});
    m = engine::maths::Rotate(m, glm::radians(eulerDegrees.x), {1, 0, 0});
    m = engine::maths::Rotate(m, glm::radians(eulerDegrees.z), {0, 0, 1});
    return glm::scale(m, scale);
}

namespace {
engine::MeshRenderer* Prim(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 scale,
                           engine::MeshPtr mesh, const engine::MaterialPtr& material) {
    engine::GameObject* g = Child(parent, name, pos);
    // The size is the transform's scale, so anything parented to this object is stretched with it.
    g->transform()->SetLocalScale(scale);
    return g->AddComponent<engine::MeshRenderer>(std::move(mesh), material);
}
}  // namespace

engine::MeshRenderer* Box(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                          const engine::MaterialPtr& material) {
    return Prim(parent, name, pos, size, engine::mesh_builder::UnitBox(), material);
}

engine::MeshRenderer* Sphere(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                             const engine::MaterialPtr& material) {
    return Prim(parent, name, pos, size, engine::mesh_builder::UnitSphere(), material);
}

engine::MeshRenderer* Cylinder(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                               const engine::MaterialPtr& material) {
    // The height is halved because the mesh is 2 high: a size.y of 3 gives scale 1.5, and 1.5
    // times 2 is 3.
    return Prim(parent, name, pos, {size.x, size.y * 0.5f, size.z}, engine::mesh_builder::UnitCylinder(), material);
}

engine::ParticleEffect* Burst(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec4 color,
                              int count, float speed, float size) {
    engine::GameObject* g = Child(parent, name, pos);
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    // The recipe goes in first, so the values set below override it; assigning `bursts` replaces
    // the whole list.
    fx->SetRecipe(ParticleRecipes::Get().trackBurst);
    fx->bursts = {{0.f, count}};
    fx->startSpeed = speed;
    fx->startSize = size;
    fx->startColor = color;
    // Left inactive, so showing the object is what starts the burst.
    g->SetActive(false);
    return fx;
}

engine::ParticleEffect* Puff(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec4 color, int count,
                             float speed, float size) {
    // Made without Child, so the parent's layer is not copied. Unlike Burst, it adds to the
    // effect's burst list and leaves the object active.
    engine::GameObject* g = parent.scene()->CreateObject(name, parent.transform());
    g->transform()->SetLocalPosition(pos);
    auto* fx = g->AddComponent<engine::ParticleEffect>();
    fx->SetRecipe(ParticleRecipes::Get().runnerBurst);
    fx->bursts.push_back({0.f, count});
    fx->startSpeed = speed;
    fx->startSize = size;
    fx->startColor = color;
    return fx;
}

// Overwrites the object's tag and adds a new collider on each call, so an object should be passed
// here once.
engine::BoxCollider* TriggerVolume(engine::GameObject& g, const char* tag, glm::vec3 size, glm::vec3 center) {
    g.tag = tag;
    auto* box = g.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    box->center = center;
    return box;
}

engine::TextLabel* Label(engine::GameObject& parent, const std::string& name, glm::vec3 pos, float fontSize,
                         glm::vec4 color, const std::string& text) {
    engine::GameObject* g = Child(parent, name, pos);
    auto* label = g->AddComponent<engine::TextLabel>(text, fontSize, color);
    label->bold = true;
    label->outlineWidth = 0.12f;
    label->outlineColor = glm::vec4(0.f, 0.f, 0.f, 1.f);
    return label;
}

}  // namespace game::track_art
