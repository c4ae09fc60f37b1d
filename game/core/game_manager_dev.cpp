// GameManager: the development and ad-capture controls of the main menu's panel, for testing and
// for filming advertising footage.
#include <algorithm>
#include <cctype>

#include "engine/numbers.h"
#include "engine/scene.h"
#include "game/core/development_state.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"

namespace game {

namespace {
// The panel's fields take what a number parser takes, spaces around it included.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

nlohmann::json SchemeJson(const ColorScheme& s) {
    return {{"name", s.name},
            {"skyColor", engine::ToHtmlColor(s.skyColor)},
            {"groundColor", engine::ToHtmlColor(s.groundColor)},
            {"waterColor", engine::ToHtmlColor(s.waterColor)},
            {"colorWater", s.colorWater}};
}

nlohmann::json Vec3Json(glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

void GameManager::RebuildLevel() {
    // currentColorScheme stands for an entry of the list: edits to that entry count from now.
    if (currentColorSchemeIndex >= 0 && size_t(currentColorSchemeIndex) < colorSchemes.size())
        currentColorScheme = colorSchemes[size_t(currentColorSchemeIndex)];
    // Must run before BuildLevel, because it recomputes currentLevelActual, the number handed over
    // on the next line. With the two swapped, the level chosen earlier would be built.
    ApplyLevelChoice();
    BuildLevel(currentLevelActual);
}

void GameManager::ToggleLevelOverride(bool toggle) {
    overrideLevel = toggle;
    // Switching off does not go through RebuildLevel: the level number last worked out is built
    // again as it stands, and currentColorScheme is not read afresh from the list.
    if (!toggle) {
        BuildLevel(currentLevelActual);
        return;
    }
    // Level numbers start at 1, so 0 means none has been entered yet. The flag stays set, and the
    // next valid SetGameLevel then does the rebuild.
    if (gameLevel <= 0) return;
    RebuildLevel();  // takes currentLevel from gameLevel
}

void GameManager::SetGameLevel(const std::string& level) {
    if (level.empty()) return;
    // Surrounding spaces are dropped before parsing, so " 12 " gives 12, while text that is no
    // number leaves gameLevel as it was.
    const std::optional<int> value = engine::ParseInt(Trimmed(level));
    if (!value) return;
    gameLevel = *value;
    // The number is kept even when nothing is built. A 7 entered with the override off waits in
    // gameLevel until ToggleLevelOverride(true) builds it.
    if (gameLevel > 0 && overrideLevel) RebuildLevel();
}

void GameManager::ToggleColorOverride(bool toggle, int scheme) {
    overrideColors = toggle;
    // A scheme outside the list keeps the current choice, but the rebuild below still runs so that
    // the changed flag takes effect.
    if (scheme >= 0 && size_t(scheme) < colorSchemes.size()) {
        currentColorScheme = colorSchemes[size_t(scheme)];
        // The index is kept beside the copy because RebuildLevel reads the entry again through it.
        // With the copy alone, later edits to that entry would not reach a build.
        currentColorSchemeIndex = scheme;
    }
    RebuildLevel();
}

void GameManager::SetColorScheme(int scheme) {
    if (scheme >= 0 && size_t(scheme) < colorSchemes.size()) {
        currentColorScheme = colorSchemes[size_t(scheme)];
        currentColorSchemeIndex = scheme;
    }
    // With the override off the choice is only stored; the next RebuildLevel picks it up.
    if (overrideColors) RebuildLevel();
}

void GameManager::ApplyColors() {
    if (overrideColors) RebuildLevel();
}

void GameManager::ToggleColorWater(bool toggle) {
    // The last entry of the list is the editable scheme. Nothing is rebuilt here: the change waits
    // for ApplyColors or another rebuild, and counts there only if currentColorSchemeIndex points
    // at this entry.
    if (!colorSchemes.empty()) colorSchemes.back().colorWater = toggle;
}

void GameManager::CopyColors(int from) {
    // This range check also guarantees that the list is not empty, which back() below relies on.
    if (from < 0 || size_t(from) >= colorSchemes.size()) return;
    const ColorScheme source = colorSchemes[size_t(from)];
    ColorScheme& editable = colorSchemes.back();
    // Fields are copied one by one rather than the whole scheme, so the editable entry keeps its
    // own name.
    editable.skyColor = source.skyColor;
    editable.groundColor = source.groundColor;
    editable.waterColor = source.waterColor;
    editable.colorWater = source.colorWater;
    ApplyColors();
}

void GameManager::ToggleOverrideAge(bool toggle) {
    overrideStartAge = toggle;
    RebuildLevel();
}

void GameManager::ToggleSassyFemale(bool toggle) {
    useSassyFemale = toggle;
    RebuildLevel();
}

void GameManager::ToggleHideUI(bool toggle) {
    hideUi = toggle;
    // Unlike most toggles here, this one builds no level. It only asks for the MAIN_MENU phase,
    // and without an FSMManager just the flag changes.
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::MAIN_MENU);
}

void GameManager::ToggleNoEnvironment(bool toggle) {
    noEnvironment = toggle;
    RebuildLevel();
}

void GameManager::ToggleAdCam(bool toggle) {
    // The port may be unbound; the camera part is then skipped and the level is still rebuilt.
    if (CameraPort* cam = m_mainCamera.Get()) {
        cam->ToggleAdCam(toggle);
        cam->ApplyCam();
    }
    RebuildLevel();
}

void GameManager::ApplyCam() {
    if (CameraPort* cam = m_mainCamera.Get()) cam->ApplyCam();
}

// Shared end of the six SetCamPos and SetCamRot setters: `rotation` picks angle or position and
// `axis` counts x, y, z from 0. SetCamRotY("45") arrives as true, 1, "45". The pose is applied at
// once, with no level rebuild.
void GameManager::SetAdCamAxis(bool rotation, int axis, const std::string& value) {
    const std::optional<float> v = engine::ParseFloat(Trimmed(value));
    CameraPort* cam = m_mainCamera.Get();
    if (!v || !cam) return;
    cam->SetAdCamAxis(rotation, axis, *v);
    cam->ApplyCam();
}

void GameManager::ResetAdCam() {
    if (CameraPort* cam = m_mainCamera.Get()) {
        cam->ResetAdCamPose();
        cam->ApplyCam();
    }
    RebuildLevel();
}

void GameManager::SwitchToSassyFemale() {
    // The old runner is let go completely, object, pointer and stack, before the new one is set
    // up, so neither `character` nor the stack still refers to the destroyed one.
    if (character) engine::Destroy(character->gameObject());
    character = nullptr;
    runnerStack.clear();
    // The age comes from the first source that applies: startAge cut to whole months under
    // adCamera (30.9 gives 30), else the level's own start age, else 0 when no level stands.
    if (Character* runner = FrontRunnerSetUp(characterSassyTemplate))
        runner->ageMonths = adCamera ? engine::TruncToInt(startAge) : spawnedLevel ? spawnedLevel->startAge : 0;
}

// A snapshot for reading only. The current and the built scheme are reported separately because
// they can differ: a scheme picked while overrideColors is off changes the first and leaves the
// second until a build.
nlohmann::json DevelopmentState(GameManager& gm) {
    nlohmann::json j;
    j["overrideLevel"] = gm.overrideLevel;
    j["gameLevel"] = gm.gameLevel;
    j["builtLevel"] = gm.builtLevelName();
    j["overrideColors"] = gm.overrideColors;
    j["currentColorScheme"] = SchemeJson(gm.currentColorScheme);
    j["editableColorScheme"] = gm.colorSchemes.empty() ? nlohmann::json(nullptr) : SchemeJson(gm.colorSchemes.back());
    j["builtColorScheme"] = SchemeJson(gm.builtColorScheme());
    j["overrideStartAge"] = gm.overrideStartAge;
    j["startAge"] = gm.startAge;
    j["useSassyFemale"] = gm.useSassyFemale;
    j["runnerTemplate"] = gm.character ? gm.character->gameObject()->name : "";
    j["ageQuicker"] = gm.ageQuicker;
    j["hideUI"] = gm.hideUi;
    j["hidePlayerLabel"] = gm.hidePlayerLabel;
    j["noEnvironment"] = gm.noEnvironment;
    const LevelDefiner* level = gm.spawnedLevel;
    auto shown = [](const engine::GameObject* g) { return g && g->activeInHierarchy(); };
    // Either of the two being active in the hierarchy is enough; with no level this is false.
    j["environmentShown"] = level && (shown(level->water) || shown(level->buildings));
    // Stays null when no camera is bound, which a reader can tell apart from a camera whose "on"
    // is false.
    nlohmann::json cam = nullptr;
    if (const CameraPort* port = gm.m_mainCamera.Get()) {
        const CameraPort::AdCamPose pose = port->AdCam();
        cam = {{"on", pose.on}, {"position", Vec3Json(pose.position)}, {"rotation", Vec3Json(pose.rotation)}};
    }
    j["adCamera"] = cam;
    return j;
}

}  // namespace game
