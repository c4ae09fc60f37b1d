/*
 * Turns a phase into text and text back into a phase through one name table shared by both
 * directions.
 */
#include "game/core/game_phase.h"

#include <array>

namespace game {

namespace {
// Indexed by the enumerator's number, so the order must match GamePhase and a new phase needs its
// name at the same position.
constexpr std::array<const char*, 6> kNames = {"MAIN_MENU", "GAME", "SUCCESS", "FAILURE", "SHOP", "GRADUAL_UNLOCK"};
}

std::string GamePhaseName(GamePhase phase) {
    auto i = static_cast<int32_t>(phase);
    if (i >= 0 && i < int32_t(kNames.size())) return kNames[size_t(i)];
    return std::to_string(i);
}

std::optional<GamePhase> ParseGamePhase(std::string_view name) {
    // Exact, case-sensitive match; a bare number such as "6" gives nullopt.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<GamePhase>(i);
    return std::nullopt;
}

OutOfRangeArgument::OutOfRangeArgument(std::string paramName, long long actualValue)
    : std::out_of_range("Specified argument was out of the range of valid values. (Parameter '" + paramName +
                        "') Actual value was " + std::to_string(actualValue) + "."),
      m_paramName(std::move(paramName)),
      m_actualValue(actualValue) {}

}  // namespace game
