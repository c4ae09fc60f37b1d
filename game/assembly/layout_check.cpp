/*
 * Turns a layout file into a list of problems: the file must exist, then pass the format check,
 * and then two design rules read the parsed document.
 */
#include "game/assembly/layout_check.h"

#include "game/core/level_format.h"

namespace game {

std::vector<engine::DataProblem> CheckLayoutFile(const std::filesystem::path& file, const std::string& shownName,
                                                 const GateWaitRule& ages, const SideTrackSpan& sideTracks) {
    std::error_code ec;
    // The error_code overload reports failure without throwing, so a folder or an unreadable path
    // gives the same single problem as a missing file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        engine::DataProblem p;
        p.file = shownName;
        p.message = "no such file";
        return {p};
    }
    // The rules read a well-formed layout; a malformed one gets its format problems alone.
    return LevelFormat::CheckFile(file, shownName, [&](const engine::JsonReader& doc) {
        std::vector<engine::DataProblem> found = CheckAgeFloor(doc, ages);
        // Age problems come first, side-track problems after them.
        for (engine::DataProblem& p : CheckSideTracksClear(doc, sideTracks)) found.push_back(std::move(p));
        return found;
    });
}

std::vector<engine::DataProblem> CheckLayoutFile(const std::filesystem::path& file, const std::string& shownName) {
    return CheckLayoutFile(file, shownName, GateWaitRule::FromSettings(), SideTrackSpan::FromSettings());
}

}  // namespace game
