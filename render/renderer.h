#pragma once
// Draws an engine scene with OpenGL ES 3.0: meshes batched by mesh and material state (instanced,
// so draw calls grow with distinct pairs, not with objects), the sun with an optional shadow map,
// fog, transparent objects back to front, particles as billboards, 3D labels, then the UI canvases.
// Needs a current GL ES 3 context; reads the scene, never changes it.
//
// Quality levels (engine::QualitySettings):
//   0  scene at 70% resolution, half the particles, no shadows, no anti-aliasing
//   1  scene at 85% resolution, 75% of the particles, 1024² shadow map
//   2  full resolution, all particles, 2048² shadow map, 4× multisampling
// The UI is always drawn at full resolution.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Scene;
}

namespace render {

struct QualityProfile {
    float resolutionScale = 1;     // the 3D scene's share of the framebuffer's width and height
    float particleDensity = 1;
    int shadowMapSize = 0;         // 0: soft blob shadows under the figures instead of the sun's shadow map
    int msaaSamples = 0;
    bool perPixelLighting = true;  // else lighting and fog per vertex, one layer of water ripples, no glints
    bool trilinear = true;         // else textures read their nearest mip level
};
QualityProfile QualityForLevel(int level);

// CPU time of the calling thread in milliseconds (for the renderer's own timings).
double ThreadCpuMs();

struct RenderStats {
    int drawCalls = 0;       // every glDraw* of the frame, shadow pass included
    int meshBatches = 0;     // instanced scene draws (opaque + transparent)
    int instances = 0;       // mesh renderers drawn
    int culled = 0;          // mesh renderers near the view skipped by mask, distance or frustum
    int labels = 0;
    int particles = 0;
    int uiElements = 0;
    int meshUploads = 0;     // meshes sent to the GPU this frame (new or changed)
    size_t cachedMeshes = 0; // GPU meshes held after the frame
    double cpuMs = 0;        // CPU time of the calling thread in Render() (waits on the GPU excluded)
    double wallMs = 0;       // wall-clock time of Render()
    double prepareMs = 0;    // of cpuMs, the renderer's own work: scene walk, culling, batching, text and UI layout
    double sceneMs = 0;      // of prepareMs: finding, culling and batching the mesh renderers
    double overlayMs = 0;    // of prepareMs: particles and 3D labels
    double uiMs = 0;         // of prepareMs: the UI canvases
};

class FontAtlas;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders, builds the font and sprite sheet. False (logged) when GL is unusable.
    bool Init();
    // One frame into the default framebuffer of this size (pixels).
    void Render(engine::Scene& scene, int framebufferWidth, int framebufferHeight);
    const RenderStats& stats() const;
    // RGBA8 pixels of the default framebuffer, rows top first (as images are stored).
    std::vector<uint8_t> ReadPixels(int width, int height) const;
    FontAtlas& font();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace render
