// The 3D pass, in the order a frame runs it: collect the mesh renderers in view, batch them into
// instanced runs (opaque nearest first, so hidden pixels fail the depth test before they are
// shaded; transparent farthest first), light the scene, render the sun's shadow map where the
// quality level has one, then draw the runs with the small program each material and the quality
// level need.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "render/renderer_impl.h"
#include "render/shaders.h"

namespace render {

namespace {

// The result goes into the program key and selects the fog variant. 0 means no fog, and a value
// outside the three cases also gets it.
int FogModeOf(engine::FogMode m) {
    switch (m) {
        case engine::FogMode::Linear: return 1;
        case engine::FogMode::Exponential: return 2;
        case engine::FogMode::ExponentialSquared: return 3;
    }
    return 0;
}

// The first in the process-wide list, as the renderer has always picked it.
engine::Light* SceneLight(engine::Scene& scene) {
    // Null when the scene has no active light; LightScene then uses its own defaults.
    engine::Light* first = nullptr;
    for (engine::Light* l : engine::Light::In(scene).items)
        if (l && l->isActiveAndEnabled() && (!first || l->AllIndex() < first->AllIndex())) first = l;
    return first;
}

// Attributes 4 to 7 take the model matrix's columns and 8 the colour, 16 bytes each, 80 per
// instance. Run start 3 puts attribute 5 at byte 3 * 80 + 16 = 256. Moving the pointers replaces a
// base instance, which ES 3.0 draws don't have. The mesh's vertex array and the instance buffer
// must already be bound, since the call records the one into the other.
void SetInstancePointers(size_t firstInstance) {
    for (GLuint a = 4; a <= 8; ++a)
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(firstInstance * sizeof(InstanceData) + (a - 4) * 16));
}

void DrawRunInstanced(const DrawRun& r, GLuint instanceVbo) {
    const engine::SubMesh& sm = r.item->mesh->subMeshes[r.item->slot];
    glBindVertexArray(r.item->mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    SetInstancePointers(r.first);
    // Indices are 32-bit, so the byte offset is firstIndex * 4: index 300 starts at byte 1200.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * 4), static_cast<GLsizei>(r.count));
}

// Distance from the camera to the nearest point of the bounds: 0 for the ground it stands over.
float NearestDistance(glm::vec3 camPos, const engine::Aabb& b) { return glm::distance(camPos, glm::clamp(camPos, b.min, b.max)); }

}  // namespace

// Returns an index into states, valid for this frame only, because CollectVisible empties both
// containers. Materials with equal states get the same index, which lets them share an instanced
// draw; colour is left out because it travels with each instance.
int Renderer::Impl::StateFor(const engine::Material& m) {
    auto it = stateOf.find(&m);
    if (it != stateOf.end()) return it->second;
    MaterialState s;
    switch (m.shader()) {
        case engine::ShaderKind::Unlit: s.mode = 1; break;
        case engine::ShaderKind::Water: s.mode = 2; break;
        default: s.mode = 0; break;
    }
    s.texture = SurfaceTexture(s.mode == 2 && m.texture().empty() ? "water" : m.texture());
    glm::vec2 off = m.GetTextureOffset("_MainTex"), scale = m.GetTextureScale("_MainTex");
    s.texST = {off.x, off.y, scale.x, scale.y};
    if (s.mode == 2) s.justTexture = m.GetFloat("_JustTexture", 0.f);
    // A material with its own fog colour fades into it even when the scene has no fog.
    bool own = m.HasColor("_FogColor");
    if (engine::RenderSettings::fog) {
        s.fogMode = FogModeOf(engine::RenderSettings::fogMode);
        s.fogColor = own ? m.GetColor("_FogColor") : engine::RenderSettings::fogColor;
    } else if (own) {
        // Mode 1 is linear fog, as in FogModeOf; its distances still come from RenderSettings
        // although the scene's fog is off.
        s.fogMode = 1;
        s.fogColor = m.GetColor("_FogColor");
    }
    // Without fog the colour and parameters keep their zero defaults, so differing fog settings
    // cannot split states that would draw alike.
    if (s.fogMode)
        s.fogParams = {engine::RenderSettings::fogDensity, engine::RenderSettings::fogStartDistance,
                       engine::RenderSettings::fogEndDistance};
    s.transparent = m.IsTransparent();
    // A plain search is enough: it runs once per distinct material and frame, and states holds no
    // duplicates, so at most one entry matches.
    int index = -1;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i] == s) index = static_cast<int>(i);
    if (index < 0) {
        index = static_cast<int>(states.size());
        states.push_back(s);
    }
    stateOf.emplace(&m, index);
    return index;
}

