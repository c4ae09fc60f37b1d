/*
 * Derives a level's palette from a colour scheme and paints it onto the level's materials and the
 * camera background, and passes end-platform requests on to the platform in use. ColorLevel gets
 * its values from DeriveLevelColors, then writes them wherever it finds a renderer, skipping
 * absent objects. It needs the environment spawned first, because the cloud, water and building
 * references and environmentObject are filled in at that point.
 */
#include "game/core/level_definer.h"

#include <algorithm>

#include "engine/graphics.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/level_path.h"

namespace game {

namespace {
glm::vec4 ToVec4(engine::Color32 c) {
    engine::Color f = engine::ToColor(c);
    return {f.r, f.g, f.b, f.a};
}

// The object's own renderer wins over one on a child, so a group object can be passed as well as a
// single mesh.
engine::MeshRenderer* RendererOf(engine::GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* r = obj->GetComponent<engine::MeshRenderer>()) return r;
    return obj->GetComponentInChildren<engine::MeshRenderer>(true);
}

// The renderer's shared material of a slot (the ones every copy of the level uses).
engine::Material* SharedMaterial(engine::MeshRenderer* r, size_t slot) {
    if (!r || r->materials.empty()) return nullptr;
    // A slot past the end falls back to the last material. The empty check above must stay first,
    // as size() - 1 would wrap round on an empty list.
    return r->materials[std::min(slot, r->materials.size() - 1)].get();
}
}  // namespace

LevelColors DeriveLevelColors(const ColorScheme& scheme) {
    const engine::Hsv g = engine::RgbToHsv(engine::ToColor(scheme.groundColor));
    const engine::Hsv sky = engine::RgbToHsv(engine::ToColor(scheme.skyColor));
    LevelColors out;
    out.cameraBackground = scheme.skyColor;
    out.trackSlot[2] = scheme.groundColor;
    out.trackSlot[3] = engine::DeriveColor32(g.h, g.s, g.v / 1.5f);
    out.trackSlot[0] = engine::DeriveColor32(g.h, 0.8f * g.s, 0.8f * g.v);
    out.trackSlot[1] = engine::DeriveColor32(g.h, 0.8f * g.s, 0.5f * g.v);
    out.cloudFog = scheme.skyColor;
    out.water = scheme.waterColor;
    out.building = engine::DeriveColor32(sky.h, 1.5f * sky.s, 0.5f * sky.v);
    out.buildingFog = scheme.skyColor;
    out.ground = engine::DeriveColor32(sky.h, 0.6f * sky.s, 0.72f * sky.v);
    out.waterJustTexture = scheme.colorWater ? 0.f : 1.f;
    return out;
}

// The materials are shared, so the colours stay on them after this level is gone and show on other
// copies using them; each build has to colour again.
void ColorLevel(LevelDefiner& level, const ColorScheme& scheme, CameraPort* camera) {
    const LevelColors c = DeriveLevelColors(scheme);
    if (camera) camera->ChangeBackgroundColor(engine::ToColor(c.cameraBackground));
    // Stops at four slots or at the track's material count, whichever is smaller.
    if (engine::MeshRenderer* track = RendererOf(level.track))
        for (size_t slot = 0; slot < 4 && slot < track->materials.size(); ++slot)
            if (track->materials[slot]) track->materials[slot]->SetColor(ToVec4(c.trackSlot[slot]));
    if (engine::Material* cloud = SharedMaterial(RendererOf(level.cloud), 0)) cloud->SetColor("_FogColor", ToVec4(c.cloudFog));
    if (engine::Material* water = SharedMaterial(RendererOf(level.water), 0)) {
        water->SetColor(ToVec4(c.water));
        water->SetFloat("_JustTexture", c.waterJustTexture);
    }
    // Scenery with colours of its own keeps them, in the light of the scheme's sky; the city's
    // buildings and ground take the scheme's colours outright.
    EnvironmentScript* env = level.environmentObject ? level.environmentObject->GetComponent<EnvironmentScript>() : nullptr;
    const bool own = env && env->ownColors;
    // The tint runs from white to the sky colour: with schemeTint 0.15 and a sky red of 0.4, red
    // becomes 0.85 + 0.06 = 0.91. The clamp keeps it between those two ends.
    const glm::vec4 tint = own ? glm::mix(glm::vec4(1.f), ToVec4(c.cameraBackground), std::clamp(env->schemeTint, 0.f, 1.f))
                               : glm::vec4(1.f);
    if (engine::Material* building = SharedMaterial(RendererOf(level.building), 0)) {
        // Alpha is set to 1 so the sky's alpha does not carry over into the scenery.
        building->SetColor(own ? glm::vec4(glm::vec3(tint), 1.f) : ToVec4(c.building));
        building->SetColor("_FogColor", ToVec4(c.buildingFog));
    }
    // The ground and the water reach the horizon: far off they fade into the sky, with no edge.
    if (engine::Material* ground = SharedMaterial(RendererOf(env ? env->ground.Get() : nullptr), 0)) {
        ground->SetColor(own ? glm::vec4(glm::vec3(ToVec4(env->groundColor) * tint), 1.f) : ToVec4(c.ground));
        ground->SetColor("_FogColor", ToVec4(c.cameraBackground));
    }
    if (engine::Material* water = SharedMaterial(RendererOf(level.water), 0)) water->SetColor("_FogColor", ToVec4(c.cameraBackground));
}

void LevelDefiner::SetEndPlatformStep(int stepIndex) {
    if (MultiplierPlatformPort* p = MultiplierPlatform(); p && p->CurrentStairStepIndex() != stepIndex)
        p->SetStairStepIndex(stepIndex);
}

void LevelDefiner::OpenHeavenGates() {
    if (MultiplierPlatformPort* p = MultiplierPlatform()) p->OpenHeavenGates();
}

// The cohort flag is read at call time and the matching platform looked up; if that platform was
// not built, nothing happens.
void LevelDefiner::ActivateWheelOfFortune(bool active) {
    if (ABTestingManager::currentConfig.endConfig.useGraveEndPlatform) {
        if (GravePlatformPort* p = GravePlatform()) p->ActivateWheelOfFortune(active);
    } else if (MultiplierPlatformPort* p = MultiplierPlatform()) {
        p->ActivateWheelOfFortune(active);
    }
}

}  // namespace game
