#pragma once
// Internals shared by the renderer's passes (renderer.cpp, scene_pass.cpp, overlay_pass.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/graphics.h"
#include "render/font.h"
#include "render/gl.h"
#include "render/mesh_grid.h"
#include "render/renderer.h"
#include "render/textures.h"

namespace engine {
class Scene;
}

namespace render {

struct MeshVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
};

struct OverlayVertex {
    glm::vec3 pos;
    glm::vec2 uv;
    uint8_t color[4];
    uint8_t outline[4];
    float mode;          // 0 sprite, 1 glyph
    float outlineWidth;  // in distance-field units
};

// GPU copies of engine meshes, keyed by the mesh's id. A changed version re-uploads in place; a mesh
// whose last owner let go is freed on the next sweep, so meshes rebuilt every frame never pile up.
class MeshCache {
public:
    struct Entry {
        GLuint vao = 0, vbo = 0, ibo = 0;
        size_t vboBytes = 0, iboBytes = 0;
        uint64_t version = 0;
        uint32_t ordinal = 0;  // small number for sort keys
        std::weak_ptr<engine::Mesh> owner;
        std::vector<engine::SubMesh> subMeshes;
    };
    ~MeshCache();
    Entry* Get(const engine::MeshPtr& mesh, GLuint instanceBuffer, int* uploads);
    void Sweep();
    size_t size() const { return m_entries.size(); }
    void Clear();

private:
    void Upload(Entry& e, const engine::Mesh& mesh, GLuint instanceBuffer);
    std::unordered_map<uint64_t, Entry> m_entries;
    uint32_t m_nextOrdinal = 1;
    std::vector<MeshVertex> m_scratch;
};

// What a material asks of the mesh program; materials that differ only in colour share one.
struct MaterialState {
    int mode = 0;  // 0 lit, 1 unlit, 2 water
    GLuint texture = 0;
    glm::vec4 texST{0, 0, 1, 1};
    int fogMode = 0;
    glm::vec4 fogColor{0.f};
    glm::vec3 fogParams{0.f};
    float justTexture = 0;
    bool transparent = false;
    bool operator==(const MaterialState& o) const {
        return mode == o.mode && texture == o.texture && texST == o.texST && fogMode == o.fogMode &&
               fogColor == o.fogColor && fogParams == o.fogParams && justTexture == o.justTexture &&
               transparent == o.transparent;
    }
};

struct DrawItem {
    uint64_t key = 0;
    float distance = 0;  // camera to the bounds' centre (transparent order)
    float nearest = 0;   // camera to the bounds' nearest point (opaque order)
    MeshCache::Entry* mesh = nullptr;
    uint32_t slot = 0;
    int state = 0;
    bool castShadows = false;
    InstanceData instance;
};

// Instanced draws of one mesh slot in one state: instances [first, first + count).
struct DrawRun {
    size_t first, count;
    const DrawItem* item;
    float nearest;  // of its instances, the nearest
};

struct MeshUniforms {
    GLint viewProj, lightViewProj, texST, texture, justTexture, lightDir, lightColor, ambient, cameraPos, fogColor, fogParams,
        time, shadowMap, shadowStrength, shadowTexel;
};

// One compiled variant of the mesh program (shaders::MeshVariant).
struct MeshProgram {
    GLuint id = 0;
    MeshUniforms u{};
    uint64_t frame = 0;  // the frame whose view and light its uniforms hold
};

// What the frame's camera sees from.
struct SceneView {
    glm::mat4 viewProj;
    glm::vec3 cameraPos, cameraForward;
    float time;
    Frustum frustum{viewProj};
};

// The frame's sun, and how it casts shadows at this quality level.
struct SunLight {
    glm::vec3 direction{0.f, -1.f, 0.f};
    glm::vec3 color{1.f};
    float strength = 0;
    bool shadowMap = false;  // the sun's shadow map (top quality)
    bool blobs = false;      // soft blob shadows under the figures (lower qualities)
    glm::mat4 viewProj{1.f};
};

