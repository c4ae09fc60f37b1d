#pragma once
// The coarse state of the game scene, and the argument error the phase machine raises for a value
// outside the enumeration (a caller bug, never a player-facing error).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {

enum class GamePhase : int32_t {
    MAIN_MENU = 0,
    GAME = 1,
    SUCCESS = 2,
    FAILURE = 3,
    SHOP = 4,
    GRADUAL_UNLOCK = 5,
};

// One of the enumeration's values (a cast number may be none).
constexpr bool IsGamePhase(GamePhase phase) { return phase >= GamePhase::MAIN_MENU && phase <= GamePhase::GRADUAL_UNLOCK; }

// "MAIN_MENU", "GAME", ...; the number itself for a value outside the enumeration.
std::string GamePhaseName(GamePhase phase);
std::optional<GamePhase> ParseGamePhase(std::string_view name);

// An argument outside its allowed range, with the parameter's name and the value given.
class OutOfRangeArgument : public std::out_of_range {
public:
    OutOfRangeArgument(std::string paramName, long long actualValue);
    const std::string& ParamName() const { return m_paramName; }
    long long ActualValue() const { return m_actualValue; }

private:
    std::string m_paramName;
    long long m_actualValue;
};

}  // namespace game
