/*
 * Turns a small set of designers' numbers into per-level tables of effect and price, and answers
 * lookups by upgrade type and level. Settings pass through the field table's checks on loading,
 * and a failure there yields no settings instead of an exception. Build copies the numbers into
 * the manager before activating it, because waking is what fills the tables. After that the
 * getters only read, and a shared lookup keeps out-of-range levels inside the table.
 */
#include "game/ui/upgrades.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/services/field_table.h"

namespace game {

// ---- settings ----

// Readers index the tables by the saved level without a check, so every table needs a level 0.
const FieldTable<UpgradesSettings>& UpgradesSettings::Fields() {
    using S = UpgradesSettings;
    const auto levels = AtLeast(1, "expected at least 1 level");
    const auto price = NotNegative("a price step cannot be negative");
    static const FieldTable<S> fields(
        {
            {"tickTimeStart", &S::tickTimeStart, kRequired},
            {"tickTimeIncrement", &S::tickTimeIncrement, kRequired},
            {"costTimeIncrement", &S::costTimeIncrement, kRequired, price},
            {"multiplierIncrement", &S::multiplierIncrement, kRequired},
            {"costMultiplierIncrement", &S::costMultiplierIncrement, kRequired, price},
            {"stairsYOffsetStart", &S::stairsYOffsetStart, kRequired},
            {"stairsIncrement", &S::stairsIncrement, kRequired},
            {"costStairsIncrement", &S::costStairsIncrement, kRequired, price},
            {"deathAgeStart", &S::deathAgeStart, kRequired},
            {"deathAgeIncrement", &S::deathAgeIncrement, kRequired},
            {"costDeathAgeIncrement", &S::costDeathAgeIncrement, kRequired, price},
            {"tickTimeLevelCount", &S::tickTimeLevelCount, kRequired, levels},
            {"multiplierLevelCount", &S::multiplierLevelCount, kRequired, levels},
            {"stairsLevelCount", &S::stairsLevelCount, kRequired, levels},
            {"deathAgeLevelCount", &S::deathAgeLevelCount, kRequired, levels},
        },
        [](const FieldReader& r, const S& s) {
            // With a positive increment the last level has the shortest tick, so testing it covers
            // the table. Start 2 and step 0.5 pass with 4 levels (2 - 1.5 = 0.5) and fail with 5
            // (2 - 2 = 0). The negated comparison also rejects NaN.
            if (!(s.tickTimeStart - s.tickTimeIncrement * float(s.tickTimeLevelCount - 1) > 0.f))
                r.Fail("tickTimeIncrement", "the gate clock's tick time must stay above 0 up to the last TIME level");
            // The end steps pay in whole tenths over this base; a step between tenths would be
            // rounded away on the way to the pay-out.
            const double tenths = double(s.multiplierIncrement) * 10.0;
            // 0.1 has no exact float form, hence the tolerance; 0.25 gives 2.5 tenths and is
            // refused. The finite test is needed because a NaN would compare false and slip
            // through.
            if (!std::isfinite(tenths) || std::abs(tenths - std::round(tenths)) > 1e-4)
                r.Fail("multiplierIncrement", "expected a whole number of tenths (0.1, 0.2, ...)");
        });
    return fields;
}

UpgradesSettings UpgradesSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

// Opening, parsing and checking share one try block, so a failure in any of them ends in the same
// log line and an empty result.
std::optional<UpgradesSettings> UpgradesSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the main menu offers no upgrades");
        return std::nullopt;
    }
}

// ---- manager ----

void UpgradesManager::Awake() {
    SingletonMB::Awake();
    BuildTables();
}

// Assigns only the UpgradeNumbers part of the manager; tables already built keep their old values
// until BuildTables runs again.
void UpgradesManager::SetNumbers(const UpgradesSettings& s) { static_cast<UpgradeNumbers&>(*this) = s; }

