#pragma once
// One upgrade card of the main menu. After Refresh it is in one of three states:
//   coin price  — the player can pay: the coin tab shows the price and a press buys with coins;
//   video offer — the player cannot pay: the video tab shows and a press buys with a rewarded video;
//   max         — the last level: the coin tab, purple, shows the translated max label and
//                 presses do nothing.
#include <cstdint>
#include <string>

#include "engine/color.h"
#include "engine/ui.h"
#include "game/core/game_manager.h"

namespace game {

class UpgradesManager;

class UpgradeButton : public engine::ComponentT<UpgradeButton> {
public:
    // The max state's coin tab colour.
    static constexpr engine::Color32 kMaxTabColor{150, 92, 192, 255};
    static constexpr int kMaxLabelFontSize = 50;

    UpgradeType m_type = UpgradeType::TIME;
    engine::Ptr<engine::GameObject> m_currencyTab;
    engine::Ptr<engine::GameObject> m_rvTab;  // carries the tab's image
    engine::Ptr<engine::Text> m_levelLabel;
    engine::Ptr<engine::Text> m_currencyLabel;
    engine::Ptr<engine::Text> m_deathAgeLabel;
    // What the next level gives, in words ("Live to 81"); empty at the last level.
    engine::Ptr<engine::Text> m_effectLabel;
    engine::Ptr<engine::Text> m_stepsAgeLabel;
    engine::Ptr<engine::Text> m_offlineAgeLabel;  // may be null
    engine::Ptr<engine::GameObject> m_dollarIcon;
    engine::Ptr<engine::GameObject> m_exclamationIcon;
    engine::Ptr<engine::GameObject> m_upArrowIcon;
    uint32_t m_flashColor = 0;
    bool isRvButton = false;
    bool isMaxLvl = false;
    int currentLevel = 0;
    int currentCost = 0;

    // Recomputes the state from the game manager's level and balance and redraws the card. A video
    // offer reports itself as shown each time, also while the card is hidden.
    void Refresh();
    // The words for what level `next` of an upgrade gives.
    static std::string NextLevelEffect(const UpgradesManager& upgrades, UpgradeType type, int next);
    void OnUpgradeButtonClicked();

    // The video tab's colour as packed 8-bit RGBA, and back.
    uint32_t GetRVButtonColor() const;
    void SetRVButtonColor(uint32_t color);

    bool waitingForVideo() const { return m_waitingForVideo; }

    struct Look {
        glm::vec4 card{1.f};
        glm::vec4 coinTab{1.f};
        glm::vec4 videoTab{1.f};
    };
    // A card of `size` at `pos` (bottom-anchored) under `parent`, its press bound to the handler.
    static UpgradeButton* Build(engine::Transform* parent, UpgradeType type, glm::vec2 pos, glm::vec2 size, const Look& look);

private:
    void OnVideo(bool earned);
    void Pop();

    bool m_waitingForVideo = false;
};

}  // namespace game
