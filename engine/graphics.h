#pragma once
// What the scene draws: meshes made by code, materials, mesh renderers, the camera, the sun light,
// camera-facing 3D text and the global render settings. Headless: this only holds data and the
// camera's maths; render/ turns it into OpenGL ES draw calls.
//
// Batching contract with the renderer: objects that share one Mesh and materials that differ only
// in colour are drawn together, so build props from the shared unit primitives
// (mesh_builder::UnitBox() & co., sized by the transform's scale) and share materials where you can.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/collision.h"
#include "engine/draw_list.h"
#include "engine/object.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Meshes

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Triangle mesh with optional per-vertex normals, uvs and colours (missing colours read as white).
// Every change bumps version(), which the renderer uses to re-upload only what changed; the id is
// never reused, so a cache keyed by id cannot confuse a new mesh with a freed one.
class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    const std::vector<glm::vec3>& positions() const { return m_positions; }
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    const std::vector<glm::vec2>& uvs() const { return m_uvs; }
    const std::vector<glm::vec4>& colors() const { return m_colors; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    // Index ranges drawn with the renderer's material of the same slot; one range covers all by default.
    const std::vector<SubMesh>& subMeshes() const { return m_subMeshes; }

    void SetPositions(std::vector<glm::vec3> p);
    void SetNormals(std::vector<glm::vec3> n);
    void SetUvs(std::vector<glm::vec2> uv);
    void SetColors(std::vector<glm::vec4> c);
    void SetIndices(std::vector<uint32_t> idx);
    void SetSubMeshes(std::vector<SubMesh> s);  // empty = one range over all indices
    void Clear();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();

    // For code that fills arrays in place: edit, then call MarkChanged().
    std::vector<glm::vec3>& EditPositions() { return m_positions; }
    std::vector<glm::vec3>& EditNormals() { return m_normals; }
    std::vector<glm::vec2>& EditUvs() { return m_uvs; }
    std::vector<glm::vec4>& EditColors() { return m_colors; }
    std::vector<uint32_t>& EditIndices() { return m_indices; }
    void MarkChanged();

    const Aabb& bounds() const { return m_bounds; }
    uint64_t version() const { return m_version; }
    uint64_t id() const { return m_id; }
    size_t vertexCount() const { return m_positions.size(); }
    size_t triangleCount() const { return m_indices.size() / 3; }

    // Meshes alive in the process; lets tests prove rebuilt meshes are freed.
    static int LiveCount();
    // Changes of any mesh so far (lets the renderer skip looking for changed meshes).
    static uint64_t ChangeCount();

private:
    void Changed();
    std::vector<glm::vec3> m_positions;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec2> m_uvs;
    std::vector<glm::vec4> m_colors;
    std::vector<uint32_t> m_indices;
    std::vector<SubMesh> m_subMeshes;
    Aabb m_bounds;
    uint64_t m_version = 1;
    uint64_t m_id;
};
using MeshPtr = std::shared_ptr<Mesh>;

// Meshes made by code. Sizes follow the usual modelling primitives: a unit box, a sphere of diameter
// 1, a cylinder and a capsule of diameter 1 and height 2, a 10×10 ground plane facing +y, a 1×1
// quad facing -z (towards a camera that looks along +z). All are centred on the origin except the
// cone, which stands on it.
namespace mesh_builder {
MeshPtr Box(glm::vec3 size = glm::vec3(1.f), glm::vec3 center = glm::vec3(0.f));
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
MeshPtr Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
MeshPtr Capsule(float radius = 0.5f, float height = 2.f, int segments = 24, int capRings = 6);
MeshPtr Cone(float radius = 0.5f, float height = 1.f, int segments = 24);
MeshPtr Plane(glm::vec2 size = glm::vec2(10.f), int subdivisions = 1);
MeshPtr Quad(glm::vec2 size = glm::vec2(1.f));

// One process-wide instance each, so everything built from them batches together.
MeshPtr UnitBox();
MeshPtr UnitSphere();
MeshPtr UnitCylinder();
MeshPtr UnitCapsule();
MeshPtr UnitCone();
MeshPtr UnitPlane();
MeshPtr UnitQuad();

// A piece of a combined mesh: its mesh, where it sits, an optional vertex colour tint (w < 0 = keep
// the piece's colours) and the sub-mesh slot it lands in.
struct Part {
    const Mesh* mesh = nullptr;
    glm::mat4 transform{1.f};
    glm::vec4 color{-1.f};
    int slot = 0;
};
// Merges parts into one mesh; parts with the same slot share one sub-mesh, in slot order.
MeshPtr Combine(const std::vector<Part>& parts, std::string name = "Combined");
// Appends src into dst (positions and normals transformed; colours tinted when tint.w >= 0).
void Append(Mesh& dst, const Mesh& src, const glm::mat4& transform, glm::vec4 tint = glm::vec4(-1.f));
MeshPtr Transformed(const Mesh& src, const glm::mat4& transform);
MeshPtr WithColor(const Mesh& src, glm::vec4 color);
// Wedge of a disc in the xz plane (pie charts, wheel sectors), angles in degrees from +z clockwise.
MeshPtr Sector(float radius, float startDegrees, float endDegrees, float thickness, int segments = 16);
}  // namespace mesh_builder

