#pragma once
// The current level number as the services wrappers need it (`GameManager.currentLevel`). The game
// manager installs its getter when it is created; until then the level reads as 1.
#include <functional>

namespace game {

class CurrentLevel {
public:
    static void SetSource(std::function<int()> source) { Source() = std::move(source); }
    static int Get() { return Source() ? Source()() : 1; }

private:
    static std::function<int()>& Source() {
        static std::function<int()> s;
        return s;
    }
};

}  // namespace game
