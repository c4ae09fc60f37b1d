/*
 * Holds the scene's renderable data and does the maths on it that needs no GPU. Mesh and material
 * setters store a value and raise a version, and mesh edits also refresh the bounds and the
 * default sub-mesh range. Renderers share materials until one asks for a private slot, which is
 * then cloned. The camera code picks the main view and converts between world, viewport and screen
 * points. Arrays edited in place need a MarkChanged call afterwards, or bounds and versions stay
 * stale.
 */
#include "engine/graphics.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/maths.h"

namespace engine {

// ---- Mesh ----

namespace {
std::atomic<uint64_t> g_nextMeshId{1};
std::atomic<int> g_liveMeshes{0};
// A plain counter, unlike the atomics above, so meshes have to be edited from one thread at a
// time.
uint64_t g_meshChanges = 0;
}  // namespace

Mesh::Mesh(std::string n) : name(std::move(n)), m_id(g_nextMeshId++) { ++g_liveMeshes; }
Mesh::~Mesh() { --g_liveMeshes; }
// The copy gets a fresh id and starts at version 1, so nothing cached under the source's id
// applies to it.
Mesh::Mesh(const Mesh& o)
    : name(o.name), m_positions(o.m_positions), m_normals(o.m_normals), m_uvs(o.m_uvs), m_colors(o.m_colors),
      m_indices(o.m_indices), m_subMeshes(o.m_subMeshes), m_bounds(o.m_bounds), m_id(g_nextMeshId++) {
    ++g_liveMeshes;
}
int Mesh::LiveCount() { return g_liveMeshes.load(); }
uint64_t Mesh::ChangeCount() { return g_meshChanges; }

void Mesh::SetPositions(std::vector<glm::vec3> p) { m_positions = std::move(p); Changed(); }
void Mesh::SetNormals(std::vector<glm::vec3> n) { m_normals = std::move(n); Changed(); }
void Mesh::SetUvs(std::vector<glm::vec2> uv) { m_uvs = std::move(uv); Changed(); }
void Mesh::SetColors(std::vector<glm::vec4> c) { m_colors = std::move(c); Changed(); }
void Mesh::SetIndices(std::vector<uint32_t> idx) { m_indices = std::move(idx); Changed(); }
void Mesh::SetSubMeshes(std::vector<SubMesh> s) { m_subMeshes = std::move(s); Changed(); }
void Mesh::Clear() {
    m_positions.clear();
    m_normals.clear();
    m_uvs.clear();
    m_colors.clear();
    m_indices.clear();
    m_subMeshes.clear();
    Changed();
}
void Mesh::MarkChanged() { Changed(); }

// Bounds are rebuilt from all positions on every call, so filling several arrays through the Edit
// accessors and calling MarkChanged once is cheaper than a row of setters.
void Mesh::Changed() {
    ++m_version;
    ++g_meshChanges;
    m_bounds = Aabb{};
    for (const glm::vec3& p : m_positions) m_bounds.Grow(p);
    // A missing range, or a single one starting at index 0, is stretched over all indices and so
    // follows a mesh that grows. A lone range {0, 6} on a 36-index mesh becomes {0, 36}; two or
    // more ranges are kept as given.
    if (m_subMeshes.empty() || (m_subMeshes.size() == 1 && m_subMeshes[0].firstIndex == 0))
        m_subMeshes = {SubMesh{0, static_cast<uint32_t>(m_indices.size())}};
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(m_positions.size(), glm::vec3(0.f));
    for (size_t i = 0; i + 2 < m_indices.size(); i += 3) {
        uint32_t a = m_indices[i], b = m_indices[i + 1], c = m_indices[i + 2];
        if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
        // The cross product is twice the triangle's area long, so adding it unnormalised gives
        // larger triangles more weight at shared vertices.
        glm::vec3 f = glm::cross(m_positions[b] - m_positions[a], m_positions[c] - m_positions[a]);
        n[a] += f, n[b] += f, n[c] += f;
    }
    for (auto& v : n) {
        float l = glm::length(v);
        // Vertices that no triangle uses, or whose faces cancel out, get +y instead of a division
        // by zero.
        v = l > 1e-12f ? v / l : glm::vec3(0, 1, 0);
    }
    m_normals = std::move(n);
    Changed();
}

// ---- Material ----

Material::Material(std::string n, glm::vec4 c, ShaderKind s) : name(std::move(n)), m_color(c), m_shader(s) {}
std::shared_ptr<Material> Material::Create(std::string n, glm::vec4 c, ShaderKind s) {
    return std::make_shared<Material>(std::move(n), c, s);
}
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->m_version = 1;
    return m;
}
void Material::SetColor(glm::vec4 c) { m_color = c; ++m_version; }
void Material::SetShader(ShaderKind s) { m_shader = s; ++m_version; }
void Material::SetTexture(std::string t) { m_texture = std::move(t); ++m_version; }
void Material::SetFloat(const std::string& p, float v) { m_floats[p] = v; ++m_version; }
float Material::GetFloat(const std::string& p, float fallback) const {
    auto it = m_floats.find(p);
    return it == m_floats.end() ? fallback : it->second;
}
// "_Color" goes to m_color rather than the map, here as in GetColor and HasColor, so named and
// unnamed access share one value.
void Material::SetColor(const std::string& p, glm::vec4 c) {
    if (p == "_Color") return SetColor(c);
    m_colors[p] = c;
    ++m_version;
}
glm::vec4 Material::GetColor(const std::string& p, glm::vec4 fallback) const {
    if (p == "_Color") return m_color;
    auto it = m_colors.find(p);
    return it == m_colors.end() ? fallback : it->second;
}
bool Material::HasColor(const std::string& p) const { return p == "_Color" || m_colors.count(p) != 0; }
void Material::SetTextureOffset(const std::string& p, glm::vec2 o) {
    // A new entry starts with offset 0 and scale 1, so setting the offset leaves the scale
    // neutral, or as it was if already set.
    auto it = m_texTransforms.try_emplace(p, glm::vec4(0, 0, 1, 1)).first;
    it->second.x = o.x, it->second.y = o.y;
    ++m_version;
}
glm::vec2 Material::GetTextureOffset(const std::string& p) const {
    auto it = m_texTransforms.find(p);
    return it == m_texTransforms.end() ? glm::vec2(0.f) : glm::vec2(it->second.x, it->second.y);
}
void Material::SetTextureScale(const std::string& p, glm::vec2 s) {
    auto it = m_texTransforms.try_emplace(p, glm::vec4(0, 0, 1, 1)).first;
    it->second.z = s.x, it->second.w = s.y;
    ++m_version;
}
glm::vec2 Material::GetTextureScale(const std::string& p) const {
    auto it = m_texTransforms.find(p);
    return it == m_texTransforms.end() ? glm::vec2(1.f) : glm::vec2(it->second.z, it->second.w);
}
// An alpha that misses 1 by a rounding error still counts as opaque.
bool Material::IsTransparent() const {
    return m_shader == ShaderKind::Transparent || m_shader == ShaderKind::Water || m_color.w < 0.999f;
}