// ---------------------------------------------------------------------------------------------
// Materials

// Lit: diffuse with the sun and ambient. Unlit: flat colour. Water: animated ripples, tinted by
// the colour unless "_JustTexture" is 1. Transparent: lit, alpha blended, drawn after opaques.
enum class ShaderKind { Lit, Unlit, Water, Transparent };

// Procedural textures by name: "" (none), "checker", "stripes", "grid", "noise", "dots", "water",
// "bricks", "windows". Unknown names draw untextured.
class Material {
public:
    explicit Material(std::string name = "Material", glm::vec4 color = glm::vec4(1.f), ShaderKind shader = ShaderKind::Lit);
    static std::shared_ptr<Material> Create(std::string name, glm::vec4 color, ShaderKind shader = ShaderKind::Lit);
    std::shared_ptr<Material> Clone() const;

    std::string name;

    glm::vec4 color() const { return m_color; }
    void SetColor(glm::vec4 c);
    ShaderKind shader() const { return m_shader; }
    void SetShader(ShaderKind s);
    const std::string& texture() const { return m_texture; }
    void SetTexture(std::string proceduralName);

    // Named properties. "_Color" is the main colour; "_FogColor" gives this material its own
    // distance fog towards that colour; "_JustTexture" 1 makes water ignore the colour.
    void SetFloat(const std::string& prop, float v);
    float GetFloat(const std::string& prop, float fallback = 0.f) const;
    bool HasFloat(const std::string& prop) const { return m_floats.count(prop) != 0; }
    void SetColor(const std::string& prop, glm::vec4 c);
    glm::vec4 GetColor(const std::string& prop, glm::vec4 fallback = glm::vec4(0.f)) const;
    bool HasColor(const std::string& prop) const;
    void SetVector(const std::string& prop, glm::vec4 v) { SetColor(prop, v); }
    glm::vec4 GetVector(const std::string& prop) const { return GetColor(prop); }
    // Only "_MainTex" is sampled; other names are stored for the game to read back.
    void SetTextureOffset(const std::string& prop, glm::vec2 offset);
    glm::vec2 GetTextureOffset(const std::string& prop) const;
    void SetTextureScale(const std::string& prop, glm::vec2 scale);
    glm::vec2 GetTextureScale(const std::string& prop) const;

    // Blended after the opaque pass: the transparent shader, water, or any colour alpha below 1
    // (so a fading gate or screen just works).
    bool IsTransparent() const;
    // Bumped on every change; the renderer rebuilds its cached state from it.
    uint64_t version() const { return m_version; }

private:
    glm::vec4 m_color;
    ShaderKind m_shader;
    std::string m_texture;
    std::map<std::string, float> m_floats;
    std::map<std::string, glm::vec4> m_colors;
    std::map<std::string, glm::vec4> m_texTransforms;  // xy offset, zw scale
    uint64_t m_version = 1;
};
using MaterialPtr = std::shared_ptr<Material>;

// ---------------------------------------------------------------------------------------------
// Components the renderer reads. Each keeps lists of its kind (engine/draw_list.h) so the renderer
// finds them without walking the scene: All() every scene's, In(scene) one scene's.

// The mesh a renderer draws. It reads like a MeshPtr; assignments are counted, so the renderer
// looks for renderers that were given another mesh only after some were.
class MeshField {
public:
    MeshField() = default;
    MeshField(MeshPtr m) : m_mesh(std::move(m)) {}
    MeshField(const MeshField&) = default;
    MeshField& operator=(MeshPtr m) {
        m_mesh = std::move(m);
        ++s_assignments;
        return *this;
    }
    MeshField& operator=(std::nullptr_t) { return *this = MeshPtr(); }
    MeshField& operator=(const MeshField& o) { return *this = o.m_mesh; }
    operator const MeshPtr&() const { return m_mesh; }
    Mesh* get() const { return m_mesh.get(); }
    Mesh* operator->() const { return m_mesh.get(); }
    Mesh& operator*() const { return *m_mesh; }
    explicit operator bool() const { return m_mesh != nullptr; }
    static uint64_t AssignmentCount() { return s_assignments; }

private:
    MeshPtr m_mesh;
    static inline uint64_t s_assignments = 0;
};

