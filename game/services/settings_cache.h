#pragma once
// One cached settings record per type: read from its data file through `S::FromJson` on first use,
// or S's built-in values with an error line naming the file and field when the file is missing or
// bad, so a broken settings file never stops the game. Reload drops the cache (tests, data reload).
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/resources.h"

namespace game {

template <class S>
class SettingsCache {
public:
    // `what` names the record in the error line ("wheel settings").
    static const S& Get(const char* resource, const char* what) {
        std::optional<S>& cache = Slot();
        if (!cache) {
            try {
                cache = S::FromJson(engine::Resources::Open(resource));
            } catch (const std::exception& e) {
                engine::Log::Error(std::string(what) + ": " + e.what() + "; using built-in values");
                cache = S{};
            }
        }
        return *cache;
    }
    static void Reload() { Slot().reset(); }

private:
    static std::optional<S>& Slot() {
        static std::optional<S> cache;
        return cache;
    }
};

}  // namespace game
