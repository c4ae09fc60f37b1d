/*
 * Reads the designer settings through a table of named fields and copies them onto a GameManager.
 * Load wraps FromJson, which reads the JSON with the tables from Fields; a failure there becomes a
 * log line and default settings. ApplyTo then turns template names into objects and clip names
 * into registered clips. One process-wide copy sits behind Registered and SetRegistered.
 */
#include "game/core/game_settings.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/core/game_manager.h"
#include "game/core/level_format.h"
#include "game/services/field_table.h"

namespace game {

// The order is a contract with the clips array in ApplyTo, which pairs the two by index: a name
// added, removed or moved here needs the same change there, or lengths and clips land on the wrong
// fields. ReadSounds also uses the list as its set of allowed keys.
const std::vector<std::string>& GameManagerClipNames() {
    static const std::vector<std::string> names = {
        "sound_cashpickup", "sound_confettiflag", "sound_healthpickup", "sound_healthpickupglass", "sound_morpholder",
        "sound_morphyounger", "sound_poolsplash", "sound_deathskull", "sound_heavengate", "sound_step",
        "sound_babypickup", "sound_button", "sound_atmbeeps", "sound_coffinlid", "sound_coffindirt",
        "sound_tombstone", "sound_buttonphysical", "sound_funeral", "sound_jumppad", "sound_flygate"};
    return names;
}

namespace {
// An empty name means "no template" and gives null silently, as the default stepTemplate does; an
// unknown name also gives null but leaves an error line, so a typo shows in the log.
engine::GameObject* TemplateByName(const std::string& name) {
    if (name.empty()) return nullptr;
    engine::GameObject* t = engine::Templates::Get(name);
    if (!t) engine::Log::Error("settings/game.json: no template named \"" + name + "\"");
    return t;
}

// Clip field name → length in seconds, for the game manager's clip fields only.
std::vector<std::pair<std::string, float>> ReadSounds(const engine::JsonReader& sounds) {
    std::vector<std::pair<std::string, float>> out;
    for (const std::string& key : sounds.Keys()) {
        bool known = false;
        for (const std::string& n : GameManagerClipNames()) known = known || n == key;
        // The failure is raised on the child so that the report points at the misspelt key and not
        // at the whole sounds object.
        if (!known) sounds.Child(key).Fail("unknown clip field");
        out.emplace_back(key, sounds.Get<float>(key));
    }
    return out;
}
}  // namespace

// The tables are static, so they are built on the first call and reused. The two inner ones come
// first because the last table nests them. Nesting exists only in the JSON: all keys land in one
// flat GameSettings, so startup.levelName fills startupLevelName.
const FieldTable<GameSettings>& GameSettings::Fields() {
    using S = GameSettings;
    static const FieldTable<S> startup{
        {"levelName", &S::startupLevelName},
        {"loadAsync", &S::startupLoadAsync},
    };
    static const FieldTable<S> gameManager(
        {
            {"debugMode", &S::debugMode},
            {"adCamera", &S::adCamera},
            {"runSpeed", &S::runSpeed},
            {"runSpeedEnd", &S::runSpeedEnd},
            {"levelNamesRedZone", &S::levelNamesRedZone, kRequired, NonEmpty("expected at least one layout name")},
            {"characterTemplates", &S::characterTemplates},
            {"characterSassyTemplate", &S::characterSassyTemplate},
            {"camStartPos", &S::camStartPos},
            {"camStartRot", &S::camStartRot},
            {"messages", &S::messages},
            {"healParticles", &S::healParticles},
            {"ageParticles", &S::ageParticles},
            {"stepTemplate", &S::stepTemplate},
            {"colorSchemes", &S::colorSchemes, ColorSchemeFields()},
            {"currentColorScheme", &S::currentColorScheme},
            {"sounds", &S::sounds, ReadSounds},
        },
        [](const FieldReader& r, const S& s) {
            // ApplyTo indexes colorSchemes without a check of its own and relies on this one. With
            // three schemes, 0 to 2 pass and 3 or -1 fail; with none, the index is not looked at,
            // since ApplyTo skips it too.
            if (!s.colorSchemes.empty() && (s.currentColorScheme < 0 || size_t(s.currentColorScheme) >= s.colorSchemes.size()))
                r.Fail("currentColorScheme", "expected an index into colorSchemes");
        });
    static const FieldTable<S> fields{
        {"gameScene", &S::gameScene},
        {"startup", startup},
        {"gameManager", gameManager, kRequired},
    };
    return fields;
}

GameSettings GameSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

GameSettings GameSettings::Load(const std::string& resource) {
    try {
        // All or nothing: when one field fails, the values already read are dropped with the
        // unfinished object, so file values and defaults never mix after an error.
        return FromJson(engine::Resources::Open(resource));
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
    // Cleared first so that applying settings twice does not double the list. An unknown name
    // still adds a null entry, which keeps the positions in step with the names.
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
    // Without schemes the manager keeps the current scheme and index it already had.
    if (!colorSchemes.empty()) {
        gm.currentColorScheme = colorSchemes[size_t(currentColorScheme)];
        gm.currentColorSchemeIndex = currentColorScheme;
    }
    // Same order as GameManagerClipNames, entry for entry.
    engine::AudioClipPtr* clips[] = {
        &gm.soundCashPickup,    &gm.soundConfettiFlag, &gm.soundHealthPickup, &gm.soundHealthPickupGlass,
        &gm.soundMorphOlder,    &gm.soundMorphYounger, &gm.soundPoolSplash,   &gm.soundDeathSkull,
        &gm.soundHeavenGate,    &gm.soundStep,         &gm.soundBabyPickup,   &gm.soundButton,
        &gm.soundAtmBeeps,      &gm.soundCoffinLid,    &gm.soundCoffinDirt,   &gm.soundTombstone,
        &gm.soundButtonPhysical, &gm.soundFuneral,     &gm.soundJumpPad,      &gm.soundFlyGate};
    const auto& names = GameManagerClipNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // A clip missing from the settings still gets registered, at 0.3 seconds. With
        // sound_cashpickup listed at 0.35, that clip gets 0.35; if a name is listed twice, the
        // last length wins, as the search does not stop at the first match.
        float length = 0.3f;
        for (const auto& [name, len] : sounds)
            if (name == names[i]) length = len;
        *clips[i] = engine::AudioClips::Register(names[i], length);
    }
}

namespace {
// Created on first use, so a read before SetRegistered sees the defaults. Registered hands out a
// reference to this one object, so a later SetRegistered changes what its holders see.
GameSettings& RegisteredSettings() {
    static GameSettings settings;
    return settings;
}
}  // namespace

const GameSettings& GameSettings::Registered() { return RegisteredSettings(); }
void GameSettings::SetRegistered(const GameSettings& settings) { RegisteredSettings() = settings; }

}  // namespace game
