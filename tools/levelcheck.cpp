// levelcheck: checks the game settings and every level layout of a data folder, or the layout
// files given, and prints each problem with its file, element and field. Exits 1 when any layout
// or setting is refused, 2 on a usage error, 0 when everything is good.
//
//   levelcheck [--data DIR] [layout.json ...]
//   levelcheck --elements        lists every placeable template with its fields and their types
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

int main(int argc, char** argv) {
    fs::path data = "data";
    std::vector<fs::path> files;
    bool listElements = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) data = argv[++i];
        else if (a == "--elements") listElements = true;
        else if (a == "--help" || a == "-h") {
            std::puts("Usage: levelcheck [--data DIR] [layout.json ...]\n       levelcheck --elements");
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "levelcheck: unknown option '%s'\n", a.c_str());
            return 2;
        } else files.emplace_back(a);
    }
    engine::Log::SetEcho(false);
    engine::Resources::SetDataDir(data);
    game::RegisterGameElements();
    if (listElements) {
        // What a layout may place, for whoever writes one by hand.
        for (const std::string& name : game::ElementRegistry::Names(game::ElementKind::Placed)) {
            const game::ElementSpec* element = game::ElementRegistry::Find(name);
            std::printf("%s", name.c_str());
            const char* sep = ": ";
            for (const game::ElementField& f : element->fields) {
                std::printf("%s%s (%s)", sep, f.name.c_str(), game::FieldTypeDescription(f.type));
                sep = ", ";
            }
            std::printf("\n");
        }
        return 0;
    }

    int problems = 0;
    auto report = [&](const std::vector<std::string>& errors) {
        for (const std::string& e : errors) std::printf("%s\n", e.c_str());
        problems += int(errors.size());
    };

    if (files.empty()) {
        // The settings, the layouts they name, and every layout file in the folder.
        std::vector<std::string> named;
        try {
            game::GameSettings s = game::GameSettings::FromJson(engine::Resources::LoadJson("settings/game"), "settings/game.json");
            named = s.levelNamesRedZone;
        } catch (const std::exception& e) {
            report({e.what()});
        }
        const std::string folder = std::string("levels/") + game::LevelFormat::kFolder;
        for (const std::string& name : named)
            if (!engine::Resources::Exists(folder + "/" + name))
                report({"settings/game.json: gameManager.levelNamesRedZone: no layout " + folder + "/" + name + ".json"});
        std::vector<std::string> all = engine::Resources::List(folder);
        for (const std::string& name : all) files.push_back(data / folder / (name + ".json"));
        if (all.empty()) report({folder + ": no layouts found"});
    }
    const game::GateWaitRule ages = game::GateWaitRule::FromSettings();
    const game::SideTrackSpan sideTracks = game::SideTrackSpan::FromSettings();
    for (const fs::path& f : files) {
        std::error_code ec;
        fs::path rel = fs::relative(f, data, ec);
        std::string shown = (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) ? rel.generic_string() : f.generic_string();
        report(game::CheckLayoutFile(f, shown, ages, sideTracks));
    }
    if (problems) {
        std::printf("levelcheck: %d problem%s\n", problems, problems == 1 ? "" : "s");
        return 1;
    }
    std::printf("levelcheck: %zu layout%s good\n", files.size(), files.size() == 1 ? "" : "s");
    return 0;
}
