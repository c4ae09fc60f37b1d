#pragma once
// A test world with the local services layer installed: stores in memory, the real data folder,
// and a private temporary save folder when a test needs files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "engine/store.h"
#include "game/services/field_table.h"
#include "game/services/local_brinekit.h"
#include "tests/support/test_world.h"

namespace services_test {

inline std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("agesprint_services_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        engine::Storage::Get().OpenInMemory();
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    }
    ~ServicesTest() override { game::Brinekit::Uninstall(); }

    // Ready at once (the first frame) unless a test says otherwise; nothing written to disk.
    game::LocalBrinekit& Install(game::ServicesSettings s = Quick(), std::optional<std::filesystem::path> dir = std::nullopt,
                                 nlohmann::json remote = nlohmann::json::object()) {
        game::LocalBrinekitOptions o;
        o.settings = std::move(s);
        o.saveDir = std::move(dir);  // unset: the in-memory save store means no files
        o.remoteRecords = std::move(remote);
        return game::LocalBrinekit::Install(std::move(o));
    }

    static game::ServicesSettings Quick() {
        game::ServicesSettings s;
        s.readyDelay = 0;
        s.pacing = {0, 0, 0, -1, -1, -1};
        return s;
    }

    testing_world::TestWorld w{1.f / 60.f};
};

}  // namespace services_test
