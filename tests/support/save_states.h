#pragma once
// The states a kill could leave the save in while an action runs: the one before it and the one
// after each of its commits (a kill inside a commit leaves the one before). An action that is
// whole or nothing leaves exactly two.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/store.h"

namespace test_support {

// Every row of both store tables as text ("prefs/" before a preference's key).
using SaveState = std::map<std::string, std::string>;

inline SaveState CurrentSaveState() {
    SaveState s;
    engine::Storage& storage = engine::Storage::Get();
    for (engine::StoreTable t : {engine::StoreTable::Save, engine::StoreTable::Prefs})
        for (const engine::StoredRow& row : storage.Rows(t)) {
            const engine::StoredValue& v = row.value;
            const std::string value = v.kind == engine::StoredValue::Kind::Integer ? std::to_string(v.integer)
                                      : v.kind == engine::StoredValue::Kind::Real  ? std::to_string(v.real)
                                                                                   : v.bytes;
            s[(t == engine::StoreTable::Prefs ? "prefs/" : "") + row.key.value_or("(null)")] = value;
        }
    return s;
}

class SaveStates {
public:
    SaveStates() {
        m_states.push_back(CurrentSaveState());
        engine::Storage::Get().SetCommitObserver([this](const engine::StoreCommit& c) {
            if (c.stage != engine::StoreCommit::Stage::Written) return;
            SaveState s = CurrentSaveState();
            if (s != m_states.back()) m_states.push_back(std::move(s));
        });
    }
    ~SaveStates() { engine::Storage::Get().SetCommitObserver(nullptr); }
    SaveStates(const SaveStates&) = delete;
    SaveStates& operator=(const SaveStates&) = delete;

    // The distinct states in the order the save went through them, the first one included.
    const std::vector<SaveState>& states() const { return m_states; }
    const SaveState& last() const { return m_states.back(); }

private:
    std::vector<SaveState> m_states;
};

// What `after` changed against `before`: "key=value" for each new or changed row, "key gone" for
// each removed one, in key order.
inline std::vector<std::string> Changes(const SaveState& before, const SaveState& after) {
    std::vector<std::string> out;
    for (const auto& [k, v] : after)
        if (auto it = before.find(k); it == before.end() || it->second != v) out.push_back(k + "=" + v);
    for (const auto& [k, v] : before)
        if (!after.count(k)) out.push_back(k + " gone");
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace test_support
