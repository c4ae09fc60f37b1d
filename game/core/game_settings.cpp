#include "game/core/game_settings.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/core/game_manager.h"

namespace game {

const std::vector<std::string>& GameManagerClipNames() {
    static const std::vector<std::string> names = {
        "sound_cashpickup", "sound_confettiflag", "sound_healthpickup", "sound_healthpickupglass", "sound_morpholder",
        "sound_morphyounger", "sound_poolsplash", "sound_deathskull", "sound_heavengate", "sound_step",
        "sound_babypickup", "sound_button", "sound_atmbeeps", "sound_coffinlid", "sound_coffindirt",
        "sound_tombstone", "sound_buttonphysical", "sound_funeral", "sound_jumppad", "sound_flygate"};
    return names;
}

namespace {
ColorScheme SchemeFrom(const engine::JsonReader& r) {
    r.RejectUnknown({"name", "skyColor", "groundColor", "waterColor", "colorWater"});
    ColorScheme s;
    s.name = r.Get<std::string>("name", "");
    s.skyColor = r.Get<engine::Color32>("skyColor");
    s.groundColor = r.Get<engine::Color32>("groundColor");
    s.waterColor = r.Get<engine::Color32>("waterColor");
    s.colorWater = r.Get<bool>("colorWater", true);
    return s;
}

engine::GameObject* TemplateByName(const std::string& name) {
    if (name.empty()) return nullptr;
    engine::GameObject* t = engine::Templates::Get(name);
    if (!t) engine::Log::Error("settings/game.json: no template named \"" + name + "\"");
    return t;
}
}  // namespace

GameSettings GameSettings::FromJson(const nlohmann::json& doc, const std::string& file) {
    engine::JsonReader root(doc, file);
    root.RejectUnknown({"gameScene", "startup", "gameManager"});
    GameSettings s;
    s.gameScene = root.Get<std::string>("gameScene", s.gameScene);
    if (root.Has("startup")) {
        engine::JsonReader st = root.Child("startup");
        st.RejectUnknown({"levelName", "loadAsync"});
        s.startupLevelName = st.Get<std::string>("levelName", s.startupLevelName);
        s.startupLoadAsync = st.Get<bool>("loadAsync", s.startupLoadAsync);
    }
    engine::JsonReader gm = root.Child("gameManager");
    gm.RejectUnknown({"debugMode", "adCamera", "runSpeed", "runSpeedEnd", "levelNamesRedZone", "characterTemplates",
                      "characterSassyTemplate", "camStartPos", "camStartRot", "messages", "healParticles", "ageParticles",
                      "stepTemplate", "colorSchemes", "currentColorScheme", "sounds"});
    s.debugMode = gm.Get<bool>("debugMode", s.debugMode);
    s.adCamera = gm.Get<bool>("adCamera", s.adCamera);
    s.runSpeed = gm.Get<float>("runSpeed", s.runSpeed);
    s.runSpeedEnd = gm.Get<float>("runSpeedEnd", s.runSpeedEnd);
    s.levelNamesRedZone = gm.Get<std::vector<std::string>>("levelNamesRedZone");
    if (s.levelNamesRedZone.empty()) gm.Child("levelNamesRedZone").Fail("expected at least one layout name");
    s.characterTemplates = gm.Get<std::vector<std::string>>("characterTemplates", s.characterTemplates);
    s.characterSassyTemplate = gm.Get<std::string>("characterSassyTemplate", s.characterSassyTemplate);
    s.camStartPos = gm.Get<glm::vec3>("camStartPos", s.camStartPos);
    s.camStartRot = gm.Get<glm::vec3>("camStartRot", s.camStartRot);
    s.messages = gm.Get<std::vector<std::string>>("messages", s.messages);
    s.healParticles = gm.Get<std::string>("healParticles", s.healParticles);
    s.ageParticles = gm.Get<std::string>("ageParticles", s.ageParticles);
    s.stepTemplate = gm.Get<std::string>("stepTemplate", s.stepTemplate);
    if (gm.Has("colorSchemes"))
        for (const engine::JsonReader& r : gm.Child("colorSchemes").Items()) s.colorSchemes.push_back(SchemeFrom(r));
    s.currentColorScheme = gm.Get<int>("currentColorScheme", s.currentColorScheme);
    if (!s.colorSchemes.empty() && (s.currentColorScheme < 0 || size_t(s.currentColorScheme) >= s.colorSchemes.size()))
        gm.Child("currentColorScheme").Fail("expected an index into colorSchemes");
    if (gm.Has("sounds")) {
        engine::JsonReader sounds = gm.Child("sounds");
        for (const std::string& key : sounds.Keys()) {
            bool known = false;
            for (const std::string& n : GameManagerClipNames()) known = known || n == key;
            if (!known) sounds.Child(key).Fail("unknown clip field");
            s.sounds.emplace_back(key, sounds.Get<float>(key));
        }
    }
    return s;
}

GameSettings GameSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::LoadJson(resource), resource + ".json");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; using the built-in game settings");
        return GameSettings{};
    }
}

void GameSettings::ApplyTo(GameManager& gm) const {
    gm.debugMode = debugMode;
    gm.adCamera = adCamera;
    gm.runSpeed = runSpeed;
    gm.runSpeedEnd = runSpeedEnd;
    gm.levelNamesRedZone = levelNamesRedZone;
    gm.characterTemplates.clear();
    for (const std::string& name : characterTemplates) gm.characterTemplates.push_back(TemplateByName(name));
    gm.characterSassyTemplate = TemplateByName(characterSassyTemplate);
    gm.camStartPos = camStartPos;
    gm.camStartRot = camStartRot;
    gm.messages = messages;
    gm.healParticles = TemplateByName(healParticles);
    gm.ageParticles = TemplateByName(ageParticles);
    gm.stepTemplate = TemplateByName(stepTemplate);
    gm.colorSchemes = colorSchemes;
    if (!colorSchemes.empty()) {
        gm.currentColorScheme = colorSchemes[size_t(currentColorScheme)];
        gm.currentColorSchemeIndex = currentColorScheme;
    }
    engine::AudioClipPtr* clips[] = {
        &gm.sound_cashpickup,    &gm.sound_confettiflag, &gm.sound_healthpickup, &gm.sound_healthpickupglass,
        &gm.sound_morpholder,    &gm.sound_morphyounger, &gm.sound_poolsplash,   &gm.sound_deathskull,
        &gm.sound_heavengate,    &gm.sound_step,         &gm.sound_babypickup,   &gm.sound_button,
        &gm.sound_atmbeeps,      &gm.sound_coffinlid,    &gm.sound_coffindirt,   &gm.sound_tombstone,
        &gm.sound_buttonphysical, &gm.sound_funeral,     &gm.sound_jumppad,      &gm.sound_flygate};
    const auto& names = GameManagerClipNames();
    for (size_t i = 0; i < names.size(); ++i) {
        float length = 0.3f;
        for (const auto& [name, len] : sounds)
            if (name == names[i]) length = len;
        *clips[i] = engine::AudioClips::Register(names[i], length);
    }
}

}  // namespace game
