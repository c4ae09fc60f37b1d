// A level layout file through the checker, the parser and the template builder, as the game and
// levelcheck read one; every problem must carry its line and column.
#include <optional>

#include "engine/scene.h"
#include "game/assembly/game_elements.h"
#include "game/core/element_registry.h"
#include "game/core/level_format.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        game::RegisterGameElements();
        return true;
    }();
    (void)ready;
    fuzz::Quiet();
    const std::optional<engine::JsonReader> doc = fuzz::ReadText(data, size);
    if (!doc) return 0;
    const std::vector<engine::DataProblem> problems = game::LevelFormat::Check(*doc);
    for (const engine::DataProblem& p : problems) fuzz::ExpectPlaced(p);
    std::optional<game::Layout> layout;
    try {
        layout = game::LevelFormat::Parse(*doc);
    } catch (const std::exception&) {
    }
    // The checker and the parser must agree: levelcheck passes exactly what the game builds.
    if (layout.has_value() != problems.empty()) std::abort();
    if (!layout) return 0;
    try {
        engine::GameObject* root = game::LevelFormat::BuildTemplate(*layout, "FuzzLevel");
        if (root) engine::Scene::TemplateScene().DestroyImmediate(root);
    } catch (const std::exception&) {
    }
    return 0;
}