class MeshRenderer : public ComponentT<MeshRenderer>, public DrawList<MeshRenderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material);
    MeshRenderer(const MeshRenderer& other);

    MeshField mesh;
    // One per sub-mesh slot; a slot without a material uses the last one.
    std::vector<MaterialPtr> materials;
    bool castShadows = true;
    bool receiveShadows = true;

    MaterialPtr sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    void SetSharedMaterial(MaterialPtr m);
    // The renderer's own copy, made on first use (changing it touches no other object); copies of
    // this renderer made by instantiation make their own copy again.
    MaterialPtr material();
    MaterialPtr material(size_t slot);

    // World-space bounds of the mesh under the object's transform.
    Aabb worldBounds() const;

    // Counts the renderers switched on so far (lets the renderer skip looking for them).
    void OnEnable() final { ++s_enables; }
    static uint64_t EnableCount() { return s_enables; }

private:
    std::vector<bool> m_ownMaterial;
    static inline uint64_t s_enables = 0;
};

class Camera : public ComponentT<Camera>, public DrawList<Camera> {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    uint32_t cullingMask = 0xFFFFFFFFu;
    // Objects of layer i farther than layerCullDistances[i] from the camera are not drawn
    // (0 = the far plane); distance is measured to the object's bounds centre.
    std::array<float, 32> layerCullDistances{};
    float depth = 0;  // among untagged cameras the lowest depth is the main one

    // The renderer draws the main camera's view: the enabled, active camera tagged "MainCamera"
    // (else the one with the lowest depth) of the active scene, or nullptr.
    static Camera* main();
    static Camera* MainIn(const Scene& scene);

    float aspect() const;  // the screen's width / height
    glm::mat4 ViewMatrix() const;  // right-handed, looking down -z as GL expects
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // Screen points are pixels from the bottom-left corner; z is the distance in front of the
    // camera in world units. Viewport points are 0..1 across the screen.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    struct Ray {
        glm::vec3 origin{0.f};
        glm::vec3 direction{0.f, 0.f, 1.f};
        glm::vec3 GetPoint(float d) const { return origin + direction * d; }
    };
    Ray ScreenPointToRay(glm::vec2 screen) const;
    Ray ViewportPointToRay(glm::vec2 viewport) const;

    // Whether an object of `layer` with these world bounds passes the mask and cull distances.
    bool ShouldDraw(int layer, const Aabb& worldBounds) const;
};

enum class LightType { Directional };
enum class LightShadows { None, Hard, Soft };

// The sun: lights along its transform's forward direction.
class Light : public ComponentT<Light>, public DrawList<Light> {
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.f, 0.96f, 0.9f, 1.f};
    float intensity = 1.f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.5f;

    glm::vec3 direction() const;  // unit, world space, the way the light travels
};

enum class TextAlignment { Left, Center, Right };
enum class TextVerticalAlignment { Top, Middle, Bottom };

// Text floating in the scene (the runner's age, gate numbers, captions, tombstone years). By default
// it turns to face the camera; with faceCamera off it lies in the object's xy plane reading along +x
// and seen from -z.
class TextLabel : public ComponentT<TextLabel>, public DrawList<TextLabel> {
public:
    TextLabel() = default;
    explicit TextLabel(std::string text, float fontSize = 1.f, glm::vec4 color = glm::vec4(1.f));

    std::string text;            // UTF-8; "\n" breaks lines
    float fontSize = 1.f;        // height of one line in world units (before the object's scale)
    glm::vec4 color{1.f};
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;
    bool lowerCase = false;      // shown in lower case
    bool upperCase = false;      // shown in upper case
    bool bold = false;
    float outlineWidth = 0.f;    // fraction of the font size; 0 = none
    glm::vec4 outlineColor{0.f, 0.f, 0.f, 1.f};
    bool faceCamera = true;
    bool depthTest = true;       // off: always on top of the scene (floating captions)
    // A number or caption the player must read: labels that float over figures keep off it.
    bool keepClear = false;

    float alpha() const { return color.w; }
    void SetAlpha(float a) { color.w = a; }
    // The text as it is drawn (after the case flags).
    std::string DisplayText() const;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

// Scene-wide look: fog and ambient light.
struct RenderSettings {
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline glm::vec4 fogColor{0.75f, 0.85f, 0.95f, 1.f};
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 30.f;
    static inline float fogEndDistance = 300.f;
    static inline glm::vec4 ambientLight{0.50f, 0.52f, 0.56f, 1.f};
    static void ResetForTests();
};

// Fog factor (1 = no fog, 0 = all fog) at a distance, with the settings above.
float FogFactor(float distance, FogMode mode, float density, float start, float end);

}  // namespace engine
