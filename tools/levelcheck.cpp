// levelcheck: checks the game settings and every level layout of a data folder, or the layout
// files given, and prints each problem at its file, line and column with its element and field,
// as compilers do, so an editor can jump to it. Exits 1 when any layout or setting is refused, 2
// on a usage error, 0 when everything is good.
//
//   levelcheck [--data DIR] [--format text|json] [layout.json ...]
//   levelcheck --elements        lists every placeable template with its fields and their types
//   levelcheck --schema          prints the layout format's JSON Schema (data/levels/layout.schema.json)
//
// `--format json` prints one JSON array of {file, line, column, element, field, message} instead.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/assembly/game_elements.h"
#include "game/core/element_registry.h"
#include "game/core/game_settings.h"
#include "game/assembly/level_rules.h"
#include "game/assembly/layout_check.h"
#include "game/core/level_format.h"

namespace fs = std::filesystem;

namespace {

void ListElements() {
    for (const std::string& name : game::ElementRegistry::Names(game::ElementKind::Placed)) {
        std::printf("%s", name.c_str());
        const char* sep = ": ";
        for (const game::FieldInfo& f : game::ElementRegistry::Find(name)->Fields().Rows()) {
            std::printf("%s%s (%s)", sep, f.name.c_str(), f.expects.c_str());
            sep = ", ";
        }
        std::printf("\n");
    }
}

// The settings' problems, and a layout the play list names that is not there.
void CheckSettings(const std::string& folder, std::vector<engine::DataProblem>& problems) {
    try {
        const engine::JsonReader root = engine::Resources::Open("settings/game");
        const game::GameSettings s = game::GameSettings::FromJson(root);
        for (size_t i = 0; i < s.levelNamesRedZone.size(); ++i)
            if (!engine::Resources::Exists(folder + "/" + s.levelNamesRedZone[i]))
                problems.push_back(root.AtPath("gameManager.levelNamesRedZone[" + std::to_string(i) + "]")
                                       .Problem("no layout " + folder + "/" + s.levelNamesRedZone[i] + ".json"));
    } catch (const engine::DataError& e) {
        problems.push_back(e.problem());
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path data = "data";
    std::vector<fs::path> files;
    bool listElements = false, schema = false, json = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) data = argv[++i];
        else if (a == "--elements") listElements = true;
        else if (a == "--schema") schema = true;
        else if (a == "--format" && i + 1 < argc && (std::string(argv[i + 1]) == "text" || std::string(argv[i + 1]) == "json"))
            json = std::string(argv[++i]) == "json";
        else if (a == "--help" || a == "-h") {
            std::puts("Usage: levelcheck [--data DIR] [--format text|json] [layout.json ...]\n"
                      "       levelcheck --elements\n"
                      "       levelcheck --schema");
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "levelcheck: unknown option '%s' (or --format without text or json)\n", a.c_str());
            return 2;
        } else files.emplace_back(a);
    }
    engine::Log::SetEcho(false);
    engine::Resources::SetDataDir(data);
    game::RegisterGameElements();
    if (listElements) {
        ListElements();
        return 0;
    }
    if (schema) {
        std::printf("%s\n", game::LevelFormat::Schema().dump(2).c_str());
        return 0;
    }

    std::vector<engine::DataProblem> problems;
    const std::string folder = std::string("levels/") + game::LevelFormat::kFolder;
    if (files.empty()) {
        // The settings, the layouts they name, and every layout file in the folder.
        CheckSettings(folder, problems);
        std::vector<std::string> all = engine::Resources::List(folder);
        for (const std::string& name : all) files.push_back(data / folder / (name + ".json"));
        if (all.empty()) problems.push_back({folder, 0, 0, "", "", "no layouts found"});
    }
    const game::GateWaitRule ages = game::GateWaitRule::FromSettings();
    const game::SideTrackSpan sideTracks = game::SideTrackSpan::FromSettings();
    for (const fs::path& f : files) {
        std::error_code ec;
        fs::path rel = fs::relative(f, data, ec);
        std::string shown = (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) ? rel.generic_string() : f.generic_string();
        for (engine::DataProblem& p : game::CheckLayoutFile(f, shown, ages, sideTracks)) problems.push_back(std::move(p));
    }

    if (json) {
        nlohmann::json out = nlohmann::json::array();
        for (const engine::DataProblem& p : problems) out.push_back(p.ToJson());
        std::printf("%s\n", out.dump(2).c_str());
        return problems.empty() ? 0 : 1;
    }
    for (const engine::DataProblem& p : problems) std::printf("%s\n", p.Text().c_str());
    if (!problems.empty()) {
        std::printf("levelcheck: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("levelcheck: %zu layout%s good\n", files.size(), files.size() == 1 ? "" : "s");
    return 0;
}