// Compiles a variant on first use and keeps it across frames. The map keeps its elements'
// addresses when it grows, so DrawRuns may hold a pointer to one program while asking for the
// next.
MeshProgram& Renderer::Impl::MeshProgramFor(const MaterialState& s, const QualityProfile& q, bool shadowMap) {
    shaders::MeshVariant v;
    v.lit = s.mode != 1;
    v.water = s.mode == 2;
    v.textured = s.texture != 0;
    v.fog = s.fogMode;
    v.perPixel = q.perPixelLighting;
    // Unlit and per-vertex variants ignore the shadow map, so they don't get a second, identical
    // program when it is on.
    v.shadowMap = shadowMap && v.lit && v.perPixel;
    // One bit per switch, with the fog mode from bit 5 up. Lit, textured, per pixel, shadowed and
    // linear fog gives 1 + 4 + 8 + 16 + 32 = 61.
    const uint32_t key = uint32_t(v.lit) | uint32_t(v.water) << 1 | uint32_t(v.textured) << 2 | uint32_t(v.perPixel) << 3 |
                         uint32_t(v.shadowMap) << 4 | uint32_t(v.fog) << 5;
    // The entry exists before compiling, so a variant that fails stays cached with id 0 and is not
    // compiled again at every draw.
    auto [it, fresh] = meshPrograms.try_emplace(key);
    MeshProgram& p = it->second;
    if (!fresh) return p;
    const std::string header = shaders::MeshProgramHeader(v);
    p.id = BuildProgram((header + shaders::kMeshVertex).c_str(), (header + shaders::kMeshFragment).c_str(), "mesh");
    if (!p.id) return p;  // logged; its draws are skipped
    // A uniform the variant lacks yields -1, which glUniform calls ignore; DrawRuns can therefore
    // set them all without checking.
    auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    // Filled by position: the names must stay in the order of MeshUniforms' fields.
    p.u = {u("uViewProj"), u("uLightViewProj"), u("uTexST"), u("uTexture"), u("uJustTexture"), u("uLightDir"), u("uLightColor"),
           u("uAmbient"), u("uCameraPos"), u("uFogColor"), u("uFogParams"), u("uTime"), u("uShadowMap"), u("uShadowStrength"),
           u("uShadowTexel")};
    return p;
}

// Fills opaque and transparent with one item per drawn submesh. It reads the member sun to choose
// casters, so LightScene's result must be stored first.
void Renderer::Impl::CollectVisible(engine::Scene& scene, engine::Camera& cam, const SceneView& view) {
    states.clear();
    stateOf.clear();
    opaque.clear();
    transparent.clear();
    // Only the renderers near the view are looked at, in the order of the process-wide list: ties
    // in depth and batch order then fall exactly as they always did, so the picture is the same.
    const engine::MeshRenderer::SceneList& list = engine::MeshRenderer::In(scene);
    // Without a shadow map this matrix is just the identity, but the frustum is then not
    // consulted.
    const Frustum lightFrustum(sun.viewProj);
    MeshGrid& grid = grids[&scene];
    // Sync must come before Query: the candidates are positions in this list, and they also index
    // the grid's bounds.
    grid.Sync(list, scene.IsLive());
    grid.Query(view.frustum, candidates);
    std::sort(candidates.begin(), candidates.end(),
              [&](uint32_t a, uint32_t b) { return list.items[a]->AllIndex() < list.items[b]->AllIndex(); });
    for (uint32_t index : candidates) {
        engine::MeshRenderer* mr = list.items[index];
        if (!mr->isActiveAndEnabled()) continue;
        engine::GameObject* g = mr->gameObject();
        const engine::MeshPtr& mesh = mr->mesh;
        if (!mesh || mesh->indices().empty()) continue;
        const engine::Aabb& wb = grid.Bounds(index);
        if (!cam.ShouldDraw(g->layer, wb) || !view.frustum.Intersects(wb)) {
            ++stats.culled;
            continue;
        }
        // Draw items keep this raw pointer until the frame's draws. Adding further meshes to the
        // cache's map does not move existing entries, but freeing one before the draws would leave
        // it dangling.
        MeshCache::Entry* entry = meshes.Get(mesh, instanceVbo, &stats.meshUploads);
        const glm::mat4& model = g->transform()->localToWorldMatrix();
        const float centre = glm::distance(view.cameraPos, wb.Center());
        const float nearest = NearestDistance(view.cameraPos, wb);
        // Counts renderers, not submeshes, so one with three materials adds 1.
        ++stats.instances;
        for (uint32_t slot = 0; slot < entry->subMeshes.size(); ++slot) {
            if (!entry->subMeshes[slot].indexCount) continue;
            // With fewer materials than submeshes the last one repeats: two materials on four
            // slots are used as 0, 1, 1, 1.
            const engine::Material* mat = mr->materials.empty() ? nullptr
                                          : mr->materials[std::min<size_t>(slot, mr->materials.size() - 1)].get();
            if (!mat) mat = defaultMaterial.get();
            if (mat->color().w <= 0.f) continue;  // faded out completely
            DrawItem item;
            item.state = StateFor(*mat);
            item.mesh = entry;
            item.slot = slot;
            item.distance = centre;
            item.nearest = nearest;
            // Only what stands inside the sun's box can throw a shadow onto the shadow map.
            item.castShadows = mr->castShadows && sun.shadowMap && lightFrustum.Intersects(wb);
            item.instance = {model, mat->color()};
            // State from bit 40, mesh ordinal from bit 8, slot in the low bits. State 0, ordinal 5
            // and slot 1 give 5 * 256 + 1 = 1281. Items with equal keys can go into one instanced
            // draw.
            item.key = (static_cast<uint64_t>(item.state) << 40) | (static_cast<uint64_t>(entry->ordinal) << 8) | slot;
            (states[item.state].transparent ? transparent : opaque).push_back(item);
        }
    }
}

