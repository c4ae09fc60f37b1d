/*
 * Sets up and tears down the renderer's OpenGL objects and runs a frame from start to finish. Init
 * has to succeed before Render draws anything; the flag it sets last also decides whether the
 * destructor frees the objects. A frame picks its quality profile, draws the scene into the window
 * or an offscreen target, and gathers particles, labels and UI into one vertex stream that is
 * uploaded once and drawn in slices. World slices go where the scene went, while the UI is drawn
 * after the stretch, at the window's full resolution. Caches, targets and counters live in Impl
 * and last between frames.
 */
#include "render/renderer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstddef>
#include <cstdlib>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/log.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "render/renderer_impl.h"
#include "render/shaders.h"

namespace render {

// Levels outside 0 to 2 are clamped. Fields a case does not set keep the defaults of
// QualityProfile, which for the top level means all but the shadow map size and the sample count.
QualityProfile QualityForLevel(int level) {
    QualityProfile q;
    switch (std::clamp(level, 0, 2)) {
        case 0:
            q.resolutionScale = 0.5f;
            q.particleDensity = 0.5f;
            q.perPixelLighting = false;
            q.trilinear = false;
            q.maxPixelRatio = 1.5f;
            break;
        case 1:
            q.resolutionScale = 0.7f;
            q.particleDensity = 0.75f;
            q.perPixelLighting = false;
            q.trilinear = false;
            q.maxPixelRatio = 2.f;
            break;
        default:
            q.shadowMapSize = 1024;
            q.msaaSamples = 4;
            break;
    }
    if (const char* e = std::getenv("AGESPRINT_QDEV")) {  // TEMP
        // Fields are level, resolution scale, samples, shadow map size, per-pixel lighting and
        // trilinear, split by colons. Those left out keep the values set here, not the profile's:
        // "2:0.5" gives level 2 half resolution with no samples and no shadow map. A level of -1
        // matches no profile, so text that does not parse changes nothing.
        int lv = -1, ms = 0, sm = 0, pp = 1, tri = 1; float sc = 1;
        std::sscanf(e, "%d:%f:%d:%d:%d:%d", &lv, &sc, &ms, &sm, &pp, &tri);
        if (lv == std::clamp(level, 0, 2)) { q.resolutionScale = sc; q.msaaSamples = ms; q.shadowMapSize = sm; q.perPixelLighting = pp; q.trilinear = tri; }
    }
    return q;
}

namespace {
// The renderer whose font a download is for; cleared when it shuts down before the file arrives.
Renderer::Impl* g_fontFetcher = nullptr;

#ifdef __EMSCRIPTEN__
// clang-format off
// Where the page keeps a file of its bundle (under a content-hashed name), relative to the page.
EM_JS(char*, BundleFileUrl, (const char* name), {
    var file = UTF8ToString(name);
    var url = Module.locateFile ? Module.locateFile(file, "") : file;
    var n = lengthBytesUTF8(url) + 1, at = _malloc(n);
    stringToUTF8(url, at, n);
    return at;
});
// clang-format on
#endif
}  // namespace

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
// Two process-wide pointers may lead into this Impl and must be dropped before it is freed. Each
// is cleared only if it still points here, so another renderer that has taken its place keeps it.
Renderer::~Renderer() {
    if (m_impl->ok) m_impl->Shutdown();
    if (g_fontFetcher == m_impl.get()) g_fontFetcher = nullptr;
    if (engine::TextMeasure::Installed() == &m_impl->measure) engine::TextMeasure::Install(nullptr);
}

// Asks for the fallback font at most once per renderer. The flag is set before the download
// starts, so a failed one is not tried again.
void Renderer::Impl::FetchFallbackFont() {
    if (fallbackRequested || !font.wantsFallback()) return;
    fallbackRequested = true;
#ifdef __EMSCRIPTEN__
    // Relative to the page: the bundle keeps the font beside the game, outside its first download.
    char* located = BundleFileUrl((std::string("fonts/") + FontAtlas::kFallbackFile).c_str());
    // Copied out before the text that BundleFileUrl allocated is freed. Being static, it keeps the
    // address from the first call.
    static const std::string url = located;
    std::free(located);
    static const std::string file = "/tmp/" + std::string(FontAtlas::kFallbackFile);
    engine::Log::Info("Fetching the CJK font " + url);
    // The callbacks are plain functions that capture nothing, so the renderer reaches them through
    // this global; the destructor nulls it, and a late arrival is then ignored.
    g_fontFetcher = this;
    emscripten_async_wget2(
        url.c_str(), file.c_str(), "GET", "", nullptr,
        [](unsigned, void*, const char* path) {
            if (g_fontFetcher && g_fontFetcher->font.LoadFallback(path)) engine::Log::Info("CJK font loaded");
        },
        [](unsigned, void*, int status) { engine::Log::Warning("The CJK font could not be fetched (HTTP " + std::to_string(status) + ")"); },
        nullptr);
#endif
}

bool Renderer::Init() { return m_impl->Init(); }
// The figures of the latest Render call, which resets them as it starts.
const RenderStats& Renderer::stats() const { return m_impl->stats; }
FontAtlas& Renderer::font() { return m_impl->font; }

// Needs a current GL context. Returns false if a program fails to build, and then ok stays unset
// and Render does nothing.
bool Renderer::Impl::Init() {
    shadowProgram = BuildProgram(shaders::kShadowVertex, shaders::kShadowFragment, "shadow");
    overlayProgram = BuildProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, "overlay");
    // The plainest mesh program proves the shared source compiles here; the others follow as
    // materials and quality levels ask for them.
    if (!shadowProgram || !overlayProgram || !MeshProgramFor(MaterialState{}, QualityForLevel(0), false).id) return false;
    shadowLightVp = glGetUniformLocation(shadowProgram, "uLightViewProj");
    overlayMatrix = glGetUniformLocation(overlayProgram, "uMatrix");
    overlaySprites = glGetUniformLocation(overlayProgram, "uSprites");
    overlayGlyphs = glGetUniformLocation(overlayProgram, "uGlyphs");