// ---- MeshRenderer ----

MeshRenderer::MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)) {
    if (mat) materials.push_back(std::move(mat));
}
// Copies share the materials (as instantiated objects do) but not the ownership of a private copy.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : ComponentT<MeshRenderer>(o), DrawList<MeshRenderer>(), mesh(o.mesh), materials(o.materials),
      castShadows(o.castShadows), receiveShadows(o.receiveShadows) {}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
    if (materials.empty()) materials.push_back(std::move(m));
    else materials[0] = std::move(m);
    // Slot 0 counts as shared again, so the next material() call clones the new material instead
    // of handing out the shared one.
    if (!m_ownMaterial.empty()) m_ownMaterial[0] = false;
}
MaterialPtr MeshRenderer::material() { return material(0); }
MaterialPtr MeshRenderer::material(size_t slot) {
    if (materials.size() <= slot) materials.resize(slot + 1);
    if (m_ownMaterial.size() < materials.size()) m_ownMaterial.resize(materials.size(), false);
    // The first request replaces the shared material with a clone, and later ones return that
    // clone. Asking for slot 2 when there is one material grows the list to three, leaves slot 1
    // null and puts a white default in slot 2.
    if (!m_ownMaterial[slot]) {
        materials[slot] = materials[slot] ? materials[slot]->Clone() : Material::Create("Default", glm::vec4(1.f));
        m_ownMaterial[slot] = true;
    }
    return materials[slot];
}

Aabb MeshRenderer::worldBounds() const {
    const glm::mat4& m = transform()->localToWorldMatrix();
    if (!mesh || mesh->bounds().IsEmpty()) {
        glm::vec3 p(m[3]);
        return {p, p};
    }
    const Aabb& b = mesh->bounds();
    glm::vec3 c = glm::vec3(m * glm::vec4(b.Center(), 1.f));
    glm::vec3 h = b.HalfExtents();
    glm::vec3 e(0.f);
    // Each box axis adds the absolute value of its transformed half extent. A unit box turned 45
    // degrees about y reaches 0.707 * 0.5 + 0.707 * 0.5 = 0.707 along x, instead of 0.5.
    for (int i = 0; i < 3; ++i)
        e += glm::abs(glm::vec3(m[i])) * h[i];
    return {c - e, c + e};
}

// ---- Camera ----

Camera* Camera::main() {
    Scene* active = Scene::Active();
    return active ? MainIn(*active) : nullptr;
}

Camera* Camera::MainIn(const Scene& scene) {
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* c : In(scene).items) {
        if (!c || !c->isActiveAndEnabled()) continue;
        GameObject* g = c->gameObject();
        bool tagged = g->CompareTag("MainCamera");
        // A tagged camera beats an untagged one, then the lower depth wins, then the lower
        // instance id, so a tie does not depend on the list's order.
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth < best->depth) ||
            (tagged == bestTagged && c->depth == best->depth && c->InstanceId() < best->InstanceId())) {
            best = c;
            bestTagged = tagged;
        }
    }
    return best;
}