// Merges only neighbours, so the caller's sort decides how much is batched. Instances are appended
// to the shared array: with 10 already there, keys A, A, B become runs (10, 2) and (12, 1).
void Renderer::Impl::BuildRuns(std::vector<DrawItem>& items, std::vector<DrawRun>& runs, bool shadowKey) {
    runs.clear();
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        auto same = [&](const DrawItem& a, const DrawItem& b) {
            // The shadow pass writes depth without material state, so one mesh slot in several
            // materials can be a single draw.
            return shadowKey ? (a.mesh == b.mesh && a.slot == b.slot) : a.key == b.key;
        };
        while (j < items.size() && same(items[i], items[j])) ++j;
        // The run points into items, which must not be sorted or resized until the runs are drawn.
        DrawRun run{instances.size(), j - i, &items[i], items[i].nearest};
        for (size_t k = i; k < j; ++k) {
            instances.push_back(items[k].instance);
            // Only the opaque list arrives nearest first within a key, so the minimum is taken
            // over the whole run.
            run.nearest = std::min(run.nearest, items[k].nearest);
        }
        runs.push_back(run);
        i = j;
    }
}

// Opaque, transparent and caster instances end up one after another in a single array, so one
// upload serves both the shadow and the scene pass.
void Renderer::Impl::BatchVisible(bool shadowMap) {
    instances.clear();
    // Runs of one mesh, slot and state become one instanced draw, its instances nearest first;
    // the runs then go nearest first too.
    std::sort(opaque.begin(), opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.key != b.key ? a.key < b.key : a.nearest < b.nearest; });
    // Stable, so objects at equal distance keep their collection order and don't swap from frame
    // to frame.
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    BuildRuns(opaque, opaqueRuns, false);
    // Reordering runs leaves the instances in place, since each run carries its own start.
    std::stable_sort(opaqueRuns.begin(), opaqueRuns.end(), [](const DrawRun& a, const DrawRun& b) { return a.nearest < b.nearest; });
    BuildRuns(transparent, transparentRuns, false);
    // Cleared before the early return, or last frame's runs would remain, pointing at replaced
    // items.
    shadowRuns.clear();
    if (!shadowMap) return;
    casters.clear();
    for (const DrawItem& it : opaque)
        if (it.castShadows) casters.push_back(it);
    // Must group by the same mesh and slot that BuildRuns compares for shadows, or equal casters
    // would not be neighbours.
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.mesh->ordinal != b.mesh->ordinal ? a.mesh->ordinal < b.mesh->ordinal : a.slot < b.slot;
    });
    BuildRuns(casters, shadowRuns, true);
}

