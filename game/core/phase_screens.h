#pragma once
// The phase machine's whole map of screens: one row per screen, saying which phase shows it and
// which phases hide it. A phase change walks the rows in this order, so the rows also fix the order
// of the calls (the HUD before the menu, the menu before the screens it replaces). A screen names
// its row (PhaseView's second argument); the phase machine finds it through the scene's type
// registry, so adding a screen is its own files and one row here.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "game/core/game_phase.h"

namespace game {

// A set of phases, written as a list: {GamePhase::SUCCESS, GamePhase::FAILURE}.
class PhaseSet {
public:
    constexpr PhaseSet(std::initializer_list<GamePhase> phases) {
        for (GamePhase p : phases) m_bits |= Bit(p);
    }
    constexpr bool Contains(GamePhase p) const { return IsGamePhase(p) && (m_bits & Bit(p)) != 0; }

private:
    static constexpr uint32_t Bit(GamePhase p) { return uint32_t(1) << uint32_t(p); }
    uint32_t m_bits = 0;
};

struct PhaseScreenRow {
    std::string_view screen;  // the name the screen goes by
    GamePhase shownIn;        // entering it shows the screen
    PhaseSet hiddenIn;        // entering one of these hides it; any other phase leaves it as it is
};

// clang-format off
inline constexpr PhaseScreenRow kPhaseScreens[] = {
    // screen             shown in                   hidden on entering
    {"InGameView",        GamePhase::GAME,           {GamePhase::SUCCESS, GamePhase::FAILURE}},
    {"MainMenuView",      GamePhase::MAIN_MENU,      {GamePhase::GAME, GamePhase::SHOP}},
    {"FailureView",       GamePhase::FAILURE,        {GamePhase::MAIN_MENU}},
    {"SuccessView",       GamePhase::SUCCESS,        {GamePhase::MAIN_MENU, GamePhase::GRADUAL_UNLOCK}},
    {"ShopView",          GamePhase::SHOP,           {GamePhase::MAIN_MENU}},
    {"GradualUnlockView", GamePhase::GRADUAL_UNLOCK, {GamePhase::MAIN_MENU}},
};
// clang-format on

}  // namespace game
