#pragma once
// How well the autoplay bot plays: a designer's player models (data/settings/balance.json), so the
// balance tool can ask how a skilled and a casual player fare on a level. A skill is what a human
// has and the plain bot lacks:
//   reactionDelay   seconds between the track changing and the finger answering; after a pause
//                   (a wait at a station, a climb) the player needs that long before steering again
//   steeringNoise   how far (units, either side) the finger drifts off the line it means to hold,
//                   changing course every noisePeriod seconds
//   misjudgeChance  the chance of getting a choice between lanes wrong (heading for another lane
//                   than the best, or reading a pair the wrong way round); decided once per element
// No skill selected (the default) is the plain bot, exactly; a skill of zeros plays the same.
// A skill draws from its own generator, seeded from the run's seed, never from the game's: the
// bot's touches are recorded, so a replay (which runs no bot) ends as the recorded run did.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/random.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;

struct AutoplaySkillSettings {
    std::string name;
    float reactionDelay = 0;  // seconds
    float steeringNoise = 0;  // units either side of the aim
    float noisePeriod = 0.6f; // seconds between changes of the drift
    float misjudgeChance = 0; // 0..1 per element offering a choice
};

// data/settings/balance.json: the skills, and what the balance tool plays when not told.
struct BalanceSettings {
    std::vector<AutoplaySkillSettings> skills;
    std::vector<std::string> tableSkills;  // the tool's default --skill list
    int tableSeeds = 20;                   // the tool's default --seeds

    static constexpr const char* kResource = "settings/balance";
    static const FieldTable<BalanceSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static BalanceSettings FromJson(const engine::JsonReader& root);
    static BalanceSettings Load();
    // The skill of that name, or null.
    const AutoplaySkillSettings* Find(const std::string& name) const;
    // "casual, skilled": for messages.
    std::string Names() const;
};

class AutoplaySkill {
public:
    AutoplaySkill(AutoplaySkillSettings settings, uint64_t runSeed);
    const AutoplaySkillSettings& settings() const { return m_settings; }

    // A decision between one right and `wrongChoices` wrong answers about the element with this
    // id: -1 when judged right, else which wrong one. Asked again, the same answer.
    int Judge(uint64_t elementId, int wrongChoices);
    // The same decision among the wrong answers `wrongOptions` gives when the element is first
    // judged: -1 when right, else the option taken, kept from then on (options that change later,
    // such as numbers that move, do not move the player's mistake with them).
    int Pick(uint64_t elementId, const std::function<std::vector<int>()>& wrongOptions);

    // The sideways target the finger steers for this frame, given the aim planned now: the aim
    // as it was a reaction time ago, off by the drift, kept within [lo, hi]. Empty while the
    // player has not reacted yet (the bot keeps its finger off the screen).
    std::optional<float> Steer(float plannedX, float lo, float hi);

    // The skill the bots play with; null for the plain bot.
    static AutoplaySkill* Selected();
    static void Select(std::optional<AutoplaySkill> skill);

private:
    float Drift(float now);

    AutoplaySkillSettings m_settings;
    engine::Rng m_rng;
    std::map<uint64_t, int> m_judged;
    struct Seen {
        float time;
        float x;
    };
    std::deque<Seen> m_seen;      // aims planned within the last reaction time, oldest first
    std::optional<float> m_acting; // the aim the finger follows now
    uint64_t m_lastFrame = 0;
    bool m_steered = false;
    float m_driftFrom = 0, m_driftTo = 0, m_driftStart = 0;
    bool m_drifting = false;
};

}  // namespace game
