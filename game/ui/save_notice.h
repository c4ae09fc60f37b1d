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

    engine::Ptr<engine::CanvasGroup> m_group;
    engine::Ptr<engine::Image> m_icon;
    engine::Ptr<engine::Text> m_text;
    engine::Ptr<engine::GameObject> m_coins;  // the reward's coin and amount
    engine::Ptr<engine::Text> m_coinsText;

    // Called as the menu shows: takes a reward paid at this start to tell of, once.
    void OnMenuShown();
    void Update() override;
    // The translation key of what the notice says now ("" when it is hidden), for QA.
    const std::string& shownKey() const { return m_shownKey; }

    static SaveNotice* Build(engine::Transform* parent);

private:
    void Show(const std::string& key, int rewardCoins);

    engine::StoreTrouble m_trouble = engine::StoreTrouble::None;
    int m_rewardCoins = 0;
    float m_rewardUntil = -1;
    std::string m_shownKey;
    int m_language = -1;
};

}  // namespace game