SunLight Renderer::Impl::LightScene(engine::Scene& scene, const SceneView& view, const QualityProfile& q) const {
    SunLight sun;
    engine::Light* light = SceneLight(scene);
    // With no light the scene gets a fixed slanting white sun of shadow strength 0, so it casts
    // neither kind of shadow.
    sun.direction = light ? light->direction() : glm::normalize(glm::vec3(0.35f, -1.f, 0.45f));
    sun.color = light ? glm::vec3(light->color) * light->intensity : glm::vec3(1.f);
    sun.strength = light ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f;
    const bool casts = light && light->shadows != engine::LightShadows::None && sun.strength > 0;
    // At most one of the two shadow kinds is on, chosen by whether the quality level has a map
    // size.
    sun.shadowMap = casts && q.shadowMapSize > 0;
    sun.blobs = casts && q.shadowMapSize == 0;
    if (!sun.shadowMap) return sun;
    // The sun's view: an orthographic box around what the camera looks at, snapped to whole
    // shadow texels so edges do not crawl as the camera moves.
    const float radius = 28.f;
    // The centre lies 28 * 0.8 = 22.4 units ahead of the camera, so most of the 56-unit-wide box
    // covers what is in front of it.
    glm::vec3 center = view.cameraPos + view.cameraForward * (radius * 0.8f);
    // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun uses
    // the z axis.
    glm::vec3 up = std::abs(sun.direction.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stands 60 units towards the sun; with planes at 1 and 120 the box reaches 59 units
    // before the centre and 60 beyond.
    glm::mat4 lightView = glm::lookAt(center - sun.direction * 60.f, center, up);
    float texel = 2 * radius / q.shadowMapSize;
    glm::vec4 origin = lightView * glm::vec4(0, 0, 0, 1);
    // The world origin's remainder within a texel. At size 1024 a texel is 56 / 1024 = 0.0547; an
    // origin at x = 1 lies 18 whole texels in, leaving 0.0156. Subtracting that puts the origin on
    // a texel edge, so fixed points move by whole texels.
    glm::vec2 snap = glm::vec2(origin) - glm::floor(glm::vec2(origin) / texel) * texel;
    lightView = glm::translate(glm::mat4(1.f), glm::vec3(-snap, 0)) * lightView;
    sun.viewProj = glm::ortho(-radius, radius, -radius, radius, 1.f, 120.f) * lightView;
    return sun;
}

void Renderer::Impl::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instances.size() * sizeof(InstanceData);
    // Fresh storage every frame (orphaning): writing into a buffer the GPU may still be reading
    // from the last frame would make the driver wait.
    if (bytes > instanceBytes) instanceBytes = std::max(bytes, instanceBytes * 2);
    // Allocates the full capacity, which only grows and at least doubles when exceeded: holding
    // 8000 bytes and needing 8080 gives 16000.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// Needs the instances uploaded and shadowRuns built. It puts the caller's framebuffer back but not
// the viewport, which ClearScene sets afterwards.
void Renderer::Impl::RenderShadowMap(const SunLight& sun, int size) {
    GLint previousFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    // Storage and framebuffer are set up only when the size changes, not every frame.
    if (shadowSize != size) {
        if (!shadowTexture) glGenTextures(1, &shadowTexture);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling returns the result of comparing a reference depth with the stored one, not the
        // depth itself.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // Only depth is attached, so colour writes and reads are switched off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowSize = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear obeys the depth mask; with it off the old shadows would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);  // without the test GL writes no depth at all
    glDepthFunc(GL_LEQUAL);
    // Both sides of a surface are drawn, so open, one-sided meshes cast shadows whichever way they
    // face the sun.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the sun, more on steep slopes, so lit surfaces don't shadow
    // themselves. It is disabled after the loop, or the scene's own depths would shift too.
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowLightVp, 1, GL_FALSE, glm::value_ptr(sun.viewProj));
    for (const DrawRun& r : shadowRuns) {
        DrawRunInstanced(r, instanceVbo);
        ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
}

void Renderer::Impl::ClearScene(const engine::Camera& cam, int width, int height) {
    glViewport(0, 0, width, height);
    glm::vec4 bg = cam.backgroundColor;
    // Alpha is 1 whatever the camera's colour says, so the background is opaque.
    glClearColor(bg.x, bg.y, bg.z, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Runs once for opaque and once for transparent runs, in the given order, and skips GL calls whose
// values the previous run already set.
void Renderer::Impl::DrawRuns(const std::vector<DrawRun>& runs, const SceneView& view, const SunLight& sun,
                              const QualityProfile& q) {
    const MeshProgram* program = nullptr;
    // No state has index -1, so the first run always sends its material.
    int current = -1;
    for (const DrawRun& r : runs) {
        const DrawItem& it = *r.item;
        const MaterialState& s = states[it.state];
        MeshProgram& p = MeshProgramFor(s, q, sun.shadowMap);
        if (!p.id) continue;
        if (&p != program) {
            // A program takes the frame's view and light when it is first used in the frame.
            program = &p;
            // Material uniforms live in the program object, so they must be sent again after a
            // switch.
            current = -1;
            glUseProgram(p.id);
            // Uniforms persist in a program, so the transparent pass reuses what the opaque pass
            // sent this frame.
            if (p.frame != frame) {
                p.frame = frame;
                glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
                glUniformMatrix4fv(p.u.lightViewProj, 1, GL_FALSE, glm::value_ptr(sun.viewProj));
                glUniform3fv(p.u.lightDir, 1, glm::value_ptr(sun.direction));
                glUniform3fv(p.u.lightColor, 1, glm::value_ptr(sun.color));
                glm::vec3 ambient(engine::RenderSettings::ambientLight);
                glUniform3fv(p.u.ambient, 1, glm::value_ptr(ambient));
                glUniform3fv(p.u.cameraPos, 1, glm::value_ptr(view.cameraPos));
                glUniform1f(p.u.time, view.time);
                glUniform1f(p.u.shadowStrength, sun.strength);
                glUniform1f(p.u.shadowTexel, shadowSize ? 1.f / shadowSize : 0.f);
                // Samplers take texture unit numbers: 0 for the material's texture, 1 for the
                // shadow map, as DrawScene binds them.
                glUniform1i(p.u.texture, 0);
                glUniform1i(p.u.shadowMap, 1);
            }
        }
        if (it.state != current) {
            glBindTexture(GL_TEXTURE_2D, s.texture);
            glUniform4fv(p.u.texST, 1, glm::value_ptr(s.texST));
            glUniform1f(p.u.justTexture, s.justTexture);
            glUniform4fv(p.u.fogColor, 1, glm::value_ptr(s.fogColor));
            glUniform3fv(p.u.fogParams, 1, glm::value_ptr(s.fogParams));
            current = it.state;
        }
        DrawRunInstanced(r, instanceVbo);
        ++stats.drawCalls;
        ++stats.meshBatches;
    }
}

// Draws into whatever framebuffer the caller has bound, at the given size. The steps depend on
// each other's results, so their order matters.
void Renderer::Impl::DrawScene(engine::Scene& scene, engine::Camera& cam, int width, int height, const QualityProfile& q) {
    const double prep0 = ThreadCpuMs();
    const SceneView view{cam.ViewProjection(), cam.transform()->position(), cam.transform()->forward(),
                         static_cast<float>(scene.time().time)};
    // Stored in the member first, because CollectVisible reads it to pick the casters.
    sun = LightScene(scene, view, q);
    CollectVisible(scene, cam, view);
    BatchVisible(sun.shadowMap);
    stats.sceneMs = ThreadCpuMs() - prep0;

    // Before the shadow map, since both passes read their instances from this buffer.
    UploadInstances();
    if (sun.shadowMap) RenderShadowMap(sun, q.shadowMapSize);
    ClearScene(cam, width, height);

    // Set in full here, because the shadow pass changes some of this state and does not run at
    // every quality level.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Scene meshes wind outward faces clockwise once seen through the camera's mirror into GL's
    // right-handed eye space.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // Ends with unit 0 active, which DrawRuns relies on when it binds material textures.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sun.shadowMap ? shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0);
    // Below the top level textures read one mip level instead of blending two.
    glBindSampler(0, q.trilinear ? 0 : nearestMipSampler);

    glDisable(GL_BLEND);
    DrawRuns(opaqueRuns, view, sun, q);
    if (!transparentRuns.empty()) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.25 over
        // 1 gives 0.25 + 0.75 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still hidden by opaque ones but write no depth, so they cannot
        // cut each other out. The mask goes back on afterwards because later depth clears need it.
        glDepthMask(GL_FALSE);
        DrawRuns(transparentRuns, view, sun, q);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // A bound sampler overrides the texture's own filtering, so leaving it would affect later
    // draws on unit 0.
    glBindSampler(0, 0);
    // Unbound so that later index buffer bindings don't change the last mesh's vertex array.
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
}

}  // namespace render
