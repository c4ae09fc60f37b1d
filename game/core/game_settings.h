#pragma once
// The designer settings of the startup scene and of the game manager, from data/settings/game.json:
//
//   {
//     "gameScene": "Game",
//     "startup": {"levelName": "Game", "loadAsync": true},
//     "gameManager": {
//       "debugMode": false, "adCamera": false, "runSpeed": 8.0, "runSpeedEnd": 3.0,
//       "levelNamesRedZone": ["Level1", "Level2", "Level3"],
//       "characterTemplates": ["RunnerBoy", "RunnerGirl"], "characterSassyTemplate": "RunnerGirl",
//       "camStartPos": [0, 6, -8], "camStartRot": [20, 0, 0],
//       "messages": ["Compliment.Awesome", ...],
//       "healParticles": "HealParticles", "ageParticles": "AgeParticles", "stepTemplate": "",
//       "colorSchemes": [{"name": ..., "skyColor": ..., "groundColor": ..., "waterColor": ..., "colorWater": true}],
//       "currentColorScheme": 0,
//       "sounds": {"sound_cashpickup": 0.35, ...}      every clip field with its length in seconds
//     }
//   }
//
// A file that is missing or does not read cleanly is reported with the file and the field, and the
// built-in values below are used instead; the game never stops over it.
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "game/core/level_definer.h"

namespace game {

class GameManager;
template <class T>
class FieldTable;

struct GameSettings {
    std::string gameScene = "Game";
    std::string startupLevelName = "Game";
    bool startupLoadAsync = true;

    bool debugMode = false;
    bool adCamera = false;
    float runSpeed = 8.f;
    float runSpeedEnd = 3.f;
    std::vector<std::string> levelNamesRedZone = {"Level1", "Level2", "Level3"};
    std::vector<std::string> characterTemplates = {"RunnerBoy", "RunnerGirl"};
    std::string characterSassyTemplate = "RunnerGirl";
    glm::vec3 camStartPos{0.f, 6.f, -8.f};
    glm::vec3 camStartRot{20.f, 0.f, 0.f};
    std::vector<std::string> messages;
    std::string healParticles = "HealParticles";
    std::string ageParticles = "AgeParticles";
    std::string stepTemplate;
    std::vector<ColorScheme> colorSchemes;
    int currentColorScheme = 0;
    std::vector<std::pair<std::string, float>> sounds;  // clip field name, length in seconds

    static const FieldTable<GameSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static GameSettings FromJson(const engine::JsonReader& root);
    // data/settings/game.json, or the built-in values with an error line when it is missing or bad.
    static GameSettings Load(const std::string& resource = "settings/game");
    // The settings the game's scenes were registered with (GameScenes::Register); the defaults before.
    static const GameSettings& Registered();
    static void SetRegistered(const GameSettings& settings);

    // Sets the manager's designer settings (before it wakes).
    void ApplyTo(GameManager& gm) const;
};

// The twenty clip fields of the game manager, in declaration order.
const std::vector<std::string>& GameManagerClipNames();

}  // namespace game