struct Renderer::Impl {
    bool ok = false;
    GLuint shadowProgram = 0, overlayProgram = 0;
    std::unordered_map<uint32_t, MeshProgram> meshPrograms;  // compiled as materials and quality levels need them
    GLuint nearestMipSampler = 0;
    GLint shadowLightVp = -1, overlayMatrix = -1, overlaySprites = -1, overlayGlyphs = -1;

    MeshCache meshes;
    GLuint instanceVbo = 0;
    size_t instanceBytes = 0;

    FontAtlas font;
    FontMeasure measure{font};  // the engine's text measure while this renderer runs
    GLuint fontTexture = 0;
    SpriteSheet sprites;
    GLuint spriteTexture = 0;
    std::unordered_map<std::string, GLuint> surfaceTextures;

    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    size_t overlayVboBytes = 0;
    size_t overlayQuadCapacity = 0;

    // Offscreen scene target for resolution scale and multisampling.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, resolveFbo = 0, resolveColor = 0;
    int offWidth = 0, offHeight = 0, offSamples = -1;

    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;

    RenderStats stats;
    uint64_t frame = 0;
    int maxSamples = 0;

    // Per-frame scratch.
    std::vector<MaterialState> states;
    std::unordered_map<const engine::Material*, int> stateOf;
    std::vector<DrawItem> opaque, transparent, casters;
    std::vector<DrawRun> opaqueRuns, transparentRuns, shadowRuns;
    SunLight sun;
    std::unordered_map<const engine::Scene*, MeshGrid> grids;  // kept from frame to frame
    std::vector<uint32_t> candidates;
    std::vector<engine::TextLabel*> shownLabels[2];  // depth-tested, on top
    std::vector<InstanceData> instances;
    std::vector<OverlayVertex> overlay;
    engine::MaterialPtr defaultMaterial;

    TextLayout scratchLayout;
    bool fallbackRequested = false;

    bool Init();
    void Shutdown();
    GLuint SurfaceTexture(const std::string& name);
    void UploadFontRows();
    // Browser: downloads the CJK fallback font the first time a CJK character is drawn.
    void FetchFallbackFont();

    // scene_pass.cpp, in the order a frame calls them (DrawScene runs the passes).
    void DrawScene(engine::Scene& scene, engine::Camera& camera, int width, int height, const QualityProfile& q);
    void CollectVisible(engine::Scene& scene, engine::Camera& camera, const SceneView& view);
    int StateFor(const engine::Material& m);
    SunLight LightScene(engine::Scene& scene, const SceneView& view, const QualityProfile& q) const;
    void BatchVisible(bool shadowMap);
    void BuildRuns(std::vector<DrawItem>& items, std::vector<DrawRun>& runs, bool shadowKey);
    void UploadInstances();
    void RenderShadowMap(const SunLight& sun, int size);
    void ClearScene(const engine::Camera& camera, int width, int height);
    void DrawRuns(const std::vector<DrawRun>& runs, const SceneView& view, const SunLight& sun, const QualityProfile& q);
    MeshProgram& MeshProgramFor(const MaterialState& s, const QualityProfile& q, bool shadowMap);

    // overlay_pass.cpp: labels and particles in the scene, then the UI in screen pixels.
    void AddBlobShadows(engine::Scene& scene, engine::Camera& camera);
    void BuildWorldOverlay(engine::Scene& scene, engine::Camera& camera, size_t* depthQuads, size_t* topQuads, size_t* particleQuads);
    void BuildUi(engine::Scene& scene, int width, int height);
    void DrawOverlayRange(size_t firstQuad, size_t quads, const glm::mat4& matrix, bool depthTest);
    void UploadOverlay();
    void PushQuad(const glm::vec3 p[4], const glm::vec2 uv[4], glm::vec4 color, float mode, glm::vec4 outline = glm::vec4(0.f), float outlineWidth = 0.f);
};

}  // namespace render
