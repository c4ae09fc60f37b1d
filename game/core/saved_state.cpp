#include "game/core/saved_state.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/store.h"

namespace game {

int LoadSavedInt(const char* key, int def, int lo, int hi) {
    engine::Storage& storage = engine::Storage::Get();
    const std::optional<engine::StoredRow> row = storage.Find(engine::StoreTable::Save, key);
    long long value = def;
    if (row && row->type == std::string("int") && row->value.kind == engine::StoredValue::Kind::Integer)
        value = row->value.integer;  // any integer, even one beyond int, is held at the edge below
    else if (row)
        value = engine::SaveStore::Load<int>(key, def);
    const long long held = std::clamp<long long>(value, lo, hi);
    if (held != value && storage.FirstComplaint(std::string("range/") + key))
        engine::Log::Warning(std::string("Save key \"") + key + "\" holds " + std::to_string(value) + ", outside " +
                             std::to_string(lo) + " to " + std::to_string(hi) + "; the game uses " + std::to_string(held));
    return int(held);
}

}  // namespace game
