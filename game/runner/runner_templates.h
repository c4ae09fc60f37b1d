#pragma once
// Registers the runner templates, by name: one per character of data/settings/runner.json
// ("RunnerBoy", "RunnerGirl", ...).
#include <functional>
#include <vector>

#include "engine/object.h"
#include "game/runner/runner_settings.h"

namespace game {

class Character;
struct Behaviours;

// Every runner template; safe to call more than once (a second registration replaces the first).
void RegisterRunnerElements();

// The runner's own rows: a waiting runner joining the stack when the front runner touches it.
void RegisterRunnerBehaviours(Behaviours& b);

// What other units add to every runner template after its own parts (nodes under the body carrier,
// their state on the runner), so every copy carries them. Added before the templates are built.
class RunnerParts {
public:
    using Part = std::function<void(engine::GameObject& root, Character& runner)>;
    static RunnerParts& Get();
    void Add(Part part) { m_parts.push_back(std::move(part)); }
    void Clear() { m_parts.clear(); }
    void BuildInto(engine::GameObject& root, Character& runner) const {
        for (const Part& part : m_parts) part(root, runner);
    }

private:
    std::vector<Part> m_parts;
};

// Builds a runner of the given look into `root`: the trigger volume and body, the seven stage
// models, the age label and the speed streaks, with the designer settings of the settings file,
// then the registered parts.
void BuildRunner(engine::GameObject& root, const RunnerLook& look);

}  // namespace game
