// The 3D pass: collects visible mesh renderers, sorts them into instanced batches, renders the
// sun's shadow map, then opaque batches and transparent ones back to front.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform.h"
#include "engine/scene.h"
#include "render/renderer_impl.h"

namespace render {

namespace {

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
    engine::Light* first = nullptr;
    for (engine::Light* l : engine::Light::In(scene).items)
        if (l && l->isActiveAndEnabled() && (!first || l->AllIndex() < first->AllIndex())) first = l;
    return first;
}

void SetInstancePointers(size_t firstInstance) {
    for (GLuint a = 4; a <= 8; ++a)
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(firstInstance * sizeof(InstanceData) + (a - 4) * 16));
}

}  // namespace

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
        s.fogMode = 1;
        s.fogColor = m.GetColor("_FogColor");
    }
    if (s.fogMode)
        s.fogParams = {engine::RenderSettings::fogDensity, engine::RenderSettings::fogStartDistance,
                       engine::RenderSettings::fogEndDistance};
    s.transparent = m.IsTransparent();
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

void Renderer::Impl::DrawScene(engine::Scene& scene, engine::Camera& cam, int width, int height, const QualityProfile& q) {
    double prep0 = ThreadCpuMs();
    states.clear();
    stateOf.clear();
    opaque.clear();
    transparent.clear();
    instances.clear();

    const glm::mat4 viewProj = cam.ViewProjection();
    const Frustum frustum(viewProj);
    const glm::vec3 camPos = cam.transform()->position();

    // Only the renderers near the view are looked at, in the order of the process-wide list: ties
    // in depth and batch order then fall exactly as they always did, so the picture is the same.
    const engine::MeshRenderer::SceneList& list = engine::MeshRenderer::In(scene);
    MeshGrid& grid = grids[&scene];
    grid.Sync(list, scene.IsLive());
    grid.Query(frustum, candidates);
    std::sort(candidates.begin(), candidates.end(),
              [&](uint32_t a, uint32_t b) { return list.items[a]->AllIndex() < list.items[b]->AllIndex(); });
    for (uint32_t slot : candidates) {
        engine::MeshRenderer* mr = list.items[slot];
        if (!mr->isActiveAndEnabled()) continue;
        engine::GameObject* g = mr->gameObject();
        const engine::MeshPtr& mesh = mr->mesh;
        if (!mesh || mesh->indices().empty()) continue;
        const engine::Aabb& wb = grid.Bounds(slot);
        if (!cam.ShouldDraw(g->layer, wb) || !frustum.Intersects(wb)) {
            ++stats.culled;
            continue;
        }
        MeshCache::Entry* entry = meshes.Get(mesh, instanceVbo, &stats.meshUploads);
        const glm::mat4& model = g->transform()->localToWorldMatrix();
        float dist = glm::distance(camPos, wb.Center());
        ++stats.instances;
        for (uint32_t slot = 0; slot < entry->subMeshes.size(); ++slot) {
            if (!entry->subMeshes[slot].indexCount) continue;
            const engine::Material* mat = mr->materials.empty() ? nullptr
                                          : mr->materials[std::min<size_t>(slot, mr->materials.size() - 1)].get();
            if (!mat) mat = defaultMaterial.get();
            if (mat->color().w <= 0.f) continue;  // faded out completely
            DrawItem item;
            item.state = StateFor(*mat);
            item.mesh = entry;
            item.slot = slot;
            item.distance = dist;
            item.castShadows = mr->castShadows;
            item.instance = {model, mat->color()};
            item.key = (static_cast<uint64_t>(item.state) << 40) | (static_cast<uint64_t>(entry->ordinal) << 8) | slot;
            (states[item.state].transparent ? transparent : opaque).push_back(item);
        }
    }

    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    // Runs of one mesh, slot and state become one instanced draw.
    struct Run {
        size_t first, count;
        const DrawItem* item;
    };
    std::vector<Run> opaqueRuns, transparentRuns, shadowRuns;
    auto build = [&](std::vector<DrawItem>& items, std::vector<Run>& runs, bool shadowKey) {
        for (size_t i = 0; i < items.size();) {
            size_t j = i + 1;
            auto same = [&](const DrawItem& a, const DrawItem& b) {
                return shadowKey ? (a.mesh == b.mesh && a.slot == b.slot) : a.key == b.key;
            };
            while (j < items.size() && same(items[i], items[j])) ++j;
            runs.push_back({instances.size(), j - i, &items[i]});
            for (size_t k = i; k < j; ++k) instances.push_back(items[k].instance);
            i = j;
        }
    };
    build(opaque, opaqueRuns, false);
    build(transparent, transparentRuns, false);

    engine::Light* light = SceneLight(scene);
    glm::vec3 lightDir = light ? light->direction() : glm::normalize(glm::vec3(0.35f, -1.f, 0.45f));
    glm::vec3 lightColor = light ? glm::vec3(light->color) * light->intensity : glm::vec3(1.f);
    bool shadows = q.shadowMapSize > 0 && light && light->shadows != engine::LightShadows::None && light->shadowStrength > 0;

    std::vector<DrawItem> casters;
    if (shadows) {
        for (const DrawItem& it : opaque)
            if (it.castShadows) casters.push_back(it);
        std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.mesh->ordinal != b.mesh->ordinal ? a.mesh->ordinal < b.mesh->ordinal : a.slot < b.slot;
        });
        build(casters, shadowRuns, true);
    }

    stats.sceneMs = ThreadCpuMs() - prep0;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instances.size() * sizeof(InstanceData);
    // Fresh storage every frame (orphaning): writing into a buffer the GPU may still be reading
    // from the last frame would make the driver wait.
    if (bytes > instanceBytes) instanceBytes = std::max(bytes, instanceBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

    // The sun's view: an orthographic box around what the camera looks at, snapped to whole
    // shadow texels so edges do not crawl as the camera moves.
    glm::mat4 lightVp(1.f);
    if (shadows) {
        const float radius = 28.f;
        glm::vec3 center = camPos + cam.transform()->forward() * (radius * 0.8f);
        glm::vec3 up = std::abs(lightDir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 view = glm::lookAt(center - lightDir * 60.f, center, up);
        float texel = 2 * radius / q.shadowMapSize;
        glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
        glm::vec2 snap = glm::vec2(origin) - glm::floor(glm::vec2(origin) / texel) * texel;
        view = glm::translate(glm::mat4(1.f), glm::vec3(-snap, 0)) * view;
        lightVp = glm::ortho(-radius, radius, -radius, radius, 1.f, 120.f) * view;

        GLint previousFbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
        if (shadowSize != q.shadowMapSize) {
            if (!shadowTexture) glGenTextures(1, &shadowTexture);
            if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
            glBindTexture(GL_TEXTURE_2D, shadowTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, q.shadowMapSize, q.shadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
            shadowSize = q.shadowMapSize;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);  // without the test GL writes no depth at all
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.f);
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(shadowLightVp, 1, GL_FALSE, glm::value_ptr(lightVp));
        for (const Run& r : shadowRuns) {
            const engine::SubMesh& sm = r.item->mesh->subMeshes[r.item->slot];
            glBindVertexArray(r.item->mesh->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            SetInstancePointers(r.first);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * 4), static_cast<GLsizei>(r.count));
            ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    }

    glViewport(0, 0, width, height);
    glm::vec4 bg = cam.backgroundColor;
    glClearColor(bg.x, bg.y, bg.z, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Scene meshes wind outward faces clockwise once seen through the camera's mirror into GL's
    // right-handed eye space.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    glUseProgram(meshProgram);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(mu.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightVp));
    glUniform3fv(mu.lightDir, 1, glm::value_ptr(lightDir));
    glUniform3fv(mu.lightColor, 1, glm::value_ptr(lightColor));
    glm::vec3 ambient(engine::RenderSettings::ambientLight);
    glUniform3fv(mu.ambient, 1, glm::value_ptr(ambient));
    glUniform3fv(mu.cameraPos, 1, glm::value_ptr(camPos));
    glUniform1f(mu.time, static_cast<float>(scene.time().time));
    glUniform1i(mu.shadows, shadows ? 1 : 0);
    glUniform1f(mu.shadowStrength, light ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f);
    glUniform1f(mu.shadowTexel, shadowSize ? 1.f / shadowSize : 0.f);
    glUniform1i(mu.texture, 0);
    glUniform1i(mu.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0);

    int current = -1;
    auto drawRuns = [&](const std::vector<Run>& runs) {
        for (const Run& r : runs) {
            const DrawItem& it = *r.item;
            if (it.state != current) {
                const MaterialState& s = states[it.state];
                glUniform1i(mu.mode, s.mode);
                glUniform1i(mu.hasTexture, s.texture ? 1 : 0);
                glBindTexture(GL_TEXTURE_2D, s.texture);
                glUniform4fv(mu.texST, 1, glm::value_ptr(s.texST));
                glUniform1f(mu.justTexture, s.justTexture);
                glUniform1i(mu.fogMode, s.fogMode);
                glUniform4fv(mu.fogColor, 1, glm::value_ptr(s.fogColor));
                glUniform3fv(mu.fogParams, 1, glm::value_ptr(s.fogParams));
                current = it.state;
            }
            const engine::SubMesh& sm = it.mesh->subMeshes[it.slot];
            glBindVertexArray(it.mesh->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            SetInstancePointers(r.first);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * 4), static_cast<GLsizei>(r.count));
            ++stats.drawCalls;
            ++stats.meshBatches;
        }
    };
    glDisable(GL_BLEND);
    drawRuns(opaqueRuns);
    if (!transparentRuns.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawRuns(transparentRuns);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
}

}  // namespace render
