#pragma once
// Draws an engine scene with OpenGL ES 3.0: meshes batched by mesh and material state (instanced,
// so draw calls grow with distinct pairs, not with objects), the sun with an optional shadow map,
// fog, transparent objects back to front, particles as billboards, 3D labels, then the UI canvases.
// Needs a current GL ES 3 context; reads the scene, never changes it.
//
// Quality levels (engine::QualitySettings), each a clear step down in what a pixel costs:
//   0  scene at half the framebuffer's width and height, lit per vertex, textures from one mip
//      level, blob shadows under the figures, half the particles; in a browser 1.5 pixels per
//      CSS pixel at most
//   1  scene at 70%, otherwise as 0 with 75% of the particles; in a browser 2 pixels per CSS pixel
//   2  full resolution, lit per pixel with water's glints, the sun's 1024² shadow map, all
//      particles, 4× multisampling where the GPU resolves samples itself (not on a software
//      rasteriser); in a browser the device's own pixel ratio
// The UI is always drawn at the framebuffer's full resolution, crisp at every level.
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
    // The browser's backing store: at most this many pixels per CSS pixel, however dense the screen
    // (a phone at device pixel ratio 3 would otherwise draw nine pixels for each one laid out);
    // 0: the device's own ratio.
    float maxPixelRatio = 0;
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