    glGenBuffers(1, &instanceVbo);

    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glGenBuffers(1, &overlayIbo);
    // The vertex array remembers the index buffer and the attribute layout set while it is bound,
    // so drawing later needs only this one bind.
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
    auto attr = [](GLuint i, GLint n, GLenum type, GLboolean norm, size_t off) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, type, norm, sizeof(OverlayVertex), reinterpret_cast<void*>(off));
    };
    attr(0, 3, GL_FLOAT, GL_FALSE, offsetof(OverlayVertex, pos));
    attr(1, 2, GL_FLOAT, GL_FALSE, offsetof(OverlayVertex, uv));
    attr(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(OverlayVertex, color));
    // Normalised bytes: the 0..255 written by PackColor reaches the shader as 0..1.
    attr(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(OverlayVertex, outline));
    // Two floats read from the offset of mode, so outlineWidth has to follow it directly in
    // OverlayVertex.
    attr(4, 2, GL_FLOAT, GL_FALSE, offsetof(OverlayVertex, mode));
    glBindVertexArray(0);

    // Atlas rows are one byte per texel with no padding, so GL must not assume rows aligned to
    // four bytes. UploadFontRows relies on this staying set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    font.Load();
    // Common characters up front so the first frames do not stall baking them.
    for (uint32_t c = 32; c < 127; ++c) {
        font.Get(c, false);
        font.Get(c, true);
    }
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, font.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    int y0, y1;
    // The whole atlas has just been uploaded, so the rows marked by the baking above are taken and
    // dropped; otherwise the first frame would send them again.
    font.TakeDirtyRows(&y0, &y1);
    // Installed for the whole process; the destructor takes it out again.
    engine::TextMeasure::Install(&measure);

    glGenTextures(1, &spriteTexture);
    glBindTexture(GL_TEXTURE_2D, spriteTexture);
    const RgbaImage& sheet = sprites.image();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sheet.width, sheet.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, sheet.pixels.data());
    // Has to follow the upload, since the smaller levels are made from level 0.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    // While bound to a texture unit, a sampler replaces the texture's own settings. This one reads
    // a single mip level instead of blending two, and has to state the repeat wrapping again for
    // that reason.
    glGenSamplers(1, &nearestMipSampler);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(nearestMipSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A software rasteriser (Mesa's llvmpipe and softpipe, SwiftShader under a browser without a
    // GPU) pays for multisampling in every pixel: there the top level draws without it.
    const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which std::string must not be given.
    const std::string renderer = gpu ? gpu : "";
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"})
        if (renderer.find(software) != std::string::npos) maxSamples = 0;
    defaultMaterial = engine::Material::Create("Default", glm::vec4(1.f));
    CheckGlError("renderer init");
    // Set only once everything above exists.
    ok = true;
    return true;
}

// The GL context must still be current. Objects that were never made have the name 0, which the
// glDelete calls ignore, so the offscreen and shadow targets need no checks.
void Renderer::Impl::Shutdown() {
    meshes.Clear();
    for (auto& [name, tex] : surfaceTextures)
        if (tex) glDeleteTextures(1, &tex);
    GLuint textures[] = {fontTexture, spriteTexture, resolveColor, shadowTexture};
    glDeleteTextures(4, textures);
    GLuint buffers[] = {instanceVbo, overlayVbo, overlayIbo};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &overlayVao);
    GLuint fbos[] = {sceneFbo, resolveFbo, shadowFbo};
    glDeleteFramebuffers(3, fbos);
    GLuint rbs[] = {sceneColor, sceneDepth};
    glDeleteRenderbuffers(2, rbs);
    for (auto& [key, program] : meshPrograms)
        if (program.id) glDeleteProgram(program.id);
    meshPrograms.clear();
    glDeleteSamplers(1, &nearestMipSampler);
    glDeleteProgram(shadowProgram);
    glDeleteProgram(overlayProgram);
    ok = false;
}

