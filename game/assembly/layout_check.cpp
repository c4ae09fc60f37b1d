#include "game/assembly/layout_check.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "game/core/level_format.h"

namespace game {

std::vector<std::string> CheckLayoutFile(const std::filesystem::path& file, const std::string& shownName,
                                         const GateWaitRule& ages, const SideTrackSpan& sideTracks) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {shownName + ": no such file"};
    std::ifstream in(file);
    if (!in) return {shownName + ": cannot be read"};
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) { return {shownName + ": " + e.what()}; }
    // The rules read a well-formed layout; a malformed one gets its format problems alone.
    std::vector<std::string> problems = LevelFormat::Check(doc, shownName);
    if (problems.empty()) {
        problems = CheckAgeFloor(doc, shownName, ages);
        for (std::string& p : CheckSideTracksClear(doc, shownName, sideTracks)) problems.push_back(std::move(p));
    }
    return problems;
}

std::vector<std::string> CheckLayoutFile(const std::filesystem::path& file, const std::string& shownName) {
    return CheckLayoutFile(file, shownName, GateWaitRule::FromSettings(), SideTrackSpan::FromSettings());
}

}  // namespace game
