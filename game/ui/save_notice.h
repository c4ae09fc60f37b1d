#pragma once
// A small notice on the main menu, under the play button, that never takes a tap: it tells the
// player when progress is not reaching the device (full storage, a read-only save, storage
// refused, as the save store's Trouble() says; the browser build reports its own) and what to do,
// and, once after a start, that the coins a closed game still owed were paid.
#include "engine/object.h"
#include "engine/store.h"
#include "engine/ui.h"

namespace game {

class SaveNotice : public engine::ComponentT<SaveNotice> {
public:
    static constexpr float kRewardSeconds = 6.f;

    engine::Ptr<engine::CanvasGroup> m_Group;
    engine::Ptr<engine::Image> m_Icon;
    engine::Ptr<engine::Text> m_Text;
    engine::Ptr<engine::GameObject> m_Coins;  // the reward's coin and amount
    engine::Ptr<engine::Text> m_CoinsText;

    // Called as the menu shows: takes a reward paid at this start to tell of, once.
    void OnMenuShown();
    void Update() override;
    // The translation key of what the notice says now ("" when it is hidden), for QA.
    const std::string& shownKey() const { return m_ShownKey; }

    static SaveNotice* Build(engine::Transform* parent);

private:
    void Show(const std::string& key, int rewardCoins);

    engine::StoreTrouble m_Trouble = engine::StoreTrouble::None;
    int m_RewardCoins = 0;
    float m_RewardUntil = -1;
    std::string m_ShownKey;
    int m_Language = -1;
};

}  // namespace game