// Clearing first lets a repeated call replace the tables instead of appending to them. Prices grow
// linearly from one full step: a step of 50 makes levels 0, 1 and 2 cost 50, 100 and 150. The last
// entry gets a price too, though nothing follows it.
void UpgradesManager::BuildTables() {
    timeLevels.clear();
    multiplierLevels.clear();
    stairsLevels.clear();
    deathAgeLevels.clear();
    for (int i = 0; i < tickTimeLevelCount; ++i)
        timeLevels.push_back({tickTimeStart - tickTimeIncrement * float(i), costTimeIncrement * (i + 1)});
    for (int i = 0; i < multiplierLevelCount; ++i)
        multiplierLevels.push_back({1.f + multiplierIncrement * float(i), costMultiplierIncrement * (i + 1)});
    for (int i = 0; i < stairsLevelCount; ++i)
        stairsLevels.push_back({stairsYOffsetStart + stairsIncrement * float(i), costStairsIncrement * (i + 1)});
    for (int i = 0; i < deathAgeLevelCount; ++i)
        deathAgeLevels.push_back({deathAgeStart + deathAgeIncrement * i, costDeathAgeIncrement * (i + 1)});
}

namespace {
// Clamps the level into the table: with 5 entries, 7 reads entry 4 and -1 reads entry 0. The empty
// case must come first, since the upper bound would be -1; it returns a static zeroed entry so the
// reference stays valid.
template <class Level>
const Level& Entry(const std::vector<Level>& table, int level) {
    static const Level kNone{};
    if (table.empty()) return kNone;
    return table[size_t(std::clamp(level, 0, int(table.size()) - 1))];
}
}  // namespace

// Counts built entries, not the configured numbers, so it is 0 until BuildTables has run. The
// upgrade card treats level + 1 reaching this count as the maximum.
int UpgradesManager::LevelCount(UpgradeType type) const {
    switch (type) {
        case UpgradeType::TIME: return int(timeLevels.size());
        case UpgradeType::MULTIPLIER: return int(multiplierLevels.size());
        case UpgradeType::STAIRS: return int(stairsLevels.size());
        case UpgradeType::DEATHAGE: return int(deathAgeLevels.size());
    }
    return 0;
}

// Still returns a price at the last level, so callers must test for the maximum before charging.
int UpgradesManager::Cost(UpgradeType type, int level) const {
    switch (type) {
        case UpgradeType::TIME: return Entry(timeLevels, level).cost;
        case UpgradeType::MULTIPLIER: return Entry(multiplierLevels, level).cost;
        case UpgradeType::STAIRS: return Entry(stairsLevels, level).cost;
        case UpgradeType::DEATHAGE: return Entry(deathAgeLevels, level).cost;
    }
    return 0;
}

float UpgradesManager::TimeLevelTickTime(int level) const { return Entry(timeLevels, level).tickTime; }
float UpgradesManager::MultiplierBase(int level) const { return Entry(multiplierLevels, level).multiplierBase; }
float UpgradesManager::StairsYOffset(int level) const { return Entry(stairsLevels, level).yOffset; }
int UpgradesManager::DeathAgeMaxAge(int level) const { return Entry(deathAgeLevels, level).maxAge; }

UpgradesManager* UpgradesManager::Build(engine::Scene& scene, const UpgradesSettings& settings) {
    engine::GameObject* g = scene.CreateObject("UpgradesManager");
    // The object stays inactive while the component is added, so Awake waits for the numbers; run
    // earlier, it would build from zero counts and leave the tables empty.
    g->SetActive(false);
    UpgradesManager* m = g->AddComponent<UpgradesManager>();
    m->SetNumbers(settings);
    g->SetActive(true);
    return m;
}

// Returns the stored level unclamped; it may exceed the table, which the manager's lookups
// tolerate.
int UpgradeLevelOf(const GameManager& gm, UpgradeType type) {
    switch (type) {
        case UpgradeType::TIME: return gm.upgradesTimeLevel;
        case UpgradeType::MULTIPLIER: return gm.upgradesMultiplierLevel;
        case UpgradeType::STAIRS: return gm.upgradesStairsLevel;
        case UpgradeType::DEATHAGE: return gm.upgradesDeathAgeLevel;
    }
    return 0;
}

}  // namespace game