// Makes each named texture on first use and serves it from the map afterwards; 0 means untextured.
// A miss that creates a texture leaves it bound to the active unit.
GLuint Renderer::Impl::SurfaceTexture(const std::string& name) {
    if (name.empty()) return 0;
    auto it = surfaceTextures.find(name);
    if (it != surfaceTextures.end()) return it->second;
    RgbaImage img = MakeSurfaceTexture(name);
    GLuint tex = 0;
    if (img.width > 0) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        engine::Log::Warning("Unknown texture '" + name + "', drawn untextured");
    }
    // Unknown names are stored too, as 0, so their warning is logged once and not every frame.
    surfaceTextures.emplace(name, tex);
    return tex;
}

// Sends only the atlas rows that changed since the last call, and nothing if none did.
void Renderer::Impl::UploadFontRows() {
    int y0 = 0, y1 = 0;
    if (!font.TakeDirtyRows(&y0, &y1)) return;
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    // Rows y0 up to but not including y1, at full width. Rows 40 to 72 send 32 rows, read from 40
    // * kSize bytes into the atlas.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, FontAtlas::kSize, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                    font.pixels().data() + static_cast<size_t>(y0) * FontAtlas::kSize);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Processor time used by the calling thread, so time spent asleep or blocked is not counted. Only
// the difference of two readings means anything.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void Renderer::Render(engine::Scene& scene, int width, int height) {
    auto t0 = std::chrono::steady_clock::now();
    double cpu0 = ThreadCpuMs();
    Impl& r = *m_impl;
    // Reset before the early return, so a frame that is not drawn reports zeros; it still counts
    // in the frame number.
    r.stats = {};
    ++r.frame;
    if (!r.ok || width <= 0 || height <= 0) return;

    QualityProfile q = QualityForLevel(engine::QualitySettings::level());
    // A static setting, so it applies to the effects of every scene.
    engine::ParticleEffect::densityScale = q.particleDensity;
    // A limit of 0, as Init sets for software renderers, turns multisampling off here.
    int samples = std::min(q.msaaSamples, r.maxSamples);
    // Rounded to the nearest pixel and at least 1: a width of 1001 at 0.7 is 700.7 and becomes
    // 701.
    int sw = std::max(1, static_cast<int>(width * q.resolutionScale + 0.5f));
    int sh = std::max(1, static_cast<int>(height * q.resolutionScale + 0.5f));
    // The window is drawn into directly only if neither multisampling nor scaling is wanted.
    bool offscreen = samples > 0 || sw != width || sh != height;

    // Storage is made again only when the size or sample count changes. The targets are kept while
    // frames go straight to the window, ready for a return to the same settings.
    if (offscreen && (r.offWidth != sw || r.offHeight != sh || r.offSamples != samples)) {
        if (!r.sceneFbo) {
            glGenFramebuffers(1, &r.sceneFbo);
            glGenRenderbuffers(1, &r.sceneColor);
            glGenRenderbuffers(1, &r.sceneDepth);
            glGenFramebuffers(1, &r.resolveFbo);
            glGenTextures(1, &r.resolveColor);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, r.sceneColor);
        // With 0 samples this gives ordinary single-sample storage, so scaled frames without
        // multisampling use the same path. Its colour format matches the resolve texture, as a
        // multisample resolve may require.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
        glBindRenderbuffer(GL_RENDERBUFFER, r.sceneDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sw, sh);
        glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, r.sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.sceneDepth);
        glBindTexture(GL_TEXTURE_2D, r.resolveColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sw, sh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, r.resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.resolveColor, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        r.offWidth = sw, r.offHeight = sh, r.offSamples = samples;
    }

    r.overlay.clear();
    size_t particleQuads = 0, depthLabelQuads = 0, topLabelQuads = 0;
    engine::Camera* cam = engine::Camera::MainIn(scene);

    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? r.sceneFbo : 0);
    if (cam) {
        r.DrawScene(scene, *cam, offscreen ? sw : width, offscreen ? sh : height, q);
        double p0 = ThreadCpuMs();
        r.BuildWorldOverlay(scene, *cam, &depthLabelQuads, &topLabelQuads, &particleQuads);
        r.stats.overlayMs = ThreadCpuMs() - p0;
    } else {
        // Without a camera the target is cleared to black, so the UI does not land on an old
        // picture.
        glViewport(0, 0, offscreen ? sw : width, offscreen ? sh : height);
        glClearColor(0, 0, 0, 1);
        // glClear leaves the depth buffer alone while depth writes are masked off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Everything before this mark is in world space and everything after it in pixels; the last
    // draw starts here.
    size_t worldQuads = r.overlay.size() / 4;
    double ui0 = ThreadCpuMs();
    r.BuildUi(scene, width, height);
    r.stats.uiMs = ThreadCpuMs() - ui0;
    r.stats.prepareMs = r.stats.sceneMs + r.stats.overlayMs + r.stats.uiMs;
    r.FetchFallbackFont();
    // One upload serves all the slices below, so nothing may be added to the overlay after it.
    r.UploadOverlay();

    if (cam) {
        glm::mat4 vp = cam->ViewProjection();
        // The slices follow the order in which BuildWorldOverlay pushed them. The first two are
        // tested against depth in the framebuffer still bound, and the labels on top are not.
        r.DrawOverlayRange(0, particleQuads, vp, true);
        r.DrawOverlayRange(particleQuads, depthLabelQuads, vp, true);
        r.DrawOverlayRange(particleQuads + depthLabelQuads, topLabelQuads, vp, false);
    }
    if (offscreen) {
        // Resolve the multisampled scene at its own size, then stretch it over the window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
        // GL does not scale while resolving samples in every version, hence two copies: a 1280 by
        // 720 window at 0.7 resolves at 896 by 504 and is then stretched.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes need no filtering; otherwise linear smooths the stretch.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, (sw == width && sh == height) ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The viewport may still have the scaled size, and the UI needs the whole window.
    glViewport(0, 0, width, height);
    // Pixel (0, 0) is the bottom left corner, as in BuildUi, whose quads at z = 0 lie between the
    // -1 and 1 planes.
    glm::mat4 ortho = glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1.f, 1.f);
    r.DrawOverlayRange(worldQuads, r.overlay.size() / 4 - worldQuads, ortho, false);

    // Swept before the size is read, so the count is of the meshes that remain.
    r.meshes.Sweep();
    r.stats.cachedMeshes = r.meshes.size();
    CheckGlError("frame");
    r.stats.cpuMs = ThreadCpuMs() - cpu0;
    // Wall time also includes waiting, for instance on the driver, which the thread's processor
    // time above leaves out.
    r.stats.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Reads the window's framebuffer as RGBA with the top row first, and leaves that framebuffer
// bound. The caller passes the size, which should be the one just rendered.
std::vector<uint8_t> Renderer::ReadPixels(int width, int height) const {
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom; images start at the top.
    std::vector<uint8_t> flipped(px.size());
    size_t row = static_cast<size_t>(width) * 4;
    // Copies rows in reverse: at a height of 3, output row 0 comes from GL row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&px[static_cast<size_t>(height - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
    return flipped;
}

}  // namespace render
