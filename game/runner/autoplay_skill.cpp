/*
 * Loads the player models from the balance settings and applies the selected one to the bot's
 * decisions. Steer delays the planned aim, adds a wandering drift and clamps the result to the
 * road, while Judge and Pick settle mistakes once per element and remember them. Steer expects a
 * call on each frame the bot steers, since a gap in the frame count is read as a pause. Mistakes
 * and drift draw from the same generator, so the order of calls shapes both.
 */
#include "game/runner/autoplay_skill.h"

#include <algorithm>

#include "engine/resources.h"
#include "engine/scene.h"
#include "game/services/field_table.h"

namespace game {

namespace {

// Skill names travel on command lines, into CSV columns and chart legends.
bool PlainName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// The skill's stream is the run's seed with a salt of its own, so it never follows the game's.
constexpr uint64_t kSkillSalt = 0x5C11AB1E0D15EA5Eull;

std::optional<AutoplaySkill>& SelectedSlot() {
    static std::optional<AutoplaySkill> selected;
    return selected;
}

}  // namespace

// The tables are function-local statics, built on the first call, with the nested ones ahead of
// the table that refers to them.
const FieldTable<BalanceSettings>& BalanceSettings::Fields() {
    using K = AutoplaySkillSettings;
    static const FieldTable<K> skill{
        {"name", &K::name, kRequired, Rule{PlainName, "expected a name of letters, digits, '-' and '_'"}},
        {"reactionDelay", &K::reactionDelay, NotNegative()},
        {"steeringNoise", &K::steeringNoise, NotNegative()},
        {"noisePeriod", &K::noisePeriod, Positive()},
        {"misjudgeChance", &K::misjudgeChance, Rule{[](float v) { return v >= 0.f && v <= 1.f; }, "expected a chance from 0 to 1"}},
    };
    using B = BalanceSettings;
    static const FieldTable<B> table{
        {"skills", &B::tableSkills, NonEmpty("expected at least one skill")},
        {"seeds", &B::tableSeeds, Positive()},
    };
    static const FieldTable<B> fields(
        {
            {"skills", &B::skills, skill, kRequired, NonEmpty("expected at least one skill")},
            {"table", table},
        },
        [](const FieldReader& r, const B& b) {
            // Each name is compared with those before it, so the later duplicate is the one
            // reported: casual, skilled, casual fails at skills[2].name.
            for (size_t i = 0; i < b.skills.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    if (b.skills[i].name == b.skills[j].name)
                        r.Fail("skills[" + std::to_string(i) + "].name", "a second skill named \"" + b.skills[i].name + "\"");
            for (size_t i = 0; i < b.tableSkills.size(); ++i)
                if (!b.Find(b.tableSkills[i]))
                    r.Fail("table.skills[" + std::to_string(i) + "]", "no skill named \"" + b.tableSkills[i] + "\"");
        });
    return fields;
}

BalanceSettings BalanceSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

BalanceSettings BalanceSettings::Load() { return FromJson(engine::Resources::Open(kResource)); }

// The pointer refers into the skills vector and is good only while that vector is neither changed
// nor destroyed.
const AutoplaySkillSettings* BalanceSettings::Find(const std::string& name) const {
    for (const AutoplaySkillSettings& s : skills)
        if (s.name == name) return &s;
    return nullptr;
}

std::string BalanceSettings::Names() const {
    std::string out;
    for (const AutoplaySkillSettings& s : skills) out += (out.empty() ? "" : ", ") + s.name;
    return out;
}

AutoplaySkill::AutoplaySkill(AutoplaySkillSettings settings, uint64_t runSeed)
    : m_settings(std::move(settings)), m_rng(runSeed ^ kSkillSalt) {}

// Points into the shared slot, so a later Select changes or ends what the pointer refers to.
AutoplaySkill* AutoplaySkill::Selected() {
    auto& slot = SelectedSlot();
    return slot ? &*slot : nullptr;
}

void AutoplaySkill::Select(std::optional<AutoplaySkill> skill) { SelectedSlot() = std::move(skill); }

int AutoplaySkill::Judge(uint64_t elementId, int wrongChoices) {
    if (auto it = m_judged.find(elementId); it != m_judged.end()) return it->second;
    const float chance = m_settings.misjudgeChance;
    int verdict = -1;
    // A number is drawn for the chance only when it lies strictly between 0 and 1 and there is
    // something to get wrong. The verdict must stay below wrongChoices, because Pick uses it as an
    // index.
    if (wrongChoices > 0 && chance > 0.f && (chance >= 1.f || m_rng.Value() < chance)) verdict = m_rng.Range(0, wrongChoices);
    m_judged.emplace(elementId, verdict);
    return verdict;
}

int AutoplaySkill::Pick(uint64_t elementId, const std::function<std::vector<int>()>& wrongOptions) {
    auto it = m_judged.find(elementId);
    if (it == m_judged.end()) {
        const std::vector<int> others = wrongOptions();
        const int verdict = Judge(elementId, int(others.size()));
        // Judge has just stored the index; this overwrites it with the option itself. With options
        // 4 and 7 and a verdict of 1, the map keeps 7. Asking Judge about the same id afterwards
        // therefore gives 7, not 1.
        it = m_judged.insert_or_assign(elementId, verdict < 0 ? -1 : others[size_t(verdict)]).first;
    }
    return it->second;
}

std::optional<float> AutoplaySkill::Steer(float plannedX, float lo, float hi) {
    const float now = engine::Time::unscaledTime();
    const uint64_t frame = engine::Time::frameCount();
    // A frame without steering (a wait at a station, a climb, the menu) ends what the finger followed:
    // the player reacts afresh to the track as it is after the pause.
    if (m_steered && frame > m_lastFrame + 1) {
        m_seen.clear();
        m_acting.reset();
    }
    m_steered = true;
    m_lastFrame = frame;
    if (m_settings.reactionDelay <= 0.f) {
        m_acting = plannedX;
    } else {
        m_seen.push_back({now, plannedX});
        // Half a millisecond of slack: frame times are sums of 1/60 in float.
        while (!m_seen.empty() && m_seen.front().time <= now - m_settings.reactionDelay + 5e-4f) {
            m_acting = m_seen.front().x;
            m_seen.pop_front();
        }
    }
    if (!m_acting) return std::nullopt;
    // Clamping after the drift keeps the wandering from steering past the road's edges.
    return std::clamp(*m_acting + Drift(now), lo, hi);
}

float AutoplaySkill::Drift(float now) {
    const float amount = m_settings.steeringNoise;
    if (amount <= 0.f) return 0.f;
    const float period = m_settings.noisePeriod;
    if (!m_drifting) {
        m_drifting = true;
        m_driftFrom = 0.f;
        m_driftTo = m_rng.Range(-amount, amount);
        m_driftStart = now;
    }
    // Catches up one period at a time, with a draw for each, after a gap in steering. The period
    // must be above zero, as the field table demands, or this loop would not end.
    while (now >= m_driftStart + period) {
        m_driftFrom = m_driftTo;
        m_driftTo = m_rng.Range(-amount, amount);
        m_driftStart += period;
    }
    // A straight line between the two drifts: going from 0.1 to -0.3, a quarter of the way through
    // the period gives 0.
    return m_driftFrom + (m_driftTo - m_driftFrom) * (now - m_driftStart) / period;
}

}  // namespace game