float Camera::aspect() const {
    int h = std::max(1, Screen::height());
    return static_cast<float>(std::max(1, Screen::width())) / static_cast<float>(h);
}

// Built from position and rotation alone, so a scale on the object does not distort the view.
glm::mat4 Camera::ViewMatrix() const {
    const Transform* t = transform();
    glm::mat4 camToWorld = glm::translate(glm::mat4(1.f), t->position()) * glm::mat4_cast(t->rotation());
    // The scene looks along +z; GL's eye space looks along -z.
    return glm::scale(glm::mat4(1.f), glm::vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return maths::Perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 w) const {
    glm::vec4 clip = ViewProjection() * glm::vec4(w, 1.f);
    // Distance along the forward axis, not depth-buffer depth; it is negative behind the camera.
    float z = glm::dot(w - transform()->position(), transform()->forward());
    if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, z};
    return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, z};
}
glm::vec3 Camera::WorldToScreenPoint(glm::vec3 w) const {
    glm::vec3 v = WorldToViewportPoint(w);
    return {v.x * Screen::width(), v.y * Screen::height(), v.z};
}
// Undoes WorldToViewportPoint without a matrix: at distance z the view reaches tan(fov / 2) * z up
// from its centre, and aspect times that sideways. With 60 degrees, 16:9 and z = 10, viewport (1,
// 0.5) lies 0.577 * 1.778 * 10 = 10.26 units to the right.
glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 v) const {
    float ty = maths::Tan(glm::radians(fieldOfView) * 0.5f);
    glm::vec3 local((v.x * 2 - 1) * ty * aspect() * v.z, (v.y * 2 - 1) * ty * v.z, v.z);
    return transform()->position() + transform()->rotation() * local;
}
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const {
    return ViewportToWorldPoint({s.x / std::max(1, Screen::width()), s.y / std::max(1, Screen::height()), s.z});
}
// The ray starts on the near plane and its direction is taken from the camera to that point, so
// nearClipPlane must be above 0.
Camera::Ray Camera::ViewportPointToRay(glm::vec2 v) const {
    glm::vec3 o = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    return {o, glm::normalize(o - transform()->position())};
}
Camera::Ray Camera::ScreenPointToRay(glm::vec2 s) const {
    return ViewportPointToRay({s.x / std::max(1, Screen::width()), s.y / std::max(1, Screen::height())});
}

bool Camera::ShouldDraw(int layer, const Aabb& b) const {
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined.
    if (layer < 0 || layer > 31 || !(cullingMask & (1u << layer))) return false;
    float d = layerCullDistances[layer];
    if (d > 0 && glm::distance(transform()->position(), b.Center()) > d) return false;
    return true;
}

// ---- Light ----

glm::vec3 Light::direction() const { return glm::normalize(transform()->forward()); }

// ---- TextLabel ----

TextLabel::TextLabel(std::string t, float size, glm::vec4 c) : text(std::move(t)), fontSize(size), color(c) {}

std::string TextLabel::DisplayText() const {
    if (!lowerCase && !upperCase) return text;
    std::string s = text;
    // ASCII only: multi-byte UTF-8 sequences (CJK captions) pass through untouched.
    for (char& ch : s) {
        // tolower and toupper need a value in the unsigned char range, and a plain char may be
        // negative. lowerCase wins when both flags are set.
        auto u = static_cast<unsigned char>(ch);
        if (u >= 0x80) continue;
        ch = static_cast<char>(lowerCase ? std::tolower(u) : std::toupper(u));
    }
    return s;
}

// ---- RenderSettings ----

void RenderSettings::ResetForTests() {
    // These values repeat the initialisers in the header and have to change together with them.
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = {0.75f, 0.85f, 0.95f, 1.f};
    fogDensity = 0.01f;
    fogStartDistance = 30.f;
    fogEndDistance = 300.f;
    ambientLight = {0.50f, 0.52f, 0.56f, 1.f};
}

float FogFactor(float d, FogMode mode, float density, float start, float end) {
    switch (mode) {
        case FogMode::Linear:
            // With no room between start and end the ramp becomes a step at end, which also avoids
            // dividing by zero.
            if (end <= start) return d >= end ? 0.f : 1.f;
            return std::clamp((end - d) / (end - start), 0.f, 1.f);
        case FogMode::Exponential: return std::clamp(maths::Exp(-density * d), 0.f, 1.f);
        case FogMode::ExponentialSquared: {
            // Squaring keeps near objects clearer: at density 0.01, distance 50 gives exp(-0.25) =
            // 0.78 against 0.61 for plain exponential, and both give 0.37 at 100.
            float x = density * d;
            return std::clamp(maths::Exp(-x * x), 0.f, 1.f);
        }
    }
    return 1.f;
}

}  // namespace engine
