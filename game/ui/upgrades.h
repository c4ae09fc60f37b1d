#pragma once
// The four incremental upgrades the player buys on the main menu. Each one has a table of levels
// built once from a few designers' numbers (data/settings/upgrades.json): what a level gives the
// game and the coin price of going up from it. Level 0 is owned from the start; the gates, the
// staircase and the runner read the tables at the game manager's level of each upgrade.
//
// The numbers are pure design data and the code carries no values for them: without a readable
// file there is no upgrades manager, the menu offers no upgrades and the runner keeps its own
// template values.
#include <optional>
#include <string>
#include <vector>

#include "engine/singleton.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/track/obstacle.h"

namespace engine {
class JsonReader;
class Scene;
}  // namespace engine

namespace game {

template <class T>
class FieldTable;

struct TimeLevel {
    float tickTime = 0;  // seconds between two counts of a gate's clock
    int cost = 0;
};
struct MultiplierLevel {
    float multiplierBase = 0;  // base of the staircase's multipliers
    int cost = 0;
};
struct StairsLevel {
    float yOffset = 0;  // rise per physics step on fixed stairs
    int cost = 0;
};
struct DeathAgeLevel {
    int maxAge = 0;  // the runner's death age in months
    int cost = 0;
};

// The fifteen designers' numbers: the manager's own fields, and what the settings file holds.
struct UpgradeNumbers {
    float tickTimeStart = 0;
    float tickTimeIncrement = 0;
    int costTimeIncrement = 0;
    float multiplierIncrement = 0;
    int costMultiplierIncrement = 0;
    float stairsYOffsetStart = 0;
    float stairsIncrement = 0;
    int costStairsIncrement = 0;
    int deathAgeStart = 0;
    int deathAgeIncrement = 0;
    int costDeathAgeIncrement = 0;
    int tickTimeLevelCount = 0;
    int multiplierLevelCount = 0;
    int stairsLevelCount = 0;
    int deathAgeLevelCount = 0;
};

// The numbers as read from the file, every one required.
struct UpgradesSettings : UpgradeNumbers {
    static const FieldTable<UpgradesSettings>& Fields();

    // Throws engine::DataError naming the file and the field: a missing or unknown field, a level
    // count below 1, a negative price step, or a gate clock that would stop (tick time ≤ 0 at the
    // last TIME level).
    static UpgradesSettings FromJson(const engine::JsonReader& root);
    // data/settings/upgrades.json; none, with an error line, when it is missing or bad.
    static std::optional<UpgradesSettings> Load(const std::string& resource = "settings/upgrades");
};

class UpgradesManager : public engine::SingletonMB<UpgradesManager>,
                        public UpgradeNumbers,
                        public RunnerUpgradesPort,
                        public ClockSpeedPort {
public:
    std::vector<TimeLevel> timeLevels;
    std::vector<MultiplierLevel> multiplierLevels;
    std::vector<StairsLevel> stairsLevels;
    std::vector<DeathAgeLevel> deathAgeLevels;

    // Builds the tables as the manager wakes, so they are there before any screen, gate or runner
    // of the scene asks (the builder sets the numbers before that).
    void Awake() override;

    void SetNumbers(const UpgradesSettings& s);
    // The four tables from the fifteen numbers; i runs over 0 … count − 1.
    void BuildTables();

    int LevelCount(UpgradeType type) const;
    // The price of going from `level` to the next one.
    int Cost(UpgradeType type, int level) const;

    // What the gates, the staircase and the runner read. A level past the table (a save from a
    // build with longer tables) reads the last entry.
    float TimeLevelTickTime(int level) const override;
    float MultiplierBase(int level) const override;
    float StairsYOffset(int level) const override;
    int DeathAgeMaxAge(int level) const override;

    // The manager on its own object, its tables built.
    static UpgradesManager* Build(engine::Scene& scene, const UpgradesSettings& settings);
};

// The upgrade level the game manager holds for a type.
int UpgradeLevelOf(const GameManager& gm, UpgradeType type);

}  // namespace game
